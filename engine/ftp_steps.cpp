/*
 * Keeps one FTP connection for a procedure's lifetime: the constructor lends it to the run's
 * writes and settles the login, RunAttempts repeats the caller's step, and that step calls Connect
 * to log in afresh.
 */
#include "engine/ftp_steps.h"

#include <algorithm>

#include "engine/download_record.h"
#include "engine/worker.h"

CFtpSteps::CFtpSteps(CWorker& run)
    : run_(run),
      record_(run.Record()),
      writes_(run.Writes()),
      log_(run.Log()),
      ftp_(run.SessionFor(run.Record().GetFtp().FtpTimeOut)),
      url_(run.Record().GetParsedUrl()) {
    writes_.SetConnection(&ftp_);
    record_.LoginFor(url_, user_, password_);
}

CFtpSteps::~CFtpSteps() {
    writes_.UpdateView();
    // ftp_ is destroyed after this body, so the pointer lent by the constructor must be withdrawn
    // first.
    writes_.SetConnection(nullptr);
}

int CFtpSteps::Connect(CFtp& ftp) {
    const FtpSettings settings = record_.GetFtp();
    const ProxySettings proxy = record_.GetProxy();
    ftp.Reset();
    ftp.SetPassive(settings.PasvMode);
    ftp.SetAnonymousPassword(settings.AnonymousPassword);
    if (proxy.UseFtpProxy)
        ftp.SetProxy(proxy.FtpProxyType, proxy.FtpProxyAddress, proxy.FtpUserName, proxy.FtpPassword);
    return ftp.Connect(url_.host, url_.port, user_, password_);
}

bool CFtpSteps::RunAttempts(const std::function<Outcome()>& attempt, std::string* url) {
    for (;;) {
        if (!run_.BeginAttempt()) {
            run_.End(CWorker::Ending::Stopped);
            return false;
        }
        const Outcome outcome = attempt();
        // The attempt has already called run_.End with its own ending.
        if (outcome == Outcome::End) return false;
        if (outcome == Outcome::Retry) {
            // Tested before the retry rules, so a transfer broken off by a stop does not end as an
            // error.
            if (run_.StopRequested()) {
                run_.End(CWorker::Ending::Stopped);
                return false;
            }
            if (run_.NextAttemptAllowed()) {
                if (url && run_.NextMirror(*url)) return true;
                continue;
            }
        }
        // Reached by Fatal and by a Retry that is no longer allowed.
        run_.End(CWorker::Ending::Fatal);
        return false;
    }
}

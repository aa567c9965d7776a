// Steps that the FTP download and the FTP expansion share: the login and the
// attempt loop.
#include "engine/download_record.h"
#include "net/ftp.h"

int CDownloadRecord::ConnectFtp(CFtp& ftp, const CUrl& url, const std::string& user,
                                const std::string& password) {
    const FtpSettings settings = GetFtp();
    const ProxySettings proxy = GetProxy();
    ftp.Reset();
    ftp.SetPassive(settings.PasvMode);
    ftp.SetAnonymousPassword(settings.AnonymousPassword);
    if (proxy.UseFtpProxy)
        ftp.SetProxy(proxy.FtpProxyType, proxy.FtpProxyAddress, proxy.FtpUserName, proxy.FtpPassword);
    return ftp.Connect(url.host, url.port, user, password);
}

void CDownloadRecord::RunFtpAttempts(const std::function<FtpOutcome()>& attempt) {
    for (;;) {
        if (!BeginAttempt()) {
            EndStopped();
            return;
        }
        const FtpOutcome outcome = attempt();
        if (outcome == FtpOutcome::End) return;
        if (outcome == FtpOutcome::Retry) {
            if (StopRequested()) {
                EndStopped();
                return;
            }
            if (NextAttemptAllowed()) continue;
        }
        EndFatal();
        return;
    }
}

// FTP wildcard and folder expansion: one child download per matching file of
// the listing and, when asked, one wildcard child per subdirectory.
#include <algorithm>
#include <mutex>

#include "engine/download.h"
#include "engine/download_document.h"
#include "engine/download_record.h"
#include "engine/worker_log.h"
#include "net/ftp.h"
#include "text/paths.h"

namespace {

// Expansions of several workers would otherwise both find a child missing
// and both add it.
std::mutex g_addChild;

// A listed name as it goes into a child's address: the characters that the
// address parser would take for an escape, a query or a fragment are escaped.
std::string AddressName(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '%')
            out += "%25";
        else if (c == '#')
            out += "%23";
        else if (c == '?')
            out += "%3F";
        else
            out += c;
    }
    return out;
}

// A name that would leave the listed folder (in the address or, with
// CreateDirs, on the local disk) is not a child of it.
bool UsableName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

}  // namespace

void CDownloadRecord::ExpandFtp(WorkerRun& run) {
    CWorkerLog log(Log(), run);
    CFtp ftp(&log, &run.stop, static_cast<unsigned>(std::max(0, GetFtp().FtpTimeOut)));
    SetConnection(&ftp);
    const CUrl url = GetParsedUrl();
    const std::string pattern = url.GetFileName();
    const std::string directory = url.GetDirectory(0);
    const std::string base = url.GetServerUrl() + url.GetDirectory(1);

    std::string user, password;
    LoginFor(url, user, password);

    // Ends when the folder was listed and its children added.
    RunFtpAttempts([&]() -> FtpOutcome {
        BeginRequest();
        if (!ConnectFtp(ftp, url, user, password)) return FtpOutcome::Retry;
        if (!directory.empty() && !ftp.Cwd(directory)) return FtpOutcome::Retry;
        std::string listing;
        if (!ftp.ListDirectory("", listing)) return FtpOutcome::Retry;

        DocumentRef doc;
        const FtpSettings ftpSettings = GetFtp();
        const UrlSettings self = GetUrlSettings();
        std::string storeIn = self.StoreIn;
        if (!storeIn.empty() && storeIn.back() != '/' && storeIn.back() != '\\') storeIn += '/';
        std::size_t position = 0;
        FtpListEntry entry;
        // A killed worker adds nothing more: checked for every entry and,
        // under the run's gate that the kill takes, at each addition.
        const auto add = [&](std::unique_ptr<CDownload> child) {
            std::lock_guard<std::mutex> gate(run.addGate);
            if (!run.killed.load()) doc->NewDownload(child.release());
        };
        while (doc && !run.killed.load() && ftp.NextListEntry(listing, position, entry)) {
            if (!UsableName(entry.name)) continue;
            std::lock_guard<std::mutex> adding(g_addChild);
            if (entry.flags & kFtpEntryDirectory) {
                if (!ftpSettings.IncludeSubdirs) continue;
                const std::string child = base + AddressName(entry.name) + "/" + pattern;
                if (doc->FindUrl(child) != -1) continue;
                const std::string folder = ftpSettings.CreateDirs ? storeIn + entry.name + "/" : std::string();
                add(std::make_unique<CDownload>(*this, child.c_str(), folder.c_str()));
            } else if (MatchFileMask(pattern, entry.name)) {
                const std::string child = base + AddressName(entry.name);
                if (doc->FindUrl(child) != -1) continue;
                auto download = std::make_unique<CDownload>(*this, child.c_str(), nullptr);
                download->SetUrl();
                download->Record().SetTotalSize(entry.size);
                add(std::move(download));
            }
        }
        if (!ftpSettings.NotSendQuit) ftp.SendCommand("QUIT\r\n");
        PlaySound("HalvoDlEnd");
        SetState(kStateOk);
        return FtpOutcome::End;
    });
    UpdateView();
    SetConnection(nullptr);
}

#include "engine/ftp_expansion.h"

#include <memory>
#include <mutex>

#include "engine/download.h"
#include "engine/download_document.h"
#include "engine/download_record.h"
#include "engine/worker.h"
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

CFtpExpansion::CFtpExpansion(CWorker& run)
    : CFtpSteps(run),
      pattern_(url_.GetFileName()),
      directory_(url_.GetDirectory(0)),
      base_(url_.GetServerUrl() + url_.GetDirectory(1)) {}

void CFtpExpansion::ExpandFtp() {
    // Ends when the folder was listed and its children added.
    RunAttempts([this] { return Attempt(); });
}

CFtpExpansion::Outcome CFtpExpansion::Attempt() {
    run_.BeginRequest();
    if (!Connect()) return Outcome::Retry;
    if (!directory_.empty() && !ftp_.Cwd(directory_)) return Outcome::Retry;
    std::string listing;
    if (!ftp_.ListDirectory("", listing)) return Outcome::Retry;
    if (DocumentRef doc(run_.Engine()); doc) AddChildren(*doc.Get(), listing);
    if (!record_.GetFtp().NotSendQuit) ftp_.SendCommand("QUIT\r\n");
    run_.End(CWorker::Ending::Ok);
    return Outcome::End;
}

void CFtpExpansion::AddChildren(IDownloadDocument& doc, const std::string& listing) {
    const FtpSettings ftpSettings = record_.GetFtp();
    std::string storeIn = record_.GetUrlSettings().StoreIn;
    if (!storeIn.empty() && storeIn.back() != '/' && storeIn.back() != '\\') storeIn += '/';
    std::size_t position = 0;
    FtpListEntry entry;
    // A killed worker adds nothing more: checked for every entry and, under
    // the gate that the kill takes, at each addition.
    while (!run_.Killed() && ftp_.NextListEntry(listing, position, entry)) {
        if (!UsableName(entry.name)) continue;
        std::lock_guard<std::mutex> adding(g_addChild);
        if (entry.flags & kFtpEntryDirectory) {
            if (!ftpSettings.IncludeSubdirs) continue;
            const std::string child = base_ + AddressName(entry.name) + "/" + pattern_;
            if (doc.FindUrl(child) != -1) continue;
            const std::string folder = ftpSettings.CreateDirs ? storeIn + entry.name + "/" : std::string();
            run_.AddToQueue(doc, std::make_unique<CDownload>(record_, child.c_str(), folder.c_str()));
        } else if (MatchFileMask(pattern_, entry.name)) {
            const std::string child = base_ + AddressName(entry.name);
            if (doc.FindUrl(child) != -1) continue;
            auto download = std::make_unique<CDownload>(record_, child.c_str(), nullptr);
            download->SetUrl();
            // A link is listed with its own size, not its target's.
            download->Record().SetTotalSize(entry.flags & kFtpEntryLink ? 0 : entry.size);
            run_.AddToQueue(doc, std::move(download));
        }
    }
}

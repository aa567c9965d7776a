// The folder rules of the queue document: a download's folder is made
// absolute when it is added, and a folder chosen with Browse becomes the
// folder of the next new download.
#include "queue/download_folder.h"

#include <mutex>

#include "engine/download.h"
#include "queue/document_settings.h"
#include "text/paths.h"

namespace {

std::string WithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

bool IsAbsoluteFolder(const std::string& folder) { return !folder.empty() && folder[0] == '/'; }

std::string AbsoluteStoreIn(const std::string& folder, const std::string& base) {
    if (IsAbsoluteFolder(folder)) return WithSeparator(folder);
    // base is absolute, so the text alone decides (no current folder is read).
    return WithSeparator(FullPath(WithSeparator(base) + folder));
}

std::string StartupStoreIn(const std::string& stored, const std::string& downloadFolder, const std::string& home) {
    if (stored.empty()) return WithSeparator(downloadFolder);
    return AbsoluteStoreIn(stored, home);
}

std::string CDocumentSettings::NewDownloadBase() const {
    const std::string folder = GetUrlSettings().StoreIn;  // also asked by workers
    return IsAbsoluteFolder(folder) ? WithSeparator(folder) : FullPath(".") + "/";
}

void CDocumentSettings::MakeFolderAbsolute(CDownload& download) {
    CDownloadRecord& record = download.Record();
    const std::string folder = record.GetUrlSettings().StoreIn;
    if (IsAbsoluteFolder(folder)) return;
    record.SetStoreIn(AbsoluteStoreIn(folder, NewDownloadBase()));
    // The local file it measured was the one below the current folder.
    record.SetUrl();
}

void CDocumentSettings::RememberFolder(const std::string& folder) {
    if (!IsAbsoluteFolder(folder)) return;
    ChangeSettings([&](ProgramWideSettings& settings) { settings.url.StoreIn = WithSeparator(folder); });
    Settings().url.Save();
}

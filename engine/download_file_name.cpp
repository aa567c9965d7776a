// The name rules of a download's local file.
#include "engine/download_file_name.h"

#include "engine/download_record.h"
#include "text/text.h"

namespace {

const char* const kDefaultPageName = "index.html";

}  // namespace

void CDownloadFileName::RestoreServerName(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(r_.mutex_);
    // Only a plain name: the file stays in the download's folder.
    if (name.find_first_of("/\\") == std::string::npos && name != "." && name != "..") serverName_ = name;
}

namespace {

// The folder of a SaveAs name: ended by its separator.
bool NeedsSeparator(const std::string& folder) {
    return !folder.empty() && folder.back() != '/' && folder.back() != '\\';
}

}  // namespace

void CDownloadFileName::SettleLocked() {
    r_.url_.SaveAs = std::string(Trim(r_.url_.SaveAs));
    if (!r_.url_.SaveAs.empty() && NeedsSeparator(r_.url_.StoreIn)) r_.url_.StoreIn += "/";
}

std::string CDownloadFileName::RulePathLocked() const {
    const std::string_view saveAs = Trim(r_.url_.SaveAs);
    if (!saveAs.empty())
        return r_.url_.StoreIn + (NeedsSeparator(r_.url_.StoreIn) ? "/" : "") + std::string(saveAs);
    if (!serverName_.empty()) return r_.url_.StoreIn + serverName_;
    const CUrl parsed = r_.ParsedLocked();
    const std::string name = parsed.GetFileName();
    // A page address without a file name ("https://host/") still needs one.
    if (name.empty() && CUrl::IsHttpScheme(parsed.scheme)) return r_.url_.StoreIn + kDefaultPageName;
    return r_.url_.StoreIn + name;
}

void CDownloadFileName::LogDefaultName(CLog& log) const {
    bool byDefault;
    {
        std::lock_guard<std::recursive_mutex> lock(r_.mutex_);
        const CUrl parsed = r_.ParsedLocked();
        byDefault = Trim(r_.url_.SaveAs).empty() && serverName_.empty() && parsed.GetFileName().empty() &&
                    CUrl::IsHttpScheme(parsed.scheme);
    }
    if (byDefault) log.AddFormatId(1675, kindInfo, kDefaultPageName);
}

#include "settings/download_folder_default.h"

#include "platform/files.h"
#include "platform/user_dirs.h"

namespace {

std::string WithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// The value of a line 'XDG_DOWNLOAD_DIR="..."', its "\" escapes undone;
// false when the line is not that one or not well formed.
bool DownloadDirValue(std::string_view line, std::string& value) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR=\"";
    if (line.substr(0, kKey.size()) != kKey) return false;
    line.remove_prefix(kKey.size());
    value.clear();
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') return true;
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        value += line[i];
    }
    return false;  // no closing quote
}

}  // namespace

std::string DownloadFolderFromUserDirs(std::string_view text, const std::string& home) {
    std::string found;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string value;
        // The last valid line counts, as the tools that read the file do.
        if (DownloadDirValue(text.substr(start, end - start), value)) found = value;
        start = end + 1;
    }
    // Only "$HOME/..." or an absolute path is allowed by the format.
    constexpr std::string_view kHome = "$HOME";
    if (found.compare(0, kHome.size(), kHome) == 0 && (found.size() == kHome.size() || found[kHome.size()] == '/'))
        return WithSeparator(home + found.substr(kHome.size()));
    if (!found.empty() && found[0] == '/') return WithSeparator(found);
    return WithSeparator(home + "/Downloads");
}

std::string DesktopDownloadFolder() {
    std::string text;
    platform::ReadWholeFile(platform::XdgConfigHome() + "/user-dirs.dirs", text);
    return DownloadFolderFromUserDirs(text, platform::HomeDir());
}

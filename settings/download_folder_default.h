#pragma once
// The desktop's download folder, the program-wide folder of new downloads
// at the first start (as the XDG user folders name it, like xdg-user-dir).

#include <string>
#include <string_view>

// The folder that a user-dirs.dirs text names as XDG_DOWNLOAD_DIR ("$HOME"
// replaced by home), else home + "/Downloads"; it ends in "/".
std::string DownloadFolderFromUserDirs(std::string_view userDirsText, const std::string& home);
// The same for this user: $XDG_CONFIG_HOME/user-dirs.dirs and $HOME.
std::string DesktopDownloadFolder();

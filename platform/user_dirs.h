#pragma once
// Per-user folders. Each is created (mode 0700) on first use.

#include <string>

namespace platform {

// $XDG_CONFIG_HOME/Halvo (default ~/.config/Halvo): the settings store and its key file.
std::string ConfigDir();
// $HALVO_HOME, else $XDG_DATA_HOME/Halvo (default ~/.local/share/Halvo):
// Default.dlq, Halvo.log, Halvo.RPT.
std::string DataDir();
// $XDG_RUNTIME_DIR/Halvo, fallback /tmp/halvo-<uid>: lock files, hand-off sockets.
std::string RuntimeDir();
// The paths of ConfigDir and DataDir, not created: for comparing with them.
std::string ConfigDirPath();
std::string DataDirPath();
// Full path of the running program file (/proc/self/exe).
std::string ExePath();

// The base folders themselves, not created: $HOME (else the password
// database's), $XDG_CONFIG_HOME (default ~/.config), $XDG_DATA_HOME (default
// ~/.local/share). Desktop and browser integration files go below them.
std::string HomeDir();
std::string XdgConfigHome();
std::string XdgDataHome();

}  // namespace platform

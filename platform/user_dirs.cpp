#include "platform/user_dirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/diagnostics.h"
#include "platform/files.h"

namespace platform {
namespace {

std::string EnvValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace

std::string HomeDir() {
    std::string home = EnvValue("HOME");
    if (!home.empty()) return home;
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

namespace {

// An XDG base folder: the variable when it holds an absolute path (relative
// values are invalid by the XDG rules and ignored), else home + fallback.
std::string XdgBase(const char* variable, const char* fallback) {
    std::string v = EnvValue(variable);
    if (!v.empty() && v[0] == '/') return v;
    return HomeDir() + fallback;
}

std::string Private(const std::string& dir) {
    if (!CreateFolders(dir, 0700))
        PlatformNotice("Cannot create folder " + dir + ": " + LastErrorText(errno));
    return dir;
}

// A folder under /tmp is open to other users: it is used only when it is a real
// folder (no link) owned by us; its mode is made 0700.
bool OwnPrivateTmpFolder(const std::string& dir) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return false;
    if ((st.st_mode & 0777) != 0700 && chmod(dir.c_str(), 0700) != 0) return false;
    return true;
}

}  // namespace

std::string ConfigDirPath() { return XdgBase("XDG_CONFIG_HOME", "/.config") + "/Halvo"; }

std::string ConfigDir() { return Private(ConfigDirPath()); }

std::string DataDirPath() {
    std::string home = EnvValue("HALVO_HOME");
    if (!home.empty()) return home;
    return XdgBase("XDG_DATA_HOME", "/.local/share") + "/Halvo";
}

std::string DataDir() { return Private(DataDirPath()); }

std::string RuntimeDir() {
    std::string runtime = EnvValue("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime[0] == '/') return Private(runtime + "/Halvo");
    std::string tmp = "/tmp/halvo-" + std::to_string(getuid());
    if (OwnPrivateTmpFolder(tmp)) return tmp;
    // Someone else holds the name: fall back to a folder only we can reach.
    PlatformNotice("Folder " + tmp + " is not a private folder of this user; using the data folder");
    return Private(DataDir() + "/run");
}

std::string XdgConfigHome() { return XdgBase("XDG_CONFIG_HOME", "/.config"); }
std::string XdgDataHome() { return XdgBase("XDG_DATA_HOME", "/.local/share"); }

std::string ExePath() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace platform

/*
 * Runs an X desktop of its own for a test and drives the program on it. Start makes the home
 * folders and the store file, then brings up Xvfb, openbox and, on request, trayer, waiting for
 * each before the next step. StartProgram and the window methods depend on the display number
 * found there. Windows are found and operated by running xdotool as a separate process and reading
 * its output as text. Settings are checked by reading the store file from disk.
 */
#include "tests/support/desktop_session.h"

#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/test_files.h"

namespace testsupport {

namespace {

// Removes line ends and blanks at the end only; command output usually ends in a newline that
// would spoil a comparison.
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

// exitCode stays -1 when the program is not found, does not start or runs out of time. After a
// timeout the output written so far is still returned.
CommandResult RunCommand(const std::string& program, const std::vector<std::string>& args, const EnvList& env,
                         ms timeout) {
    static int counter = 0;
    TempDir dir("halvo-cmd");
    const std::string log = dir / ("out-" + std::to_string(++counter) + ".log");
    CommandResult result;
    ProcessRunner runner;
    // A name without a slash is looked up; anything else is taken as a path.
    const std::string path = program.find('/') == std::string::npos ? FindProgram(program) : program;
    if (path.empty() || !runner.Start(path, args, log, env)) return result;
    if (!runner.WaitExit(timeout)) {
        // Stopped before the log is read, so that no process outlives the call and its temporary
        // folder.
        runner.Stop(ms(500));
        result.output = ReadFile(log);
        return result;
    }
    // An end without an exit code is reported as -1 and so counts as a failure.
    result.exitCode = runner.ExitCode().value_or(-1);
    result.output = ReadFile(log);
    return result;
}

// The number is hexadecimal: 0000009d is 157, and StoreValue("", "Build") returns it as "157".
std::string DesktopSession::DefaultStore() {
    return "Halvo Settings Store 1\n\n[Software\\Korvel\\Halvo]\n\"Build\"=dword:0000009d\n\n; end\n";
}

DesktopSession::DesktopSession() : home_("halvo-desk") {}

// Stops the processes while the members still exist, so home_ with its logs and folders outlasts
// them.
DesktopSession::~DesktopSession() { Stop(); }

// The program goes first and Xvfb last, because the others are clients of the display and would
// lose their connection. The destructor calls this again after an explicit Stop, and also after a
// Start that failed halfway, so ProcessRunner::Stop has to accept a process that is not running.
void DesktopSession::Stop() {
    if (program_) program_->Stop(ms(5000));
    trayer_.Stop(ms(1000));
    openbox_.Stop(ms(1000));
    xvfb_.Stop(ms(2000));
}

// Useful only after Start has found the display, as DISPLAY is empty until then. GDK_BACKEND and
// the empty WAYLAND_DISPLAY keep programs on Xvfb even when the tests run in a Wayland session.
// The memory backend keeps GSettings changes out of the user's own settings.
EnvList DesktopSession::Env() const {
    const std::string h = home_.Path();
    return {
        {"DISPLAY", display_},
        {"HOME", h},
        {"XDG_CONFIG_HOME", h + "/config"},
        {"XDG_DATA_HOME", h + "/data"},
        {"XDG_CACHE_HOME", h + "/cache"},
        {"XDG_RUNTIME_DIR", h + "/run"},
        {"HALVO_HOME", DataDir()},
        {"NO_AT_BRIDGE", "1"},
        {"GDK_BACKEND", "x11"},
        {"GSETTINGS_BACKEND", "memory"},
        {"LANG", "C.UTF-8"},
        {"LC_ALL", "C.UTF-8"},
        // The toolkit keeps caches alive to the end: leaks there are not ours.
        {"ASAN_OPTIONS", "detect_leaks=0"},
        {"WAYLAND_DISPLAY", ""},
    };
}

// A failure returns at once and leaves the processes started so far running; Stop or the
// destructor ends them.
testing::AssertionResult DesktopSession::Start(const Options& options) {
    if (!home_.Valid()) return testing::AssertionFailure() << "no temporary home";
    const std::string h = home_.Path();
    // mkdir makes one level at a time, so "/config" has to come before "/config/Halvo".
    for (const char* sub : {"/config", "/config/Halvo", "/data", "/cache", "/run", "/logs", "/halvo-home"})
        mkdir((h + sub).c_str(), 0700);
    // The umask can take bits away from the mode given to mkdir. The runtime folder has to be
    // exactly 0700, as the XDG rules ask.
    chmod((h + "/run").c_str(), 0700);
    // An empty store writes no file at all, so the program meets a first start without settings.
    if (!options.store.empty()) {
        std::ofstream out(StorePath(), std::ios::binary);
        out << options.store;
        out.close();
        chmod(StorePath().c_str(), 0600);
    }
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) return testing::AssertionFailure() << "Xvfb is not installed";
    const std::string xlog = LogDir() + "/xvfb.log";
    // -displayfd 1: the server picks a free display and writes its number to stdout (our log).
    const std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    if (!xvfb_.Start(xvfb, {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, xlog))
        return testing::AssertionFailure() << "Xvfb did not start";
    // The log can hold messages besides the number, so only a line made of digits counts: "99"
    // becomes ":99".
    const bool numbered = WaitUntil([&] {
        for (const std::string& line : Lines(ReadFile(xlog)))
            if (std::regex_match(line, std::regex("[0-9]+"))) {
                display_ = ":" + line;
                return true;
            }
        // Also ends the wait when Xvfb has died, instead of using up the 15 s. That is why
        // display_ is checked below as well.
        return !xvfb_.Running();
    }, ms(15000));
    if (!numbered || display_.empty())
        return testing::AssertionFailure() << "Xvfb gave no display: " << ReadFile(xlog);

    if (!openbox_.Start(FindProgram("openbox"), {"--sm-disable"}, LogDir() + "/openbox.log", Env()))
        return testing::AssertionFailure() << "openbox did not start";
    // The window manager is up once it owns the screen's manager selection.
    const bool managed = WaitUntil([&] {
        // xprop can end with 0 although the property is not set, so its text has to show a window
        // id too.
        CommandResult r = RunCommand(FindProgram("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}, Env(), ms(3000));
        return r.exitCode == 0 && r.output.find("window id") != std::string::npos;
    }, ms(15000));
    if (!managed) return testing::AssertionFailure() << "openbox did not take the screen";
    if (options.tray) {
        if (!trayer_.Start(FindProgram("trayer"), {"--edge", "top", "--align", "right", "--widthtype", "pixel",
                                                   "--width", "120", "--height", "24", "--SetDockType", "true"},
                           LogDir() + "/trayer.log", Env()))
            return testing::AssertionFailure() << "trayer did not start";
        if (WaitForWindow("panel", ms(10000), false).empty())
            return testing::AssertionFailure() << "trayer showed no panel";
    }
    return testing::AssertionSuccess();
}

// The program can be started again once the earlier run has ended. Each run gets its own log:
// program-1.log, then program-2.log.
testing::AssertionResult DesktopSession::StartProgram(const std::string& program, const std::vector<std::string>& args,
                                                      const EnvList& extra) {
    if (program_ && program_->Running()) return testing::AssertionFailure() << "the program already runs";
    // Destroys the earlier runner, so a reference taken from Program() before this call is no
    // longer valid. Program() itself needs a first call here, as program_ is null until then.
    program_ = std::make_unique<ProcessRunner>();
    EnvList env = Env();
    env.insert(env.end(), extra.begin(), extra.end());
    const std::string log = LogDir() + "/program-" + std::to_string(++programRuns_) + ".log";
    std::string error;
    if (!program_->Start(program, args, log, env, &error))
        return testing::AssertionFailure() << "cannot start " << program << ": " << error;
    return testing::AssertionSuccess();
}

// Reads the log of the latest run only, and gives an empty text before the first.
std::string DesktopSession::ProgramLog() const { return program_ ? ReadFile(program_->LogPath()) : std::string(); }

CommandResult DesktopSession::Xdotool(const std::vector<std::string>& args) const {
    return RunCommand(FindProgram("xdotool"), args, Env(), ms(10000));
}

// The exit code is not looked at, because xdotool also reports a failure when no window matches;
// that is simply an empty list here. If all ten searches meet an X error, the ids of the last one
// are returned.
std::vector<std::string> DesktopSession::FindWindows(const std::string& nameRegex, bool onlyVisible) const {
    std::vector<std::string> args{"search"};
    if (onlyVisible) args.push_back("--onlyvisible");
    args.insert(args.end(), {"--name", nameRegex});
    // A window that goes away during the search makes xdotool print an X
    // error and end, leaving out the windows it had not looked at yet: such
    // a search is made again, as it tells nothing of the others.
    std::vector<std::string> ids;
    for (int search = 0; search < 10; ++search) {
        const std::string output = Xdotool(args).output;
        ids.clear();
        // The output also holds what xdotool wrote to stderr, so only lines made entirely of
        // digits are taken as ids.
        for (const std::string& line : Lines(output))
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) ids.push_back(line);
        if (output.find("X Error") == std::string::npos) break;
    }
    return ids;
}

std::string DesktopSession::WaitForWindow(const std::string& nameRegex, ms timeout, bool onlyVisible) const {
    std::string found;
    WaitUntil([&] {
        auto windows = FindWindows(nameRegex, onlyVisible);
        if (windows.empty()) return false;
        found = windows.front();
        return true;
    }, timeout);
    return found;
}

// Searches visible windows only, so a window that is merely hidden counts as gone.
bool DesktopSession::WaitForNoWindow(const std::string& nameRegex, ms timeout) const {
    return WaitUntil([&] { return FindWindows(nameRegex).empty(); }, timeout);
}

std::string DesktopSession::WindowName(const std::string& window) const {
    return Trim(Xdotool({"getwindowname", window}).output);
}

// Reads the NAME=number lines of --shell. A field missing from the output stays 0, while a failed
// command gives no geometry at all.
std::optional<WindowGeometry> DesktopSession::Geometry(const std::string& window) const {
    const CommandResult r = Xdotool({"getwindowgeometry", "--shell", window});
    if (r.exitCode != 0) return std::nullopt;
    WindowGeometry g;
    std::smatch m;
    const auto field = [&](const char* name, int& out) {
        // The minus sign is allowed because a window can start left of or above the screen:
        // "X=-12" gives -12.
        if (std::regex_search(r.output, m, std::regex(std::string(name) + "=(-?[0-9]+)"))) out = std::stoi(m[1]);
    };
    field("X", g.x);
    field("Y", g.y);
    field("WIDTH", g.width);
    field("HEIGHT", g.height);
    return g;
}

// Activation goes through the window manager, which does not handle unmanaged windows such as
// popup menus, so the focus is then set directly. The key command names no window: the keys go to
// whichever window has the focus. The result tells only whether they were sent, not what the
// program did with them.
bool DesktopSession::Key(const std::string& window, const std::string& keys) const {
    if (Xdotool({"windowactivate", "--sync", window}).exitCode != 0) Xdotool({"windowfocus", "--sync", window});
    return Xdotool({"key", "--clearmodifiers", "--delay", "40", keys}).exitCode == 0;
}

// Passes all keys to a single xdotool run: "alt+n Return" becomes two arguments with no delay
// between them. A run for each key would give the program time to catch up.
bool DesktopSession::TypeAhead(const std::string& window, const std::string& keys) const {
    if (Xdotool({"windowactivate", "--sync", window}).exitCode != 0) Xdotool({"windowfocus", "--sync", window});
    std::vector<std::string> args{"key", "--clearmodifiers", "--delay", "0"};
    std::istringstream in(keys);
    for (std::string key; in >> key;) args.push_back(key);
    return Xdotool(args).exitCode == 0;
}

// The 10 s limit of Xdotool covers the whole text; at 20 ms a character, 200 characters need about
// 4 s for the pauses alone.
bool DesktopSession::Type(const std::string& window, const std::string& text) const {
    if (Xdotool({"windowactivate", "--sync", window}).exitCode != 0) Xdotool({"windowfocus", "--sync", window});
    return Xdotool({"type", "--clearmodifiers", "--delay", "20", text}).exitCode == 0;
}

// A failed activation is ignored, as some windows can be clicked without it, but a failed pointer
// move ends the call before a click lands elsewhere. With clicks = 2 the presses come 80 ms apart,
// close enough for a double click.
bool DesktopSession::Click(const std::string& window, int x, int y, int button, int clicks) const {
    Xdotool({"windowactivate", "--sync", window});
    if (Xdotool({"mousemove", "--window", window, "--sync", std::to_string(x), std::to_string(y)}).exitCode != 0)
        return false;
    return Xdotool({"click", "--repeat", std::to_string(clicks), "--delay", "80", std::to_string(button)}).exitCode == 0;
}

std::string DesktopSession::ActiveWindow() const { return Trim(Xdotool({"getactivewindow"}).output); }

bool DesktopSession::Screenshot(const std::string& path) const {
    // import picks the image format from the file's ending, so a PNG needs a path ending in
    // ".png".
    return RunCommand(FindProgram("import"), {"-window", "root", path}, Env(), ms(15000)).exitCode == 0;
}

std::string DesktopSession::StoreText() const { return ReadFile(StorePath()); }

// Goes through the file line by line and remembers whether the last section header was the wanted
// one, so the same name under another key is passed over. The header must match in full and in
// case: key "Settings" looks for "[Software\Korvel\Halvo\Settings]", and an empty key for the root
// section.
std::optional<std::string> DesktopSession::StoreValue(const std::string& key, const std::string& name) const {
    const std::string wanted = "[Software\\Korvel\\Halvo" + (key.empty() ? std::string() : "\\" + key) + "]";
    bool inKey = false;
    for (const std::string& line : Lines(StoreText())) {
        if (!line.empty() && line[0] == '[') {
            inKey = line == wanted;
            continue;
        }
        if (!inKey) continue;
        // The closing quote and '=' belong to the prefix, so "Build" does not match a longer name
        // such as "BuildTime".
        const std::string prefix = "\"" + name + "\"=";
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string value = line.substr(prefix.size());
        if (value.compare(0, 6, "dword:") == 0)
            return std::to_string(static_cast<int>(std::stoul(value.substr(6), nullptr, 16)));
        // Takes off the outer quotes only; escapes inside the text stay as they are in the file.
        if (value.size() >= 2 && value.front() == '"') return value.substr(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

// Reads the file anew on each poll. A missing value never equals the expected text, so the wait
// goes on until it is written. Numbers are expected in signed decimal: dword:ffffffff is compared
// as "-1".
bool DesktopSession::WaitForStoreValue(const std::string& key, const std::string& name, const std::string& expected,
                                       ms timeout) const {
    return WaitUntil([&] { return StoreValue(key, name) == expected; }, timeout);
}

}  // namespace testsupport

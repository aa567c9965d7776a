/*
 * Delivers one text to the program's window in another process, through a shared block and a short
 * message. HandoffConnect takes the senders' lock, creates the block, finds a window by broadcast
 * and attaches to it; Send then writes the payload and sends its code. HandoffRelease undoes this
 * and also cleans up after a connect that fails midway. If no window answers and the start flag is
 * on, the program is started and the broadcast repeated until its window replies or the wait ends.
 * The lock is held throughout, because senders share the block's name.
 */
#include "app/handoff/handoff_sender.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/handoff/handoff_protocol.h"
#include "log/trace.h"
#include "platform/message_endpoint.h"
#include "platform/profile.h"
#include "platform/settings_store.h"

extern char** environ;

namespace {

constexpr const char* kTag = "****";
// Set in the environment of a program started for a hand-off: the starter
// holds the senders' lock while it waits for that program's window, so the
// program must not wait for the lock itself to look for another copy.
constexpr const char* kStartedVariable = "HALVO_HANDOFF_START";
std::atomic<bool> startIfAbsent{false};

// A window that handles the find message writes its id to the slot, so a slot still 0 means that
// none did. The slot must be 0 beforehand, which HandoffConnect sees to.
std::uint32_t Broadcast(HandoffConnection& c) {
    platform::BroadcastEndpointMessage(c.folder, {handoff::kFind, 0}, handoff::kAnswerTimeout);
    return handoff::ReadSlot(c.block.Data());
}

// Starts the program with no arguments, detached from our standard files (a
// browser host talks to the browser over them, and the program outlives us).
pid_t StartProgram(const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // In a session of its own the program does not get signals meant for our process group.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    std::vector<std::string> variables;
    // An inherited copy of the mark is left out, so the program gets the variable once, with the
    // value 1.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, kStartedVariable, std::strlen(kStartedVariable)) != 0) variables.push_back(*e);
    variables.push_back(std::string(kStartedVariable) + "=1");
    std::vector<char*> envp;
    // These pointers refer into the strings, so variables must not change from here until the
    // spawn.
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number as its result, so that is traced and not errno.
    if (rc != 0) {
        TraceFormat(1, kTag, "Cannot start %s: %s", kindError, path.c_str(), std::strerror(rc));
        return -1;
    }
    return pid;
}

// Broadcasts again each time an endpoint appears (or every quarter second)
// until a window answers, the started program ends, or the time is up.
std::uint32_t WaitForStartedWindow(HandoffConnection& c, pid_t child) {
    // The watch is set up before the first broadcast, so an endpoint that appears between a
    // broadcast and the poll still wakes the poll at once. Nonblocking mode lets the draining loop
    // below end when no events are left.
    int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch >= 0) inotify_add_watch(watch, c.folder.c_str(), IN_CREATE | IN_MOVED_TO);
    auto deadline = std::chrono::steady_clock::now() + handoff::kStartTimeout;
    std::uint32_t slot = 0;
    for (;;) {
        slot = Broadcast(c);
        if (slot != 0) break;
        int status;
        // WNOHANG makes this a mere check; a program that has ended is reaped here and the slot
        // stays 0.
        if (waitpid(child, &status, WNOHANG) == child) break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        // With 3000 ms left the wait is 250, with 100 left it is 100, so the sleep does not run
        // past the deadline.
        int wait = static_cast<int>(left < 250 ? left : 250);
        if (watch >= 0) {
            pollfd pfd{watch, POLLIN, 0};
            if (poll(&pfd, 1, wait) > 0) {
                char events[4096];
                // Events left unread would make the next poll return at once and turn this into a
                // busy loop; their content does not matter.
                while (read(watch, events, sizeof events) > 0) {
                }
            }
        } else {
            poll(nullptr, 0, wait);
        }
    }
    if (watch >= 0) close(watch);
    return slot;
}

bool Send(const char* text, std::uint32_t code) {
    std::string_view view(text ? text : "");
    std::size_t length = HandoffPayloadLength(view);
    if (length == std::string_view::npos) {
        TraceFormat(1, kTag, "Hand-off refused: %zu bytes with no line end within %zu", kindError,
                    view.size(), handoff::kBlockSize);
        return false;
    }
    if (length < view.size())
        TraceFormat(1, kTag, "Hand-off cut from %zu to %zu bytes at a line end", kindInfo, view.size(),
                    length);
    HandoffConnection c;
    if (!HandoffConnect(c)) return false;
    std::memcpy(c.block.Data(), view.data(), length);
    // The length is at most kBlockSize - 1, so the NUL still falls inside the block.
    c.block.Data()[length] = 0;
    platform::SendResult sent = platform::SendEndpointMessage(
        platform::EndpointPath(c.folder, c.target), {code, 0}, nullptr, handoff::kAnswerTimeout);
    // Silence is only traced; after a successful connect the result is false just when the window
    // is gone or the release fails.
    if (sent == platform::SendResult::kNoAnswer)
        TraceFormat(1, kTag, "Hand-off: window %u did not answer message %u", kindInfo, c.target, code);
    bool released = HandoffRelease(c);
    return released && sent != platform::SendResult::kGone;
}

}  // namespace

bool HandoffConnect(HandoffConnection& c) {
    HandoffRelease(c);
    c.folder = platform::PrivateEndpointFolder(handoff::kName);
    if (c.folder.empty()) return false;
    c.turn.emplace(platform::MutexLockPath(handoff::kName), handoff::kLockTimeout);
    if (!c.turn->Locked()) {
        Trace(1, kTag, "Hand-off: another sender holds the lock too long", kindError);
        HandoffRelease(c);
        return false;
    }
    if (!c.block.Create(handoff::BlockName(), handoff::kBlockSize)) {
        HandoffRelease(c);
        return false;
    }
    // Cleared so that a nonzero slot after the broadcast is a window's reply.
    handoff::WriteSlot(c.block.Data(), 0);
    std::uint32_t target = Broadcast(c);
    if (target == 0 && GetStartIfAbsent()) {
        std::string path;
        if (ReadExePath(path)) {
            pid_t child = StartProgram(path);
            if (child > 0) target = WaitForStartedWindow(c, child);
        }
    }
    if (target == 0) {
        HandoffRelease(c);
        return false;
    }
    c.target = target;
    // Unlike the payload in Send, the attach must be answered, or the connect fails.
    if (platform::SendEndpointMessage(platform::EndpointPath(c.folder, target), {handoff::kAttach, 0},
                                      nullptr, handoff::kAnswerTimeout) != platform::SendResult::kAnswered) {
        HandoffRelease(c);
        return false;
    }
    // The receiver answers after its handling has run, so the slot is read only now.
    c.slot = handoff::ReadSlot(c.block.Data());
    return true;
}

// Also works on a connection set up only in part: without the lock the name is left alone, as the
// block behind it may be another sender's.
bool HandoffRelease(HandoffConnection& c) {
    bool ok = c.block.Close();
    // The block lives only for one hand-off: nothing of a payload stays behind.
    if (c.turn && c.turn->Locked()) platform::SharedBlock::Unlink(handoff::BlockName());
    // The lock goes last; if it were given up before the unlink, the next sender's new block could
    // lose its name.
    c.turn.reset();
    c.target = 0;
    c.slot = 0;
    return ok;
}

bool HandoffSendOpen(const char* text) { return Send(text, handoff::kOpen); }
bool HandoffSendList(const char* text) { return Send(text, handoff::kAddList); }

// Makes a full connect, attach included, so with the start flag on it may itself start the program
// and wait for it.
bool FindRunningInstance() {
    HandoffConnection c;
    if (!HandoffConnect(c)) return false;
    HandoffRelease(c);
    return true;
}

// The path is changed only on success; an empty stored value counts as none.
bool ReadExePath(std::string& path) {
    auto value = platform::SettingsStore::User().ReadString(platform::kAppRootKey, "ExePath");
    if (!value || value->empty()) return false;
    path = *value;
    return true;
}

void SetStartIfAbsent(bool on) { startIfAbsent.store(on); }
bool GetStartIfAbsent() { return startIfAbsent.load(); }

std::size_t HandoffPayloadLength(std::string_view text) {
    if (text.size() < handoff::kBlockSize) return text.size();
    // The search starts at kBlockSize - 2 to leave room for the NUL. With a block of 8 bytes, a
    // line end at index 6 gives 7 bytes, and "ab\ncdefgh" is cut to 3.
    std::size_t end = text.find_last_of("\r\n", handoff::kBlockSize - 2);
    if (end == std::string_view::npos) return std::string_view::npos;
    return end + 1;
}

bool TakeStartedForHandoff() {
    const char* value = std::getenv(kStartedVariable);
    // The value is compared before unsetenv, which may invalidate the pointer from getenv.
    bool started = value && std::strcmp(value, "1") == 0;
    unsetenv(kStartedVariable);
    return started;
}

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

// The slot after a search; unanswered receives how many windows took it
// without an answer in time.
std::uint32_t Broadcast(HandoffConnection& c, int* unanswered = nullptr) {
    platform::BroadcastEndpointMessage(c.folder, {handoff::kFind, 0}, handoff::kAnswerTimeout, unanswered);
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

// Writes text with its NUL to the connected block and sends code.
HandoffStatus SendPayload(HandoffConnection& c, std::string_view text, std::uint32_t code) {
    std::memcpy(c.block.Data(), text.data(), text.size());
    c.block.Data()[text.size()] = 0;
    std::uint32_t answer = 0;
    const platform::SendResult sent = platform::SendEndpointMessage(
        platform::EndpointPath(c.folder, c.target), {code, 0}, &answer, handoff::kAnswerTimeout);
    if (sent == platform::SendResult::kNoAnswer)
        TraceFormat(1, kTag, "Hand-off: window %u did not answer message %u", kindInfo, c.target, code);
    if (sent != platform::SendResult::kAnswered) return HandoffStatus::kFailed;
    if (answer == handoff::kBusy) {
        TraceFormat(1, kTag, "Hand-off: window %u is busy, message %u not taken", kindInfo, c.target, code);
        return HandoffStatus::kBusy;
    }
    return HandoffStatus::kTaken;
}

}  // namespace

bool HandoffConnect(HandoffConnection& c) {
    HandoffRelease(c);
    c.failure = HandoffStatus::kFailed;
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
    handoff::WriteSlot(c.block.Data(), 0);
    int unanswered = 0;
    std::uint32_t target = Broadcast(c, &unanswered);
    if (target == 0 && unanswered > 0) {
        // A program runs but does not answer: a second one would share its queue.
        Trace(1, kTag, "Hand-off: a running program did not answer the search", kindError);
        HandoffRelease(c);
        c.failure = HandoffStatus::kBusy;
        return false;
    }
    if (target == 0 && GetStartIfAbsent()) {
        std::string path;
        if (ReadExePath(path)) {
            pid_t child = StartProgram(path);
            if (child > 0) target = WaitForStartedWindow(c, child);
        }
    }
    if (target == 0) {
        HandoffRelease(c);
        c.failure = HandoffStatus::kNoWindow;
        return false;
    }
    c.target = target;
    if (platform::SendEndpointMessage(platform::EndpointPath(c.folder, target), {handoff::kAttach, 0},
                                      nullptr, handoff::kAnswerTimeout) != platform::SendResult::kAnswered) {
        HandoffRelease(c);
        return false;
    }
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

HandoffStatus HandoffSendOpenArgument(std::string_view text) {
    if (text.size() >= handoff::kBlockSize) {
        TraceFormat(1, kTag, "Hand-off refused: %zu bytes do not fit the block of %zu", kindError, text.size(),
                    handoff::kBlockSize);
        return HandoffStatus::kFailed;
    }
    HandoffConnection c;
    if (!HandoffConnect(c)) return c.failure;
    const HandoffStatus status = SendPayload(c, text, handoff::kOpen);
    return HandoffRelease(c) ? status : HandoffStatus::kFailed;
}

bool HandoffSendOpen(const char* text) {
    return HandoffSendOpenArgument(text ? text : "") == HandoffStatus::kTaken;
}

HandoffListResult HandoffSendListInBlocks(std::string_view text) {
    HandoffListResult result;
    const std::vector<HandoffPiece> pieces = HandoffListPieces(text);
    HandoffConnection c;
    if (!HandoffConnect(c)) {
        result.status = c.failure;
        result.linesNotTaken = HandoffLineCount(text);
        return result;
    }
    bool sending = true;
    for (const HandoffPiece& piece : pieces) {
        const std::size_t lines = HandoffLineCount(piece.text);
        HandoffStatus status = HandoffStatus::kFailed;
        if (!piece.fits) {
            TraceFormat(1, kTag, "Hand-off: a line of %zu bytes does not fit the block, left out", kindError,
                        piece.text.size());
        } else if (sending) {
            status = SendPayload(c, piece.text, handoff::kAddList);
            // A window that did not take one block would not take the next either.
            sending = status == HandoffStatus::kTaken;
        }
        if (status == HandoffStatus::kTaken) {
            result.linesTaken += lines;
            continue;
        }
        result.linesNotTaken += lines;
        // The first reason is the one to tell; busy wins, as it is the one the user can act on.
        if (result.status == HandoffStatus::kTaken || status == HandoffStatus::kBusy) result.status = status;
    }
    if (!HandoffRelease(c) && result.status == HandoffStatus::kTaken) result.status = HandoffStatus::kFailed;
    return result;
}

bool HandoffSendList(const char* text) {
    return HandoffSendListInBlocks(text ? text : "").status == HandoffStatus::kTaken;
}

bool FindRunningInstance() {
    HandoffConnection c;
    if (!HandoffConnect(c)) return c.failure == HandoffStatus::kBusy;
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

std::vector<HandoffPiece> HandoffListPieces(std::string_view text) {
    constexpr std::size_t kRoom = handoff::kBlockSize - 1;  // the NUL takes the last byte
    std::vector<HandoffPiece> pieces;
    do {
        if (text.size() <= kRoom) {
            pieces.push_back({text, true});
            break;
        }
        // Cut where the queue reader ends a line.
        std::size_t end = text.rfind('\n', kRoom - 1);
        if (end != std::string_view::npos) {
            pieces.push_back({text.substr(0, end + 1), true});
        } else {
            end = text.find('\n', kRoom);
            if (end == std::string_view::npos) end = text.size() - 1;
            pieces.push_back({text.substr(0, end + 1), false});
        }
        text.remove_prefix(end + 1);
    } while (!text.empty());
    return pieces;
}

std::size_t HandoffLineCount(std::string_view text) {
    std::size_t count = 0;
    bool blank = true;
    for (char ch : text) {
        if (ch == '\n') {
            if (!blank) ++count;
            blank = true;
        } else if (ch != '\r' && ch != ' ' && ch != '\t') {
            blank = false;
        }
    }
    return blank ? count : count + 1;
}

bool TakeStartedForHandoff() {
    const char* value = std::getenv(kStartedVariable);
    // The value is compared before unsetenv, which may invalidate the pointer from getenv.
    bool started = value && std::strcmp(value, "1") == 0;
    unsetenv(kStartedVariable);
    return started;
}

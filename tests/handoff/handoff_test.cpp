// The hand-off between processes: a sender in this test process and a
// stand-in receiver program (or, for the thread checks, a receiver with a
// user-interface thread of its own in this process).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "app/handoff/handoff_protocol.h"
#include "app/handoff/handoff_receiver.h"
#include "app/handoff/handoff_sender.h"
#include "platform/files.h"
#include "platform/message_endpoint.h"
#include "platform/profile.h"
#include "platform/settings_store.h"
#include "platform/shared_block.h"
#include "tests/platform/temp_env.h"
#include "tests/support/process.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ProcessRunner;
using testsupport::WaitUntil;

// A file that is missing or cannot be opened gives an empty string rather than an error. The
// checks that nothing was handled rely on this, since Records of a file never written is then
// simply empty.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The records of the stand-in receiver: kind and payload, in handling order.
std::vector<std::pair<std::string, std::string>> Records(const std::string& path) {
    // Each record is the kind, a blank, the payload's byte count, a line feed, the payload and one
    // closing byte. For "OPEN 24" before a 24-byte address, blank is 4 and eol is 7, so the
    // payload starts at 8 and the next record at 7 + 1 + 24 + 1 = 33. Going by the count, not by
    // line ends, lets a payload hold blanks and line feeds of its own.
    std::vector<std::pair<std::string, std::string>> out;
    std::string text = ReadFile(path);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t blank = text.find(' ', at), eol = text.find('\n', at);
        // A header without its blank or line feed ends the walk; the records before it are still
        // returned.
        if (blank == std::string::npos || eol == std::string::npos) break;
        std::size_t n = std::stoul(text.substr(blank + 1, eol - blank - 1));
        out.emplace_back(text.substr(at, blank - at), text.substr(eol + 1, n));
        at = eol + 1 + n + 1;
    }
    return out;
}

class HandoffTest : public TempEnvTest {
protected:
    // The receivers are stopped before the base class tears down, because their records and logs
    // lie under root_.
    void TearDown() override {
        for (auto& r : receivers_) r->Stop();
        receivers_.clear();
        TempEnvTest::TearDown();
    }

    // Starts a stand-in receiver and answers its window id (0 on failure).
    std::uint32_t StartReceiver(const std::string& record, int delayMs = 0) {
        // The id is the number at the very start of the receiver's log, before " ready". The wait
        // also ends when the process exits, so a receiver that dies early does not use up the
        // whole wait.
        auto runner = std::make_unique<ProcessRunner>();
        // Numbered by the receivers started so far, so that two in one test do not share a log.
        std::string log = root_ + "/receiver" + std::to_string(receivers_.size()) + ".log";
        if (!runner->Start(HANDOFF_TEST_RECEIVER, {record, std::to_string(delayMs)}, log)) return 0;
        ProcessRunner& r = *runner;
        // Handed to the fixture before the wait, so TearDown stops the process even when it never
        // becomes ready. The reference r stays valid, as only the pointer moves and not the
        // runner.
        receivers_.push_back(std::move(runner));
        if (!WaitUntil([&] { return r.LogText().find(" ready") != std::string::npos || !r.Running(); }))
            return 0;
        return static_cast<std::uint32_t>(std::strtoul(r.LogText().c_str(), nullptr, 10));
    }

    // More than a lookup: asking again puts the mode back to 0700, and the answer is empty when
    // the folder belongs to another user. A test that loosens the folder's mode must not call this
    // until it is done with the looser mode.
    std::string Folder() { return platform::PrivateEndpointFolder(handoff::kName); }

    std::vector<std::unique_ptr<ProcessRunner>> receivers_;
};

TEST_F(HandoffTest, FindAttachOpenAndAddListReachTheRunningWindow) {
    std::string record = root_ + "/record";
    // With 300 ms of handling per message, a send that returned too early would find its record
    // missing, since the records are read right after each send with no waiting.
    std::uint32_t id = StartReceiver(record, 300);
    ASSERT_NE(id, 0u);

    EXPECT_TRUE(FindRunningInstance());
    HandoffConnection c;
    ASSERT_TRUE(HandoffConnect(c));
    EXPECT_EQ(c.target, id);
    EXPECT_EQ(c.slot, 102u);
    EXPECT_TRUE(HandoffRelease(c));

    // The receiver handles slowly: each send returns only once it has.
    ASSERT_TRUE(HandoffSendOpen("http://example.org/a.zip"));
    auto r = Records(record);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], (std::pair<std::string, std::string>{"OPEN", "http://example.org/a.zip"}));

    ASSERT_TRUE(HandoffSendList("http://example.org/1.zip\r\nhttp://example.org/2.zip\r\n"));
    // An empty list is still a message of its own: it must arrive as a third record with an empty
    // payload.
    ASSERT_TRUE(HandoffSendList(""));
    r = Records(record);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].first, "LIST");
    EXPECT_EQ(r[1].second, "http://example.org/1.zip\r\nhttp://example.org/2.zip\r\n");
    EXPECT_EQ(r[2], (std::pair<std::string, std::string>{"LIST", ""}));

    // Nothing of a payload stays behind in shared memory.
    platform::SharedBlock block;
    EXPECT_FALSE(block.Open(handoff::BlockName(), handoff::kBlockSize));
}

TEST_F(HandoffTest, UnknownCodesAreAnsweredAndChangeNothing) {
    std::string record = root_ + "/record";
    std::uint32_t id = StartReceiver(record);
    ASSERT_NE(id, 0u);
    platform::SharedBlock block;
    ASSERT_TRUE(block.Create(handoff::BlockName(), handoff::kBlockSize));
    // 25 bytes are the 24 characters and the NUL. A valid address is put there so that a receiver
    // acting on an unknown code would leave a record, and one writing to the block would change
    // the text compared below.
    std::memcpy(block.Data(), "http://example.org/x.zip", 25);
    for (std::uint32_t code : {0u, 101u, 105u, 0xFFFFFFFFu}) {
        std::uint32_t answer = 0;
        EXPECT_EQ(platform::SendEndpointMessage(platform::EndpointPath(Folder(), id), {code, 0}, &answer, 5s),
                  platform::SendResult::kAnswered)
            << code;
        EXPECT_EQ(answer, 0xAABBCC00u) << code;
    }
    EXPECT_STREQ(reinterpret_cast<char*>(block.Data()), "http://example.org/x.zip");
    EXPECT_TRUE(Records(record).empty());
    // No sender owns this block, so the test that created it must also remove its name, or later
    // tests could find it.
    block.Close();
    platform::SharedBlock::Unlink(handoff::BlockName());
}

TEST_F(HandoffTest, PayloadFillsTheBlockExactlyAndALongListGoesInSeveralBlocks) {
    std::string record = root_ + "/record";
    ASSERT_NE(StartReceiver(record), 0u);

    std::string exact(handoff::kBlockSize - 1, 'a');  // with its NUL: 100000 bytes
    // 17 characters replace 17, so the length stays at kBlockSize - 1 and the text still begins
    // like an address.
    exact.replace(0, 17, "http://h/file.zip");
    ASSERT_TRUE(HandoffSendOpen(exact.c_str()));
    // One character more leaves no room for the NUL. It must fail without reaching the receiver:
    // the records below go from the exact text straight to the first list.
    EXPECT_EQ(HandoffSendOpenArgument(std::string(handoff::kBlockSize, 'b')), HandoffStatus::kFailed);

    // 10000 addresses: every one arrives, in blocks that each fit.
    std::string lines;
    // The lines are 42 to 45 bytes long, 448890 in all. A block takes 99999 beside its NUL, so the
    // list cannot travel in fewer than five.
    for (int i = 0; i < 10000; ++i) lines += "http://example.org/some/folder/file" + std::to_string(i) + ".zip\r\n";
    const HandoffListResult all = HandoffSendListInBlocks(lines);
    EXPECT_EQ(all.status, HandoffStatus::kTaken);
    EXPECT_EQ(all.linesTaken, 10000u);
    EXPECT_EQ(all.linesNotTaken, 0u);
    auto r = Records(record);
    ASSERT_GE(r.size(), 5u);
    EXPECT_EQ(r[0].second, exact);
    std::string joined;
    // Record 0 is the open from above, so the lists begin at 1. Each ends in a line feed, which
    // shows that no address was cut in two, and joined in order they must give the list back byte
    // for byte.
    for (std::size_t i = 1; i < r.size(); ++i) {
        EXPECT_EQ(r[i].first, "LIST");
        EXPECT_LT(r[i].second.size(), handoff::kBlockSize);
        EXPECT_EQ(r[i].second.back(), '\n');
        joined += r[i].second;
    }
    EXPECT_EQ(joined, lines);

    // A line too long for any block is left out and said so; the rest arrive.
    const std::string head = "http://example.org/1.zip\n", giant = "http://example.org/" + std::string(150000, 'g') + "\n",
                      tail = "http://example.org/2.zip\nhttp://example.org/3.zip";
    const HandoffListResult some = HandoffSendListInBlocks(head + giant + tail);
    EXPECT_EQ(some.status, HandoffStatus::kFailed);
    EXPECT_EQ(some.linesTaken, 3u);
    EXPECT_EQ(some.linesNotTaken, 1u);
    // The records accumulate over the whole test, so only the last two belong to this send. A
    // piece is one unbroken stretch of the text, and the giant line lies between head and tail, so
    // these two cannot share a block.
    r = Records(record);
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r[r.size() - 2].second + r.back().second, head + tail);
}

TEST(HandoffPiecesTest, CutAfterLineFeedsThatFit) {
    constexpr std::size_t kRoom = handoff::kBlockSize - 1;
    // One short of the room, so that a line feed after it fills the block exactly.
    const std::string full(kRoom - 1, 'x');
    struct Case {
        const char* name;
        std::string text;
        // A piece that does not fit is still listed, with false, so that the caller can count its
        // lines as not taken.
        std::vector<std::pair<std::size_t, bool>> pieces;  // size, fits
    };
    // In the third case "ab\n" and 99998 more bytes make 100001, over the room of 99999, so the
    // cut falls after the line feed at 3 bytes and the rest fits. In the fourth, 99999 bytes and
    // their line feed make 100000: no cut can make that line fit, so it is one piece marked false,
    // and "z" follows as a piece that fits.
    const Case cases[] = {
        {"empty: one empty block", "", {{0, true}}},
        {"fills the block exactly", full + "\n", {{kRoom, true}}},
        {"one byte over: cut at the line feed before", "ab\n" + full, {{3, true}, {kRoom - 1, true}}},
        {"line feed one past the room", std::string(kRoom, 'x') + "\nz", {{kRoom + 1, false}, {1, true}}},
        {"too long at the end", "a\n" + std::string(kRoom + 5, 'x'), {{2, true}, {kRoom + 5, false}}},
        {"CR LF kept whole before the cut", "a\r\n" + std::string(kRoom - 2, 'x') + "\r\n", {{3, true}, {kRoom, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::size_t, bool>> got;
        std::size_t total = 0;
        for (const HandoffPiece& p : HandoffListPieces(c.text)) {
            got.emplace_back(p.text.size(), p.fits);
            // The pieces are views into c.text, not copies, so comparing addresses shows that each
            // begins where the last one ended. The text must outlive its pieces.
            EXPECT_EQ(p.text.data(), c.text.data() + total);  // in order, nothing skipped
            total += p.text.size();
        }
        EXPECT_EQ(got, c.pieces);
        EXPECT_EQ(total, c.text.size());
    }
    EXPECT_EQ(HandoffLineCount(""), 0u);
    // Lines that are empty or hold only blanks are not counted, which leaves "a" and "b". A
    // closing line feed starts no further line, as the next check shows.
    EXPECT_EQ(HandoffLineCount("a\r\n\r\n  \nb"), 2u);
    EXPECT_EQ(HandoffLineCount("a\n"), 1u);
}

TEST_F(HandoffTest, WithoutAWindowSendsFailAndDeadSocketsAreRemoved) {
    std::string folder = Folder();
    ASSERT_FALSE(folder.empty());
    // What an ended program leaves: a bound socket file nobody listens on.
    std::string stale = platform::EndpointPath(folder, 4242);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, stale.c_str());
    // Binding creates the socket file and closing the descriptor does not remove it. As listen was
    // never called, a connection to it is refused, just as after a program that ended without
    // cleaning up.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
    // An ordinary file in the same folder, to show that the search removes dead sockets and not
    // whatever else it finds.
    std::ofstream(folder + "/notes.txt") << "not an endpoint";

    // The search itself does the removing, so it has to run before the checks on the files.
    EXPECT_FALSE(FindRunningInstance());
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(folder + "/notes.txt"));
    EXPECT_FALSE(HandoffSendOpen("http://example.org/a.zip"));

    // A live window beside the dead one is still found.
    std::string record = root_ + "/record";
    std::uint32_t id = StartReceiver(record);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(HandoffSendOpen("http://example.org/a.zip"));
    EXPECT_EQ(Records(record).size(), 1u);
    // A receiver that is stopped takes its socket file with it, so no later search has to clear it
    // away.
    receivers_.back()->Stop();
    EXPECT_FALSE(std::filesystem::exists(platform::EndpointPath(folder, id)));
}

TEST_F(HandoffTest, TheFolderMustBePrivateAndOwned) {
    std::string folder = Folder();
    ASSERT_FALSE(folder.empty());
    // Too wide a mode on a folder of one's own is put right and the folder used.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(Folder(), folder);
    EXPECT_EQ(Mode(folder), 0700);
    // A wrong owner, unlike a wrong mode, is refused: the path comes back empty and no window is
    // found. Only root can give the folder away, so other users skip this half.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
        EXPECT_EQ(Folder(), "");
        EXPECT_FALSE(FindRunningInstance());
    }
}

TEST_F(HandoffTest, APeerOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a sender as another user";
    std::string record = root_ + "/record";
    std::uint32_t id = StartReceiver(record);
    ASSERT_NE(id, 0u);
    // Taken before the modes are loosened, because Folder() would set its folder back to 0700 and
    // the child could no longer reach the socket.
    std::string path = platform::EndpointPath(Folder(), id);
    platform::SharedBlock block;
    ASSERT_TRUE(block.Create(handoff::BlockName(), handoff::kBlockSize));
    // 28 bytes, the NUL included. With a complete address in place, a receiver that accepted the
    // message would have something to record, so an empty record means it was refused.
    std::memcpy(block.Data(), "http://example.org/evil.zip", 28);
    // Only so that the other user can reach the socket at all: the receiver's
    // own check is what must refuse it.
    std::string runtime = platform::ParentFolder(Folder());
    // 0711 lets another user pass through a directory to a known path without listing it. The
    // calls in the list are made before the first chmod, so Folder() does not undo the loop's
    // work.
    for (const std::string& dir : {root_, root_ + "/run", runtime, Folder()}) chmod(dir.c_str(), 0711);
    chmod(path.c_str(), 0666);
    pid_t child = fork();
    if (child == 0) {
        // The group goes first, since after setuid the process may no longer change it. The child
        // leaves by _exit throughout, so that it runs neither the fixture's teardown, which would
        // stop the parent's receiver, nor the test framework's exit code.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        strcpy(address.sun_path, path.c_str());
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(2);
        std::uint32_t message[3] = {0x48764D73, handoff::kOpen, 0}, answer;
        if (send(fd, message, sizeof message, MSG_NOSIGNAL) != sizeof message) _exit(0);  // already closed
        // Any byte read is an answer and gives 1. End of file and a read error both count as
        // refused and give 0; a failed send above does too, as the receiver may close before the
        // message is written.
        _exit(read(fd, &answer, sizeof answer) > 0 ? 1 : 0);  // closed (or reset) unanswered
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2: not reached, 3: no user switch";
    EXPECT_TRUE(Records(record).empty());
    for (const std::string& dir : {root_, root_ + "/run", runtime, Folder()}) chmod(dir.c_str(), 0700);
    block.Close();
    platform::SharedBlock::Unlink(handoff::BlockName());
    // The receiver goes on serving its own user.
    EXPECT_TRUE(HandoffSendOpen("http://example.org/ok.zip"));
    EXPECT_EQ(Records(record).size(), 1u);
}

TEST_F(HandoffTest, ConcurrentSendersEachGetTheirUrlsAddedOnce) {
    std::string record = root_ + "/record";
    // A short delay for each message keeps the senders overlapping, so they must take turns with
    // the one block name they share.
    ASSERT_NE(StartReceiver(record, 5), 0u);
    constexpr int kSenders = 20;
    std::vector<pid_t> children;
    for (int i = 0; i < kSenders; ++i) {
        // Real processes rather than threads, so that the turn-taking is tested across processes,
        // as in use.
        pid_t child = fork();
        if (child == 0) {
            std::string text;
            for (int k = 0; k < 3; ++k)
                text += "http://example.org/s" + std::to_string(i) + "-" + std::to_string(k) + ".zip\n";
            _exit(HandoffSendList(text.c_str()) ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        // A sender exits only after its send has returned, so once all are reaped the record is
        // complete and can be read without waiting.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::map<std::string, int> seen;
    auto r = Records(record);
    // One record per sender shows that no message was lost or sent twice. The addresses differ by
    // sender and by line, 20 * 3 = 60 in all, so a block overwritten by another sender would show
    // up as an address missing or counted twice.
    EXPECT_EQ(r.size(), static_cast<std::size_t>(kSenders));
    for (auto& [kind, text] : r) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) ++seen[line];
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kSenders * 3));
    for (auto& [url, count] : seen) EXPECT_EQ(count, 1) << url;
}

TEST_F(HandoffTest, StartIfAbsentStartsTheProgramAndWaitsForItsWindow) {
    std::string record = root_ + "/record";
    // The started program gets its record path through the environment, which it inherits from
    // this process.
    setenv("HANDOFF_RECORD", record.c_str(), 1);
    // The switch and the variable belong to the whole process, so they are reset by a destructor,
    // which also runs when an ASSERT leaves the test early.
    SetStartIfAbsent(true);
    struct Restore {
        ~Restore() {
            SetStartIfAbsent(false);
            unsetenv("HANDOFF_RECORD");
        }
    } restore;

    // No "ExePath": nothing to start.
    EXPECT_FALSE(HandoffSendList("http://example.org/a.zip\n"));
    // A program that ends without a window: the wait ends with it.
    ASSERT_TRUE(platform::SettingsStore::User().WriteString(platform::kAppRootKey, "ExePath", "/bin/false"));
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(HandoffSendList("http://example.org/a.zip\n"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);

    ASSERT_TRUE(platform::SettingsStore::User().WriteString(platform::kAppRootKey, "ExePath", HANDOFF_TEST_RECEIVER));
    // The started program writes its pid first of all; it may still be
    // starting when a send has failed.
    const auto startedPid = [pidFile = record + ".pid"] {
        // The file is opened afresh on each try, since it may not exist yet or still be empty. If
        // no pid appears in time the result is 0, which the callers take as nothing started.
        pid_t pid = 0;
        WaitUntil([&] {
            std::ifstream in(pidFile);
            return in >> pid && pid > 0;
        });
        return pid;
    };
    // Whatever fails below, the program this test caused to start is ended
    // by its id, and reaped: it is a child of this process.
    struct EndStarted {
        std::function<pid_t()> pid;
        ~EndStarted() {
            // After a normal run the program has already been sent SIGTERM, but until it is reaped
            // its pid still exists, so kill succeeds and waitpid collects it. If it was reaped
            // elsewhere, kill fails and there is nothing to wait for. The test for p > 0 matters:
            // kill with 0 would signal this test's own process group.
            if (pid_t p = pid(); p > 0 && kill(p, SIGKILL) == 0) waitpid(p, nullptr, 0);
        }
    } endStarted{startedPid};
    // One call covers it all: no window is found, the program is started, its window is awaited
    // and the list is delivered.
    EXPECT_TRUE(HandoffSendList("http://example.org/a.zip\n"));
    const pid_t pid = startedPid();
    ASSERT_GT(pid, 0);
    auto r = Records(record);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].second, "http://example.org/a.zip\n");
    // Running now: a second send goes to it without starting another.
    EXPECT_TRUE(HandoffSendList("http://example.org/b.zip\n"));
    EXPECT_EQ(Records(record).size(), 2u);
    EXPECT_EQ(platform::ListEndpoints(Folder()).size(), 1u);
    kill(pid, SIGTERM);
    // SIGTERM only asks the program to end, so its endpoint disappears a little later and has to
    // be waited for.
    EXPECT_TRUE(WaitUntil([&] { return platform::ListEndpoints(Folder()).empty(); }));
}

// --- the receiver's threads, in one process ---------------------------------

// A user-interface thread: runs queued tasks until told to end.
class UiThread {
public:
    UiThread() : thread_([this] { Run(); }) {}
    ~UiThread() { End(); }
    // May be called from any thread. Once Hold was called the task is kept but not queued, and the
    // caller is not told.
    void Post(std::function<void()> task) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (held_) {
            dropped_.push_back(std::move(task));
            return;
        }
        tasks_.push_back(std::move(task));
        changed_.notify_one();
    }
    // While held, tasks are kept aside and never run (a busy or ended loop).
    void Hold() {
        // Only tasks posted from now on are kept aside; those already queued still run.
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = true;
    }
    // Lets the queued tasks finish, then joins, so after it the caller may read what they wrote
    // without a lock. A second call, such as the destructor's, finds nothing to join. It must not
    // be called from a task, as the thread would join itself.
    void End() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
            changed_.notify_one();
        }
        if (thread_.joinable()) thread_.join();
    }
    // Of use only while the thread runs: once joined, it gives the id of no thread.
    std::thread::id Id() const { return thread_.get_id(); }
    std::size_t Dropped() {
        std::lock_guard<std::mutex> lock(mutex_);
        return dropped_.size();
    }

private:
    void Run() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&] { return quit_ || !tasks_.empty(); });
                // Reached with an empty queue only after quit_ was set, so tasks still waiting at
                // End are run first.
                if (tasks_.empty()) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            // Run outside the lock, so a task may take its time or post another without blocking
            // Post, Hold or Dropped.
            task();
        }
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::function<void()>> dropped_;
    bool quit_ = false;
    bool held_ = false;
    // Declared last because the thread starts in Run at once, and the mutex, the queues and the
    // flags must be built by then.
    std::thread thread_;
};

class ThreadCheckingTarget : public IHandoffTarget {
public:
    explicit ThreadCheckingTarget(UiThread& ui) : ui_(ui) {}
    void HandoffOpen(const std::string& argument) override {
        // Compared while the call is running, so a receiver that called the target from a
        // connection thread of its own would fail here.
        EXPECT_EQ(std::this_thread::get_id(), ui_.Id());
        opened.push_back(argument);
    }
    void HandoffAddList(std::string_view text) override {
        EXPECT_EQ(std::this_thread::get_id(), ui_.Id());
        lists.emplace_back(text);
    }
    // No lock guards these: the test reads them only after UiThread::End has joined the writing
    // thread.
    std::vector<std::string> opened, lists;  // touched on the UI thread only

private:
    UiThread& ui_;
};

TEST_F(HandoffTest, MessagesAreHandledOnTheUserInterfaceThread) {
    // Declared before the target and the receiver that refer to it, so it is destroyed after them.
    UiThread ui;
    ThreadCheckingTarget target(ui);
    CHandoffReceiver receiver(target, [&](std::function<void()> task) { ui.Post(std::move(task)); });
    ASSERT_TRUE(receiver.Start());
    std::vector<std::thread> senders;
    for (int i = 0; i < 4; ++i)
        senders.emplace_back([i] { EXPECT_TRUE(HandoffSendOpen(("http://h/" + std::to_string(i) + ".zip").c_str())); });
    for (auto& t : senders) t.join();
    EXPECT_TRUE(HandoffSendList("http://h/l.zip\n"));
    // The receiver stops first, so nothing more is posted; End then runs what is queued and joins,
    // after which the target's lists can be read.
    receiver.Stop();
    ui.End();
    // Four threads send at once, so their order is open and only the number is checked.
    EXPECT_EQ(target.opened.size(), 4u);
    EXPECT_EQ(target.lists, std::vector<std::string>{"http://h/l.zip\n"});
}

TEST_F(HandoffTest, StopDoesNotWaitForAMessageTheInterfaceNeverHandles) {
    UiThread ui;
    ThreadCheckingTarget target(ui);
    // Held by pointer so that the destructor can be timed below.
    auto receiver = std::make_unique<CHandoffReceiver>(target, [&](std::function<void()> task) { ui.Post(std::move(task)); });
    ASSERT_TRUE(receiver->Start());
    std::uint32_t id = receiver->WindowId();
    ui.Hold();
    std::thread sender([&] {
        // Sent straight to the endpoint with a limit of 10 s, far beyond the 2 s allowed for
        // stopping. The receiver must therefore let go by itself, and the sender must see the
        // connection end without an answer.
        EXPECT_NE(platform::SendEndpointMessage(platform::EndpointPath(Folder(), id), {handoff::kOpen, 0},
                                                nullptr, 10s),
                  platform::SendResult::kAnswered);
    });
    // Stopping any sooner might find no message pending, and the test would show nothing.
    EXPECT_TRUE(WaitUntil([&] { return ui.Dropped() == 1; }));  // the message reached the receiver
    auto stopping = std::chrono::steady_clock::now();
    receiver.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 2s);
    sender.join();
    EXPECT_TRUE(platform::ListEndpoints(Folder()).empty());
}

// A target whose add-list holds the interface as a question would, until let go.
class QuestionTarget : public IHandoffTarget {
public:
    void HandoffOpen(const std::string&) override {}
    void HandoffAddList(std::string_view text) override {
        std::unique_lock<std::mutex> lock(mutex_);
        lists_.emplace_back(text);
        asking_ = true;
        changed_.notify_all();
        // Waiting releases the mutex, so Asking, Lists and Answer work from the test's thread
        // while the interface thread stays blocked here. answered_ is never cleared, so after one
        // Answer later lists pass straight through.
        changed_.wait(lock, [&] { return answered_; });
        asking_ = false;
    }
    void Answer() {
        std::lock_guard<std::mutex> lock(mutex_);
        answered_ = true;
        changed_.notify_all();
    }
    bool Asking() {
        std::lock_guard<std::mutex> lock(mutex_);
        return asking_;
    }
    std::vector<std::string> Lists() {
        std::lock_guard<std::mutex> lock(mutex_);
        // A copy, since the interface thread may add to the list once the lock is gone.
        return lists_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lists_;
    bool asking_ = false, answered_ = false;
};

TEST_F(HandoffTest, AWindowHeldByAQuestionIsFoundAndAnswersBusyInTime) {
    UiThread ui;
    QuestionTarget target;
    CHandoffReceiver receiver(target, [&](std::function<void()> task) { ui.Post(std::move(task)); });
    ASSERT_TRUE(receiver.Start());
    // The program to start if none answered: it must never be started here.
    const std::string record = root_ + "/record";
    setenv("HANDOFF_RECORD", record.c_str(), 1);
    ASSERT_TRUE(platform::SettingsStore::User().WriteString(platform::kAppRootKey, "ExePath", HANDOFF_TEST_RECEIVER));
    SetStartIfAbsent(true);
    struct Restore {
        UiThread& ui;
        QuestionTarget& target;
        ~Restore() {
            SetStartIfAbsent(false);
            unsetenv("HANDOFF_RECORD");
            // The answer must come before End, which joins the interface thread: with the question
            // still up, that join would never return. As the last object declared, this one is
            // destroyed first, before the receiver stops.
            target.Answer();
            ui.End();
        }
    } restore{ui, target};

    // The first list brings up the question: it is taken, and its sender is
    // answered within the bound although the question stays.
    auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(HandoffSendList("http://h/first.zip\n"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, handoff::kHandleTimeout + 2s);
    // Taken does not mean finished: the sender has its success while HandoffAddList is still
    // waiting.
    ASSERT_TRUE(target.Asking());

    // While it is up: the window is found, the next list answered busy at once
    // and nothing of it taken, and no other program started.
    EXPECT_TRUE(FindRunningInstance());
    started = std::chrono::steady_clock::now();
    const HandoffListResult busy = HandoffSendListInBlocks("http://h/second.zip\nhttp://h/third.zip\n");
    // The handling time is not waited out again: a window known to be held says busy at once.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_EQ(busy.status, HandoffStatus::kBusy);
    EXPECT_EQ(busy.linesTaken, 0u);
    EXPECT_EQ(busy.linesNotTaken, 2u);
    EXPECT_EQ(HandoffSendOpenArgument("http://h/open.zip"), HandoffStatus::kBusy);
    EXPECT_EQ(platform::ListEndpoints(Folder()).size(), 1u);
    // The started program writes this file before anything else, so its absence shows that none
    // was started, not even one that failed later.
    EXPECT_FALSE(std::filesystem::exists(record + ".pid"));

    // Answered, the window takes lists again.
    target.Answer();
    // The interface needs a moment to leave the question, and a list sent before that could still
    // be answered busy.
    EXPECT_TRUE(WaitUntil([&] { return !target.Asking(); }));
    EXPECT_TRUE(HandoffSendList("http://h/fourth.zip\n"));
    // The refused lists are missing here, so busy means dropped and not put off: the sender may
    // offer the same lines again without doubling them.
    EXPECT_EQ(target.Lists(), (std::vector<std::string>{"http://h/first.zip\n", "http://h/fourth.zip\n"}));
}

TEST_F(HandoffTest, AMessageTheInterfaceDoesNotBeginInTimeIsBusyAndNeverRuns) {
    UiThread ui;
    ThreadCheckingTarget target(ui);
    CHandoffReceiver receiver(target, [&](std::function<void()> task) { ui.Post(std::move(task)); });
    ASSERT_TRUE(receiver.Start());
    // Here no task begins at all, unlike with the question, where the first list was begun and so
    // counted as taken.
    ui.Hold();
    // Search and attach need no interface: the window is found.
    EXPECT_TRUE(FindRunningInstance());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(HandoffSendListInBlocks("http://h/late.zip\n").status, HandoffStatus::kBusy);
    const auto waited = std::chrono::steady_clock::now() - started;
    // The lower bound shows that the interface is given its full time to begin before the sender
    // hears busy; the upper one, that the wait ends there.
    EXPECT_GE(waited, handoff::kHandleTimeout);
    EXPECT_LT(waited, handoff::kHandleTimeout + 2s);
    receiver.Stop();
    ui.End();
    EXPECT_TRUE(target.lists.empty());
}

}  // namespace

// A stand-in for the running program's main window: a receiver whose
// "user-interface thread" is this program's main loop. Each handled payload is
// appended to the record file as "OPEN <bytes>\n<payload>\n" or
// "LIST <bytes>\n<payload>\n" before the answer goes out, so a test can check
// that a send returns only after the handling. It prints its window id and
// "ready" on stdout, and ends on SIGTERM.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <condition_variable>
#include <string>
#include <thread>

#include "app/handoff/handoff_receiver.h"

namespace {

int g_endPipe[2] = {-1, -1};
void OnTerm(int) {
    char c = 1;
    (void)!write(g_endPipe[1], &c, 1);
}

class RecordingTarget : public IHandoffTarget {
public:
    RecordingTarget(std::string path, int delayMs) : path_(std::move(path)), delayMs_(delayMs) {}
    void HandoffOpen(const std::string& argument) override { Record("OPEN", argument); }
    void HandoffAddList(std::string_view text) override { Record("LIST", text); }

private:
    void Record(const char* kind, std::string_view text) {
        // Slow handling shows whether the sender waits for it.
        if (delayMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
        std::ofstream out(path_, std::ios::app | std::ios::binary);
        out << kind << " " << text.size() << "\n" << text << "\n";
    }
    std::string path_;
    int delayMs_;
};

}  // namespace

int main(int argc, char** argv) {
    // Started by a sender's StartIfAbsent it has no arguments: the record file
    // then comes from the environment, and the pid goes beside it so the test
    // can end the program it caused to start.
    const char* record = argc > 1 ? argv[1] : std::getenv("HANDOFF_RECORD");
    if (!record) {
        std::fprintf(stderr, "usage: %s RECORD-FILE [DELAY-MS]\n", argv[0]);
        return 2;
    }
    if (argc < 2) std::ofstream(std::string(record) + ".pid") << getpid() << "\n";
    // SIGTERM only wakes the watcher, which ends the loop the normal way.
    if (pipe(g_endPipe) != 0) return 1;
    signal(SIGTERM, OnTerm);
    RecordingTarget target(record, argc > 2 ? std::atoi(argv[2]) : 0);
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> tasks;
    bool quit = false;
    CHandoffReceiver receiver(target, [&](std::function<void()> task) {
        std::lock_guard<std::mutex> lock(mutex);
        tasks.push_back(std::move(task));
        changed.notify_one();
    });
    if (!receiver.Start()) return 1;
    std::printf("%u ready\n", receiver.WindowId());
    std::fflush(stdout);
    std::thread watcher([&] {
        char c;
        while (read(g_endPipe[0], &c, 1) < 0) {
        }
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
        changed.notify_one();
    });
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return quit || !tasks.empty(); });
            if (tasks.empty()) break;
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        task();
    }
    receiver.Stop();
    watcher.join();
    std::printf("ended\n");
    return 0;
}

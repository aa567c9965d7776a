#pragma once
// Whether a thread of this process sleeps in the kernel (on a lock, a
// condition, a poll): how a test knows that another thread has reached the
// wait it is about to end, instead of guessing a time for it.

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace testsupport {

// The calling thread's id, as /proc names it.
inline pid_t ThisThreadId() { return gettid(); }

// True while the thread sleeps ('S' or 'D' in /proc); false while it runs,
// and once it has ended (its file then fails to open or to read).
inline bool ThreadSleeps(pid_t tid) {
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/stat";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char stat[512];
    const ssize_t n = read(fd, stat, sizeof stat - 1);
    close(fd);
    if (n <= 0) return false;
    stat[n] = 0;
    // "tid (name) S ...": the name may hold blanks and parentheses.
    const char* nameEnd = std::strrchr(stat, ')');
    if (!nameEnd || nameEnd + 2 >= stat + n) return false;
    return nameEnd[2] == 'S' || nameEnd[2] == 'D';
}

}  // namespace testsupport

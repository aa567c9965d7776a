#pragma once
// Whether a thread of this process sleeps in the kernel (on a lock, a
// condition, a poll): how a test knows that another thread has reached the
// wait it is about to end, instead of guessing a time for it.

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

// The calling thread's id, as /proc names it.
inline pid_t ThisThreadId() { return gettid(); }

// True while the thread sleeps ('S' or 'D' in /proc); false while it runs,
// and once it has ended.
inline bool ThreadSleeps(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "tid (name) S ...": the name may hold blanks and parentheses.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return false;
    const char state = stat[close + 2];
    return state == 'S' || state == 'D';
}

}  // namespace testsupport

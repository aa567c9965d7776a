/*
 * Passes small fixed-size messages between processes over Unix stream sockets, one socket file per
 * listener in a folder private to the user. A listener takes a random id and publishes its socket
 * as that id plus a suffix, so a sender finds listeners by reading the folder. Each exchange uses
 * its own connection: the sender writes three words, the accepting side reads them with
 * ReadEndpointMessage and replies with one word through WriteEndpointAnswer. PrivateEndpointFolder
 * comes first, because its empty result makes Open fail.
 */
#include "platform/message_endpoint.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/user_dirs.h"

namespace platform {
namespace {

// Every message starts with this mark, so a stray connection is not taken for one.
constexpr std::uint32_t kMark = 0x48764D73;
constexpr const char* kSuffix = ".sock";

// Fails when the path and its closing NUL do not fit in sun_path, rather than cutting it to
// another file's name.
bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Clamped at zero because poll takes a negative time-out as waiting forever; with zero it still
// takes what is ready at once.
int RemainingMs(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<ms>(deadline - std::chrono::steady_clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads or writes exactly n bytes before the deadline.
bool Transfer(int fd, void* data, std::size_t n, bool write, std::chrono::steady_clock::time_point deadline) {
    auto* p = static_cast<unsigned char*>(data);
    std::size_t done = 0;
    // The deadline covers the whole transfer: after a short read or write, poll gets only the time
    // still left, so a slow peer cannot stretch it piece by piece.
    while (done < n) {
        pollfd pfd{fd, static_cast<short>(write ? POLLOUT : POLLIN), 0};
        int rc = poll(&pfd, 1, RemainingMs(deadline));
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0) return false;
        // MSG_NOSIGNAL turns a vanished reader into an error return; without it SIGPIPE would by
        // default end the process.
        ssize_t k = write ? send(fd, p + done, n - done, MSG_NOSIGNAL)
                          : recv(fd, p + done, n - done, 0);
        if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A recv of 0 means that the peer closed before all n bytes came.
        if (k <= 0) return false;
        done += static_cast<std::size_t>(k);
    }
    return true;
}

// Reverses EndpointPath: "1000.sock" gives 1000, while "0.sock", "4294967296.sock" and the ".tmp"
// names of Open are refused. At most ten digits are let through, so the 64-bit sum cannot overflow
// before the range check.
bool ParseId(const char* name, std::uint32_t& id) {
    std::size_t len = std::strlen(name), suffix = std::strlen(kSuffix);
    if (len <= suffix || len > suffix + 10 || std::strcmp(name + len - suffix, kSuffix) != 0) return false;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < len - suffix; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        value = value * 10 + static_cast<unsigned>(name[i] - '0');
    }
    if (value == 0 || value > 0xFFFFFFFFu) return false;
    id = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace

std::string PrivateEndpointFolder(const std::string& name) {
    std::string folder = RuntimeDir() + "/" + name;
    // An existing folder is accepted here and has to pass the checks below.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        PlatformNotice("Cannot create folder " + folder + ": " + LastErrorText(errno));
        return std::string();
    }
    struct stat st;
    // lstat does not follow a symbolic link, so a link to a folder is refused too.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        PlatformNotice("Folder " + folder + " is not a folder of this user; no messages");
        return std::string();
    }
    // Any group or other bit counts: 0755 & 077 is 055, so such a folder is set to 0700.
    if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) {
        PlatformNotice("Folder " + folder + " cannot be made private; no messages");
        return std::string();
    }
    return folder;
}

std::string EndpointPath(const std::string& folder, std::uint32_t id) {
    return folder + "/" + std::to_string(id) + kSuffix;
}

std::vector<std::uint32_t> ListEndpoints(const std::string& folder) {
    std::vector<std::uint32_t> ids;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return ids;
    while (dirent* entry = readdir(dir)) {
        std::uint32_t id;
        if (ParseId(entry->d_name, id)) ids.push_back(id);
    }
    closedir(dir);
    return ids;
}

bool MessageListener::Open(const std::string& folder) {
    Close();
    if (folder.empty()) return false;
    static thread_local std::mt19937 random{std::random_device{}()};
    // Bound under a private name, then linked to the public one, which fails
    // when an id is taken, and only after listen() so it is never refused.
    std::string temporary = folder + "/." + std::to_string(getpid()) + "-" +
                            std::to_string(random() & 0xFFFFFF) + ".tmp";
    sockaddr_un address;
    // The first call tries the longest id, ten digits, so whichever id is drawn later has a path
    // that fits. The second must come last: it leaves in address the temporary name that bind
    // uses.
    if (!FillAddress(EndpointPath(folder, 0xFFFFFFFFu), address) || !FillAddress(temporary, address)) {
        PlatformNotice("Folder " + folder + " is too long for a message endpoint");
        return false;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // A file left under the same name would make bind fail.
    unlink(temporary.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0) {
        PlatformNotice("Cannot listen on " + temporary + ": " + LastErrorText(errno));
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    // Done before the link, so the public name never shows a wider mode.
    chmod(temporary.c_str(), 0600);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Gives 1000 to 0x7FFFF3E7, hence never 0, which ParseId refuses.
        std::uint32_t id = 1000 + static_cast<std::uint32_t>(random() % 0x7FFFF000u);
        std::string path = EndpointPath(folder, id);
        // Both names lead to the same socket, so it stays reachable once the temporary one is
        // removed.
        if (link(temporary.c_str(), path.c_str()) == 0) {
            unlink(temporary.c_str());
            fd_ = fd;
            id_ = id;
            path_ = path;
            return true;
        }
        // Only a taken id is worth another draw.
        if (errno != EEXIST) break;
    }
    PlatformNotice("Cannot name the message endpoint in " + folder + ": " + LastErrorText(errno));
    close(fd);
    unlink(temporary.c_str());
    return false;
}

void MessageListener::Close() {
    if (fd_ < 0) return;
    // The name goes first, so no new sender finds it after the socket is closed.
    unlink(path_.c_str());
    close(fd_);
    fd_ = -1;
    id_ = 0;
    path_.clear();
}

// Returns -1 at once when no connection is waiting, as Open made the socket non-blocking. The uid
// comes from the kernel, not from the message; judging it and closing the returned descriptor are
// left to the caller.
int MessageListener::Accept(uid_t& peerUid) const {
    int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return -1;
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        close(fd);
        return -1;
    }
    peerUid = credentials.uid;
    return fd;
}

// Leaves message untouched on failure. The words travel in the machine's own byte order, as both
// ends run on the same host.
bool ReadEndpointMessage(int fd, EndpointMessage& message, ms timeout) {
    std::uint32_t words[3];
    if (!Transfer(fd, words, sizeof words, false, std::chrono::steady_clock::now() + timeout)) return false;
    if (words[0] != kMark) return false;
    message.code = words[1];
    message.param = words[2];
    return true;
}

bool WriteEndpointAnswer(int fd, std::uint32_t answer) {
    return Transfer(fd, &answer, sizeof answer, true, std::chrono::steady_clock::now() + ms(1000));
}

// Tells kGone from kNoAnswer because BroadcastEndpointMessage deletes the socket file on kGone; a
// time-out or a broken exchange must therefore give kNoAnswer. The answer is stored only on
// kAnswered.
SendResult SendEndpointMessage(const std::string& path, const EndpointMessage& message,
                               std::uint32_t* answer, ms timeout) {
    sockaddr_un address;
    if (!FillAddress(path, address)) return SendResult::kGone;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return SendResult::kNoAnswer;
    int rc;
    while ((rc = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        // Saved first, since close may change errno.
        int error = errno;
        close(fd);
        // A socket file nobody listens on is what an ended program leaves.
        return error == ECONNREFUSED || error == ENOENT ? SendResult::kGone : SendResult::kNoAnswer;
    }
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::uint32_t words[3] = {kMark, message.code, message.param};
    std::uint32_t reply = 0;
    bool ok = Transfer(fd, words, sizeof words, true, deadline) &&
              Transfer(fd, &reply, sizeof reply, false, deadline);
    close(fd);
    if (!ok) return SendResult::kNoAnswer;
    if (answer) *answer = reply;
    return SendResult::kAnswered;
}

// Asks the endpoints one after another, each with its own timeout: three silent ones at 500 ms can
// add up to about 1500 ms. Those found gone count neither as answered nor as unanswered.
int BroadcastEndpointMessage(const std::string& folder, const EndpointMessage& message, ms timeout,
                             int* unanswered) {
    int answered = 0;
    if (unanswered) *unanswered = 0;
    for (std::uint32_t id : ListEndpoints(folder)) {
        std::string path = EndpointPath(folder, id);
        switch (SendEndpointMessage(path, message, nullptr, timeout)) {
        case SendResult::kAnswered:
            ++answered;
            break;
        case SendResult::kGone: {
            struct stat st;
            // Checked again so that only a socket is removed, not another kind of file bearing
            // such a name.
            if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(path.c_str());
            break;
        }
        case SendResult::kNoAnswer:
            if (unanswered) ++*unanswered;
            break;
        }
    }
    return answered;
}

}  // namespace platform

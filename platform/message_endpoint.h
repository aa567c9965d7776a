#pragma once
// Message endpoints, by which one program copy reaches a window of another
// and waits for its answer (the hand-off, the browser's host): every
// receiving window listens on a Unix socket "<id>.sock" in a private per-user
// folder, and a sender connects, writes one message and waits for the answer.
// The folder is 0700 and checked to be the user's own; a listener still takes
// only peers of its own user (SO_PEERCRED).

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace platform {

using ms = std::chrono::milliseconds;

struct EndpointMessage {
    std::uint32_t code = 0;
    std::uint32_t param = 0;
};

// RuntimeDir()/name, created with mode 0700; "" (with a notice) when it is not
// a real folder owned by this user that no one else may enter.
std::string PrivateEndpointFolder(const std::string& name);
std::string EndpointPath(const std::string& folder, std::uint32_t id);
// The ids of the endpoints in folder, in no particular order.
std::vector<std::uint32_t> ListEndpoints(const std::string& folder);

class MessageListener {
public:
    MessageListener() = default;
    ~MessageListener() { Close(); }
    MessageListener(const MessageListener&) = delete;
    MessageListener& operator=(const MessageListener&) = delete;

    // Listens under a fresh id in folder. The socket appears under its name
    // only once it accepts, so a sender never takes it for a dead one.
    bool Open(const std::string& folder);
    // Stops listening and removes the socket.
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    std::uint32_t Id() const { return id_; }
    const std::string& Path() const { return path_; }

    // One pending connection (the listener is non-blocking): its descriptor
    // and the peer's user, or -1.
    int Accept(uid_t& peerUid) const;

private:
    int fd_ = -1;
    std::uint32_t id_ = 0;
    std::string path_;
};

// Receiver side of one connection: the message, when all of it arrives in time.
bool ReadEndpointMessage(int fd, EndpointMessage& message, ms timeout);
bool WriteEndpointAnswer(int fd, std::uint32_t answer);

enum class SendResult {
    kAnswered,  // the receiver handled the message and answered
    kGone,      // nobody listens there (a program that ended): nothing was sent
    kNoAnswer,  // sent, but no answer came within the time-out, or the peer hung up
};

// Connects to the endpoint at path, sends message and waits for the answer.
SendResult SendEndpointMessage(const std::string& path, const EndpointMessage& message,
                               std::uint32_t* answer, ms timeout);
// Sends message to every endpoint of folder in turn, each time waiting for the
// answer. The sockets of programs that ended are removed. Answers how many answered;
// unanswered (when given) receives how many took the message but gave no answer in time.
int BroadcastEndpointMessage(const std::string& folder, const EndpointMessage& message, ms timeout,
                             int* unanswered = nullptr);

}  // namespace platform

/*
 * Answers messages from other processes of the same user on a thread of its own, but has the work
 * done on the user-interface thread. Start opens the endpoint and runs Listen, which accepts one
 * peer at a time and hands it to Serve. Serve reads a code, queues a task that calls
 * HandleMessage, and blocks until the task is done or Stop cancels it. Text and results do not
 * travel in the message but through a shared block that HandleMessage opens by name. A Pending
 * record, shared by both threads, ties Stop to the message in progress.
 */
#include "app/handoff/handoff_receiver.h"

#include <poll.h>
#include <unistd.h>

#include <cstring>

#include "app/handoff/handoff_protocol.h"
#include "log/trace.h"
#include "platform/shared_block.h"

namespace {

constexpr const char* kTag = "****";
// A peer that connected has this long to send its message.
constexpr std::chrono::milliseconds kReadTimeout{2000};

}  // namespace

// One message between the listener thread and the user-interface thread.
struct CHandoffReceiver::Pending {
    std::mutex mutex;
    std::condition_variable changed;
    // Set only after HandleMessage has returned; Serve answers the peer on this flag alone.
    bool done = false;
    bool cancelled = false;
};

CHandoffReceiver::CHandoffReceiver(IHandoffTarget& target, UiDispatch dispatch)
    : target_(target), dispatch_(std::move(dispatch)) {}

CHandoffReceiver::~CHandoffReceiver() { Stop(); }

bool CHandoffReceiver::Start() {
    // Ends a listener still running, since assigning to a joinable std::thread would terminate the
    // process.
    Stop();
    stop_.Reset();
    const std::string folder = platform::PrivateEndpointFolder(handoff::kName);
    blockName_ = handoff::BlockName();
    if (!listener_.Open(folder)) {
        Trace(1, kTag, "Hand-off receiver: no endpoint, other copies will not find this one", kindError);
        return false;
    }
    windowId_.store(listener_.Id());
    thread_ = std::thread([this] { Listen(); });
    return true;
}

void CHandoffReceiver::Stop() {
    // The event is set before pendingMutex_ is taken, and Serve checks it under that mutex, so a
    // message is either found here or never queued.
    stop_.Set();
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        if (pending_) {
            std::lock_guard<std::mutex> inner(pending_->mutex);
            pending_->cancelled = true;
            pending_->changed.notify_all();
        }
    }
    // Listen polls the listener's descriptor, so the endpoint is closed only once the thread has
    // ended.
    if (thread_.joinable()) thread_.join();
    listener_.Close();
    windowId_.store(0);
}

void CHandoffReceiver::Listen() {
    for (;;) {
        // The second descriptor wakes the endless wait when Stop sets the event.
        pollfd fds[2] = {{listener_.Fd(), POLLIN, 0}, {stop_.Fd(), POLLIN, 0}};
        int rc = poll(fds, 2, -1);
        if (stop_.IsSet()) return;
        if (rc <= 0 || !(fds[0].revents & POLLIN)) continue;
        uid_t peer = 0;
        int fd = listener_.Accept(peer);
        if (fd < 0) continue;
        if (peer != geteuid()) {
            TraceFormat(1, kTag, "Hand-off: message of user %u ignored", kindInfo, static_cast<unsigned>(peer));
        } else {
            Serve(fd);
        }
        // Serve may return without an answer; this close then ends the connection for the peer.
        close(fd);
    }
}

void CHandoffReceiver::Serve(int fd) {
    platform::EndpointMessage message;
    if (!platform::ReadEndpointMessage(fd, message, kReadTimeout)) return;
    // Shared ownership keeps the record alive for a task that runs after Serve has given up; such
    // a task sees cancelled and returns before it touches the receiver.
    auto pending = std::make_shared<Pending>();
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        if (stop_.IsSet()) return;
        pending_ = pending;
    }
    // The task holds the pending record's lock while it handles the message,
    // so Stop either cancels it before it starts or waits for it to end.
    dispatch_([this, pending, code = message.code] {
        std::lock_guard<std::mutex> lock(pending->mutex);
        if (pending->cancelled) return;
        HandleMessage(code);
        pending->done = true;
        pending->changed.notify_all();
    });
    bool handled;
    {
        std::unique_lock<std::mutex> lock(pending->mutex);
        pending->changed.wait(lock, [&] { return pending->done || pending->cancelled; });
        handled = pending->done;
    }
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        pending_.reset();
    }
    if (handled) platform::WriteEndpointAnswer(fd, handoff::kAnswer);
}

std::uint32_t CHandoffReceiver::HandleMessage(std::uint32_t code) {
    platform::SharedBlock block;
    if (!block.Open(blockName_, handoff::kBlockSize))
        return handoff::kAnswer;
    unsigned char* data = block.Data();
    // A payload is read up to its NUL and never past the block.
    auto payload = [&] {
        const void* nul = std::memchr(data, 0, handoff::kBlockSize);
        std::size_t n = nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - data)
                            : handoff::kBlockSize;
        return std::string(reinterpret_cast<const char*>(data), n);
    };
    switch (code) {
    case handoff::kFind:
        handoff::WriteSlot(data, WindowId());
        break;
    case handoff::kAttach:
        handoff::WriteSlot(data, 102);
        break;
    case handoff::kOpen: {
        // The text is copied out first, so the block need not stay mapped while the target works.
        std::string argument = payload();
        block.Close();
        target_.HandoffOpen(argument);
        break;
    }
    case handoff::kAddList: {
        std::string text = payload();
        block.Close();
        target_.HandoffAddList(text);
        break;
    }
    default:
        break;
    }
    return handoff::kAnswer;
}

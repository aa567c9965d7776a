/*
 * A listener thread takes connections one at a time and reads one message from each. Codes that
 * need no window are handled right there; an open or add-list becomes a Pending, queued through
 * dispatch_, while the listener waits for its flags to change. The payload travels in the shared
 * block, which Handle opens anew for each message. pendingMutex_ guards the pointer pending_ and
 * Pending::mutex guards the flags; where both are held, pendingMutex_ is taken first.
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
    // Guards the three flags below. The queued task and Serve each hold a shared_ptr to this
    // struct, so a task that runs after Serve gave up still finds it alive.
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool done = false;
    bool cancelled = false;
};

CHandoffReceiver::CHandoffReceiver(IHandoffTarget& target, UiDispatch dispatch)
    : target_(target), dispatch_(std::move(dispatch)) {}

CHandoffReceiver::~CHandoffReceiver() { Stop(); }

bool CHandoffReceiver::Start() {
    // Assigning to a std::thread that is still joinable ends the program, so an earlier listener
    // is joined first.
    Stop();
    stop_.Reset();
    const std::string folder = platform::PrivateEndpointFolder(handoff::kName);
    blockName_ = handoff::BlockName();
    if (!listener_.Open(folder)) {
        Trace(1, kTag, "Hand-off receiver: no endpoint, other copies will not find this one", kindError);
        return false;
    }
    // Set before the thread starts: a find served with id 0 would leave the slot at 0, which the
    // sender reads as no window.
    windowId_.store(listener_.Id());
    thread_ = std::thread([this] { Listen(); });
    return true;
}

void CHandoffReceiver::Stop() {
    // Set before pendingMutex_ is taken. Serve tests stop_ under that mutex before it publishes
    // pending_, so either Serve sees the stop or the block below finds the message to cancel.
    stop_.Set();
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        if (pending_) {
            std::lock_guard<std::mutex> inner(pending_->mutex);
            // Wakes Serve at once; otherwise the join below could last up to kHandleTimeout, 4000
            // ms.
            pending_->cancelled = true;
            pending_->changed.notify_all();
        }
    }
    if (thread_.joinable()) thread_.join();
    listener_.Close();
    windowId_.store(0);
}

void CHandoffReceiver::Listen() {
    for (;;) {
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
        close(fd);
    }
}

void CHandoffReceiver::Serve(int fd) {
    platform::EndpointMessage message;
    if (!platform::ReadEndpointMessage(fd, message, kReadTimeout)) return;
    if (message.code != handoff::kOpen && message.code != handoff::kAddList) {
        platform::WriteEndpointAnswer(fd, HandleMessage(message.code));
        return;
    }
    // A dialog of the handling before is up: the interface would run this one
    // inside it, or not at all.
    if (handling_.load()) {
        TraceFormat(1, kTag, "Hand-off: message %u answered busy, one is still being handled", kindInfo,
                    message.code);
        platform::WriteEndpointAnswer(fd, handoff::kBusy);
        return;
    }
    auto pending = std::make_shared<Pending>();
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        if (stop_.IsSet()) return;
        pending_ = pending;
    }
    // The task tests cancelled before it uses this, so one left in the queue after Stop touches
    // only pending.
    dispatch_([this, pending, code = message.code] {
        {
            std::lock_guard<std::mutex> lock(pending->mutex);
            if (pending->cancelled) return;
        }
        // The payload is copied before the message counts as begun: once
        // begun, its sender may be answered and the block go.
        Handle(code, [&] {
            // Asked again because Serve may have given up during the copy. The mutex was released
            // before Handle, since one thread cannot lock a std::mutex twice.
            std::lock_guard<std::mutex> lock(pending->mutex);
            if (pending->cancelled) return false;
            pending->started = true;
            return true;
        });
        std::lock_guard<std::mutex> lock(pending->mutex);
        pending->done = true;
        pending->changed.notify_all();
    });
    // Stays 0 when Stop cancelled the message, and then nothing is written back.
    std::uint32_t answer = 0;
    {
        std::unique_lock<std::mutex> lock(pending->mutex);
        pending->changed.wait_until(lock, std::chrono::steady_clock::now() + handoff::kHandleTimeout,
                                    [&] { return pending->done || pending->cancelled; });
        if (pending->done) {
            answer = handoff::kAnswer;
        } else if (!pending->cancelled && pending->started) {
            // Its payload is taken; a question of its handling is up.
            answer = handoff::kAnswer;
        } else if (!pending->cancelled) {
            // Decided under the mutex that taken() locks, so a message answered busy cannot begin
            // afterwards.
            pending->cancelled = true;  // it will not run when the interface gets to it
            answer = handoff::kBusy;
        }
    }
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        pending_.reset();
    }
    if (answer == handoff::kBusy)
        TraceFormat(1, kTag, "Hand-off: message %u answered busy, the window did not get to it in time", kindInfo,
                    message.code);
    if (answer != 0) platform::WriteEndpointAnswer(fd, answer);
}

std::uint32_t CHandoffReceiver::HandleMessage(std::uint32_t code) { return Handle(code, [] { return true; }); }

std::uint32_t CHandoffReceiver::Handle(std::uint32_t code, const std::function<bool()>& taken) {
    platform::SharedBlock block;
    if (!block.Open(blockName_, handoff::kBlockSize))
        return handoff::kAnswer;
    unsigned char* data = block.Data();
    // A payload is read up to its NUL and never past the block.
    auto payload = [&] {
        const void* nul = std::memchr(data, 0, handoff::kBlockSize);
        std::size_t n = nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - data)
                            : handoff::kBlockSize;
        std::string text(reinterpret_cast<const char*>(data), n);
        block.Close();
        return text;
    };
    switch (code) {
    case handoff::kFind:
        // Low byte first: id 258 is stored as 2, 1, 0, 0. With several receivers the last to write
        // is the one found.
        handoff::WriteSlot(data, WindowId());
        break;
    case handoff::kAttach:
        handoff::WriteSlot(data, 102);
        break;
    case handoff::kOpen:
    case handoff::kAddList: {
        const std::string text = payload();
        if (!taken()) break;
        // Stays true while a dialog keeps the call below from returning, even after Serve has
        // answered, so the next open or add-list gets kBusy.
        handling_.store(true);
        if (code == handoff::kOpen) {
            target_.HandoffOpen(text);
        } else {
            target_.HandoffAddList(text);
        }
        handling_.store(false);
        break;
    }
    default:
        break;
    }
    return handoff::kAnswer;
}

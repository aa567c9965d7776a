#pragma once
// The receiving end of the hand-off, kept by the main window: it listens on
// the window's endpoint and takes messages only from peers of its own user.
// Find and attach touch only the shared block and are answered at once, so a
// running program is found even while a dialog holds its window. An open or
// add-list is handled on the user-interface thread before the answer, so a
// sender sees the queue as the handling left them; the wait for that thread
// is bounded (handoff::kHandleTimeout): a message it has not begun by then,
// or one that comes while it still handles another, is answered "busy" and
// nothing of it is taken.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/event.h"
#include "platform/message_endpoint.h"

// What the window does with the payloads (called on the user-interface thread).
class IHandoffTarget {
public:
    virtual ~IHandoffTarget() = default;
    // One command-line argument: a URL, a list file or a queue file.
    virtual void HandoffOpen(const std::string& argument) = 0;
    // Queue text to add to the open queue (may be empty).
    virtual void HandoffAddList(std::string_view queueText) = 0;
};

// Queues a task for the user-interface thread; it must not run it inline.
using UiDispatch = std::function<void(std::function<void()>)>;

class CHandoffReceiver {
public:
    CHandoffReceiver(IHandoffTarget& target, UiDispatch dispatch);
    ~CHandoffReceiver();
    CHandoffReceiver(const CHandoffReceiver&) = delete;
    CHandoffReceiver& operator=(const CHandoffReceiver&) = delete;

    // Opens the endpoint and starts listening; false (logged) when it cannot.
    bool Start();
    // Stops listening and removes the endpoint; a message not yet handled is
    // dropped unanswered. Call on the user-interface thread or after it ended.
    void Stop();

    // The window's id as senders see it in the slot; 0 while not listening.
    std::uint32_t WindowId() const { return windowId_.load(); }

    // Handles one message on the calling thread (the user-interface thread
    // for an open or add-list); the answer is always the protocol's, whatever the code.
    std::uint32_t HandleMessage(std::uint32_t code);

private:
    struct Pending;
    void Listen();
    void Serve(int fd);
    // HandleMessage; for an open or add-list, taken() is asked once the
    // payload is copied: false drops it.
    std::uint32_t Handle(std::uint32_t code, const std::function<bool()>& taken);

    IHandoffTarget& target_;
    UiDispatch dispatch_;
    platform::MessageListener listener_;
    std::string blockName_;
    platform::Event stop_;
    std::thread thread_;
    std::atomic<std::uint32_t> windowId_{0};
    // An open or add-list is being handled on the user-interface thread.
    std::atomic<bool> handling_{false};
    std::mutex pendingMutex_;
    std::shared_ptr<Pending> pending_;
};

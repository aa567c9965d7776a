#include "platform/diagnostics.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace platform {
namespace {

std::mutex& HandlerMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<NoticeHandler>& HandlerSlot() {
    static std::shared_ptr<NoticeHandler> slot;
    return slot;
}

}  // namespace

void SetNoticeHandler(NoticeHandler handler) {
    std::shared_ptr<NoticeHandler> next;
    if (handler) next = std::make_shared<NoticeHandler>(std::move(handler));
    std::lock_guard<std::mutex> lock(HandlerMutex());
    HandlerSlot() = std::move(next);
}

void PlatformNotice(const std::string& text) {
    std::shared_ptr<NoticeHandler> handler;
    {
        std::lock_guard<std::mutex> lock(HandlerMutex());
        handler = HandlerSlot();
    }
    // A handler that itself raises a notice (its trace file's folder failing
    // too) gets the inner one on stderr instead of recursing without end.
    thread_local int depth = 0;
    if (handler && depth == 0) {
        ++depth;
        (*handler)(text);  // outside the lock: a handler may install another one
        --depth;
    } else {
        std::fprintf(stderr, "Halvo: %s\n", text.c_str());
    }
}

}  // namespace platform

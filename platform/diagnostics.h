#pragma once
// Notices of the platform layer (a damaged settings file kept aside, a folder
// that could not be made private...). They go to stderr until the program
// installs a handler; the trace log installs one that writes them to the trace.

#include <functional>
#include <string>

namespace platform {

using NoticeHandler = std::function<void(const std::string&)>;

// Installs handler (an empty one restores the stderr default). Thread-safe.
void SetNoticeHandler(NoticeHandler handler);
// Passes text to the handler in force. Thread-safe; the handler runs on the
// caller's thread without any lock of this layer held.
void PlatformNotice(const std::string& text);

}  // namespace platform

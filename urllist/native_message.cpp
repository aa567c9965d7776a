#include "urllist/native_message.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace {

// Reads up to size bytes, going on after short reads: the count read (less
// than size only at the end of the stream), or -1 on a read error.
long ReadFull(int fd, char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

}  // namespace

FrameStatus ReadNativeMessage(int fd, std::string& message, std::uint32_t* announced) {
    message.clear();
    char header[4];
    long got = ReadFull(fd, header, sizeof header);
    if (got < 0) return FrameStatus::ReadError;
    if (got == 0) return FrameStatus::End;
    if (got < static_cast<long>(sizeof header)) return FrameStatus::CutShort;
    std::uint32_t length;
    std::memcpy(&length, header, sizeof length);  // native byte order
    if (announced) *announced = length;
    if (length > kMaxNativeMessageSize) return FrameStatus::TooLong;
    message.resize(length);
    got = ReadFull(fd, message.data(), length);
    if (got < 0) return FrameStatus::ReadError;
    if (got < static_cast<long>(length)) {
        message.resize(static_cast<std::size_t>(got));
        return FrameStatus::CutShort;
    }
    return FrameStatus::Message;
}

bool WriteNativeMessage(int fd, const std::string& message) {
    if (message.size() > kMaxNativeMessageSize) return false;
    const auto length = static_cast<std::uint32_t>(message.size());
    std::string frame(sizeof length, '\0');
    std::memcpy(frame.data(), &length, sizeof length);
    frame += message;
    // One write of the whole frame, so the browser never sees half of it first.
    return platform::WriteAll(fd, frame.data(), frame.size());
}

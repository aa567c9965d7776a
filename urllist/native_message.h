#pragma once
// The browsers' native-messaging framing on a pair of file descriptors: each
// message is a 32-bit length in native byte order, then that many bytes of
// UTF-8 JSON.

#include <cstdint>
#include <string>

// The largest message the host accepts (the browsers send no more to a host
// of this kind, and answer no more than this either).
inline constexpr std::uint32_t kMaxNativeMessageSize = 1024 * 1024;

enum class FrameStatus {
    Message,   // a whole message was read
    End,       // the stream ended before the first byte of a frame: the browser is done
    TooLong,   // the length is over kMaxNativeMessageSize; nothing of the body was read
    CutShort,  // the stream ended inside the length or the body
    ReadError  // the read failed (errno set)
};

// Reads one message from fd. announced receives the frame's length when one was read.
FrameStatus ReadNativeMessage(int fd, std::string& message, std::uint32_t* announced = nullptr);
// Writes message as one frame; false when it is too long or the write failed.
bool WriteNativeMessage(int fd, const std::string& message);

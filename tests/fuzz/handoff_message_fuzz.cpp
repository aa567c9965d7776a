// A hand-off message as a peer of the same user may send it to the running
// program's endpoint: read with the receiver's own reader from a socket whose
// peer sent the input and closed. It is taken only whole, and never waits for
// bytes that cannot come.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/message_endpoint.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    int fds[2];
    FUZZ_CHECK(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0);
    FUZZ_CHECK(size == 0 || ::send(fds[1], data, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size));
    ::close(fds[1]);

    platform::EndpointMessage message;
    const auto start = std::chrono::steady_clock::now();
    const bool read = platform::ReadEndpointMessage(fds[0], message, std::chrono::milliseconds(5000));
    FUZZ_CHECK(std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500));
    ::close(fds[0]);
    if (size < 12) FUZZ_CHECK(!read);
    if (read) {
        std::uint32_t words[3];
        std::memcpy(words, data, sizeof words);
        FUZZ_CHECK(message.code == words[1] && message.param == words[2]);
    }
    return 0;
}

// What a server sends on the control connection, read as the clients read it
// from a real socket (the peer has sent the input and closed): FTP replies one
// after another with CSession::ReadReply, or an HTTP reply head with
// CHttp::ReadResponseHeader, its header map and the body after it, or a
// chunked body (as sent, or data chunked here, which must come back whole).
// Nothing may wait for bytes that cannot come.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "net/ftp.h"
#include "net/http.h"
#include "net/http_chunked.h"
#include "text/tokens.h"
#include "net/traffic.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// A connected socket whose peer sent text and closed.
int SocketWith(std::string_view text) {
    int fds[2];
    FUZZ_CHECK(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0);
    int size = 1 << 20;
    ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::send(fds[1], text.data() + done, text.size() - done, MSG_NOSIGNAL);
        FUZZ_CHECK(n > 0);
        done += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
    return fds[0];
}

void FtpReplies(std::string_view text) {
    CFtp ftp(nullptr, nullptr, 1);
    ftp.SetSocket(SocketWith(text));
    for (int replies = 0; replies <= static_cast<int>(text.size()); ++replies) {
        const int code = ftp.ReadReply();
        if (code == 0) break;
        FUZZ_CHECK(code > 0 && code < 1000 && code == ftp.ReplyCode());
        CFtp::ServerKindOf(ftp.ReplyText());
        std::int64_t numbers[7];
        ExtractNumbers(ftp.ReplyText(), numbers, 7);
    }
}

void HttpHead(std::string_view text) {
    CHttp http(nullptr, nullptr, 1);
    http.SetSocket(SocketWith(text));
    const int code = http.ReadResponseHeader();
    // The head ends at the first blank line, in either line-end form.
    std::size_t end = std::string_view::npos;
    if (const std::size_t crlf = text.find("\r\n\r\n"); crlf != std::string_view::npos) end = crlf + 4;
    if (const std::size_t lf = text.find("\n\n"); lf != std::string_view::npos && lf + 2 < end) end = lf + 2;
    // A head without its end, or longer than the client takes, is refused.
    if (end == std::string_view::npos || end > CHttp::kMaxResponseHead) {
        FUZZ_CHECK(code == 0);
        return;
    }
    FUZZ_CHECK(code >= 0 && code < 1000);
    FUZZ_CHECK(http.ReplyText() == text.substr(0, end));
    CHttpHeaders headers;
    headers.Parse(http.ReplyText());
    // The body: exactly what followed the head.
    std::string body;
    char buffer[512];
    int count = 0;
    while (http.ReadData(buffer, sizeof buffer, count) && count > 0) body.append(buffer, count);
    FUZZ_CHECK(body == text.substr(end));
}

// Decodes a chunked body as the HTTP procedure does; false when it ended
// before the last chunk.
bool ReadChunked(CHttp& http, std::string& body) {
    char buffer[512];
    for (;;) {
        std::int64_t left = 0;
        bool badFraming = false;
        if (!ReadChunkSize(http, left, badFraming)) return false;
        FUZZ_CHECK(left >= 0);
        if (left == 0) return true;
        while (left > 0) {
            int count = 0;
            const int want = static_cast<int>(left < 512 ? left : 512);
            if (!http.ReadData(buffer, want, count) || count <= 0) return false;
            FUZZ_CHECK(count <= want);
            body.append(buffer, static_cast<std::size_t>(count));
            left -= count;
        }
        if (!ReadChunkEnd(http, badFraming)) return false;
    }
}

void ChunkedBody(std::string_view text, bool chunkHere) {
    std::string sent(text);
    if (chunkHere) {
        // The data in chunks whose sizes the data itself picks, upper and
        // lower case hex, an extension now and then.
        sent.clear();
        for (std::size_t i = 0; i < text.size();) {
            const std::size_t n = std::min<std::size_t>(1 + static_cast<unsigned char>(text[i]) % 61, text.size() - i);
            char line[32];
            std::snprintf(line, sizeof line, n % 2 ? "%zx\r\n" : "%zX;ext=1\r\n", n);
            sent += line;
            sent.append(text.substr(i, n));
            sent += "\r\n";
            i += n;
        }
        sent += "0\r\n\r\n";
    }
    CHttp http(nullptr, nullptr, 1);
    http.SetSocket(SocketWith(sent));
    std::string body;
    const bool whole = ReadChunked(http, body);
    FUZZ_CHECK(body.size() <= sent.size());
    if (chunkHere) FUZZ_CHECK(whole && body == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 100000) return 0;
    SetTrafficAllowance(-1);
    FuzzInput input(data, size);
    const int mode = input.Byte() % 4;
    const std::string_view text = input.Rest();
    switch (mode) {
        case 0: FtpReplies(text); break;
        case 1: HttpHead(text); break;
        default: ChunkedBody(text, mode == 3); break;
    }
    return 0;
}

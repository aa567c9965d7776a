#include "net/session.h"

#include <poll.h>
#include <sys/socket.h>

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <string_view>
#include <thread>

#include "log/log.h"
#include "text/format.h"
#include "platform/event.h"

namespace {

constexpr int kPeekSize = 999;  // peeks fill a 1000-byte buffer, room for a zero
constexpr int kPauseMs = 50;
// Bytes one refill of the read-ahead may receive. Small blocks then cost a
// copy instead of a readiness poll and a receive each; a large refill takes
// what came while the disk was written, in fewer receives (1 MiB measured
// faster than 256 and 512 KiB for a large file in blocks of 1000).
constexpr int kReadAhead = 1024 * 1024;

// True when the peer has closed its side: bytes still waiting are all there
// will ever be.
bool PeerClosed(int sock) {
    pollfd fd = {sock, POLLRDHUP, 0};
    return ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLRDHUP | POLLHUP)) != 0;
}

// "PASS secret" is logged without its argument.
std::string MaskCommand(const std::string& command) {
    // The comparison ignores case, and the number of stars is fixed, so the log does not show the
    // argument's length either.
    if (command.size() >= 5 && strncasecmp(command.c_str(), "PASS ", 5) == 0) {
        return command.substr(0, 5) + "********";
    }
    return command;
}

std::int64_t NowMs() { return CSessionControl::MonotonicMs(); }

}  // namespace

CSession::CSession(SessionSettings settings) : CSessionSocket(std::move(settings)) {}

CSession::CSession(CLog* logTo, platform::Event* stop, unsigned timeoutSeconds)
    : CSession(SessionSettingsOf(logTo, stop, timeoutSeconds)) {}

void CSession::ForgetReads() {
    DropReadAhead();
    multiLine_ = 0;
    replyText_.clear();
    replyCode_ = 0;
}

bool CSession::Buffered(int sock) const {
    return (TlsOn(sock) && tls_->Pending()) || (sock == aheadSock_ && aheadBegin_ < aheadEnd_);
}

void CSession::DropReadAhead() {
    aheadBegin_ = aheadEnd_ = 0;
    aheadSock_ = 0;
}

IdleConnection CSession::ReleaseConnection() {
    IdleConnection c;
    c.socket = socket_;
    c.tlsContext = tlsContext_;
    c.tls = std::move(tls_);
    socket_ = 0;
    DropReadAhead();
    return c;
}

void CSession::AdoptConnection(IdleConnection c) {
    Reset();
    socket_ = c.socket;
    c.socket = 0;
    tlsContext_ = std::move(c.tlsContext);
    tls_ = std::move(c.tls);
    if (tls_) tls_->Rebind([this](short events) { return WaitForSocket(socket_, events); });
}

int CSession::IsReadyToRead(int sock) {
    if (Buffered(sock)) return 1;
    bool ready = false;
    if (PollSocket(sock, POLLIN, nullptr, 0, ready) < 0) {
        SetLastSocketError(errno);
        return CheckOk(0, "CFtp::IsReadyToRead");
    }
    return ready ? 1 : 0;
}

int CSession::WaitForData(int sock) {
    // Data already waiting (the usual case between blocks) costs one poll;
    // a clock read only while a deadline runs.
    const bool inTime = settings_.deadlineMs == 0 || NowMs() <= settings_.deadlineMs;
    if (inTime) {
        if (Buffered(sock)) return 1;
        bool ready = false;
        if (PollSocket(sock, POLLIN, nullptr, 0, ready) > 0 && ready) return 1;
    }
    if (settings_.beforeBlockingWait) settings_.beforeBlockingWait();
    if (const PeerWaitHook hook = GetPeerWaitHook()) hook(sock);
    return WaitForSocket(sock, POLLIN);
}

int CSession::PauseForMore(std::int64_t sinceMs) {
    if (settings_.stopEvent) {
        settings_.stopEvent->Wait(std::chrono::milliseconds(kPauseMs));
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    }
    if (!CanContinue()) return 0;
    if (NowMs() - sinceMs > WaitLimit(sinceMs)) {
        if (settings_.log) settings_.log->AddTextId(1604, kindError);
        stopReason_ = 1;
        return 0;
    }
    return 1;
}

int CSession::Recv(int sock, char* buffer, int size, int flags) {
    // Bytes already in the read-ahead were counted when they came in.
    if (sock > 0 && sock == aheadSock_ && aheadBegin_ < aheadEnd_) {
        // Hands out at most what the read-ahead holds, even if the socket has more. A peek leaves
        // aheadBegin_ alone, so the next call sees the same bytes.
        const std::size_t n = std::min(static_cast<std::size_t>(size > 0 ? size : 0), aheadEnd_ - aheadBegin_);
        std::memcpy(buffer, ahead_.get() + aheadBegin_, n);
        if (flags == 0) aheadBegin_ += n;
        return static_cast<int>(n);
    }
    return ReceiveCounted(sock, buffer, size, flags);
}

int CSession::Peek(int sock, char* buffer, int size, const char* place) {
    int r = Recv(sock, buffer, size, MSG_PEEK);
    if (r < 0) {
        CheckOk(0, place);
        return -1;
    }
    return r;
}

int CSession::Take(int sock, int n, std::string* append, const char* place) {
    char buffer[kPeekSize + 1];
    // Loops because one receive may give less than n. The callers pass no more than they have just
    // peeked, so the bytes are already there.
    while (n > 0) {
        int r = Recv(sock, buffer, n < kPeekSize ? n : kPeekSize, 0);
        // A close before n bytes have come fails without a log line, since no socket error exists
        // to report.
        if (r == 0) return 0;
        if (r < 0) return CheckOk(0, place);
        if (append) append->append(buffer, static_cast<std::size_t>(r));
        n -= r;
    }
    return 1;
}

int CSession::ReadReply() {
    if (!WaitForData(socket_)) return 0;
    char buffer[kPeekSize + 1];

    // The head: three digits and the blank or "-" that says how the reply ends.
    std::int64_t since = NowMs();
    int seen = 0;
    for (;;) {
        int r = Peek(socket_, buffer, 4, "CSession::ReadReply-1");
        if (r <= 0) return 0;
        if (r == 4) break;
        // A head cut short by the close would otherwise wait out the time-out.
        // Peeked again after the close is seen, since the rest may have come
        // just before it.
        if (PeerClosed(socket_)) {
            r = Peek(socket_, buffer, 4, "CSession::ReadReply-1");
            if (r == 4) break;
            return 0;
        }
        if (r > seen) {
            seen = r;
            since = NowMs();
        }
        if (!PauseForMore(since)) return 0;
    }
    multiLine_ = buffer[3] == '-';
    const std::string endMarker = "\r\n" + std::string(buffer, 3) + " ";

    replyText_.clear();
    if (!WaitForData(socket_)) return 0;
    for (;;) {
        int r = Peek(socket_, buffer, kPeekSize, "CSession::ReadReply-2");
        if (r <= 0) return 0;
        const std::string_view peeked(buffer, static_cast<std::size_t>(r));
        // Take one line at most; a CR already taken may pair with this LF.
        int n = r;
        if (!replyText_.empty() && replyText_.back() == '\r' && peeked.front() == '\n') {
            n = 1;
        } else if (std::size_t eol = peeked.find("\r\n"); eol != std::string_view::npos) {
            n = static_cast<int>(eol + 2);
        }
        if (!Take(socket_, n, &replyText_, "CSession::ReadReply-3")) return 0;
        const bool lineEnded = replyText_.size() >= 2 && replyText_.ends_with("\r\n");
        if (multiLine_) {
            if (lineEnded && replyText_.find(endMarker) != std::string::npos) break;
        } else if (lineEnded && replyText_.size() > 2) {
            replyText_.resize(replyText_.size() - 2);
            break;
        }
        if (!WaitForData(socket_)) return 0;
    }

    if (settings_.log) settings_.log->AddText(replyText_, kindIn);
    int code = 0;
    for (std::size_t i = 0; i < 3 && i < replyText_.size(); ++i) {
        if (replyText_[i] < '0' || replyText_[i] > '9') break;
        code = code * 10 + (replyText_[i] - '0');
    }
    replyCode_ = code;
    return replyCode_;
}

// Collects peeks until one of the terminators shows up, then takes exactly the
// bytes up to its end, so whatever follows stays in the socket. The search runs
// over everything collected, so a terminator split between receives is found;
// the terminator that ends first wins.
int CSession::ReadUntilAny(const char* const* terminators, const char* const* places, int count,
                           const char* peekPlace, const char* restPlace, const char* limitPlace,
                           std::size_t limit, std::string& out) {
    out.clear();
    std::size_t longest = 0;
    for (int i = 0; i < count; ++i) longest = std::max(longest, std::strlen(terminators[i]));
    if (longest == 0) return 1;
    char buffer[kPeekSize + 1];
    for (;;) {
        const std::size_t remembered = out.size();
        if (!WaitForData(socket_)) return 0;
        int r = Peek(socket_, buffer, kPeekSize, peekPlace);
        if (r <= 0) return 0;
        out.append(buffer, static_cast<std::size_t>(r));
        const std::size_t from = remembered >= longest - 1 ? remembered - (longest - 1) : 0;
        std::size_t bestEnd = std::string::npos;
        const char* bestPlace = nullptr;
        for (int i = 0; i < count; ++i) {
            const std::size_t length = std::strlen(terminators[i]);
            if (length == 0) continue;
            std::size_t p = out.find(terminators[i], from);
            if (p != std::string::npos && p + length < bestEnd) {
                bestEnd = p + length;
                bestPlace = places[i];
            }
        }
        if (limit != 0 && (bestEnd == std::string::npos ? out.size() : bestEnd) > limit) {
            // Whatever the peer sends, what is kept stays bounded.
            out.clear();
            SetLastSocketError(EMSGSIZE);
            return CheckOk(0, limitPlace);
        }
        if (bestEnd == std::string::npos) {
            if (!Take(socket_, r, nullptr, restPlace)) return 0;
            continue;
        }
        if (!Take(socket_, static_cast<int>(bestEnd - remembered), nullptr, bestPlace)) return 0;
        out.resize(bestEnd);
        return 1;
    }
}

int CSession::ReadStrUntil(const std::string& terminator, std::string& out, std::size_t limit) {
    // Passed on as a C string, so a terminator ends at its first zero byte.
    const char* terminators[] = {terminator.c_str()};
    const char* places[] = {"CSession::ReadStrUntil-2"};
    return ReadUntilAny(terminators, places, 1, "CSession::ReadStrUntil-1",
                        "CSession::ReadStrUntil-3", "CSession::ReadStrUntil-4", limit, out);
}

int CSession::ReadStrUntil2LF(std::string& out, std::size_t limit) {
    const char* terminators[] = {"\r\n\r\n", "\n\n"};
    const char* places[] = {"CSession::ReadStrUntil2LF-2", "CSession::ReadStrUntil2LF-3"};
    return ReadUntilAny(terminators, places, 2, "CSession::ReadStrUntil2LF-1",
                        "CSession::ReadStrUntil2LF-4", "CSession::ReadStrUntil2LF-5", limit, out);
}

int CSession::ReadData(char* buffer, int size, int& count, int sock) {
    count = 0;
    if (sock == 0) sock = socket_;
    if (!CanContinue()) return 0;
    if (sock <= 0) {
        SetLastSocketError(ENOTSOCK);
        return CheckOk(0, "CSession::ReadData[1]");
    }
    if (!WaitForData(sock)) return 0;
    if (sock != aheadSock_ || aheadBegin_ == aheadEnd_) {
        // One receive of up to kReadAhead bytes, never past what the peer
        // announced (unless the caller itself asks for more).
        std::int64_t want = kReadAhead;
        if (dataLeft_ >= 0) want = std::min(want, std::max<std::int64_t>(dataLeft_, size));
        int got;
        if (want <= size) {
            got = ReceiveCounted(sock, buffer, size, 0);  // no read-ahead to gain
            if (got > 0 && dataLeft_ >= 0) dataLeft_ = std::max<std::int64_t>(dataLeft_ - got, 0);
            count = got;
            return CheckOk(count != kSocketError, "CSession::ReadData[2]");
        }
        if (aheadSize_ < static_cast<std::size_t>(want)) {
            // No larger than refills need (nothing is in it now): a small
            // body, and each of many downloads at once, costs little.
            aheadSize_ = std::min<std::size_t>(kReadAhead, std::max<std::size_t>(want, aheadSize_ * 2));
            ahead_.reset(new char[aheadSize_]);
        }
        got = ReceiveCounted(sock, ahead_.get(), static_cast<int>(want), 0);
        if (got <= 0) {
            count = got;
            return CheckOk(count != kSocketError, "CSession::ReadData[2]");
        }
        if (dataLeft_ >= 0) dataLeft_ = std::max<std::int64_t>(dataLeft_ - got, 0);
        aheadSock_ = sock;
        aheadBegin_ = 0;
        aheadEnd_ = static_cast<std::size_t>(got);
    }
    count = Recv(sock, buffer, size, 0);
    return 1;
}

int CSession::WriteStr(const std::string& text) {
    // One send call takes the whole text on a blocking socket; should the
    // system take less, the rest follows rather than being lost.
    std::size_t done = 0;
    while (done < text.size()) {
        const std::size_t left = text.size() - done;
        int r = Send(socket_, text.data() + done, static_cast<int>(left > 1 << 30 ? 1 << 30 : left), 0);
        if (r <= 0) {
            if (r == 0) SetLastSocketError(EPIPE);
            return CheckOk(0, "CSession::WriteStr");
        }
        done += static_cast<std::size_t>(r);
    }
    return 1;
}

int CSession::SendCommand(const std::string& command) {
    replyText_.clear();
    replyCode_ = 0;
    if (settings_.log) settings_.log->AddText(MaskCommand(command), kindOut);
    while (IsReadyToRead(socket_)) {
        if (settings_.log) settings_.log->AddTextId(1606, kindError);
        if (!ReadReply()) break;
    }
    if (!WriteStr(command)) return 0;
    return ReadReply();
}

int CSession::SendCommandFormat(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    // The finished text goes through SendCommand, so a password command built here is masked in
    // the log too.
    return SendCommand(text);
}

#include "net/ftp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "log/log.h"
#include "net/url.h"

namespace {

// A row applies when its fragment occurs anywhere in the greeting, in exactly this case. The first
// matching row decides, so order matters once two fragments can occur together.
struct ServerKindRow {
    const char* fragment;
    int kind;
};
constexpr ServerKindRow kServerKinds[] = {{"Baikonur", 1}, {"WAR-FTPD", 6}};

constexpr int kListReceiveSize = 999;
// How long an ABOR's second reply is waited for when the first may have been its only one.
constexpr unsigned kAbortReplyWaitMs = 2000;

// The port of an EPSV reply, "229 Entering Extended Passive Mode (|||6446|)":
// the field between the third and fourth delimiter; 0 when there is none.
int EpsvPort(const std::string& reply) {
    const std::size_t open = reply.find('(');
    if (open == std::string::npos || open + 1 >= reply.size()) return 0;
    const char delimiter = reply[open + 1];
    std::size_t at = open + 1;
    for (int i = 0; i < 3; ++i) {
        at = reply.find(delimiter, at + (i == 0 ? 0 : 1));
        if (at == std::string::npos) return 0;
    }
    long port = 0;
    std::size_t i = at + 1;
    for (; i < reply.size() && reply[i] >= '0' && reply[i] <= '9'; ++i) {
        port = port * 10 + (reply[i] - '0');
        if (port > 65535) return 0;
    }
    if (i == at + 1 || i >= reply.size() || reply[i] != delimiter) return 0;
    return static_cast<int>(port);
}
// A number of one to three digits, at most 255, that ends where the digits end.
bool ReadPasvByte(const std::string& text, std::size_t& i, int& value) {
    const std::size_t from = i;
    value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - from < 3) value = value * 10 + (text[i++] - '0');
    return i > from && value <= 255 && !(i < text.size() && text[i] >= '0' && text[i] <= '9');
}

// The port of a PASV reply: from the first six numbers "h1,h2,h3,h4,p1,p2"
// that stand together, wherever the server put them (in brackets or not,
// after "=", on the last line of a reply of several); the reply's code and
// other numbers of its text are no part of them. 0 when there are none.
int PasvPort(const std::string& reply) {
    for (std::size_t start = 0; start < reply.size(); ++start) {
        if (reply[start] < '0' || reply[start] > '9' || (start > 0 && reply[start - 1] >= '0' && reply[start - 1] <= '9'))
            continue;
        std::size_t i = start;
        int n[6];
        bool found = true;
        for (int k = 0; k < 6 && found; ++k) {
            if (k > 0) {
                found = i < reply.size() && reply[i] == ',';
                for (++i; found && i < reply.size() && reply[i] == ' ';) ++i;
            }
            found = found && ReadPasvByte(reply, i, n[k]);
        }
        if (found) return n[4] * 256 + n[5];
    }
    return 0;
}

constexpr std::size_t kMaxArgument = 900;  // leaves room for the command word and CR LF

// Descriptors 0-2 are never used for sockets, so 0 can stand for "none".
int NewTcpSocket(int family) {
    int s = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) {
        SetLastSocketError(errno);
        return 0;
    }
    // When a standard stream is closed, socket() may hand out its number. F_DUPFD_CLOEXEC with 3
    // copies the socket to the lowest free number from 3 up and keeps close-on-exec set on the
    // copy.
    if (s < 3) {
        const int moved = ::fcntl(s, F_DUPFD_CLOEXEC, 3);
        // close() may change errno, so the reason for a failed copy is kept before the original is
        // closed.
        const int saved = errno;
        ::close(s);
        if (moved < 0) {
            SetLastSocketError(saved);
            return 0;
        }
        s = moved;
    }
    return s;
}

// The caller's variable is zeroed too, so a second call does nothing and cannot close a number
// that the system has since given to something else.
void CloseFd(int& fd) {
    if (fd > 0) ::close(fd);
    fd = 0;
}

// A 1xx reply says that the transfer is starting and that a further reply will follow on the
// control connection when it ends.
bool IsPositive(int code) { return code >= 100 && code < 200; }

}  // namespace

CFtp::CFtp(CLog* logTo, platform::Event* stop, unsigned timeoutSeconds)
    : CFtp(SessionSettingsOf(logTo, stop, timeoutSeconds)) {}

CFtp::CFtp(SessionSettings settings) : CSession(std::move(settings)) { Reset(); }

CFtp::~CFtp() { CloseDataSockets(); }

void CFtp::CloseDataSockets() {
    // Its descriptor number may come back for the next data connection.
    if (dataSocket > 0) DropReadAhead();
    CloseFd(dataSocket);
    CloseFd(listenSocket);
}

// Proxy settings and passive mode are dropped as well, so SetPassive and SetProxy have to be
// called again after this. The anonymous password is kept.
void CFtp::Reset() {
    CSession::Reset();
    CloseDataSockets();
    greeting.clear();
    systemType.clear();
    serverKind = 0;
    proxyAddress.clear();
    proxyUserName.clear();
    proxyPassword.clear();
    proxyGreeting.clear();
    passive = 0;
    proxyType = kProxyNone;
}

// StartReadData looks at the same flag, so it must not change between opening a data connection
// and reading from it.
void CFtp::SetPassive(int on) { passive = on ? 1 : 0; }

// The values are only stored. The address is parsed in Connect, which is where an unusable one is
// reported.
void CFtp::SetProxy(int type, const std::string& address, const std::string& userName,
                    const std::string& password) {
    proxyType = type;
    proxyAddress = address;
    proxyUserName = userName;
    proxyPassword = password;
}

int CFtp::ServerKindOf(const std::string& text) {
    for (const ServerKindRow& row : kServerKinds) {
        if (text.find(row.fragment) != std::string::npos) return row.kind;
    }
    return 0;
}

int CFtp::CheckArgument(const std::string& argument, const char* place) {
    // The length 3 is needed because the string would otherwise end before its NUL. An argument
    // holding a NUL would then pass and be cut short by the %s of the command.
    if (argument.size() <= kMaxArgument && argument.find_first_of(std::string("\r\n\0", 3)) == std::string::npos)
        return 1;
    SetLastSocketError(EINVAL);
    return CheckOk(0, place);
}

int CFtp::Connect(const std::string& host, int port, std::string user, std::string password) {
    if (!CanContinue()) return 0;
    if (user.empty()) user = "anonymous";
    if (password.empty()) password = anonymousPassword_;

    if (proxyType == kProxyNone) {
        if (!CSession::Connect(host, port)) return 0;
        if (!WaitForData(socket_)) return 0;
        const int code = ReadReply();
        greeting = replyText_;
        if (code != 220) return 0;
    } else if (proxyType == kProxyUserAtSite) {
        CUrl proxy;
        proxy.Parse(proxyAddress, CUrl::kFtp);
        if (proxy.scheme == CUrl::kNone || proxy.host.empty()) {
            SetLastSocketError(10022);
            return CheckOk(0, "CFtp::Connect->Parse");
        }
        const int proxyPort = proxy.port != 0 ? proxy.port : 21;
        if (!CSession::Connect(proxy.host, proxyPort)) return 0;
        if (!WaitForData(socket_)) return 0;
        const int code = ReadReply();
        proxyGreeting = replyText_;
        greeting = "OverProxy";
        if (code != 220) return 0;
        user += "@" + host;
        if (port != 21) user += ":" + std::to_string(port);
    }

    if (!CheckArgument(user, "CFtp::Connect - USER") ||
        !CheckArgument(password, "CFtp::Connect - PASS"))
        return 0;
    int code = SendCommandFormat("USER %s\r\n", user.c_str());
    if (code == 331) code = SendCommandFormat("PASS %s\r\n", password.c_str());
    if (code != 230) return 0;

    SendCommand("SYST\r\n");
    systemType = replyText_;
    serverKind = ServerKindOf(greeting);
    return 1;
}

int CFtp::ProbeRest() {
    if (!CanContinue()) return 0;
    // Servers may refuse a restart in ASCII mode, the type a session starts in,
    // which would make every such server look unable to resume.
    SendCommand("TYPE I\r\n");
    const int first = SendCommand("REST 100\r\n");
    // Sets the restart position back to the start, so the probe's 100 does not carry over into a
    // later transfer. Only the answer to REST 100 decides the result.
    SendCommand("REST 0\r\n");
    return first == 350 ? 1 : 0;
}

int CFtp::Cwd(const std::string& directory) {
    if (!CanContinue() || !CheckArgument(directory, "CFtp::Cwd")) return 0;
    return SendCommandFormat("CWD %s\r\n", directory.c_str()) == 250 ? 1 : 0;
}

int CFtp::OpenDataConnection(int ascii) {
    if (!CanContinue()) return 0;
    if (!(passive ? Pasv() : Port())) return 0;
    // The server keeps the last type it was given, and listings and downloads may need different
    // ones, so it is sent every time. If it is refused, the data sockets stay open until a later
    // call such as Port or Pasv closes them.
    return SendCommand(ascii ? "TYPE A\r\n" : "TYPE I\r\n") == 200 ? 1 : 0;
}

int CFtp::Port() {
    if (!CanContinue()) return 0;
    if (passive) {
        SetLastSocketError(EINVAL);
        return CheckOk(0, "CFtp::Port - No support in PASV mode");
    }
    CloseDataSockets();

    // The local address of the control connection is the one the PORT command
    // names; listening on it alone keeps the socket off other interfaces.
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        SetLastSocketError(errno);
        return CheckOk(0, "CFtp::Port-getsockname 2");
    }
    const bool v6 = local.ss_family == AF_INET6;
    listenSocket = NewTcpSocket(local.ss_family);
    if (listenSocket == 0) return CheckOk(0, "CFtp::Port-Bind");
    sockaddr_storage any = local;
    if (v6)
        reinterpret_cast<sockaddr_in6*>(&any)->sin6_port = 0;
    else
        reinterpret_cast<sockaddr_in*>(&any)->sin_port = 0;
    if (::bind(listenSocket, reinterpret_cast<sockaddr*>(&any), length) != 0) {
        SetLastSocketError(errno);
        return CheckOk(0, "CFtp::Port-Bind");
    }
    if (::listen(listenSocket, 3) != 0) {
        SetLastSocketError(errno);
        return CheckOk(0, "CFtp::Connect-Listen");
    }
    sockaddr_storage bound{};
    length = sizeof bound;
    if (::getsockname(listenSocket, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        SetLastSocketError(errno);
        return CheckOk(0, "CFtp::Port-getsockname");
    }
    int code;
    if (v6) {
        // PORT cannot carry an IPv6 address: EPRT (RFC 2428) names the family.
        char text[INET6_ADDRSTRLEN] = "";
        ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&local)->sin6_addr, text, sizeof text);
        code = SendCommandFormat("EPRT |2|%s|%u|\r\n", text,
                                 static_cast<unsigned>(ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)));
    } else {
        const auto* a = reinterpret_cast<const unsigned char*>(&reinterpret_cast<sockaddr_in*>(&local)->sin_addr);
        const unsigned p = ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        code = SendCommandFormat("PORT %d,%d,%d,%d,%d,%d\r\n", a[0], a[1], a[2], a[3],
                                 static_cast<int>(p >> 8), static_cast<int>(p & 0xff));
    }
    return code == 200 || code == 220 ? 1 : 0;
}

int CFtp::Pasv() {
    if (!CanContinue()) return 0;
    CloseDataSockets();
    // Only the port of the reply is used: the data connection goes to the peer
    // of the control connection, so a server cannot point it at another host.
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        SetLastSocketError(errno);
        return CheckOk(0, "CFtp::Pasv->connect");
    }
    int port;
    if (peer.ss_family == AF_INET6) {
        // PASV answers with an IPv4 address: EPSV (RFC 2428) gives the port alone.
        if (SendCommand("EPSV\r\n") != 229) return 0;
        port = EpsvPort(replyText_);
        if (port <= 0) return 0;
        reinterpret_cast<sockaddr_in6*>(&peer)->sin6_port = htons(static_cast<std::uint16_t>(port));
    } else {
        if (SendCommand("PASV\r\n") != 227) return 0;
        port = PasvPort(replyText_);
        if (port <= 0) {
            SetLastSocketError(EPROTO);  // the reply names no port
            return CheckOk(0, "CFtp::Pasv");
        }
        reinterpret_cast<sockaddr_in*>(&peer)->sin_port = htons(static_cast<std::uint16_t>(port));
    }
    dataSocket = NewTcpSocket(peer.ss_family);
    if (dataSocket == 0) return CheckOk(0, "CFtp::Pasv->connect");
    if (!ConnectWithin(dataSocket, &peer, length)) {
        CloseFd(dataSocket);
        return CheckOk(0, "CFtp::Pasv->connect");
    }
    return 1;
}

// In active mode the server connects only after it has accepted the transfer command, so this must
// be called after that command and not before.
int CFtp::StartReadData() {
    if (passive) return 1;
    if (!CanContinue()) return 0;
    // A listening socket becomes readable when a connection is pending, so the accept below
    // normally finds one waiting.
    if (!WaitForData(listenSocket)) return 0;
    int accepted;
    do {
        accepted = ::accept4(listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
    } while (accepted < 0 && errno == EINTR);
    if (accepted < 0) {
        SetLastSocketError(errno);
        return CheckOk(0, "CFtp::StartReadData->accept");
    }
    // Moved above the standard streams for the same reason as in NewTcpSocket: a data socket
    // numbered 0 would read as "none".
    if (accepted < 3) {
        const int moved = ::fcntl(accepted, F_DUPFD_CLOEXEC, 3);
        ::close(accepted);
        if (moved < 0) {
            SetLastSocketError(errno);
            return CheckOk(0, "CFtp::StartReadData->accept");
        }
        accepted = moved;
    }
    CloseFd(dataSocket);
    dataSocket = accepted;
    // One transfer uses one connection, so listening ends as soon as it has arrived.
    CloseFd(listenSocket);
    return 1;
}

std::int64_t RetrReplySize(std::string_view reply, std::string_view name) {
    // The reply's last line is its status line; the name may stand in it.
    const std::size_t lineEnd = reply.find_last_not_of("\r\n");
    if (lineEnd == std::string_view::npos) return -1;
    reply = reply.substr(0, lineEnd + 1);
    const std::size_t lineStart = reply.find_last_of("\r\n");
    if (lineStart != std::string_view::npos) reply.remove_prefix(lineStart + 1);
    if (!name.empty()) {
        const std::size_t at = reply.rfind(name);
        if (at != std::string_view::npos) reply.remove_prefix(at + name.size());
    }
    std::int64_t found = -1;
    for (std::size_t open = reply.find('('); open != std::string_view::npos; open = reply.find('(', open + 1)) {
        std::size_t i = open + 1;
        while (i < reply.size() && reply[i] == ' ') ++i;
        const std::size_t digits = i;
        std::int64_t size = 0;
        bool fits = true;
        for (; i < reply.size() && reply[i] >= '0' && reply[i] <= '9'; ++i) {
            const int digit = reply[i] - '0';
            if (size > (INT64_MAX - digit) / 10) fits = false;
            if (fits) size = size * 10 + digit;
        }
        if (i == digits || !fits || i >= reply.size() || reply[i] != ' ') continue;
        while (i < reply.size() && reply[i] == ' ') ++i;
        constexpr std::string_view kBytes = "bytes";
        if (reply.size() - i < kBytes.size() + 1 || strncasecmp(reply.data() + i, kBytes.data(), kBytes.size()) != 0)
            continue;
        i += kBytes.size();
        while (i < reply.size() && reply[i] == ' ') ++i;
        if (i < reply.size() && reply[i] == ')') found = size;
    }
    return found;
}

int CFtp::Retr(const std::string& name, std::int64_t offset, int ascii,
               std::int64_t& announcedSize, int& restartAccepted) {
    announcedSize = -1;
    restartAccepted = 1;
    if (!CanContinue() || !CheckArgument(name, "CFtp::Retr")) return 0;
    if (!OpenDataConnection(ascii)) return 0;
    if (offset != 0)
        restartAccepted = SendCommandFormat("REST %lld\r\n", static_cast<long long>(offset)) == 350;
    if (!IsPositive(SendCommandFormat("RETR %s\r\n", name.c_str()))) return 0;
    const std::string reply = replyText_;
    StartReadData();  // a failed accept shows in the first read

    announcedSize = RetrReplySize(reply, name);
    return 1;
}

int CFtp::ReadData(char* buffer, int& count) {
    // Count is also the output argument of the call below, so the wanted size is copied out first.
    const int wanted = count;
    return CSession::ReadData(buffer, wanted, count, dataSocket);
}

// Used when the user stopped a transfer, so it does not ask CanContinue: the
// server is told even then, and the replies are not waited for.
int CFtp::Abort() {
    if (socket_ <= 0) return 0;
    // Telnet "interrupt process", then "data mark" as urgent data (the Synch).
    static const char kInterrupt[] = {'\xff', '\xf4'};
    static const char kDataMark[] = {'\xff', '\xf2'};
    Send(socket_, kInterrupt, 2, 0);
    Send(socket_, kDataMark, 2, MSG_OOB);
    int result = 0;
    const int code = SendCommand("ABOR\r\n");
    if (code == 225) {
        // A transfer that had already ended gets no 426 after the 225: that
        // one is not waited for the whole time-out.
        const unsigned saved = settings_.timeout;
        if (saved == 0 || saved > kAbortReplyWaitMs) settings_.timeout = kAbortReplyWaitMs;
        const int next = ReadReply();
        settings_.timeout = saved;
        result = next == 426 || next <= 0 ? 1 : 0;
    } else if (code == 426) {
        result = ReadReply() == 226;
    }
    CloseDataSockets();
    return result;
}

int CFtp::FinishTransfer(bool dataEnded) {
    if (dataEnded) {
        CloseDataSockets();
        const int code = ReadReply();
        return code == 226 || code == 250 ? 1 : 0;
    }
    if (!CanContinue()) return 0;
    static const char kInterrupt[] = {'\xff', '\xf4'};
    static const char kDataMark[] = {'\xff', '\xf2'};
    Send(socket_, kInterrupt, 2, 0);
    Send(socket_, kDataMark, 2, MSG_OOB);
    // The transfer's own reply (226 when it ended meanwhile, 426 when cut)
    // may be here already; the ABOR then gets one reply (225 or 226).
    bool transferReplied = false;
    while (IsReadyToRead(socket_)) {
        const int code = ReadReply();
        if (code < 200) return 0;
        transferReplied = true;
    }
    if (!WriteStr("ABOR\r\n")) return 0;
    int code = ReadReply();
    if (!transferReplied && code != 225) {
        // The transfer's reply came first: the ABOR's follows. A server that
        // gives only one is not waited for long.
        const unsigned saved = settings_.timeout;
        if (code == 226 && (saved == 0 || saved > kAbortReplyWaitMs)) settings_.timeout = kAbortReplyWaitMs;
        code = ReadReply();
        settings_.timeout = saved;
    }
    CloseDataSockets();
    return code == 225 || code == 226 ? 1 : 0;
}

std::int64_t CFtp::Size(const std::string& name) {
    if (!CanContinue() || !CheckArgument(name, "CFtp::Size")) return -1;
    // The size of the bytes as sent, so in binary mode.
    SendCommand("TYPE I\r\n");
    if (SendCommandFormat("SIZE %s\r\n", name.c_str()) != 213) return -1;
    std::size_t i = 3;
    while (i < replyText_.size() && replyText_[i] == ' ') ++i;
    std::int64_t size = 0;
    const std::size_t digits = i;
    for (; i < replyText_.size() && replyText_[i] >= '0' && replyText_[i] <= '9'; ++i) {
        if (size > (INT64_MAX - 9) / 10) return -1;
        size = size * 10 + (replyText_[i] - '0');
    }
    return i > digits ? size : -1;
}

int CFtp::ListDirectory(const std::string& path, std::string& listing) {
    listing.clear();
    if (!CanContinue() || !CheckArgument(path, "CFtp::ListDirectory")) return 0;
    if (!OpenDataConnection(1)) return 0;
    int code = serverKind != 0 ? SendCommandFormat("LIST %s\r\n", path.c_str())
                               : SendCommandFormat("LIST -la %s\r\n", path.c_str());
    // Some servers take "-la name" (or a bare "-la ") as a path and refuse
    // it: ask once more without the option.
    if (code >= 500 && serverKind == 0 && CanContinue()) {
        if (!OpenDataConnection(1)) return 0;
        code = SendCommandFormat("LIST %s\r\n", path.c_str());
    }
    if (!IsPositive(code)) return 0;
    if (!ReadDataToBuffer(listing)) return 0;
    if (settings_.log) settings_.log->AddText(listing, kindInfo);
    return 1;
}

// A result of 0 can leave part of the listing in text, so it counts as complete only after a 1.
int CFtp::ReadDataToBuffer(std::string& text) {
    text.clear();
    if (!StartReadData()) return 0;
    if (!WaitForData(dataSocket)) return 0;
    char buffer[kListReceiveSize + 1];
    for (;;) {
        const int r = Recv(dataSocket, buffer, kListReceiveSize, 0);
        if (r == 0) {
            CloseFd(dataSocket);
            // The end of the data alone proves little, since a broken-off transfer can end the
            // same way. Only 226 confirms that the listing was sent in full.
            return ReadReply() == 226 ? 1 : 0;
        }
        if (r < 0) return CheckOk(0, "CFtp::ReadDataToBuffer");
        text.append(buffer, static_cast<std::size_t>(r));
        if (!WaitForData(dataSocket)) return 0;
    }
}

// Position is the caller's cursor: start at 0 and pass it back unchanged for the next entry. Lines
// that do not parse, such as "total 12", are skipped, and a tail without CR ends the walk.
int CFtp::NextListEntry(const std::string& listing, std::size_t& position, FtpListEntry& entry) {
    for (;;) {
        if (position >= listing.size()) return 0;
        const std::size_t cr = listing.find('\r', position);
        if (cr == std::string::npos) return 0;
        const std::string line = listing.substr(position, cr - position);
        // Steps over CR LF: in "a\r\nb\r\n" the CR at 1 moves position to 3. At the end it is held
        // to the listing's size.
        position = cr + 2 < listing.size() ? cr + 2 : listing.size();
        if (ParseListLine(line, entry)) return 1;
    }
}

int CFtp::FindFile(const std::string& name, FtpListEntry& entry) {
    std::string listing;
    if (!ListDirectory(name, listing)) return 0;
    std::size_t position = 0;
    // Moves the start to the line that contains the name, so entries listed before it are passed
    // over. With an empty name, or one that does not occur, the first line that parses is taken.
    const std::size_t found = name.empty() ? std::string::npos : listing.find(name);
    if (found != std::string::npos) {
        const std::size_t lineEnd = listing.find_last_of("\r\n", found);
        position = lineEnd == std::string::npos ? 0 : lineEnd + 1;
    }
    return NextListEntry(listing, position, entry);
}

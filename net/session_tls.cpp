// TLS on a session's connected socket: the handshake and its log lines. The
// reads and writes go through the transport from CSessionSocket's receive and send.
#include <cerrno>

#include "log/log.h"
#include "net/session_socket.h"

int CSessionSocket::StartTls(const std::string& host) {
    tlsRefused_ = false;
    if (!CanContinue()) return 0;
    if (socket_ <= 0) {
        SetLastSocketError(ENOTSOCK);
        return CheckOk(0, "CSession::StartTls");
    }
    tlsContext_ = CTlsContext::Shared(tlsTrust_, settings_.log);
    if (!tlsContext_) {
        SetLastSocketError(ENOMEM);
        return CheckOk(0, "CSession::StartTls");
    }
    tls_ = std::make_unique<CTlsTransport>(tlsContext_, socket_, [this](short events) {
        return WaitForSocket(socket_, events);
    });
    const CTlsTransport::Result result = tls_->Handshake(host);
    if (result == CTlsTransport::Result::Ok) {
        if (settings_.log) settings_.log->AddFormatId(1668, kindInfo, tls_->Description().c_str(), host.c_str());
        return 1;
    }
    const std::string failure = tls_->Failure();
    const bool closedByPeer = tls_->ClosedByPeer();
    tls_.reset();
    if (result == CTlsTransport::Result::Stopped || !CanContinue()) return 0;
    if (result == CTlsTransport::Result::Refused) {
        tlsRefused_ = true;
        if (settings_.log) settings_.log->AddFormatId(1660, kindError, host.c_str(), failure.c_str());
        SetLastSocketError(EPROTO);
        return 0;
    }
    if (!failure.empty()) {
        // A handshake the server broke off by protocol (no common version or
        // cipher) fails the same way next time.
        tlsRefused_ = GetLastSocketError() == EPROTO && !closedByPeer;
        if (settings_.log) settings_.log->AddFormatId(1667, kindError, host.c_str(), failure.c_str());
        return 0;
    }
    return CheckOk(0, "CSession::StartTls");
}

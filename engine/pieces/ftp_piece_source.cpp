#include "engine/pieces/ftp_piece_source.h"

#include <algorithm>
#include <cstring>

#include "net/ftp.h"
#include "net/session.h"
#include "text/text.h"

namespace {

// The server's last reply, or the socket's error when there was none.
std::string ReasonOf(const CFtp& ftp) {
    if (ftp.StopReason() == 1) return "time-out";
    if (ftp.ReplyCode() != 0) return std::string(Trim(ftp.ReplyText()));
    const int error = GetLastSocketError();
    return error != 0 ? std::string(std::strerror(error)) : std::string("connection closed");
}

}  // namespace

CFtpPieceSource::CFtpPieceSource(const Context& context, CFtp* first)
    : context_(context), first_(first), ftp_(first) {
    if (first_) {
        firstStop_ = first_->Settings().stopEvent;
        first_->SetStopEvent(context_.session.stopEvent);
        loggedIn_ = true;
    } else {
        own_ = std::make_unique<CFtp>(context_.session);
        ftp_ = own_.get();
    }
}

CFtpPieceSource::~CFtpPieceSource() {
    if (transfer_) {
        ftp_->Abort();
        transfer_ = false;
    }
    if (own_ && loggedIn_ && context_.sendQuit) ftp_->SendCommand("QUIT\r\n");
    if (first_) first_->SetStopEvent(firstStop_);
}

void CFtpPieceSource::Logout() {
    ftp_->Reset();
    loggedIn_ = false;
    transfer_ = false;
}

CPieceSource::Start CFtpPieceSource::Begin(std::int64_t from, std::int64_t to, std::string& why) {
    if (!loggedIn_) {
        if (!context_.login(*ftp_)) {
            why = ReasonOf(*ftp_);
            const int code = ftp_->ReplyCode();
            Logout();
            // No room for one more login: said at the greeting or to the login.
            const bool refused = !anyData_ && (code == 421 || code == 530 || code == 0);
            return refused ? Start::Refused : Start::Failed;
        }
        loggedIn_ = true;
    }
    std::int64_t announced = -1;
    int restartAccepted = 1;
    if (!ftp_->Retr(context_.fileName, from, 0, announced, restartAccepted)) {
        why = ReasonOf(*ftp_);
        Logout();
        return Start::Failed;
    }
    transfer_ = true;
    position_ = from;
    if (from != 0 && !restartAccepted) {
        // The data would begin at byte 0, not at the piece.
        why = "REST refused";
        End();
        return Start::Failed;
    }
    (void)to;
    return Start::Ok;
}

bool CFtpPieceSource::Read(char* buffer, int want, int& got, std::string& why) {
    got = want;
    if (!transfer_ || !ftp_->ReadData(buffer, got) || got <= 0) {
        why = got == 0 && ftp_->StopReason() == 0 ? std::string("the data ended early") : ReasonOf(*ftp_);
        got = 0;
        Logout();
        return false;
    }
    position_ += got;
    anyData_ = true;
    return true;
}

void CFtpPieceSource::End() {
    if (!transfer_) return;
    transfer_ = false;
    // At the end of the file the server ends the data itself; before it, the
    // rest is not wanted. A login that is not left ready is given up.
    if (!ftp_->FinishTransfer(position_ >= context_.total)) Logout();
}

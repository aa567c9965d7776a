#include "engine/pieces/http_piece_source.h"

#include <cstring>

#include "engine/pieces/piece_mirrors.h"
#include "engine/validator.h"
#include "log/log.h"
#include "net/http.h"
#include "net/session.h"
#include "platform/event.h"
#include "text/text.h"

namespace {

// The reason a request or a read failed, for the connection's log line.
std::string FailureText(const CHttp& http, int status, const CHttpHeaders& headers) {
    if (status != 0) return std::to_string(status) + " " + headers.statusText;
    if (http.StopReason() == 1) return "time-out";
    const int error = GetLastSocketError();
    return error != 0 ? std::string(std::strerror(error)) : std::string("connection closed");
}

}  // namespace

CHttpPieceSource::CHttpPieceSource(const Context& context, int conn, CHttp* first)
    : context_(context), conn_(conn), first_(first) {
    if (first_) {
        firstStop_ = first_->Settings().stopEvent;
        firstLeft_ = first_->DataLeft();
        first_->SetStopEvent(context_.session.stopEvent);
        first_->SetDataLeft(context_.total);
        mirror_ = 0;
    }
}

CHttpPieceSource::~CHttpPieceSource() {
    DropStart();
}

void CHttpPieceSource::DropStart() {
    if (!first_) return;
    first_->Reset();
    first_->SetStopEvent(firstStop_);
    first_->SetDataLeft(firstLeft_);
    if (http_ == first_) http_ = nullptr;
    first_ = nullptr;
}

CPieceSource::Start CHttpPieceSource::Begin(std::int64_t from, std::int64_t to, std::string& why) {
    if (first_ && from == 0) {
        http_ = first_;
        return Start::Ok;
    }
    DropStart();
    if (!own_) {
        own_ = std::make_unique<CHttp>(context_.session);
        context_.prepare(*own_);
    }
    if (mirror_ < 0) mirror_ = context_.mirrors.Choose(conn_);
    const bool severalMirrors = context_.mirrors.Count() > 1;
    // Only the first mirror's answer gave the validator.
    const std::string& validator = mirror_ == 0 ? context_.validator : std::string();
    http_ = own_.get();
    http_->SetRange(from, to - 1);
    http_->ifRange = validator;
    CHttpHeaders headers;
    const int status = http_->SendRequest(context_.mirrors.Url(mirror_), "GET", headers);
    ContentRange range;
    const bool fits = status == 206 && headers.GetContentRange(range) && range.first == from &&
                      range.last >= to - 1 && range.complete == context_.total &&
                      PartIsSameVersion(validator, headers) &&
                      !StartsWithNoCase(headers.Get("Content-Type"), "multipart/");
    if (fits) {
        http_->SetDataLeft(range.last - from + 1);
        return Start::Ok;
    }
    // The whole file to a range that named its version, or a part of
    // another: the pieces on disk are of the old one.
    const bool changed = !validator.empty() &&
                         (status == 200 || (status == 206 && !PartIsSameVersion(validator, headers)));
    if (changed && !(context_.session.stopEvent && context_.session.stopEvent->IsSet())) {
        const std::string now = PartValidator(validator, headers);
        context_.log.AddFormatId(1701, kindError, now.c_str(), validator.c_str());
        http_->Reset();
        return Start::OtherVersion;
    }
    why = FailureText(*http_, status, headers);
    http_->Reset();
    if (severalMirrors) {
        // Another of the mirrors sends the piece; this one is left to the others.
        context_.mirrors.Failed(mirror_);
        mirror_ = -1;
        return Start::Failed;
    }
    // A server that has no room for one more connection says so before any
    // data: 503, or a reset.
    return !anyData_ && (status == 503 || status == 0 || status == 200) ? Start::Refused : Start::Failed;
}

bool CHttpPieceSource::Read(char* buffer, int want, int& got, std::string& why) {
    got = 0;
    if (http_ && http_->ReadData(buffer, want, got) && got > 0) {
        anyData_ = true;
        return true;
    }
    why = http_ ? FailureText(*http_, 0, CHttpHeaders()) : std::string("connection closed");
    if (context_.mirrors.Count() > 1) {
        context_.mirrors.Failed(mirror_);
        mirror_ = -1;
    }
    return false;
}

void CHttpPieceSource::End() {
    if (http_) http_->Reset();
    if (http_ == first_) DropStart();
    http_ = nullptr;
}

void CHttpPieceSource::Distrust() {
    if (mirror_ >= 0) context_.mirrors.Failed(mirror_);
    mirror_ = -1;
}

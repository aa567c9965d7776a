/*
 * Decides whether a session may go on and turns a failed socket call into a log line. A caller
 * stores the error number with SetLastSocketError and then hands a zero to CheckOk, which reads it
 * back, so both must run on the same thread and in that order. CanContinue keeps the first reason
 * to stop in stopReason_ and from then on refuses without looking at the event again.
 */
#include "net/session_control.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "log/log.h"
#include "net/traffic.h"
#include "platform/event.h"
#include "resources/strings.h"

namespace {

thread_local int t_socketError = 0;

// The system's text for an error number; the string table's for the numbers of
// the socket-error range, which the system does not know.
std::string SocketErrorText(int error) {
    if (error > 10000 && error < 11999) {
        std::string text = LoadText(static_cast<unsigned>(error));
        if (!text.empty()) return text;
    }
    char buffer[1000];
    // This is the GNU strerror_r: the text it returns may lie outside buffer, so the returned
    // pointer is what counts.
    std::string text = strerror_r(error, buffer, sizeof buffer);
    if (text.size() > 999) text.resize(999);
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

}  // namespace

int GetLastSocketError() { return t_socketError; }
void SetLastSocketError(int error) { t_socketError = error; }

SessionSettings SessionSettingsOf(CLog* log, platform::Event* stopEvent, unsigned timeoutSeconds) {
    SessionSettings settings;
    settings.log = log;
    settings.stopEvent = stopEvent;
    settings.timeout = timeoutSeconds * 1000u;
    return settings;
}

std::int64_t CSessionControl::MonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A deadline 5000 ms after startMs cuts a time-out of 30000 to 5000. One that passed 200 ms before
// startMs gives -200, with which WaitForSocket still polls once, without blocking, before it times
// out.
std::int64_t CSessionControl::WaitLimit(std::int64_t startMs) const {
    std::int64_t limit = static_cast<std::int64_t>(settings_.timeout);
    if (settings_.deadlineMs != 0) limit = std::min(limit, settings_.deadlineMs - startMs);
    return limit;
}

CTrafficLimiter& CSessionControl::Traffic() const {
    return settings_.traffic ? *settings_.traffic : ProgramTraffic();
}

bool CSessionControl::StopSet() const { return settings_.stopEvent && settings_.stopEvent->IsSet(); }

bool CSessionControl::CanContinue() {
    if (stopReason_ != 0) return false;
    if (StopSet()) {
        stopReason_ = 2;
        return false;
    }
    return true;
}

int CSessionControl::CheckOk(int ok, const char* place) {
    if (ok) return ok;
    if (StopSet()) return 0;  // the user stopped: not an error
    const int error = GetLastSocketError();
    if (settings_.log) {
        const std::string reason = SocketErrorText(error);
        settings_.log->AddFormatId(1603, kindError, error, reason.c_str(), place);
        settings_.log->SetErrorReason(reason);  // the row says "Connection refused", not where
    }
    return 0;
}

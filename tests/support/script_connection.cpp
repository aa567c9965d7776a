/*
 * Plays one scripted conversation with one accepted client. Run hands the steps to RunStep in
 * order until one returns false, then closes the data connection, drains the control connection
 * and marks the record finished. Steps reach a socket through Open, which sets up the data
 * connection only when a step first needs it, from the listener left by Pasv or the address left
 * by ExpectPort. Received bytes go both to the shared record, through the sink, and to the side's
 * pending buffer, where whatever one read step leaves over waits for the next.
 */
#include "tests/support/script_connection.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Limit for the whole drain in FinishControl, not for each receive.
constexpr std::chrono::milliseconds kDrainAfterClose{1000};

// Leaves -1 behind, so closing the same member again does nothing.
void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

std::string Lower(std::string s)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Reads bytes [offset, offset+size) of the step's source into out.
bool ReadSource(const Step& step, int fileFd, std::int64_t offset, std::size_t size, std::string& out)
{
    if (step.kind == Step::Kind::Send) {
        out.assign(step.text, static_cast<std::size_t>(offset), size);
        return true;
    }
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        // pread takes an absolute position, so the lseek that SendStep uses to find the size does
        // not matter here. A short read just goes round the loop again.
        ssize_t n = pread(fileFd, out.data() + done, size - done, step.offset + offset + static_cast<off_t>(done));
        // Zero means the file ended before size bytes were read, which counts as a failure too.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// Takes ownership of controlFd, which the destructor closes at the latest. stopFd is only
// borrowed.
ScriptConnection::ScriptConnection(int index, int controlFd, Script script, int stopFd, RecordSink& sink)
    : index_(index), script_(std::move(script)), stopFd_(stopFd), sink_(sink)
{
    control_.fd = controlFd;
}

ScriptConnection::~ScriptConnection()
{
    CloseFd(data_.fd);
    CloseFd(dataListen_);
    CloseFd(control_.fd);
}

// Counts from the moment of the call, so the script's timeout bounds each single wait and not a
// whole step or script.
Clock::time_point ScriptConnection::Deadline() const
{
    return Clock::now() + std::chrono::milliseconds(script_.TimeoutMs());
}

// Step numbers start at 0. The error is only recorded; whether the script goes on is up to the
// caller.
void ScriptConnection::Fail(const std::string& message)
{
    std::string text = "step " + std::to_string(stepIndex_) + ": " + message;
    sink_.Update(index_, [&](ConnectionRecord& r) { r.errors.push_back(text); });
}

// Turns an I/O result into the "go on" flag of the steps and records an error for failures.
// Stopped ends the script without an error, because the stop comes from the server's side and not
// from the client.
bool ScriptConnection::Report(IoResult r, const char* what)
{
    switch (r) {
    case IoResult::Ok:
        return true;
    case IoResult::Stopped:
        return false;
    case IoResult::Timeout:
        Fail(std::string("timed out ") + what);
        return false;
    case IoResult::Closed:
        Fail(std::string("client closed the connection while ") + what);
        return false;
    case IoResult::Reset:
        Fail(std::string("client reset the connection while ") + what);
        return false;
    case IoResult::Error:
        Fail(ErrnoText(what));
        return false;
    }
    return false;
}

// Only the end of the control connection sets clientClosed; a closed data connection leaves no
// mark here.
void ScriptConnection::Note(Channel channel, const std::string& bytes, bool closed)
{
    if (bytes.empty() && !closed)
        return;
    sink_.Update(index_, [&](ConnectionRecord& r) {
        (channel == Channel::Control ? r.received : r.dataReceived) += bytes;
        if (closed && channel == Channel::Control)
            r.clientClosed = true;
    });
}

void ScriptConnection::Run()
{
    // The index is a member so that Fail can name the running step.
    for (stepIndex_ = 0; stepIndex_ < script_.Steps().size(); ++stepIndex_) {
        if (!RunStep(script_.Steps()[stepIndex_]))
            break;
    }
    CloseData(false);
    FinishControl();
    // Set last, so that whoever sees finished also sees the bytes gathered while closing.
    sink_.Update(index_, [](ConnectionRecord& r) { r.finished = true; });
}

// Returns the side for a channel, or nullptr after recording why there is none. For data, an open
// connection is reused, then a waiting listener is tried, then a PORT address. A control
// connection that is already closed gives nullptr without an error.
ScriptConnection::Side* ScriptConnection::Open(Channel channel)
{
    if (channel == Channel::Control)
        return control_.fd >= 0 ? &control_ : nullptr;
    if (data_.fd >= 0)
        return &data_;
    IoResult r = IoResult::Error;
    if (dataListen_ >= 0) {
        data_.fd = AcceptWithin(dataListen_, stopFd_, Deadline(), &r);
        // A listener serves one data connection and goes away even when the accept failed.
        CloseFd(dataListen_);
        if (!Report(r, "waiting for the data connection"))
            return nullptr;
    } else if (havePort_) {
        // Likewise, one PORT command is good for one connection attempt.
        havePort_ = false;
        data_.fd = ConnectWithin(portAddress_, stopFd_, Deadline(), &r);
        if (!Report(r, "connecting to the PORT address"))
            return nullptr;
    } else {
        Fail("data step without PASV or PORT");
        return nullptr;
    }
    // Bytes left unread from an earlier data connection must not be taken for the start of this
    // one.
    data_.pending.clear();
    sink_.Update(index_, [](ConnectionRecord& rec) { ++rec.dataConnections; });
    return &data_;
}

// Does one receive and appends it to pending. The bytes are recorded on arrival, so the record
// also holds what no step ever asks for. A close by the client is noted and then also reported as
// an error, since the caller still wanted data.
bool ScriptConnection::Fill(Side& side, Channel channel)
{
    char buf[16384];
    std::size_t got = 0;
    IoResult r = RecvSome(side.fd, buf, sizeof buf, &got, stopFd_, Deadline());
    if (r == IoResult::Closed || r == IoResult::Reset)
        Note(channel, {}, true);
    if (r != IoResult::Ok)
        return Report(r, "reading");
    std::string bytes(buf, got);
    side.pending += bytes;
    Note(channel, bytes, false);
    return true;
}

bool ScriptConnection::ReadUntil(std::string_view terminator, std::string* out)
{
    Side* side = Open(current_);
    if (!side)
        return false;
    std::size_t from = 0;
    for (;;) {
        std::size_t at = side->pending.find(terminator, from);
        if (at != std::string::npos) {
            std::size_t end = at + terminator.size();
            *out = side->pending.substr(0, end);
            side->pending.erase(0, end);
            return true;
        }
        // Resumes the search just far enough back to find a terminator split over two receives.
        // With "\r\n" and 10 pending bytes it restarts at 9, so a final "\r" is looked at again.
        from = side->pending.size() >= terminator.size() ? side->pending.size() - terminator.size() + 1 : 0;
        if (!Fill(*side, current_))
            return false;
    }
}

// Takes exactly count bytes and leaves any surplus pending. If the client closes early, the step
// fails and the partial data stays in pending.
bool ScriptConnection::ReadBytes(std::int64_t count, std::string* out)
{
    Side* side = Open(current_);
    if (!side)
        return false;
    auto want = static_cast<std::size_t>(count);
    while (side->pending.size() < want) {
        if (!Fill(*side, current_))
            return false;
    }
    *out = side->pending.substr(0, want);
    side->pending.erase(0, want);
    return true;
}

// Writes to the channel in current_, so a caller outside RunStep's normal flow has to set that
// first, as Pasv does.
bool ScriptConnection::Send(std::string_view bytes)
{
    Side* side = Open(current_);
    if (!side)
        return false;
    return Report(SendAll(side->fd, bytes.data(), bytes.size(), stopFd_, Deadline()), "sending");
}

// Returns true to go on with the next step and false to end the conversation, which is not always
// an error: Close and Reset on the control connection end it as planned.
bool ScriptConnection::RunStep(const Step& step)
{
    current_ = step.channel;
    std::string got;
    switch (step.kind) {
    case Step::Kind::Send:
    case Step::Kind::SendFile:
        return SendStep(step);
    // With MSG_OOB, TCP treats the last byte of the text as the urgent one; those before it travel
    // as normal data.
    case Step::Kind::SendUrgent: {
        Side* side = Open(step.channel);
        return side && Report(SendAll(side->fd, step.text.data(), step.text.size(), stopFd_, Deadline(), MSG_OOB),
                              "sending urgent data");
    }
    case Step::Kind::Delay:
        return Pause(stopFd_, std::chrono::milliseconds(step.count)) == IoResult::Ok;
    case Step::Kind::Expect:
    case Step::Kind::ExpectBytes:
    case Step::Kind::ExpectLine: {
        bool ok = step.kind == Step::Kind::ExpectBytes ? ReadBytes(step.count, &got)
                  : ReadUntil(step.kind == Step::Kind::Expect ? std::string_view(step.text) : "\n", &got);
        if (!ok)
            return false;
        // Recorded before the check below, so a line that does not match can still be inspected.
        sink_.Update(index_, [&](ConnectionRecord& r) { r.reads.push_back(got); });
        // Compares only the start of the line, so an empty text accepts any line. A mismatch is
        // recorded but the script goes on, and the client still gets its later replies.
        if (step.kind == Step::Kind::ExpectLine && got.compare(0, step.text.size(), step.text) != 0) {
            // For a line of nothing but line ends, npos + 1 wraps to 0 and gives an empty string.
            std::string line = got.substr(0, got.find_last_not_of("\r\n") + 1);
            Fail("expected a line starting with \"" + step.text + "\", got \"" + line + "\"");
        }
        return true;
    }
    case Step::Kind::WaitClientClose:
        return WaitClientClose();
    case Step::Kind::Close:
    case Step::Kind::Reset:
        if (step.channel == Channel::Data) {
            CloseData(step.kind == Step::Kind::Reset);
            return true;
        }
        // The order matters: queued replies must be acknowledged before the reset, which would
        // discard them, and the client's last bytes must be read while the descriptor is still
        // open.
        if (step.kind == Step::Kind::Reset && control_.fd >= 0) {
            CloseData(true);
            WaitSendQueueEmpty(control_.fd, stopFd_, Deadline());
            bool closed = false;
            std::string rest = RecvAvailable(control_.fd, &closed);
            Note(Channel::Control, rest, closed);
            AbortiveClose(control_.fd);
            // AbortiveClose cannot change the member itself, and FinishControl must find nothing
            // left to close.
            control_.fd = -1;
        }
        return false;  // the conversation is over; Run() closes what is left
    case Step::Kind::Pasv:
        return Pasv(step);
    case Step::Kind::ExpectPort:
        return ExpectPort();
    // After ExpectPort this connects to the client instead of accepting.
    case Step::Kind::AcceptData:
        return Open(Channel::Data) != nullptr;
    case Step::Kind::Do:
        step.action(*this);
        // The action works on this object and may have closed the control connection, which ends
        // the script.
        return control_.fd >= 0;
    }
    return false;
}

// Sends text or a file range in pieces with pauses between them, and may cut the transfer short by
// closing. All positions below count from the first byte sent, not from the start of the file.
bool ScriptConnection::SendStep(const Step& step)
{
    Side* side = Open(step.channel);
    if (!side)
        return false;
    int fileFd = -1;
    std::int64_t total = static_cast<std::int64_t>(step.text.size());
    if (step.kind == Step::Kind::SendFile) {
        fileFd = open(step.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fileFd < 0) {
            Fail(ErrnoText(("opening " + step.path).c_str()));
            return false;
        }
        off_t size = lseek(fileFd, 0, SEEK_END);
        // An offset past the end of the file gives an empty transfer. A negative count means up to
        // the end.
        total = std::max<std::int64_t>(0, size - step.offset);
        if (step.count >= 0)
            total = std::min(total, step.count);
    }
    // With 100 bytes in total, cutAfter 40 sends 40 and closes, 100 sends all and closes, and 150
    // sends all and leaves the connection open.
    const bool cut = step.cutAfter >= 0 && step.cutAfter <= total;
    const std::int64_t length = cut ? step.cutAfter : total;

    std::set<std::int64_t> splits;
    for (std::int64_t at : step.splits)
        if (at > 0 && at < length)
            splits.insert(at);
    // Ends of the pieces, sorted and without duplicates. A length of 10 with a split at 3 and a
    // throttle of 4 gives 3, 4, 8 and 10.
    std::set<std::int64_t> bounds = splits;
    if (step.throttleBytes > 0)
        for (std::int64_t at = step.throttleBytes; at < length; at += step.throttleBytes)
            bounds.insert(at);
    std::map<std::int64_t, int> piecePauses;  // a random piece's start -> the pause before it
    if (step.pieceMaxBytes > 0) {
        std::mt19937 random(step.pieceSeed);
        // Drawing the logarithm evenly favours small pieces while still allowing large ones: with
        // a maximum of 1000, about half are below 32 bytes. The fixed seed makes a run repeatable.
        std::uniform_real_distribution<double> magnitude(0.0, std::log(static_cast<double>(step.pieceMaxBytes)));
        std::uniform_int_distribution<int> pause(0, std::max(step.pieceMaxPauseMs, 0));
        for (std::int64_t at = 0;;) {
            // At least one byte, so the loop moves forward.
            at += std::max<std::int64_t>(1, static_cast<std::int64_t>(std::exp(magnitude(random))));
            if (at >= length)
                break;
            bounds.insert(at);
            piecePauses[at] = pause(random);
        }
    }
    // Closes the last piece. With a length of 0 it is the only bound, and the loop below sends
    // nothing.
    bounds.insert(length);

    bool ok = true;
    std::string chunk;
    std::int64_t from = 0;
    for (std::int64_t to : bounds) {
        // No pause comes before the first piece. Where several kinds of bound meet, the random
        // piece's pause wins, then the split's, then the throttle's.
        if (from > 0) {
            const auto piece = piecePauses.find(from);
            int pause = piece != piecePauses.end() ? piece->second
                        : splits.count(from)       ? step.splitPauseMs
                                                   : step.throttlePauseMs;
            if (Pause(stopFd_, std::chrono::milliseconds(pause)) != IoResult::Ok) {
                ok = false;
                break;
            }
        }
        for (std::int64_t at = from; at < to && ok;) {
            // Blocks of 64 KiB keep large files out of memory and give each block a deadline of
            // its own.
            auto n = static_cast<std::size_t>(std::min<std::int64_t>(to - at, 65536));
            if (!ReadSource(step, fileFd, at, n, chunk)) {
                Fail("reading " + step.path);
                ok = false;
                break;
            }
            ok = Report(SendAll(side->fd, chunk.data(), chunk.size(), stopFd_, Deadline()), "sending");
            at += static_cast<std::int64_t>(n);
        }
        if (!ok)
            break;
        from = to;
    }
    if (fileFd >= 0)
        close(fileFd);
    if (!ok || !cut)
        return ok;
    // A cut data connection lets the script go on, for example to send a reply on the control
    // connection.
    if (step.channel == Channel::Data) {
        CloseData(step.cutWithReset);
        return true;
    }
    // The new step keeps its default channel, which has to be control for this to end the script.
    Step end;
    end.kind = step.cutWithReset ? Step::Kind::Reset : Step::Kind::Close;
    return RunStep(end);
}

// Opens the listener before sending the reply, so the client can connect as soon as it reads the
// port. The connection itself is accepted later, by the first data step, in Open.
bool ScriptConnection::Pasv(const Step& step)
{
    CloseData(false);
    CloseFd(dataListen_);
    int port = 0;
    std::string error;
    dataListen_ = ListenLoopback(&port, &error);
    if (dataListen_ < 0) {
        Fail(error);
        return false;
    }
    sink_.Update(index_, [&](ConnectionRecord& r) { r.dataPort = port; });
    std::string numbers = step.text;
    std::replace(numbers.begin(), numbers.end(), '.', ',');
    // The port goes out as two decimal bytes: 50000 becomes "195,80", as 195 * 256 + 80 = 50000.
    numbers += "," + std::to_string(port / 256) + "," + std::to_string(port % 256);
    std::string reply = step.format;
    // Only the first "%s" is replaced; a format without one is sent as it is.
    std::size_t at = reply.find("%s");
    if (at != std::string::npos)
        reply.replace(at, 2, numbers);
    // Send writes to current_, and the reply belongs on the control connection whatever the step's
    // channel is.
    current_ = Channel::Control;
    return Send(reply);
}

// Reads a line and keeps its address for the next data step to connect to. A bad command is
// recorded as an error, but the script goes on without a new address.
bool ScriptConnection::ExpectPort()
{
    std::string line;
    if (!ReadUntil("\n", &line))
        return false;
    sink_.Update(index_, [&](ConnectionRecord& r) {
        r.reads.push_back(line);
        r.portLine = line;
    });
    // A listener left over from PASV would be preferred by Open, so it has to go before the
    // address is used.
    CloseData(false);
    CloseFd(dataListen_);
    unsigned h[4] = {}, p[2] = {};
    char tail = 0;
    // The prefix test comes first, so a line shorter than five characters never reaches the + 5.
    // sscanf gives 6 fields, or 7 when a character such as the line end follows; both pass.
    if (Lower(line.substr(0, 5)) != "port " ||
        std::sscanf(line.c_str() + 5, "%u,%u,%u,%u,%u,%u%c", &h[0], &h[1], &h[2], &h[3], &p[0], &p[1], &tail) < 6 ||
        h[0] > 255 || h[1] > 255 || h[2] > 255 || h[3] > 255 || p[0] > 255 || p[1] > 255) {
        Fail("not a PORT command: " + line);
        return true;
    }
    if (h[0] != 127) {
        // Tests never reach beyond the loopback interface.
        Fail("PORT address is not a loopback address: " + line);
        return true;
    }
    portAddress_ = {};
    portAddress_.sin_family = AF_INET;
    portAddress_.sin_addr.s_addr = htonl((h[0] << 24) | (h[1] << 16) | (h[2] << 8) | h[3]);
    portAddress_.sin_port = htons(static_cast<std::uint16_t>(p[0] * 256 + p[1]));
    havePort_ = true;
    return true;
}

// Here a close or reset by the client is the wanted outcome. Bytes that arrive meanwhile are
// recorded but not kept for later reads, and each receive starts a new time-out.
bool ScriptConnection::WaitClientClose()
{
    Side* side = Open(current_);
    if (!side)
        return false;
    for (;;) {
        char buf[16384];
        std::size_t got = 0;
        IoResult r = RecvSome(side->fd, buf, sizeof buf, &got, stopFd_, Deadline());
        if (r == IoResult::Closed || r == IoResult::Reset) {
            Note(current_, {}, true);
            return true;
        }
        if (r != IoResult::Ok)
            return Report(r, "waiting for the client to close");
        Note(current_, std::string(buf, got), false);
    }
}

// Ends the data side, with an RST if reset is set and otherwise with a FIN, and records what has
// already arrived. It also drops a listener nobody connected to, so it can be called in any state.
void ScriptConnection::CloseData(bool reset)
{
    CloseFd(dataListen_);
    if (data_.fd < 0)
        return;
    if (reset) {
        // Lets the client acknowledge what was sent, since the reset would throw away data still
        // queued.
        WaitSendQueueEmpty(data_.fd, stopFd_, Deadline());
        Note(Channel::Data, RecvAvailable(data_.fd, nullptr), false);
        AbortiveClose(data_.fd);
        data_.fd = -1;
        return;
    }
    shutdown(data_.fd, SHUT_WR);
    Note(Channel::Data, RecvAvailable(data_.fd, nullptr), false);
    CloseFd(data_.fd);
}

void ScriptConnection::FinishControl()
{
    if (control_.fd < 0)
        return;
    // FIN first, then read what the client still sends so that closing with
    // unread data does not turn into an RST that could destroy our last bytes.
    shutdown(control_.fd, SHUT_WR);
    // Fixed once before the loop, so a client that keeps sending cannot hold the connection open
    // beyond it.
    auto deadline = Clock::now() + kDrainAfterClose;
    for (;;) {
        char buf[16384];
        std::size_t got = 0;
        IoResult r = RecvSome(control_.fd, buf, sizeof buf, &got, stopFd_, deadline);
        if (r == IoResult::Closed || r == IoResult::Reset)
            Note(Channel::Control, {}, true);
        // A time-out or error here is not reported, because the script has already ended.
        if (r != IoResult::Ok)
            break;
        Note(Channel::Control, std::string(buf, got), false);
    }
    CloseFd(control_.fd);
}

}  // namespace testsupport

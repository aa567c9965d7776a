/*
 * Builds a conversation as a list of Step values; nothing is sent or read while it is being built.
 * Methods that add a step go through Add, which stamps it with the current channel, while
 * modifiers change the newest step through LastSend. OnData and OnControl only switch the channel
 * for later steps. The public builders return the same Script, so calls chain and their order is
 * the order of the steps.
 */
#include "tests/support/script.h"

#include <stdexcept>

namespace testsupport {

// The reference points into steps_ and may dangle after the next Add, so callers fill in the step
// at once and do not keep it.
Step& Script::Add(Step::Kind kind)
{
    Step s;
    s.kind = kind;
    s.channel = channel_;
    steps_.push_back(std::move(s));
    return steps_.back();
}

// Only the newest step counts: Send("x").Delay(10).SplitAt({1}) throws, because the last step is
// then a Delay. The empty check comes first since back() on an empty vector is undefined.
Step& Script::LastSend(const char* modifier)
{
    if (steps_.empty() ||
        (steps_.back().kind != Step::Kind::Send && steps_.back().kind != Step::Kind::SendFile))
        throw std::logic_error(std::string("Script::") + modifier + " must follow Send or SendFile");
    return steps_.back();
}

Script& Script::Send(std::string bytes)
{
    Add(Step::Kind::Send).text = std::move(bytes);
    return *this;
}

Script& Script::SendFile(std::string path, std::int64_t offset, std::int64_t length)
{
    Step& s = Add(Step::Kind::SendFile);
    s.path = std::move(path);
    s.offset = offset;
    s.count = length;
    return *this;
}

// A second call replaces the offsets of the first. SplitAt, Throttle and RandomPieces fill
// separate fields, so one does not erase another.
Script& Script::SplitAt(std::vector<std::int64_t> offsets, int pauseMs)
{
    Step& s = LastSend("SplitAt");
    s.splits = std::move(offsets);
    s.splitPauseMs = pauseMs;
    return *this;
}

Script& Script::Throttle(std::int64_t pieceBytes, int pauseMs)
{
    Step& s = LastSend("Throttle");
    s.throttleBytes = pieceBytes;
    s.throttlePauseMs = pauseMs;
    return *this;
}

Script& Script::RandomPieces(std::uint32_t seed, std::int64_t maxBytes, int maxPauseMs)
{
    Step& s = LastSend("RandomPieces");
    s.pieceSeed = seed;
    s.pieceMaxBytes = maxBytes;
    s.pieceMaxPauseMs = maxPauseMs;
    return *this;
}

// Shares cutAfter and cutWithReset with ResetAfter, so on one send the later of the two calls
// wins.
Script& Script::CloseAfter(std::int64_t k)
{
    Step& s = LastSend("CloseAfter");
    s.cutAfter = k;
    s.cutWithReset = false;
    return *this;
}

Script& Script::ResetAfter(std::int64_t k)
{
    Step& s = LastSend("ResetAfter");
    s.cutAfter = k;
    s.cutWithReset = true;
    return *this;
}

Script& Script::SendUrgent(std::string bytes)
{
    Add(Step::Kind::SendUrgent).text = std::move(bytes);
    return *this;
}

Script& Script::Delay(int ms)
{
    Add(Step::Kind::Delay).count = ms;
    return *this;
}

Script& Script::Expect(std::string terminator)
{
    // An empty terminator would match before anything was read, so it is rejected while the script
    // is being built.
    if (terminator.empty())
        throw std::logic_error("Script::Expect needs a terminator");
    Add(Step::Kind::Expect).text = std::move(terminator);
    return *this;
}

Script& Script::ExpectBytes(std::int64_t count)
{
    Add(Step::Kind::ExpectBytes).count = count;
    return *this;
}

Script& Script::ExpectLine(std::string prefix)
{
    Add(Step::Kind::ExpectLine).text = std::move(prefix);
    return *this;
}

Script& Script::WaitClientClose()
{
    Add(Step::Kind::WaitClientClose);
    return *this;
}

Script& Script::Close()
{
    Add(Step::Kind::Close);
    return *this;
}

Script& Script::Reset()
{
    Add(Step::Kind::Reset);
    return *this;
}

Script& Script::Pasv(std::string announcedHost, std::string replyFormat)
{
    Step& s = Add(Step::Kind::Pasv);
    // Overrides the channel for this step alone. After OnData().Pasv() a following Send still goes
    // to the data connection, because channel_ is untouched.
    s.channel = Channel::Control;
    s.text = std::move(announcedHost);
    s.format = std::move(replyFormat);
    return *this;
}

Script& Script::ExpectPort()
{
    Add(Step::Kind::ExpectPort).channel = Channel::Control;
    return *this;
}

Script& Script::AcceptData()
{
    Add(Step::Kind::AcceptData).channel = Channel::Data;
    return *this;
}

Script& Script::OnData()
{
    // Steps already added keep the channel they were stamped with.
    channel_ = Channel::Data;
    return *this;
}

Script& Script::OnControl()
{
    channel_ = Channel::Control;
    return *this;
}

Script& Script::Do(std::function<void(ScriptIo&)> action)
{
    // The action is stored and runs later, so whatever it captures by reference must outlive the
    // script's run.
    Add(Step::Kind::Do).action = std::move(action);
    return *this;
}

Script& Script::Timeout(int ms)
{
    // One value holds for the whole script, including steps added earlier; the last call wins.
    timeoutMs_ = ms;
    return *this;
}

}  // namespace testsupport

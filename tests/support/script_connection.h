/*
 * Declares the object that plays one script against one client socket, offering the steps their
 * sending, reading and failing calls through ScriptIo. The two Side members keep control and data
 * channel apart, each with its own descriptor and its own unread bytes. ScriptedServer builds it
 * as a temporary on the connection's thread and calls Run once.
 */
#pragma once
// Runs one accepted connection's script (used by ScriptedServer on its own thread).

#include <string>

#include <netinet/in.h>

#include "tests/support/connection_record.h"
#include "tests/support/script.h"
#include "tests/support/socket_io.h"

namespace testsupport {

class ScriptConnection : public ScriptIo {
public:
    ScriptConnection(int index, int controlFd, Script script, int stopFd, RecordSink& sink);
    ~ScriptConnection() override;
    ScriptConnection(const ScriptConnection&) = delete;
    ScriptConnection& operator=(const ScriptConnection&) = delete;

    void Run();

    bool Send(std::string_view bytes) override;
    bool ReadUntil(std::string_view terminator, std::string* out) override;
    bool ReadBytes(std::int64_t count, std::string* out) override;
    void Fail(const std::string& message) override;
    int ConnectionIndex() const override { return index_; }

private:
    struct Side {
        int fd = -1;
        std::string pending;  // received but not yet consumed by a read step
    };

    bool RunStep(const Step& step);
    bool SendStep(const Step& step);
    bool Pasv(const Step& step);
    bool ExpectPort();
    bool WaitClientClose();
    Side* Open(Channel channel);  // connects/accepts the data channel when needed
    bool Fill(Side& side, Channel channel);
    bool Report(IoResult r, const char* what);
    void Note(Channel channel, const std::string& bytes, bool closed);
    void CloseData(bool reset);
    void FinishControl();
    Clock::time_point Deadline() const;

    int index_;
    Script script_;
    // Comes from the server's StopSignal, which closes it on destruction, so that signal must
    // outlive Run.
    int stopFd_;
    // Held by reference, so the sink must outlive this object; ScriptedServer joins its connection
    // threads in Stop for that.
    RecordSink& sink_;
    Side control_;
    Side data_;
    int dataListen_ = -1;
    sockaddr_in portAddress_{};
    bool havePort_ = false;
    Channel current_ = Channel::Control;
    std::size_t stepIndex_ = 0;
};

}  // namespace testsupport

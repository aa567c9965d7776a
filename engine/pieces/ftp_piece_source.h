#pragma once
// The pieces of a file over FTP: each connection is a login of its own, and
// each piece a REST at its first byte and a RETR, ended at the piece's end by
// ABOR (the login stays for the next piece; a server that does not take the
// ABOR cleanly gets a new login). A server that refuses one more login (421,
// 530 "too many users", a reset) before any data leaves the download with
// the logins it has.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/pieces/piece_source.h"
#include "net/session.h"

class CFtp;

class CFtpPieceSource : public CPieceSource {
public:
    // Logs a new connection in as the procedure's own (mode, proxy, login)
    // and changes to the file's directory; 0 on failure, the server's reply
    // in the connection's replyCode and replyText.
    using Login = std::function<int(CFtp&)>;

    struct Context {
        Login login;
        std::string fileName;
        std::int64_t total = 0;
        // Of a new connection: no log of its own, the pieces' stop event.
        SessionSettings session;
        bool sendQuit = true;
    };

    // first, when given, is the procedure's control connection, logged in and
    // in the file's directory, with no transfer open; its waits end with stop
    // meanwhile, and it stays logged in when it ends well.
    CFtpPieceSource(const Context& context, CFtp* first);
    ~CFtpPieceSource() override;

    Start Begin(std::int64_t from, std::int64_t to, std::string& why) override;
    bool Read(char* buffer, int want, int& got, std::string& why) override;
    void End() override;

private:
    // Closes the control connection (after QUIT, unless that is not to be sent).
    void Logout();

    const Context& context_;
    CFtp* first_;
    platform::Event* firstStop_ = nullptr;
    std::unique_ptr<CFtp> own_;
    CFtp* ftp_;
    bool loggedIn_ = false;
    bool transfer_ = false;      // a RETR is open
    std::int64_t position_ = 0;  // the byte of the file its data has reached
    bool anyData_ = false;
};

#pragma once
// The pieces of a file over HTTP: a range request with If-Range for each
// piece, to the mirror the connection takes (engine/pieces/piece_mirrors.h).
// The answer must be the range asked for, of the file's length, of the
// version the part file holds (the validator is that of the first mirror,
// whose answer gave it; other mirrors are held to the length alone).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/pieces/piece_source.h"
#include "net/session.h"

class CHttp;
class CLog;
class CPieceMirrors;

class CHttpPieceSource : public CPieceSource {
public:
    // Sets up a new connection's request as the procedure's own: proxy,
    // trust, login, user agent, cookie.
    using Prepare = std::function<void(CHttp&)>;

    struct Context {
        CLog& log;
        CPieceMirrors& mirrors;
        Prepare prepare;
        std::string validator;
        std::int64_t total = 0;
        // Of a new connection: no log of its own, the pieces' stop event.
        SessionSettings session;
    };

    // first, when given, is an answer of the first mirror from byte 0 on
    // whose body is not read yet; its waits end with stop meanwhile.
    CHttpPieceSource(const Context& context, int conn, CHttp* first);
    ~CHttpPieceSource() override;

    bool HoldsStart() const override { return first_ != nullptr; }
    void DropStart() override;
    Start Begin(std::int64_t from, std::int64_t to, std::string& why) override;
    bool Read(char* buffer, int want, int& got, std::string& why) override;
    void End() override;
    void Distrust() override;

private:
    const Context& context_;
    const int conn_;
    CHttp* first_;
    platform::Event* firstStop_ = nullptr;
    std::int64_t firstLeft_ = -1;
    std::unique_ptr<CHttp> own_;
    CHttp* http_ = nullptr;  // the transfer being read
    int mirror_ = -1;        // the mirror of the current transfer, -1 none chosen
    bool anyData_ = false;
};

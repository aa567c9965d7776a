#pragma once
// The server's side of the usual FTP conversation of a download, in pieces
// that a test strings together: login, the REST probe, the listing of the
// file and its RETR.

#include <cstdint>
#include <string>

#include "tests/support/script.h"

namespace enginetest {

using testsupport::Script;

inline Script& Login(Script& s) {
    s.Send("220 ready\r\n").ExpectLine("USER anonymous").Send("331 pw\r\n");
    s.ExpectLine("PASS ").Send("230 in\r\n").ExpectLine("SYST").Send("215 UNIX\r\n");
    return s;
}

inline Script& ProbeRest(Script& s) {
    s.ExpectLine("TYPE I").Send("200 ok\r\n");
    s.ExpectLine("REST 100").Send("350 ok\r\n").ExpectLine("REST 0").Send("350 ok\r\n");
    return s;
}

// LIST of name answered with one line, or refused when line is empty.
inline Script& Listing(Script& s, const std::string& line, const std::string& name = "f.bin") {
    s.ExpectLine("PASV").Pasv().ExpectLine("TYPE A").Send("200 ok\r\n").ExpectLine("LIST -la " + name);
    if (line.empty()) return s.Send("550 no\r\n").ExpectLine("PASV").Pasv().ExpectLine("TYPE A")
                                .Send("200 ok\r\n").ExpectLine("LIST " + name).Send("550 no\r\n");
    return s.Send("150 here\r\n").OnData().Send(line + "\r\n").Close().OnControl().Send("226 ok\r\n");
}

inline std::string ListLine(std::int64_t size, char kind = '-', const std::string& name = "f.bin") {
    return std::string(1, kind) + "rw-r--r--   1 o g " + std::to_string(size) + " Jan  5  1998 " + name +
           (kind == 'l' ? " -> target.bin" : "");
}

// Up to the RETR reply; rest empty: no REST asked.
inline Script& Retr(Script& s, const std::string& rest, const std::string& restReply, const std::string& retrReply,
                    const std::string& name = "f.bin") {
    s.ExpectLine("PASV").Pasv().ExpectLine("TYPE I").Send("200 ok\r\n");
    if (!rest.empty()) s.ExpectLine(rest).Send(restReply);
    return s.ExpectLine("RETR " + name).Send(retrReply);
}

}  // namespace enginetest

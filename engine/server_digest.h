#pragma once
// The sum of the whole file that a server's answer announces: Repr-Digest
// ("sha-256=:BASE64:", of the representation whatever range the answer
// carries) or the older Digest ("SHA-256=BASE64", taken only for an answer
// that carries the whole file). The strongest algorithm of ours is taken.

#include <string_view>

#include "engine/checksum.h"

class CHttpHeaders;

// A Repr-Digest value: false when it names none of our algorithms.
bool ParseReprDigest(std::string_view value, Checksum& out);
// A Digest value, the same way.
bool ParseDigestHeader(std::string_view value, Checksum& out);
// The answer's announced sum; wholeBody: the answer carries the whole file
// (a 200, or a 206 from the first byte to the last).
bool AnnouncedChecksum(const CHttpHeaders& headers, bool wholeBody, Checksum& out);

#pragma once
// The chunked transfer coding of an HTTP answer body: each chunk is a line
// with its size in hex (and maybe extensions after ";"), the data, and a line
// end; a chunk of size 0 ends the body.

#include <cstdint>
#include <string_view>

class CSession;

// The size of a chunk-size line (with or without its line end); false when the
// line is anything else.
bool ParseChunkSizeLine(std::string_view line, std::int64_t& size);

// Reads from the session, bounded whatever the peer sends. Both return 1 on
// success, 0 when the read failed (reported by the session) or, with
// badFraming set, when the peer's bytes are not chunk framing.
int ReadChunkSize(CSession& session, std::int64_t& size, bool& badFraming);
// The line end that follows a chunk's data.
int ReadChunkEnd(CSession& session, bool& badFraming);
// The trailer after the last chunk, up to its empty line, when its bytes
// have come already (a kept connection must start at the next answer);
// 0 when they have not, or when it is not a trailer.
int ReadChunkTrailerIfThere(CSession& session);

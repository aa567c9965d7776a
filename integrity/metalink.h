#pragma once
// Metalink documents (RFC 5854, ".meta4", application/metalink4+xml): the
// files they describe, each with its size, whole-file hashes, piece hashes
// and mirrors. Read with expat; a document type declaration (and so any
// entity) is refused, and every list is bounded.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/checksum.h"

struct MetalinkUrl {
    std::string url;
    int priority = 999999;  // 1 first; the RFC's default for none
    std::string location;   // ISO 3166-1 code, or ""
};

struct MetalinkPieces {
    HashAlgorithm algorithm = HashAlgorithm::None;  // None: no piece hashes
    std::int64_t length = 0;                        // bytes a piece, the last one shorter
    std::vector<std::string> digests;               // raw bytes, one a piece in order
};

struct MetalinkFile {
    std::string name;       // cleaned as a server's name (a plain name in the folder)
    std::int64_t size = -1;  // -1 unknown
    Checksum hash;           // the strongest whole-file hash given, or none
    MetalinkPieces pieces;
    std::vector<MetalinkUrl> urls;  // by priority, the document's order among equals
};

// A part of the document left out (a file, a hash, a piece list), with the
// numbered text of the reason and its argument.
struct MetalinkProblem {
    unsigned text = 0;
    std::string arg;
};

struct Metalink {
    std::vector<MetalinkFile> files;  // each name once, each with one address at least
    std::vector<MetalinkProblem> problems;
};

// False with error (the numbered text's words) when text is not a Metalink 4
// document that the XML reader takes whole.
bool ReadMetalink(std::string_view text, Metalink& out, std::string& error);

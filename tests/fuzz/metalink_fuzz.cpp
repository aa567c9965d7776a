// Metalinks: whatever the document, every file read has a plain name of the
// folder (each once), an address, a hash of its algorithm's length, piece
// hashes that cover its size; and the files written back as a document read
// back the same.
#include <set>
#include <string>

#include "integrity/metalink.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// Escapes one character at a time, so the & of an entity it has just added is never escaped again.
// Line breaks and tabs become character references because an XML parser turns literal ones in an
// attribute value into blanks, and names and locations are written as attributes.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '"') out += "&quot;";
        else if (c == '\r') out += "&#13;";
        else if (c == '\t') out += "&#9;";
        else if (c == '\n') out += "&#10;";
        else out += c;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    Metalink got;
    std::string error;
    // A refused document must give a reason and leave no half-read files behind.
    if (!ReadMetalink(input.Rest(), got, error)) {
        FUZZ_CHECK(!error.empty() && got.files.empty());
        return 0;
    }
    std::set<std::string> names;
    std::string again = "<metalink xmlns=\"urn:ietf:params:xml:ns:metalink\">";
    for (const MetalinkFile& f : got.files) {
        FUZZ_CHECK(!f.name.empty() && f.name.find_first_of("/\\") == std::string::npos && f.name[0] != '.');
        // insert gives false in second for a name already seen, so a duplicate fails here.
        FUZZ_CHECK(names.insert(f.name).second);
        FUZZ_CHECK(!f.urls.empty());
        // Addresses come sorted by priority, lowest number first, and equal ones may stand side by
        // side.
        for (std::size_t i = 1; i < f.urls.size(); ++i) FUZZ_CHECK(f.urls[i - 1].priority <= f.urls[i].priority);
        FUZZ_CHECK(f.hash.algorithm == HashAlgorithm::None || f.hash.digest.size() == DigestSize(f.hash.algorithm));
        if (f.pieces.algorithm != HashAlgorithm::None) {
            FUZZ_CHECK(f.size > 0 && f.pieces.length > 0);
            // The piece count is the size divided by the length, rounded up: 10 bytes in pieces of
            // 4 give 9 / 4 + 1 = 3, and 8 bytes give 7 / 4 + 1 = 2. The check above keeps out a
            // size of 0 and a division by 0.
            FUZZ_CHECK(static_cast<std::int64_t>(f.pieces.digests.size()) == (f.size - 1) / f.pieces.length + 1);
            for (const std::string& d : f.pieces.digests) FUZZ_CHECK(d.size() == DigestSize(f.pieces.algorithm));
        }
        again += "<file name=\"" + Escaped(f.name) + "\">";
        // A negative size means none is known, so the element is left out; 0 is a size and is
        // written.
        if (f.size >= 0) again += "<size>" + std::to_string(f.size) + "</size>";
        if (f.hash.algorithm != HashAlgorithm::None)
            again += "<hash type=\"" + HashAlgorithmKey(f.hash.algorithm) + "\">" + HexText(f.hash.digest) + "</hash>";
        if (f.pieces.algorithm != HashAlgorithm::None) {
            again += "<pieces length=\"" + std::to_string(f.pieces.length) + "\" type=\"" +
                     HashAlgorithmKey(f.pieces.algorithm) + "\">";
            for (const std::string& d : f.pieces.digests) again += "<hash>" + HexText(d) + "</hash>";
            again += "</pieces>";
        }
        for (const MetalinkUrl& u : f.urls)
            again += "<url priority=\"" + std::to_string(u.priority) + "\" location=\"" + Escaped(u.location) + "\">" +
                     Escaped(u.url) + "</url>";
        again += "</file>";
    }
    again += "</metalink>";
    Metalink reread;
    FUZZ_CHECK(ReadMetalink(again, reread, error));
    // The first reading may have noted problems, but the document rebuilt from its result must
    // cause none. Equal counts also make the indexing below valid.
    FUZZ_CHECK(reread.problems.empty() && reread.files.size() == got.files.size());
    // Files and addresses are compared by position, so their order has to survive as well.
    for (std::size_t i = 0; i < got.files.size(); ++i) {
        const MetalinkFile& a = got.files[i];
        const MetalinkFile& b = reread.files[i];
        FUZZ_CHECK(a.name == b.name && a.size == b.size && a.hash == b.hash);
        FUZZ_CHECK(a.pieces.length == b.pieces.length && a.pieces.digests == b.pieces.digests);
        FUZZ_CHECK(a.urls.size() == b.urls.size());
        for (std::size_t j = 0; j < a.urls.size(); ++j)
            FUZZ_CHECK(a.urls[j].url == b.urls[j].url && a.urls[j].priority == b.urls[j].priority);
    }
    return 0;
}

/*
 * Turns an XML document into a list of files with their hashes and mirrors, in one pass of expat.
 * ReadMetalink ties the parser to a Reader, whose Start, Text and End are called as the elements
 * go by: Start notes the element and its attributes, Text gathers characters, End stores the value
 * in the current file. EndFile then checks that file as a whole and moves it to the result.
 * Problem leaves out a part and lets reading go on, while Fail gives up the whole document.
 */
#include "integrity/metalink.h"

#include <expat.h>

#include <algorithm>
#include <unordered_set>

#include "engine/server_file_name.h"
#include "resources/strings.h"
#include "text/format.h"
#include "text/text.h"

namespace {

constexpr const char* kNamespace = "urn:ietf:params:xml:ns:metalink";
// Bounds of one document, so that no input grows a list without limit.
constexpr std::size_t kMaxDocument = 64 * 1024 * 1024;
constexpr std::size_t kMaxFiles = 100000;
constexpr std::size_t kMaxUrls = 1000;      // a file
// 4,194,304 pieces, which at 1 MiB each cover a file of 4 TiB.
constexpr std::size_t kMaxPieces = 1 << 22;  // a file
constexpr std::size_t kMaxText = 8192;      // an element's text

// Other stands for an element that is unknown or in the wrong place. It is kept on the stack like
// the rest, so nothing inside it is mistaken for a part of a file.
enum class Element { Other, Metalink, File, Size, Hash, Pieces, PieceHash, Url };


bool ParseCount(std::string_view text, std::int64_t& out) {
    text = Trim(text);
    // Eighteen digits fit an int64 whatever they are, so the loop needs no overflow check. On
    // false, out is untouched.
    if (text.empty() || text.size() > 18) return false;
    std::int64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

// A name of the RFC's form: a relative path with no ".." part.
bool InFolder(std::string_view name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    for (;;) {
        const std::size_t sep = name.find_first_of("/\\");
        // Whole parts are compared: "dir/../a" is refused, "a..b" passes.
        if (name.substr(0, sep) == "..") return false;
        if (sep == std::string_view::npos) return true;
        name.remove_prefix(sep + 1);
    }
}

// The state of one parse. The members from file to textLong are scratch for what is being read
// now; out receives only files that EndFile accepted.
struct Reader {
    XML_Parser parser = nullptr;
    Metalink out;
    std::string error;
    std::vector<Element> open;  // the elements open, outermost first
    bool rootSeen = false;

    // The file being read.
    MetalinkFile file;
    std::string rawName;
    // Set for a file to be left out; End then ignores its elements until the file closes.
    bool fileBad = false;
    std::string hashType;
    std::string piecesType;
    std::int64_t piecesLength = 0;
    bool piecesBad = false;
    // Set while a further piece list is skipped, which leaves the first one as it is.
    bool piecesOther = false;
    int urlPriority = 999999;
    std::string urlLocation;
    std::string text;
    bool textLong = false;
    // Cleaned names, entered when a file starts: a second file of that name is refused even if the
    // first is later left out.
    std::unordered_set<std::string> names;

    void Fail(std::string why) {
        // The first reason wins. Stopping makes XML_Parse return an error, and ReadMetalink keeps
        // these words instead of the parser's.
        if (error.empty()) error = std::move(why);
        XML_StopParser(parser, XML_FALSE);
    }
    void Problem(unsigned id, std::string arg) {
        // Beyond the bound, further problems are dropped silently.
        if (out.problems.size() < kMaxFiles) out.problems.push_back({id, std::move(arg)});
    }

    static std::string_view Local(const char* name, bool& ours) {
        const std::string_view n(name);
        // The parser joins namespace and local name with a space, so the part before it is
        // compared and the part after it returned. A name without a namespace has no space and is
        // not ours.
        const std::size_t sep = n.rfind(' ');
        ours = sep != std::string_view::npos && n.substr(0, sep) == kNamespace;
        return sep == std::string_view::npos ? n : n.substr(sep + 1);
    }
    static const char* Attribute(const char** attrs, const char* name) {
        // expat gives names and values in turn, ended by a null.
        for (int i = 0; attrs[i]; i += 2)
            if (std::string_view(attrs[i]) == name) return attrs[i + 1];
        return nullptr;
    }

    // Start asks this before it pushes its own element, so the top of the stack is still the
    // parent.
    Element Parent() const { return open.empty() ? Element::Other : open.back(); }

    void Start(const char* name, const char** attrs) {
        bool ours = false;
        const std::string_view local = Local(name, ours);
        Element e = Element::Other;
        if (!rootSeen) {
            rootSeen = true;
            if (!ours || local != "metalink") {
                Fail(FormatRuntime(LoadText(1792).c_str(), std::string(name).substr(0, 200).c_str()));
                return;
            }
            e = Element::Metalink;
        } else if (ours && Parent() == Element::Metalink && local == "file") {
            e = Element::File;
            StartFile(Attribute(attrs, "name"));
        } else if (ours && Parent() == Element::File) {
            if (local == "size") e = Element::Size;
            if (local == "hash") {
                e = Element::Hash;
                const char* type = Attribute(attrs, "type");
                hashType = type ? type : "";
            }
            if (local == "url") {
                e = Element::Url;
                std::int64_t priority = 0;
                const char* p = Attribute(attrs, "priority");
                // A missing, unreadable or out-of-range priority, such as 0 or 1000000, counts as
                // 999999 and so sorts last.
                urlPriority = p && ParseCount(p, priority) && priority >= 1 && priority <= 999999
                                  ? static_cast<int>(priority)
                                  : 999999;
                const char* location = Attribute(attrs, "location");
                urlLocation = location ? std::string(location).substr(0, 16) : "";
            }
            if (local == "pieces") {
                e = Element::Pieces;
                const char* type = Attribute(attrs, "type");
                const char* length = Attribute(attrs, "length");
                piecesType = type ? type : "";
                // One list a file: a second one (another algorithm's) is not read.
                piecesOther = file.pieces.algorithm != HashAlgorithm::None;
                // The parse comes before the range test, which reads its result. A length above
                // zero is needed because EndFile divides by it.
                piecesBad = !length || !ParseCount(length, piecesLength) || piecesLength <= 0 ||
                            HashAlgorithmNamed(piecesType) == HashAlgorithm::None;
                // A bad list leaves the algorithm at None, so a later good list of the same file
                // can still be taken.
                if (!piecesBad && !piecesOther) {
                    file.pieces.algorithm = HashAlgorithmNamed(piecesType);
                    file.pieces.length = piecesLength;
                }
            }
        } else if (ours && Parent() == Element::Pieces && local == "hash") {
            e = Element::PieceHash;
        }
        // Pushed for Other as well, since End pops one element for each end tag.
        open.push_back(e);
        text.clear();
        textLong = false;
    }

    void StartFile(const char* name) {
        // Clears what the previous file left, which may have been moved away or refused halfway.
        file = MetalinkFile{};
        rawName = name ? name : "";
        file.name = CleanServerFileName(rawName);
        fileBad = false;
        // The folder test looks at the raw name, as cleaning may already have removed the path it
        // is about.
        if (file.name.empty() || !InFolder(rawName)) {
            Problem(1794, rawName.substr(0, 200));
            fileBad = true;
        } else if (!names.insert(file.name).second) {
            Problem(1796, file.name);
            fileBad = true;
        }
    }

    void End() {
        // The stack can be empty: after Start refuses an empty root element without pushing it,
        // expat may still report its end.
        if (open.empty()) return;
        const Element e = open.back();
        open.pop_back();
        if (e == Element::Other || e == Element::Metalink) return;
        if (e == Element::File) {
            EndFile();
            return;
        }
        if (fileBad) return;
        // A value that is too long is dropped whole, not cut.
        if (textLong) {
            Problem(1800, file.name);
            return;
        }
        const std::string_view value = Trim(text);
        switch (e) {
            case Element::Size:
                if (!ParseCount(value, file.size)) {
                    Problem(1797, std::string(value.substr(0, 40)));
                    // With an unknown size, EndFile also refuses the piece list.
                    file.size = -1;
                }
                break;
            case Element::Hash: {
                const HashAlgorithm algorithm = HashAlgorithmNamed(hashType);
                if (algorithm == HashAlgorithm::None) break;  // a hash not of ours is no fault
                std::string digest;
                if (!ParseHex(value, digest) || digest.size() != DigestSize(algorithm)) {
                    Problem(1798, file.name);
                    break;
                }
                // Of two hashes of equal strength, the first one stays.
                if (HashStrength(algorithm) > HashStrength(file.hash.algorithm)) file.hash = {algorithm, std::move(digest)};
                break;
            }
            case Element::PieceHash: {
                if (piecesBad || piecesOther) break;
                std::string digest;
                if (!ParseHex(value, digest) || digest.size() != DigestSize(file.pieces.algorithm) ||
                    file.pieces.digests.size() >= kMaxPieces) {
                    // One bad digest spoils the list: digests belong to pieces by position, so
                    // skipping one would shift all after it.
                    piecesBad = true;
                    break;
                }
                file.pieces.digests.push_back(std::move(digest));
                break;
            }
            case Element::Pieces:
                if (piecesBad && !piecesOther) {
                    Problem(1799, file.name);
                    file.pieces = MetalinkPieces{};
                }
                break;
            case Element::Url:
                // Addresses beyond the bound are left out without a problem being noted.
                if (!value.empty() && file.urls.size() < kMaxUrls)
                    file.urls.push_back({std::string(value), urlPriority, urlLocation});
                break;
            default: break;
        }
    }

    void EndFile() {
        if (fileBad) return;
        MetalinkPieces& pieces = file.pieces;
        // Checked here and not at the end of the list, because the size may come after the pieces
        // in the document.
        if (pieces.algorithm != HashAlgorithm::None) {
            // The pieces must cover a known size exactly.
            const std::int64_t n = static_cast<std::int64_t>(pieces.digests.size());
            // Rounds up without adding to the size: 1000 bytes in pieces of 256 give 999 / 256 + 1
            // = 4, and so do 1024, while 1025 give 5.
            const bool covers = file.size > 0 && n == (file.size - 1) / pieces.length + 1;
            if (!covers) {
                Problem(1799, file.name);
                pieces = MetalinkPieces{};
            }
        }
        if (file.urls.empty()) {
            Problem(1795, file.name);
            return;
        }
        // Priorities 5, 1, 5 become 1, 5, 5, with the two fives in the document's order.
        std::stable_sort(file.urls.begin(), file.urls.end(),
                         [](const MetalinkUrl& a, const MetalinkUrl& b) { return a.priority < b.priority; });
        if (out.files.size() >= kMaxFiles) {
            Fail(FormatRuntime(LoadText(1793).c_str(), "files"));
            return;
        }
        out.files.push_back(std::move(file));
    }

    void Text(const char* s, int len) {
        if (open.empty()) return;
        const Element e = open.back();
        if (e == Element::Other || e == Element::Metalink || e == Element::File || e == Element::Pieces) return;
        // expat may deliver one text in several calls, so the bound applies to the sum of them.
        if (text.size() + static_cast<std::size_t>(len) > kMaxText) {
            textLong = true;
            return;
        }
        text.append(s, static_cast<std::size_t>(len));
    }
};

}  // namespace

bool ReadMetalink(std::string_view text, Metalink& out, std::string& error) {
    // Emptied first, so a failure leaves no files in out.
    out = Metalink{};
    error.clear();
    // This bound also keeps the size within the int that XML_Parse takes.
    if (text.size() > kMaxDocument) {
        error = FormatRuntime(LoadText(1793).c_str(), "size");
        return false;
    }
    Reader reader;
    XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
    if (!parser) {
        error = "out of memory";
        return false;
    }
    // Needed before parsing starts, as Fail stops the parser through it.
    reader.parser = parser;
    XML_SetUserData(parser, &reader);
    XML_SetElementHandler(
        parser,
        [](void* r, const XML_Char* name, const XML_Char** attrs) { static_cast<Reader*>(r)->Start(name, attrs); },
        [](void* r, const XML_Char*) { static_cast<Reader*>(r)->End(); });
    XML_SetCharacterDataHandler(parser,
                                [](void* r, const XML_Char* s, int len) { static_cast<Reader*>(r)->Text(s, len); });
    // No document type: no entity of any kind is declared, so none expands.
    XML_SetStartDoctypeDeclHandler(parser, [](void* r, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<Reader*>(r)->Fail(LoadText(1791));
    });
    // The whole text goes in as the final part, so a document that breaks off is an error.
    const XML_Status status = XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE);
    // The parser's message is used only when Fail gave none, and it is read before the parser is
    // freed.
    if (status != XML_STATUS_OK && reader.error.empty()) {
        reader.error = FormatRuntime(LoadText(1790).c_str(), static_cast<int>(XML_GetCurrentLineNumber(parser)),
                                     XML_ErrorString(XML_GetErrorCode(parser)));
    }
    XML_ParserFree(parser);
    if (!reader.error.empty()) {
        error = reader.error;
        return false;
    }
    out = std::move(reader.out);
    return true;
}

// A Metalink given to the queue (Import list, a halvo-get argument, an answer
// that carries one): one download per file it describes, with its name,
// size, sums and mirrors.
#include "engine/download.h"
#include "engine/file_url.h"
#include "engine/piece_sums.h"
#include "engine/user_interface.h"
#include "integrity/metalink.h"
#include "log/log.h"
#include "net/url.h"
#include "queue/doc_trace.h"
#include "queue/halvo_doc.h"
#include "resources/strings.h"
#include "text/format.h"

namespace {

// The address as a download keeps it: bytes that no address holds as they
// are (blanks separate the mirrors) are written %XX.
std::string Encoded(const std::string& url) {
    // Percent signs pass through unchanged, so an address that is already encoded is not encoded
    // twice. A blank (0x20) becomes %20, and the byte 0xE9 becomes %E9: the high half 14 picks E,
    // the low half 9 picks 9.
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : url) {
        // Where plain char is signed, bytes from 0x80 up are negative: without the cast they would
        // come out as FFFFFF-like values and index outside kHex.
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7f) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string ProblemText(const MetalinkProblem& p) { return FormatRuntime(LoadText(p.text).c_str(), p.arg.c_str()); }

// parent: the download whose answer carried the document (its settings are
// the new ones'), or null for the document's own.
std::vector<std::unique_ptr<CDownload>> MakeDownloads(const Metalink& metalink, const CDownloadRecord* parent,
                                                      std::vector<std::string>& problems) {
    // The reader's own problems come first, then those of files left without a usable address,
    // added in the loop below.
    for (const MetalinkProblem& p : metalink.problems) problems.push_back(ProblemText(p));
    std::vector<std::unique_ptr<CDownload>> out;
    for (const MetalinkFile& file : metalink.files) {
        std::vector<std::string> addresses;
        for (const MetalinkUrl& u : file.urls) {
            const std::string address = Encoded(u.url);
            CUrl parsed;
            if (HasSchemePrefix(address) && ParseDownloadUrl(address, parsed) && !HasWildcards(address))
                addresses.push_back(address);
        }
        // One file without a usable address is reported and skipped; the other files of the
        // document still get their downloads.
        if (addresses.empty()) {
            problems.push_back(ProblemText({1795, file.name}));
            continue;
        }
        // The first usable address becomes the download's own, the later ones its mirrors, in the
        // order of the document.
        auto download = parent ? std::make_unique<CDownload>(*parent, addresses[0].c_str(), nullptr)
                               : std::make_unique<CDownload>(addresses[0].c_str());
        CDownloadRecord& record = download->Record();
        // The fields are changed in this local copy and take effect only with SetUrlSettings
        // below. Those the file leaves open are set to empty text, so that a sum, size or mirror
        // of the parent is not kept for a different file.
        UrlSettings url = record.GetUrlSettings();
        url.SaveAs = file.name;
        url.Checksum = file.hash.algorithm != HashAlgorithm::None ? ChecksumText(file.hash) : std::string();
        url.Mirrors.clear();
        // With addresses A, B and C this gives "B C"; with A alone it stays empty. The blank can
        // separate them because Encoded left none inside an address.
        for (std::size_t i = 1; i < addresses.size(); ++i) url.Mirrors += (i > 1 ? " " : "") + addresses[i];
        url.Pieces = file.pieces.algorithm != HashAlgorithm::None
                         ? PieceSumsText({file.pieces.algorithm, file.pieces.length, file.pieces.digests})
                         : std::string();
        // A negative size means the document gave none. Zero is a real size and is written as "0".
        url.Size = file.size >= 0 ? std::to_string(file.size) : std::string();
        record.SetUrlSettings(url);
        if (file.size >= 0) record.SetTotalSize(file.size);
        out.push_back(std::move(download));
    }
    return out;
}

}  // namespace

// Hands the downloads back to the caller without adding them to the queue or looking for
// duplicates. Problems go to the given log instead of a message box, and an unreadable document
// gives an empty list.
std::vector<std::unique_ptr<CDownload>> CHalvoDoc::MetalinkDownloads(std::string_view text,
                                                                     const CDownloadRecord& parent, CLog& log) const {
    Metalink metalink;
    std::string error;
    if (!ReadMetalink(text, metalink, error)) {
        log.AddFormatId(1801, kindError, parent.GetUrl().c_str(), error.c_str());
        return {};
    }
    std::vector<std::string> problems;
    auto downloads = MakeDownloads(metalink, &parent, problems);
    for (const std::string& p : problems) log.AddText(p, kindError);
    return downloads;
}

bool CHalvoDoc::ImportMetalink(std::string_view text, const std::string& source) {
    Metalink metalink;
    std::string error;
    if (!ReadMetalink(text, metalink, error)) {
        ShowMessage(FormatRuntime(LoadText(1801).c_str(), source.c_str(), error.c_str()), true);
        return false;
    }
    std::vector<std::string> problems;
    int added = 0;
    // MakeDownloads has run to its end before the first pass, so problems is complete even when
    // each download is skipped here.
    for (auto& download : MakeDownloads(metalink, nullptr, problems)) {
        // Only the download's own address is compared, not its mirrors. A skipped download is
        // still owned by the list and is freed with it.
        if (FindUrl(download->Record().GetUrl()) >= 0) continue;
        added += NewDownload(download.release());
    }
    // The problems of all files are joined into one message, a line for each, so the user confirms
    // once. They do not change the result: true means the document was readable, even if nothing
    // was added.
    if (!problems.empty()) {
        std::string message;
        for (const std::string& p : problems) message += FormatRuntime(LoadText(1802).c_str(), source.c_str(), p.c_str()) + "\n";
        ShowMessage(message, true);
    }
    TraceFormat(1, kDocTraceTag, "%s: %d downloads added from the Metalink", kindInfo, source.c_str(), added);
    return true;
}

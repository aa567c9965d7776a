// What the clipboard and a drop carry, as paste and drop read it: the URL
// formats (text/x-moz-url in UTF-16, text/uri-list) and plain text, then the
// line that paste takes. UTF-16 comes out as valid UTF-8 whatever its units;
// an address of the input written in UTF-16 as a browser does comes back as
// it was; a URI list gives its first line that is no comment. What a drop
// or a paste puts in the queue is written to the queue file and read back as
// the same address.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/download.h"
#include "engine/user_interface.h"
#include "queue/clipboard_text.h"
#include "queue/halvo_doc.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

// True when text is well-formed UTF-8: shortest forms, no surrogates, at most U+10FFFF.
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        int length;
        std::uint32_t c;
        if (b < 0x80) length = 1, c = b;
        else if ((b & 0xE0) == 0xC0) length = 2, c = b & 0x1F;
        else if ((b & 0xF0) == 0xE0) length = 3, c = b & 0x0F;
        else if ((b & 0xF8) == 0xF0) length = 4, c = b & 0x07;
        else return false;
        if (i + length > text.size()) return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = c << 6 | (next & 0x3F);
        }
        static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kLeast[length] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

// Code points of the input's text: UTF-8 where it is that, else each byte as itself.
std::vector<std::uint32_t> CodePoints(std::string_view text) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        while (length <= 4 && !IsUtf8(text.substr(i, length))) ++length;
        if (length > 4 || i + length > text.size()) {
            out.push_back(static_cast<unsigned char>(text[i++]));
            continue;
        }
        const std::string_view one = text.substr(i, length);
        std::uint32_t c = length == 1 ? static_cast<unsigned char>(one[0])
                                      : static_cast<unsigned char>(one[0]) & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(one[k]) & 0x3F);
        out.push_back(c);
        i += length;
    }
    return out;
}

std::string Utf8(const std::vector<std::uint32_t>& points) {
    std::string out;
    for (std::uint32_t c : points) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// "address\ntitle" in UTF-16 as browsers put text/x-moz-url: little-endian,
// or with a byte-order mark in either order.
std::string MozUrl(const std::vector<std::uint32_t>& address, std::string_view title, int order) {
    std::vector<std::uint16_t> units;
    auto add = [&units](std::uint32_t c) {
        if (c < 0x10000) {
            units.push_back(static_cast<std::uint16_t>(c));
        } else {
            units.push_back(static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    };
    if (order > 0) units.push_back(0xFEFF);
    for (std::uint32_t c : address) add(c);
    add('\n');
    for (char c : title) add(static_cast<unsigned char>(c));
    const bool big = order == 2;
    std::string out;
    for (std::uint16_t u : units) {
        out += static_cast<char>(big ? u >> 8 : u & 0xFF);
        out += static_cast<char>(big ? u & 0xFF : u >> 8);
    }
    return out;
}

void CheckPaste(std::string_view data) {
    const std::string text = PasteText(data);
    FUZZ_CHECK(text.size() <= 1022);
    FUZZ_CHECK(text.find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(text.empty() || (text.front() != ' ' && text.back() != ' '));
    const std::size_t start = data.find_first_not_of(' ');
    if (!text.empty()) FUZZ_CHECK(data.substr(start, text.size()) == text);
}

CHalvoDoc& Document() {
    static CHalvoDoc* doc = [] {  // lives as long as the process
        const std::string home = FuzzScratchDir();
        ::setenv("HALVO_HOME", (home + "/home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        auto* d = new CHalvoDoc;
        d->SetSaveSettingsOnExit(false);
        d->ChangeSettings([](ProgramWideSettings& s) {
            s.program.DisableSounds = 1;
            s.general.AutoStart = 0;
            s.monitor.PasteConfirm = 0;
        });
        return d;
    }();
    return *doc;
}

class Addresses : public QueueTextSink {
public:
    void OnQueueDownload(const std::string& url, int, const DownloadSettingsBlock&) override { read.push_back(url); }
    bool OnInvalidQueueLine(const std::string&) override { return true; }
    std::vector<std::string> read;
};

// The download that a drop or a paste of text queued (if any) has a
// well-formed address when the text was, and the queue file gives it back.
void CheckQueued(CHalvoDoc& doc, bool wellFormed) {
    if (doc.GetCount() == 0) return;
    FUZZ_CHECK(doc.GetCount() == 1);
    const std::string url = doc.GetDownload(0)->Record().GetUrl();
    if (wellFormed) FUZZ_CHECK(IsUtf8(url));
    std::string text;
    FUZZ_CHECK(doc.File().SaveQueue([&text](std::string_view piece) {
        text.append(piece);
        return true;
    }));
    Addresses read;
    FUZZ_CHECK(ReadQueueText(text, doc.ProgramWideBlock(), read));
    FUZZ_CHECK(read.read.size() == 1 && read.read[0] == url);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const int mode = input.Byte() % 4;
    const std::string_view text = input.Rest();

    // Any bytes in each format.
    const std::string moz = UrlFromFormatData("text/x-moz-url", text);
    if (text.size() >= 2 && text.find('\0') != std::string_view::npos) FUZZ_CHECK(IsUtf8(moz));
    FUZZ_CHECK(moz.find_first_of("\r\n") == std::string::npos);
    CheckPaste(moz);

    const std::string listed = UrlFromFormatData("text/uri-list", text);
    std::string_view lines = text.substr(0, text.find('\0'));
    std::string first;
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t lf = std::min(lines.find('\n', at), lines.size());
        std::string_view line = lines.substr(at, lf - at);
        line = line.substr(0, line.find('\r'));
        if (!line.empty() && line[0] != '#') {
            first = line;
            break;
        }
        at = lf + 1;
    }
    FUZZ_CHECK(listed == first);

    const std::string plain = UrlFromFormatData("text/plain", text);
    FUZZ_CHECK(plain == text.substr(0, text.find('\0')));
    CheckPaste(text);

    // An address of the input as a browser writes it.
    const std::string_view address = text.substr(0, text.find_first_of(std::string_view("\r\n\0", 3)));
    const std::vector<std::uint32_t> points = CodePoints(address);
    const std::string title(text.substr(address.size()));
    FUZZ_CHECK(UrlFromFormatData("text/x-moz-url", MozUrl(points, title, mode % 3)) == Utf8(points));

    // Dropped, or pasted, into the queue.
    CHalvoDoc& doc = Document();
    doc.DeleteContents();
    const bool wide = text.size() >= 2 && text.find('\0') != std::string_view::npos;
    if (mode == 3) {
        if (const auto offer = doc.Intake().Paste(&moz, false)) doc.Intake().AddPasted(offer->settings);
    } else if (const auto offer = doc.Intake().Drop(moz)) {
        doc.AddDownload(offer->settings);
    }
    CheckQueued(doc, wide || IsUtf8(moz));
    return 0;
}

// Queue files, URL lists and hand-off text: what the reader takes, written as
// a queue and read again, gives the same downloads with the same settings.
// And values of the input that the reader could never give (line breaks,
// blanks at the ends) go through the writer as one line each: read back, they
// are the same download with each break as one blank.
#include <string>
#include <vector>

#include "queue/queue_text.h"
#include "text/text.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// Reads the input through ReadQueueText into a Collect sink, writes the collected downloads as a
// new queue, reads that into a second sink and compares the two lists pair by pair, in order.
// Download keeps copies, because its contents are needed long after the callback returns. Both
// reads must get the same programWide settings, since the comparison takes from them what the
// writer leaves out.
struct Download {
    std::string url;
    bool isOk;
    DownloadSettingsBlock settings;
};

class Collect : public QueueTextSink {
public:
    explicit Collect(bool goOn) : goOn_(goOn) {}
    void OnQueueDownload(const std::string& url, int isOk, const DownloadSettingsBlock& settings) override {
        FUZZ_CHECK(!url.empty());
        downloads.push_back({url, isOk != 0, settings});
    }
    // The result tells the reader whether to go on after this line; the line is recorded either
    // way, so a stopped read can be explained afterwards.
    bool OnInvalidQueueLine(const std::string& line) override {
        FUZZ_CHECK(line == Trim(line));
        invalid.push_back(line);
        return goOn_;
    }
    std::vector<Download> downloads;
    std::vector<std::string> invalid;

private:
    bool goOn_;
};

// A value as it reads back: each line break (CR, LF, CR LF or LF CR) one
// blank, blanks at its end dropped with the line's.
std::string AsWritten(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        out += ' ';
        if (i + 1 < value.size() && value[i + 1] == (c == '\r' ? '\n' : '\r')) ++i;
    }
    while (!out.empty() && std::string_view(" \t\v\f").find(out.back()) != std::string_view::npos) out.pop_back();
    return out;
}

// The text values of a block that the queue text carries.
std::vector<std::string*> TextValues(DownloadSettingsBlock& s) {
    return {&s.url.Info,        &s.url.StoreIn,           &s.url.SaveAs,
            &s.url.UserName,    &s.url.Password,          &s.proxy.HttpProxyAddress,
            &s.proxy.ProxyError, &s.http.UserAgentStr,    &s.http.CaFile};
}

void CheckValuesWithBreaks(FuzzInput& input, const DownloadSettingsBlock& programWide) {
    DownloadSettingsBlock settings = programWide;
    settings.url.Advanced = 1;
    const std::string url = "http://h/" + std::string(input.Part());
    for (std::string* value : TextValues(settings)) *value = std::string(input.Part());
    if (!settings.url.UserName.empty() || !settings.url.Password.empty()) settings.url.Login = 1;

    std::string written;
    WriteQueueHeader(written);
    WriteQueueEntry(written, url, settings, true);
    Collect read(false);
    FUZZ_CHECK(ReadQueueText(written, programWide, read));
    FUZZ_CHECK(read.invalid.empty());
    FUZZ_CHECK(read.downloads.size() == 1);
    Download& d = read.downloads[0];
    FUZZ_CHECK(d.url == AsWritten(url) && d.isOk);
    DownloadSettingsBlock expected = settings;
    for (std::string* value : TextValues(expected)) *value = AsWritten(*value);
    FUZZ_CHECK(d.settings == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const bool goOn = input.Byte() & 1;
    const std::string_view text = input.Rest();
    IsOldQueueFormat(text);

    DownloadSettingsBlock programWide;
    programWide.url.StoreIn = "/downloads";
    programWide.general.TryCount = 7;
    Collect first(goOn);
    const bool read = ReadQueueText(text, programWide, first);
    FUZZ_CHECK(read || (!goOn && !first.invalid.empty()));

    std::string written;
    WriteQueueHeader(written);
    for (const Download& d : first.downloads) WriteQueueEntry(written, d.url, d.settings, d.isOk);
    Collect second(false);
    FUZZ_CHECK(ReadQueueText(written, programWide, second));
    FUZZ_CHECK(second.invalid.empty());
    FUZZ_CHECK(second.downloads.size() == first.downloads.size());
    for (std::size_t i = 0; i < first.downloads.size(); ++i) {
        const Download& a = first.downloads[i];
        const Download& b = second.downloads[i];
        FUZZ_CHECK(a.url == b.url);
        FUZZ_CHECK(a.isOk == b.isOk);
        // A download without its own advanced groups is written without them.
        DownloadSettingsBlock expected = a.settings;
        if (!expected.url.Advanced) {
            expected.general = programWide.general;
            expected.ftp = programWide.ftp;
            expected.proxy = programWide.proxy;
            expected.http = programWide.http;
        }
        FUZZ_CHECK(b.settings == expected);
    }

    FuzzInput values(data, size);
    CheckValuesWithBreaks(values, programWide);
    return 0;
}

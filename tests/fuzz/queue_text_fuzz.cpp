// Queue files, URL lists and hand-off text: what the reader takes, written as
// a queue and read again, gives the same downloads with the same settings.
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
    // A read may fail only because the sink refused to go on after an invalid line.
    FUZZ_CHECK(read || (!goOn && !first.invalid.empty()));

    std::string written;
    WriteQueueHeader(written);
    for (const Download& d : first.downloads) WriteQueueEntry(written, d.url, d.settings, d.isOk);
    // Text the writer made must have no invalid line, so this sink never agrees to go on.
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
        // With Advanced off, a TryCount of 3 in the first read is expected back as programWide's
        // 7.
        if (!expected.url.Advanced) {
            expected.general = programWide.general;
            expected.ftp = programWide.ftp;
            expected.proxy = programWide.proxy;
            expected.http = programWide.http;
        }
        FUZZ_CHECK(b.settings == expected);
    }
    return 0;
}

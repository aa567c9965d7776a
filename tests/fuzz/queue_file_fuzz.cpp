// The queue file as the document writes it, in pieces of about kSavePiece
// bytes: a queue of many downloads whose addresses and values come from the
// input (line breaks and blanks at the ends among them), some finished, some
// with their own settings. The pieces together read back as the same
// downloads in the same order; a piece the writer refuses ends the save with
// false and nothing written after it; and the saved file opens again as the
// same queue.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/download.h"
#include "engine/download_state.h"
#include "engine/user_interface.h"
#include "queue/halvo_doc.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

// A value as the queue text gives it back: each line break one blank, blanks
// at the end dropped with the line's.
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

struct Expected {
    std::string url;
    bool ok;
    std::string info;
    std::string storeIn;
    bool advanced;
    int blockSize;
};

class Collect : public QueueTextSink {
public:
    void OnQueueDownload(const std::string& url, int isOk, const DownloadSettingsBlock& s) override {
        read.push_back({url, isOk != 0, s.url.Info, s.url.StoreIn, s.url.Advanced != 0, s.general.BlockSize});
    }
    bool OnInvalidQueueLine(const std::string&) override {
        ++invalid;
        return true;
    }
    std::vector<Expected> read;
    int invalid = 0;
};

void CheckSame(const std::vector<Expected>& got, const std::vector<Expected>& want) {
    FUZZ_CHECK(got.size() == want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        FUZZ_CHECK(got[i].url == want[i].url && got[i].ok == want[i].ok);
        FUZZ_CHECK(got[i].info == want[i].info && got[i].storeIn == want[i].storeIn);
        FUZZ_CHECK(got[i].advanced == want[i].advanced && got[i].blockSize == want[i].blockSize);
    }
}

CHalvoDoc& Document() {
    static CHalvoDoc* doc = [] {
        const std::string home = FuzzScratchDir();
        ::setenv("HALVO_HOME", (home + "/home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        auto* d = new CHalvoDoc;  // lives as long as the process
        d->SetSaveSettingsOnExit(false);
        d->ChangeSettings([&](ProgramWideSettings& s) { s.program.DisableSounds = 1; });
        d->ChangeSettings([&](ProgramWideSettings& s) { s.general.AutoStart = 0; });
        d->ChangeSettings([&](ProgramWideSettings& s) { s.limits.MaxActive = 0; });
        return d;
    }();
    return *doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CHalvoDoc& doc = Document();
    doc.DeleteContents();
    FuzzInput input(data, size);
    // Enough downloads for several pieces: each block is some 5 KB.
    const int count = 1 + input.Byte() / 2;
    const int refuseAt = input.Byte() % 4 == 0 ? input.Byte() % 5 : -1;  // the piece the writer refuses
    std::vector<std::string> parts;
    while (!input.Empty() && parts.size() < 16) parts.emplace_back(input.Part());
    if (parts.empty()) parts.emplace_back();

    std::vector<Expected> want;
    std::set<std::string> written;  // addresses as the file gives them back: each once
    for (int i = 0; i < count; ++i) {
        const std::string& part = parts[static_cast<std::size_t>(i) % parts.size()];
        const std::string url = "http://h.example/" + std::to_string(i) + "/" + part;
        auto download = std::make_unique<CDownload>(url.c_str());
        DownloadSettingsBlock s = download->Record().GetSettingsBlock();
        s.url.Info = part + std::string(4000, 'i');
        s.url.StoreIn = "/dl/" + part;
        s.url.Advanced = i % 3 != 2;
        if (s.url.Advanced) s.general.BlockSize = 32 + i;
        download->Record().SetSettingsBlock(s);
        const bool ok = i % 5 == 1;
        if (ok) download->SetState(kStateOk);
        const std::string queued = download->Record().GetUrl();
        if (doc.FindUrl(queued) >= 0 || !written.insert(AsWritten(queued)).second) continue;
        doc.NewDownload(download.release());
        want.push_back({AsWritten(queued), ok, AsWritten(s.url.Info), AsWritten(s.url.StoreIn),
                        s.url.Advanced != 0, s.url.Advanced ? 32 + i : doc.Settings().general.BlockSize});
    }

    std::string text;
    int pieces = 0;
    bool afterRefusal = false;
    const bool saved = doc.File().SaveQueue([&](std::string_view piece) {
        FUZZ_CHECK(!afterRefusal);
        FUZZ_CHECK(!piece.empty());
        if (pieces++ == refuseAt) {
            afterRefusal = true;
            return false;
        }
        text.append(piece);
        return true;
    });
    FUZZ_CHECK(saved == !afterRefusal);
    if (!saved) return 0;
    Collect read;
    FUZZ_CHECK(ReadQueueText(text, doc.ProgramWideBlock(), read));
    FUZZ_CHECK(read.invalid == 0);
    CheckSame(read.read, want);

    // Saved as a file and opened again (a small queue: the pieces are checked above).
    if (want.size() > 16) return 0;
    const std::string path = FuzzScratchDir() + "/queue.dlq";
    FUZZ_CHECK(doc.File().OnSaveDocument(path));
    FUZZ_CHECK(doc.File().OnOpenDocument(path));
    FUZZ_CHECK(doc.GetCount() == static_cast<int>(want.size()));
    for (int i = 0; i < doc.GetCount(); ++i) {
        CDownload& d = *doc.GetDownload(i);
        FUZZ_CHECK(d.Record().GetUrl() == want[static_cast<std::size_t>(i)].url);
        FUZZ_CHECK((d.GetIsOk().second != 0) == want[static_cast<std::size_t>(i)].ok);
        FUZZ_CHECK(d.Record().GetSettingsBlock().url.Info == want[static_cast<std::size_t>(i)].info);
    }
    return 0;
}

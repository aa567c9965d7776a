// A checksum file given to the queue (Import list, halvo-get --checksum-file):
// each sum goes to the downloads whose file it names.
#include <unordered_map>

#include "engine/download.h"
#include "engine/user_interface.h"
#include "integrity/checksum_file.h"
#include "log/trace.h"
#include "queue/doc_trace.h"
#include "queue/halvo_doc.h"

namespace {

// At most this many bad lines are shown; the rest are counted in the trace.
constexpr std::size_t kShownProblems = 20;

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int CHalvoDoc::AttachChecksums(std::string_view text, const std::string& source) {
    const ChecksumFileContents contents = ReadChecksumFile(text);
    const std::string title = BaseName(source);
    if (!contents.problems.empty()) {
        std::string message;
        for (std::size_t i = 0; i < contents.problems.size() && i < kShownProblems; ++i)
            message += ChecksumFileProblemText(title, contents.problems[i]) + "\n";
        TraceFormat(1, kDocTraceTag, "%s: %d bad lines", kindError, source.c_str(),
                    static_cast<int>(contents.problems.size()));
        ShowMessage(message, true);
    }
    std::unordered_map<std::string, const Checksum*> byName;
    for (const ChecksumFileEntry& e : contents.entries) byName.emplace(e.name, &e.sum);
    int given = 0;
    std::lock_guard<std::recursive_mutex> lock(listMutex_);
    for (const auto& download : downloads_) {
        CDownloadRecord& record = download->Record();
        const auto it = byName.find(BaseName(record.LocalFile().LocalFileName()));
        if (it == byName.end()) continue;
        UrlSettings url = record.GetUrlSettings();
        const std::string sum = ChecksumText(*it->second);
        if (url.Checksum != sum) {
            url.Checksum = sum;
            record.SetUrlSettings(url);
            // A running download checks it from now on (its bytes so far are read once).
            if (record.IsActive()) record.PrepareChecksum();
            record.Log().AddFormatId(1726, kindInfo, sum.c_str(), title.c_str());
            SetModifiedFlag();
        }
        ++given;
    }
    TraceFormat(1, kDocTraceTag, "%s: %d downloads got their sums", kindInfo, title.c_str(), given);
    return given;
}

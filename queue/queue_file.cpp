#include "queue/queue_file.h"

#include <cerrno>

#include "engine/download.h"
#include "engine/local_path_claims.h"
#include "engine/user_interface.h"
#include "text/format.h"
#include "text/paths.h"
#include "text/message_text.h"
#include "text/text.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "queue/doc_trace.h"
#include "queue/download_folder.h"
#include "integrity/checksum_file.h"
#include "queue/halvo_doc.h"
#include "queue/queue_view.h"
#include "queue/restart_state.h"
#include "resources/strings.h"

namespace {

// Queue files hold passwords in plain form by their format.
constexpr mode_t kQueueFileMode = 0600;

// Adds the blocks of a queue text to the document, skipping addresses it has.
// An address already queued is skipped; the document finds it by its index
// of addresses, so reading a large queue stays linear.
class DocumentSink : public QueueTextSink {
public:
    DocumentSink(CHalvoDoc& doc, const std::string& folder) : doc_(doc), folder_(folder) {}
    void OnQueueDownload(const std::string& url, int isOk,
                         const DownloadSettingsBlock& settings) override {
        OnQueueEntry(url, isOk, settings, {});
    }
    void OnQueueEntry(const std::string& url, int isOk, const DownloadSettingsBlock& settings,
                      const QueueFileState& state) override {
        if (doc_.FindUrl(url) >= 0) return;
        const IsOkPair loaded{0, isOk};
        // The folder made absolute and the counters taken back before the
        // download measures its local file or is started.
        DownloadSettingsBlock resolved = settings;
        if (!IsAbsoluteFolder(settings.url.StoreIn)) {
            resolved.url.StoreIn =
                AbsoluteStoreIn(settings.url.StoreIn, folder_.empty() ? doc_.NewDownloadBase() : folder_);
            foldersResolved = true;
        }
        auto download = std::make_unique<CDownload>(url.c_str(), &loaded, &resolved, &state);
        doc_.NewDownload(download.release());
    }
    bool OnInvalidQueueLine(const std::string& line) override {
        leftOut = true;
        return AskYesNo(FormatRuntime("Invalid string [%s] - ignored.\nContinue load this file?",
                                      ClipText(line).c_str()));
    }
    void OnUnfinishedBlock() override { leftOut = true; }

    bool leftOut = false;
    bool foldersResolved = false;

private:
    CHalvoDoc& doc_;
    std::string folder_;
};

}  // namespace

CQueueFile::CQueueFile(CHalvoDoc& doc) : doc_(doc), lastSaveTime_(platform::GetClock().Now()) {}

void CQueueFile::SetPathName(const std::string& path) {
    pathName_ = path;
    SetQueueFilePath(path);
}

bool CQueueFile::LoadQueue(std::string_view text, const std::string& folder) {
    DocumentSink sink(doc_, folder);
    const bool read = ReadQueueText(text, doc_.ProgramWideBlock(), sink);
    loadLeftOut_ = sink.leftOut;
    loadResolvedFolders_ = sink.foldersResolved;
    return read;
}

bool CQueueFile::SaveQueue(const std::function<bool(std::string_view piece)>& write) {
    std::string text;
    WriteQueueHeader(text);
    bool written = true;
    for (int i = 0, n = doc_.GetCount(); i < n && written; ++i) {
        CDownload* d = doc_.GetDownload(i);
        if (!d) break;
        WriteQueueEntry(text, d->Record().GetUrl(), d->Record().GetSettingsBlock(), d->GetIsOk().second != 0,
                        {d->Record().LocalFile().OwnLocalFileForQueue(), d->Record().GetValidator(), d->Record().GetShownCounters()});
        if (text.size() >= kSavePiece) {
            written = write(text);
            text.clear();
        }
    }
    // A failed save counts as one too: the next is due after the interval.
    lastSaveTime_ = platform::GetClock().Now();
    return written && (text.empty() || write(text));
}

bool CQueueFile::OnOpenDocument(const std::string& path) {
    doc_.DeleteContents();
    // Until the open succeeds nothing may be saved over the file: an old or
    // half-read queue would be lost.
    SetPathName({});
    std::string text;
    if (!platform::ReadWholeFile(path, text)) return false;
    if (IsOldQueueFormat(text)) {
        ShowMessage(LoadText(2314), false);
        doc_.SetModifiedFlag(0);
        return false;
    }
    if (!LoadQueue(text, PathFolder(FullPath(path)))) return false;
    // A file read only in part keeps no name: a save over it would lose the
    // part left out.
    if (loadLeftOut_) return true;
    SetPathName(path);
    // Relative folders of an older file are resolved once: saved absolute,
    // they no longer depend on where the program starts.
    if (loadResolvedFolders_) OnSaveDocument(path);
    return true;
}

bool CQueueFile::OnSaveDocument(const std::string& path) {
    // The flag is cleared before the snapshot, not after the write: a worker
    // that ends while the file is written marks the queue modified again, and
    // clearing afterwards would lose its final state from the next save.
    const int wasModified = doc_.TakeModifiedFlag();
    platform::AtomicFile file(path, kQueueFileMode);
    const bool written =
        SaveQueue([&file](std::string_view piece) { return file.Write(piece.data(), piece.size()); });
    if (!written || !file.Commit()) {
        if (wasModified) doc_.SetModifiedFlag(1);
        return false;
    }
    return true;
}

bool CQueueFile::MergeFile(const std::string& path) {
    std::string text;
    if (!platform::ReadWholeFile(path, text)) return false;
    if (IsOldQueueFormat(text)) {
        ShowMessage(LoadText(1058), true);
        return false;
    }
    return LoadQueue(text, PathFolder(FullPath(path)));
}

bool CQueueFile::ImportList(const std::string& path) {
    DocTraceScope trace(8, "CHalvoDoc::ImportList");
    TraceFormat(1, kDocTraceTag, "Import list %s", kindInfo, path.c_str());
    std::string text;
    if (!platform::ReadWholeFile(path, text)) {
        const int err = errno;
        ShowMessage(FormatText("%s\n%s", path.c_str(), platform::LastErrorText(err).c_str()), true);
        return false;
    }
    const std::string_view start = Trim(text);
    if (EndsWithNoCase(path, ".meta4") || (!start.empty() && start[0] == '<')) return doc_.ImportMetalink(text, path);
    // The list of a publisher's sums gives them to the downloads they name.
    if (LooksLikeChecksumFile(text)) {
        ShowMessage(FormatRuntime(LoadText(1727).c_str(), path.c_str(), doc_.AttachChecksums(text, path)), false);
        return true;
    }
    return LoadQueue(text);
}

bool CQueueFile::OnNewDocument() {
    DocTraceScope trace(8, "CHalvoDoc::OnNewDocument");
    doc_.DeleteContents();
    SetPathName({});
    doc_.SetModifiedFlag(0);
    return trace.Result(1) != 0;
}

void CQueueFile::AutoSave() {
    DocTraceScope trace(8, "CHalvoDoc::AutoSave");
    if (doc_.IsModified() && !pathName_.empty()) OnSaveDocument(pathName_);
    lastSaveTime_ = platform::GetClock().Now();
}

bool CQueueFile::CanCloseFrame() {
    DocTraceScope trace(8, "CHalvoDoc::CanCloseFrame");
    if (doc_.Settings().program.AutoSave) AutoSave();
    return trace.Result(doc_.IsModified() ? 0 : 1) != 0;
}

void CQueueFile::SetTitle(const std::string& title) {
    DocTraceScope trace(8, "CHalvoDoc::SetTitle");
    title_ = title;
    if (IQueueView* view = doc_.GetView()) {
        view->SetTrayIcon(154);
        view->SetTrayTooltip(FormatRuntime(LoadText(154).c_str(), title_.c_str()));
    }
}

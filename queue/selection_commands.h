#pragma once
// The commands of the queue document on the view's selection: flag 0 counts,
// flag 1 acts; both give the count. The window shows what they need shown
// (property sheet, log window, the desktop's handler) for the downloads that
// Focused and Selected name. Runs on the document's thread.

#include <functional>
#include <vector>

#include "engine/download_id.h"

class CDownload;
class CHalvoDoc;

// How Start treats the selected downloads.
struct StartOptions {
    // Start now, past the limit of active downloads, also those waiting in
    // the queue (Start with Ctrl held).
    bool pastLimit = false;
};

class CSelectionCommands {
public:
    explicit CSelectionCommands(CHalvoDoc& doc) : doc_(doc) {}
    CSelectionCommands(const CSelectionCommands&) = delete;
    CSelectionCommands& operator=(const CSelectionCommands&) = delete;

    // Reads the selection and the focus of the view when it marked them changed.
    void GetStates();
    int Start(int flag, StartOptions options = {});
    int Pause(int flag);
    // withoutAsking: no question before the downloads go (Shift held).
    // Deletes the downloads chosen picks (after asking, unless withoutAsking).
    int DeleteWhere(int flag, bool withoutAsking, const std::function<bool(const CDownload&)>& chosen);
    int Delete(int flag, bool withoutAsking);
    int DeleteSuccessful(int flag, bool withoutAsking);
    // The focused download as the selection was last read (kNoDownload: none).
    DownloadId GetFocused() const { return focused_; }
    // The same after reading the selection anew.
    DownloadId Focused();
    // The selected downloads, last in the list first.
    std::vector<DownloadId> Selected();
    // A download that goes is focused no more.
    void Forget(DownloadId id) {
        if (focused_ == id) focused_ = kNoDownload;
    }

private:
    CHalvoDoc& doc_;
    DownloadId focused_ = kNoDownload;
};

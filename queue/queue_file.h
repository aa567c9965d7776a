#pragma once
// The queue document's file: reading and writing queue texts, the file's name,
// URL lists, merges, and the saves of a changed queue. Runs on the document's
// thread.

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "queue/save_schedule.h"

class CHalvoDoc;

class CQueueFile {
public:
    explicit CQueueFile(CHalvoDoc& doc);
    CQueueFile(const CQueueFile&) = delete;
    CQueueFile& operator=(const CQueueFile&) = delete;

    // folder: the queue file's, below which its empty and relative download
    // folders are resolved (empty: below NewDownloadBase()).
    bool LoadQueue(std::string_view text, const std::string& folder = std::string());
    // True when the last LoadQueue left something of its text out: a block
    // cut off before its address, or invalid lines the user chose to skip.
    // Saving over that file would lose what was left out.
    bool LastLoadLeftSomethingOut() const { return loadLeftOut_; }
    // The queue text of the whole list, handed to write in pieces of about
    // kSavePiece bytes, so that a long queue is never held whole as text.
    // false when write refused a piece.
    static constexpr std::size_t kSavePiece = 256 * 1024;
    bool SaveQueue(const std::function<bool(std::string_view piece)>& write);
    bool OnOpenDocument(const std::string& path);
    bool OnSaveDocument(const std::string& path);
    // Merges a queue file into the open queue; false when it could not be read.
    bool MergeFile(const std::string& path);
    bool ImportList(const std::string& path);
    // An empty queue without a file.
    bool OnNewDocument();
    void AutoSave();
    // When a change is saved (the scheduler saves it at the next tick).
    CSaveSchedule& SaveSchedule() { return saveSchedule_; }
    // Auto-saves when asked to; true when nothing unsaved is left (otherwise
    // the frame asks the user).
    bool CanCloseFrame();

    const std::string& GetPathName() const { return pathName_; }
    // No download writes into the file of this name.
    void SetPathName(const std::string& path);
    std::time_t GetLastSaveTime() const { return lastSaveTime_; }
    // The name the window and the tray show for the queue.
    const std::string& GetTitle() const { return title_; }
    void SetTitle(const std::string& title);

private:
    CHalvoDoc& doc_;
    std::time_t lastSaveTime_ = 0;
    CSaveSchedule saveSchedule_;
    std::string pathName_;
    bool loadLeftOut_ = false;
    bool loadResolvedFolders_ = false;  // the last load made relative folders absolute
    std::string title_;
};

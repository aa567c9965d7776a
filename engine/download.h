#pragma once
// One queued download, as the queue document owns it. The record's body
// (engine/download_record.h) is shared with its worker thread; destroying
// this handle stops a running worker, closes the local file as incomplete and
// leaves the worker to run out on its own without writing anything more.

#include <memory>
#include <string>

#include "engine/download_record.h"

// What a queue file kept of a download besides its settings.
struct RestoredDownload {
    // The file of the download's data, relative to its folder.
    std::string localFile;
    // The server's version of that data (engine/validator.h).
    std::string validator;
    // What the row showed (queue/restart_state.h).
    CDownloadRecord::ShownCounters shown;
};

class CDownload {
public:
    // url may be null. loaded: the pair read back from a queue file (second
    // member is-ok), or null. source: the settings block to copy, or null for
    // the program-wide groups of the queue document. restored: what the queue
    // kept of the download, taken back before it is queued (a worker started
    // earlier would resume without it and have its counters reset under it).
    explicit CDownload(const char* url, const IsOkPair* loaded = nullptr,
                       const DownloadSettingsBlock* source = nullptr, const RestoredDownload* restored = nullptr);
    // A child of a wildcard or folder expansion: the parent's whole settings
    // block, then url and folder (each when given and not empty); state Pause.
    CDownload(const CDownloadRecord& parent, const char* url, const char* folder);
    CDownload(const CDownload& parent, const char* url, const char* folder)
        : CDownload(parent.Record(), url, folder) {}
    ~CDownload();
    CDownload(const CDownload&) = delete;
    CDownload& operator=(const CDownload&) = delete;

    // Stable for the life of the process: rows and update notices use it.
    DownloadId GetId() const { return record_->GetId(); }
    CDownloadRecord& Record() { return *record_; }
    const CDownloadRecord& Record() const { return *record_; }

    // The operations of a download that the queue, its commands, the views
    // and the scheduler call by name; everything else of the record (its
    // settings block, address, counters, log) is reached through Record().
    int Init() { return record_->Init(); }
    int SetUrl() { return record_->SetUrl(); }
    int Start() { return record_->Start(); }
    int Pause() { return record_->Pause(); }
    int Queue() { return record_->Queue(); }
    int Kill() { return record_->Kill(); }
    int GetState() const { return record_->GetState(); }
    void SetState(int state) { record_->SetState(state); }
    void UpdateView() { record_->UpdateView(); }
    IsOkPair GetIsOk() const { return record_->GetIsOk(); }

    GeneralSettings GetGeneral() const { return record_->GetGeneral(); }
    FtpSettings GetFtp() const { return record_->GetFtp(); }
    ProxySettings GetProxy() const { return record_->GetProxy(); }
    HttpSettings GetHttp() const { return record_->GetHttp(); }
    std::string GetLocalFileName() const { return record_->LocalFile().LocalFileName(); }

    DownloadSnapshot Snapshot() const { return record_->Snapshot(); }

private:
    std::shared_ptr<CDownloadRecord> record_;
};

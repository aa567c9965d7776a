/*
 * Builds the shared record behind a download handle and lets go of it at the end. Both
 * constructors mark the record owned and give it a settings block before the address and Init, and
 * set its state last. The destructor clears the ownership mark before abandoning the record, which
 * lives on while another holder shares it.
 */
#include "engine/download.h"

#include "engine/download_document.h"

namespace {

DownloadSettingsBlock ProgramWideBlock() {
    DocumentRef doc;
    // Without a queue document the groups keep their defaults.
    if (!doc) return {};
    return {doc->GetUrlSettings(), doc->GetGeneralSettings(), doc->GetFtpSettings(),
            doc->GetProxySettings(), doc->GetHttpSettings()};
}

}  // namespace

CDownload::CDownload(const char* url, const IsOkPair* loaded, const DownloadSettingsBlock* source,
                     const RestoredDownload* restored)
    : record_(std::make_shared<CDownloadRecord>()) {
    record_->SetOwned(true);
    record_->SetSettingsBlock(source ? *source : ProgramWideBlock());
    if (url && *url) record_->SetUrlText(url);
    record_->Init();
    // After Init, which settles the folder; before a start resumes the file.
    if (restored) {
        if (!restored->localFile.empty()) record_->LocalFile().SetOwnLocalFile(restored->localFile);
        record_->SetValidator(restored->validator);
        if (!(restored->shown == CDownloadRecord::ShownCounters())) record_->RestoreShownCounters(restored->shown);
    }
    if (!loaded) return;  // state Pause
    // A download already done goes straight to Ok and is not queued again.
    if (loaded->second != 0)
        record_->SetState(kStateOk);
    else
        record_->Queue();
}

CDownload::CDownload(const CDownloadRecord& parent, const char* url, const char* folder)
    : record_(std::make_shared<CDownloadRecord>()) {
    record_->SetOwned(true);
    record_->SetSettingsBlock(parent.GetSettingsBlock());
    if (url && *url) record_->SetUrlText(url);
    // Set after the parent's block, so it replaces the folder copied from there.
    if (folder && *folder) record_->SetStoreIn(folder);
    record_->Init();
    record_->SetState(kStatePause);
}

CDownload::~CDownload() {
    record_->SetOwned(false);
    record_->Abandon();
}

/*
 * Copies a download's settings block into five page objects and back, and tracks whether the four
 * group pages are shown. Hiding them only changes the flag, so their contents survive and are
 * still stored.
 */
#include "ui/logic/download_sheet_pages.h"

#include "engine/download_record.h"

void CDownloadSheetPages::FillFromDownload(const DownloadSettingsBlock& block) {
    url.Fill(block.url);
    SetAdvancedPages(block.url.Advanced != 0);
    general.Fill(block.general);
    proxy.Fill(block.proxy);
    ftp.Fill(block.ftp);
    http.Fill(block.http);
}

bool CDownloadSheetPages::SetAdvancedPages(bool on) {
    if (on == advanced_) return false;
    advanced_ = on;
    return true;
}

// The pointers refer to members of this object and must not outlive it.
std::vector<COptionsPage*> CDownloadSheetPages::ShownPages() {
    std::vector<COptionsPage*> pages{&url};
    if (advanced_) pages.insert(pages.end(), {&general, &proxy, &ftp, &http});
    return pages;
}

void CDownloadSheetPages::StoreToDownload(DownloadSettingsBlock& block) const {
    url.Store(block.url);
    general.Store(block.general);
    proxy.Store(block.proxy);
    ftp.Store(block.ftp);
    http.Store(block.http);
}

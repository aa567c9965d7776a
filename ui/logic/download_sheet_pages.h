#pragma once
// The pages of the per-download property sheet and their exchange with the
// download's settings block: the URL page always, the four group pages only
// while "Use own advanced settings" is checked.

#include <vector>

#include "settings/download_pages.h"

struct DownloadSettingsBlock;

class CDownloadSheetPages {
public:
    CSmartOptionsURL url;
    COptionsGeneral general;
    COptionsProxy proxy;
    COptionsFTP ftp;
    COptionsHttp http;

    // The URL page from the block's url settings, the group pages from its
    // own copies; the group pages shown when the block's Advanced is on.
    void FillFromDownload(const DownloadSettingsBlock& block);
    // Adds (on) or removes the group pages; false when nothing changed.
    bool SetAdvancedPages(bool on);
    bool AdvancedPagesShown() const { return advanced_; }
    // The pages in the sheet, in order.
    std::vector<COptionsPage*> ShownPages();
    // Every page into the block, shown or not (pages never shown give back
    // what FillFromDownload gave them).
    void StoreToDownload(DownloadSettingsBlock& block) const;

private:
    bool advanced_ = false;
};

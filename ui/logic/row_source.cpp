#include "ui/logic/row_source.h"

#include "engine/download.h"

namespace rows {

int Image(const CDownload& download) {
    const CDownloadRecord& r = download.Record();
    int state = r.GetState();
    int resume = r.GetResumeMode();
    if (state < 0 || state > 8) state = 0;
    if (resume < 0 || resume > 2) resume = 0;
    return state * 3 + resume;
}

bool Text(CDownload& d, int column, std::string& out, const std::string& empty) {
    switch (column) {
    case kColFileName: return d.GetFileNameText(out, empty);
    case kColFileSize: return d.GetFileSizeText(out, empty);
    case kColLocalFileSize: return d.GetLocalFileSizeText(out, empty);
    case kColPercent: return d.GetPercentText(out, empty);
    case kColElapsed: return d.GetElapsedText(out, empty);
    case kColLeft: return d.GetLeftText(out, empty);
    case kColSpeed: return d.GetSpeedText(out, empty);
    case kColPause: return d.GetPauseText(out, empty);
    case kColTry: return d.GetTryText(out, empty);
    case kColUrl: return d.GetUrlText(out, empty);
    case kColInfo: return d.GetInfoText(out, empty);
    default: out.clear(); return false;
    }
}

const std::string& CachedText(const CDownload& d, int column) {
    static const std::string kNone;
    if (column < 0 || column >= kDisplayColumns) return kNone;
    return d.Record().GetCachedText(column);
}

bool IsPainted(const CDownload& d) { return d.Record().IsPainted(); }
void SetPainted(CDownload& d, bool painted) { d.Record().SetPainted(painted); }
void SetBudget(CDownload& d, int budget) { d.Record().SetUpdateBudget(budget); }
int RowHint(const CDownload& d) { return d.Record().GetRowHint(); }
void SetRowHint(CDownload& d, int row) { d.Record().SetRowHint(row); }
void ResetTexts(CDownload& d) { d.UpdateView(true); }

}  // namespace rows

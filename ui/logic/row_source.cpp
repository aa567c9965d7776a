#include "ui/logic/row_source.h"

#include "engine/download.h"
#include "queue/halvo_doc.h"

namespace rows {

int Image(const CDownload& download) {
    const CDownloadRecord& r = download.Record();
    int state = r.GetState();
    int resume = r.GetResumeMode();
    // Values out of range fall back to 0, keeping the result within 0 to 26; state 4 with resume
    // mode 2 gives 14.
    if (state < 0 || state > 8) state = 0;
    if (resume < 0 || resume > 2) resume = 0;
    return state * 3 + resume;
}

namespace {

// The rows of the document in force; a model of its own when none exists.
CRowModel& Rows() {
    // Looked up on each call, so a change of document takes effect at once; the static fallback
    // keeps the returned reference valid.
    static CRowModel alone;
    CHalvoDoc* doc = GetHalvoDoc();
    return doc ? doc->Rows() : alone;
}

}  // namespace

bool Text(CDownload& d, int column, std::string& out, const std::string& empty) {
    return Rows().Text(d, column, out, empty);
}

bool Paint(CDownload& d, std::span<const int> columns) {
    if (IsPainted(d)) return false;
    SetPainted(d, true);
    static const std::string kEmpty = " ";
    return Rows().Texts(d, columns, kEmpty);
}

const std::string& CachedText(const CDownload& d, int column) { return Rows().CachedText(d.GetId(), column); }

bool IsPainted(const CDownload& d) { return Rows().IsPainted(d.GetId()); }
void SetPainted(CDownload& d, bool painted) { Rows().SetPainted(d.GetId(), painted); }
void SetBudget(CDownload& d, int budget) { Rows().SetBudget(d.GetId(), budget); }
int RowHint(const CDownload& d) { return Rows().RowHint(d.GetId()); }
void SetRowHint(CDownload& d, int row) { Rows().SetRowHint(d.GetId(), row); }
void ResetTexts(CDownload& d) { Rows().ResetTexts(d.GetId()); }

}  // namespace rows

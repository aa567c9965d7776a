#pragma once
// The list view's one way to a download's row: its display texts and image
// and the painted flag, update budget and row hint, kept by the document's
// row model (queue/row_model.h). Everything the view reads of a row goes
// through here.

#include <string>

#include "engine/download_record.h"

class CDownload;

namespace rows {

inline constexpr int kDataColumns = kDisplayColumns;
inline constexpr int kImages = 27;          // 9 states x 3 resume modes
inline constexpr int kOnScreenBudget = 10;  // notices a visible row may post per tick

// state x 3 + resume mode, kept inside the image list.
int Image(const CDownload& download);

// Computes the text of a column (a DisplayColumn); true when it differs from
// the one shown last (the cache is updated).
bool Text(CDownload& download, int column, std::string& out, const std::string& empty);
// The text last computed for a column.
const std::string& CachedText(const CDownload& download, int column);

// Computes every column in columns (DisplayColumn values) and marks the row
// painted; true when any text changed. Nothing when already painted.
template <class Columns>
bool Paint(CDownload& download, const Columns& columns);

bool IsPainted(const CDownload& download);
void SetPainted(CDownload& download, bool painted);
void SetBudget(CDownload& download, int budget);
int RowHint(const CDownload& download);
void SetRowHint(CDownload& download, int row);
// Full repaint at the next chance: every text is written again.
void ResetTexts(CDownload& download);

}  // namespace rows

// ---- template body
#include "engine/download.h"

template <class Columns>
bool rows::Paint(CDownload& download, const Columns& columns) {
    if (IsPainted(download)) return false;
    SetPainted(download, true);
    static const std::string kEmpty = " ";
    bool changed = false;
    std::string text;
    for (int column : columns) changed |= Text(download, column, text, kEmpty);
    return changed;
}

#pragma once
// The list view's one way to a download's row: its display texts and image
// and the painted flag, update budget and row hint, kept by the document's
// row model (queue/row_model.h). Everything the view reads of a row goes
// through here.

#include <span>
#include <string>

#include "queue/row_texts.h"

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

// Computes every column in columns (DisplayColumn values) from one snapshot
// and marks the row painted; true when any text changed. Nothing when
// already painted.
bool Paint(CDownload& download, std::span<const int> columns);

bool IsPainted(const CDownload& download);
void SetPainted(CDownload& download, bool painted);
void SetBudget(CDownload& download, int budget);
int RowHint(const CDownload& download);
void SetRowHint(CDownload& download, int row);
// Full repaint at the next chance: every text is written again.
void ResetTexts(CDownload& download);

}  // namespace rows

#pragma once
// The list's columns: which of the data columns are shown, in which
// order, with which header and width, and how widths go back into the
// settings ("a width of 0 hides the column for good").

#include <string>
#include <vector>

#include "settings/column_settings.h"

struct ShownColumn {
    int setting;      // ColumnSettings::Column
    int display;      // DisplayColumn of the row texts
    std::string header;
    bool rightAligned;
    int storedWidth;  // -1: the header's width plus 15
};

inline constexpr int kImageColumnWidth = 35;
inline constexpr int kHeaderPadding = 15;

// The shown data columns in list order (the image column, always first, is
// not among them).
std::vector<ShownColumn> ShownColumns(const ColumnSettings& columns);
// The width a new column gets: the stored one (-1: the header's plus 15),
// never narrower than the header plus 15.
int InitialColumnWidth(const ShownColumn& column, int headerTextWidth);
// Widths read back from the list, one per shown column: above 0 stored,
// 0 hides the column in the settings; a negative width leaves the pair alone.
void SaveColumnWidths(ColumnSettings& settings, const std::vector<ShownColumn>& shown,
                      const std::vector<int>& widths);

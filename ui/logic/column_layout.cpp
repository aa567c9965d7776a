/*
 * Turns the stored column settings into the list's columns and takes changed widths back.
 * ShownColumns filters one fixed table, InitialColumnWidth sizes an entry of its result, and
 * SaveColumnWidths writes back through the setting number that entry carries. Building the list
 * and saving it need the same ShownColumn vector, since widths are matched to it by position.
 */
#include "ui/logic/column_layout.h"

#include "queue/row_texts.h"
#include "resources/strings.h"

namespace {

struct ColumnDef {
    int setting;
    int display;
    unsigned header;  // string number; 0: the fixed percent header
    bool right;
};

using C = ColumnSettings;

// ShownColumns keeps the order of these entries, so moving an entry moves its column.
constexpr ColumnDef kOrder[] = {
    {C::kFileName, kColFileName, 1030, false},
    {C::kFileSize, kColFileSize, 1031, true},
    {C::kLocalFileSize, kColLocalFileSize, 1032, true},
    {C::kPercent, kColPercent, 0, true},
    {C::kStatus, kColStatus, 1876, false},
    {C::kIntegrity, kColIntegrity, 1877, false},
    {C::kElapsed, kColElapsed, 1033, true},
    {C::kLeft, kColLeft, 1034, true},
    {C::kSpeed, kColSpeed, 1035, true},
    {C::kPause, kColPause, 1036, true},
    {C::kTry, kColTry, 1037, true},
    {C::kUrl, kColUrl, 1038, false},
    {C::kInfo, kColInfo, 1039, false},
};

// Not a word to translate: the percent column's header is the same in every language.
constexpr const char* kPercentHeader = "   %";

}  // namespace

std::vector<ShownColumn> ShownColumns(const ColumnSettings& columns) {
    std::vector<ShownColumn> shown;
    for (const ColumnDef& def : kOrder) {
        if (columns.Shown(def.setting) == 0) continue;
        shown.push_back({def.setting, def.display, def.header ? LoadText(def.header) : kPercentHeader,
                         def.right, columns.Width(def.setting)});
    }
    return shown;
}

int InitialColumnWidth(const ShownColumn& column, int headerTextWidth) {
    // A stored width narrower than its header would cut the header off.
    const int header = headerTextWidth + kHeaderPadding;
    // With a header text of 60 the floor is 75: a stored 40 or -1 gives 75, a stored 120 stays
    // 120.
    return column.storedWidth == -1 || column.storedWidth < header ? header : column.storedWidth;
}

void SaveColumnWidths(ColumnSettings& settings, const std::vector<ShownColumn>& shown,
                      const std::vector<int>& widths) {
    // Stops at the shorter vector. A 0 clears the shown flag but leaves the stored width, which is
    // still there when the column is shown again.
    for (std::size_t i = 0; i < shown.size() && i < widths.size(); ++i) {
        if (widths[i] > 0)
            settings.Width(shown[i].setting) = widths[i];
        else if (widths[i] == 0)
            settings.Shown(shown[i].setting) = 0;
    }
}

/*
 * Ties the named fields of the column record to column numbers. Two tables of member pointers give
 * the shown flag and the width of column c; the accessors and the list of stored values both build
 * on them, so indexing, loading and saving reach the same fields.
 */
#include "settings/column_settings.h"

#include <array>

#include "settings/value_table.h"

namespace {

using G = ColumnSettings;

// Must keep the order of DefaultColumns: a swapped pair would be stored under each other's names.
constexpr int G::* kShown[kColumnCount] = {
    &G::Elapsed, &G::FileName, &G::LocalFileSize, &G::FileSize, &G::Info, &G::Left,
    &G::Pause,   &G::Percent,  &G::Speed,         &G::Try,      &G::URL,  &G::Status, &G::Integrity,
};
constexpr int G::* kWidth[kColumnCount] = {
    &G::WElapsed, &G::WFileName, &G::WLocalFileSize, &G::WFileSize, &G::WInfo, &G::WLeft,
    &G::WPause,   &G::WPercent,  &G::WSpeed,         &G::WTry,      &G::WURL,  &G::WStatus, &G::WIntegrity,
};

constexpr auto kValues = [] {
    // Two values per column, then the two formats: 2 * 13 + 2 = 28.
    std::array<GroupValue<G>, 2 * kColumnCount + 2> values{};
    for (int c = 0; c < kColumnCount; ++c) {
        // FileSize, column 3, takes places 6 and 7; the formats follow at 26 and 27.
        values[2 * c] = NumberValue(DefaultColumns[c].shownName, kShown[c]);
        values[2 * c + 1] = NumberValue(DefaultColumns[c].widthName, kWidth[c]);
    }
    values[2 * kColumnCount] = NumberValue("NumberFormat", &G::NumberFormat);
    values[2 * kColumnCount + 1] = NumberValue("TimeFormat", &G::TimeFormat);
    return values;
}();

}  // namespace

// c is not checked here: it must be 0 to 12.
int& ColumnSettings::Shown(int c) { return this->*kShown[c]; }
int& ColumnSettings::Width(int c) { return this->*kWidth[c]; }
int ColumnSettings::Shown(int c) const { return this->*kShown[c]; }
int ColumnSettings::Width(int c) const { return this->*kWidth[c]; }

void ColumnSettings::Reset() { *this = ColumnSettings{}; }
void ColumnSettings::Load() { LoadValues<G>(kSection, kValues, *this); }
bool ColumnSettings::Save() const { return SaveValues<G>(kSection, kValues, *this); }

#pragma once
// How the list's row order reads a queue document's downloads: state,
// name and address, and the key of each column to sort by.

#include <string>

#include "ui/logic/row_order.h"

class CDownload;
class CHalvoDoc;

RowReader QueueRowReader(const CHalvoDoc& doc);

// The key a download sorts by in column (a DisplayColumn): sizes and the
// percentage as numbers, a speed by its amount whatever unit its text has,
// every other column by its text.
RowSortKey SortKeyOf(const CDownload& download, int column);

// The amount a size or speed text stands for, in thousandths of a byte
// ("1.5 MB" 1.5e9, "123K" 123 * 1024e3, "2 KiB/s" 2048e3); -1 when the text
// holds no number.
long long AmountOf(const std::string& text);

/*
 * Gives the row order its view of a queue document through three callbacks: state, filter texts
 * and sort key. SortKeyOf turns a column into a number or a text, and AmountOf reads a displayed
 * speed back into a number so that different units compare. The callbacks hold a reference to the
 * document, which must outlive the reader.
 */
#include "ui/logic/queue_row_reader.h"

#include <cctype>
#include <cmath>

#include "engine/download.h"
#include "queue/halvo_doc.h"

namespace {

// The multiplier of a unit that follows a number: K, KB, KiB, M ... ; the
// old "123K" form and the binary units count in 1024s, the decimal ones in 1000s.
double UnitFactor(const std::string& text, std::size_t at) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size()) return 1;
    const char prefix = static_cast<char>(std::toupper(static_cast<unsigned char>(text[at])));
    const std::string powers = "KMGTP";
    const std::size_t power = powers.find(prefix);
    // A plain "B" or an unknown letter leaves the number as it is.
    if (power == std::string::npos) return 1;
    // "123K", "K/s" and "KiB" count in 1024s, "KB" in 1000s. The power is the letter's place plus
    // one, so M is squared.
    const bool binary = at + 1 >= text.size() || text[at + 1] == 'i' || text[at + 1] == '/' || text[at + 1] == ' ';
    return std::pow(binary ? 1024.0 : 1000.0, static_cast<double>(power + 1));
}

}  // namespace

long long AmountOf(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && !std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    // -1 sorts below a real 0, which keeps rows without a speed apart from stalled ones.
    if (at >= text.size()) return -1;
    double value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) value = value * 10 + (text[at++] - '0');
    // Point and comma both work as the decimal mark, but only with a digit after it; otherwise the
    // mark is left for UnitFactor.
    if (at + 1 < text.size() && (text[at] == '.' || text[at] == ',') && std::isdigit(static_cast<unsigned char>(text[at + 1]))) {
        double scale = 0.1;
        for (++at; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at, scale /= 10)
            value += (text[at] - '0') * scale;
    }
    // "1.5 MB" is 1.5 * 1000000 * 1000 = 1500000000.
    return std::llround(value * UnitFactor(text, at) * 1000);
}

RowSortKey SortKeyOf(const CDownload& download, int column) {
    const CDownloadRecord& r = download.Record();
    RowSortKey key;
    switch (column) {
    case kColFileSize: key.number = r.GetTotalSize(); break;
    case kColLocalFileSize: key.number = r.GetLocalSize(); break;
    case kColPercent: {
        const std::int64_t total = r.GetTotalSize();
        // Hundredths of a percent, so close values still differ: 1 of 3 bytes gives 3333. An
        // unknown total gives -1 and sorts below 0 percent.
        key.number = total > 0 ? r.GetLocalSize() * 10000 / total : -1;
        break;
    }
    case kColSpeed: key.number = AmountOf(r.ColumnText(column, "")); break;
    default: key.text = r.ColumnText(column, ""); break;
    }
    return key;
}

RowReader QueueRowReader(const CHalvoDoc& doc) {
    RowReader reader;
    reader.state = [&doc](int i) {
        const CDownload* d = doc.GetDownload(i);
        return d ? RowState{d->GetState(), d->Record().IsActive()} : RowState{};
    };
    reader.texts = [&doc](int i, std::string& name, std::string& url) {
        // Both strings are assigned even for a null download, since the caller reuses them from
        // row to row and would otherwise match the previous row's texts.
        const CDownload* d = doc.GetDownload(i);
        name = d ? d->Record().ColumnText(kColFileName, "") : std::string();
        url = d ? d->Record().GetUrl() : std::string();
    };
    reader.key = [&doc](int i, int column) {
        const CDownload* d = doc.GetDownload(i);
        return d ? SortKeyOf(*d, column) : RowSortKey{};
    };
    return reader;
}

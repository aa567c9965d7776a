/*
 * Turns a queue text into entries for a sink, and downloads back into such text. ReadQueueText
 * cuts the text into trimmed lines and feeds them to one Reader, which gathers values in a block
 * until an address closes it. The sink then gets the entry, and the next block starts again from
 * the program-wide settings. Since an address ends its block, the values must stand before it, and
 * WriteQueueEntry keeps to that order.
 */
#include "queue/queue_text.h"

#include "queue/restart_state.h"

#include <array>

#include "engine/checksum.h"
#include "text/text.h"
#include "text/format.h"
#include "settings/value_table.h"
#include "settings/value_text.h"

namespace {


// Program-wide values that a queue text may carry but never changes.
constexpr std::array<std::string_view, 15> kIgnoredNames = {
    "AutoSave",       "AutoSaveInterval", "MaxActive",        "AutoStartAtLoad",
    "ExitNoActive",   "ExitNoActiveTime", "ExitNoData",       "ExitNoDataTime",
    "MonitorClipboard", "PasteConfirm",   "IgnoreExt",        "DisableSounds",
    "MaxLogLines",    "LimitCooperative", "LimitSuspend",
};

bool IsIgnoredName(std::string_view name) {
    for (std::string_view n : kIgnoredNames)
        if (EqualsNoCase(name, n)) return true;
    return false;
}

// The groups are asked in this order and the first to accept the name ends the search, so a name
// known to two groups would reach only the earlier one.
bool OfferToGroups(DownloadSettingsBlock& s, std::string_view name, std::string_view value) {
    return s.http.ParseValue(name, value) || s.url.ParseValue(name, value) ||
           s.general.ParseValue(name, value) || s.ftp.ParseValue(name, value) ||
           s.proxy.ParseValue(name, value);
}

// Keeps what has been read of the current block from one line to the next. The program-wide
// settings and the sink are held by reference and must outlive it.
class Reader {
public:
    Reader(const DownloadSettingsBlock& programWide, QueueTextSink& sink)
        : programWide_(programWide), sink_(sink), block_(programWide) {}

    // false: stop reading.
    bool Line(std::string_view line) {
        // Comments and blank lines leave blockOpen_ alone, so a text that ends with them does not
        // count as cut off.
        if (line.empty() || line.front() == ';') return true;

        std::string_view name = line, value;
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos) {
            name = line.substr(0, eq);
            value = line.substr(eq + 1);
            if (OfferToGroups(block_, name, value)) return blockOpen_ = true;
            if (EqualsNoCase(name, "_IsOk")) {
                isOk_ = ParseIntValue(value);
                return blockOpen_ = true;
            }
            if (EqualsNoCase(name, "_LocalFile")) {
                state_.localFile = std::string(value);
                return blockOpen_ = true;
            }
            if (EqualsNoCase(name, "_Validator")) {
                state_.validator = std::string(value);
                return blockOpen_ = true;
            }
            if (ParseShownCounter(name, value, state_.shown)) return blockOpen_ = true;
        }
        if (StartsWithNoCase(line, "ftp://") || StartsWithNoCase(line, "http://")) {
            name = "URL";
            value = line;
            // A list line may give the file's sum after its address.
            const std::size_t blank = line.find_last_of(" \t");
            Checksum sum;
            // Only a last word that parses as a checksum is cut off; otherwise the whole line
            // stays the address. The sum replaces a Checksum value given earlier in the block.
            if (blank != std::string_view::npos && ParseChecksum(line.substr(blank + 1), sum)) {
                value = Trim(line.substr(0, blank));
                block_.url.Checksum = ChecksumText(sum);
            }
        }
        // What is left is neither a setting nor an address. Program-wide names are passed over in
        // silence; for the rest the sink decides whether reading goes on.
        if (!EqualsNoCase(name, "URL")) {
            if (IsIgnoredName(name)) return true;
            return sink_.OnInvalidQueueLine(std::string(line));
        }
        // This address hands on no entry and resets nothing: values gathered so far stay for the
        // next address.
        if (EqualsNoCase(value, "{DEFAULT}")) return true;
        // A block closed by an empty address would add a download of nothing.
        if (value.empty()) return sink_.OnInvalidQueueLine(std::string(line));

        // A name or password alone is enough to turn the login on, even if the block itself says
        // otherwise.
        if (!block_.url.Password.empty() || !block_.url.UserName.empty()) block_.url.Login = 1;
        sink_.OnQueueEntry(std::string(value), isOk_, block_, state_);
        // Everything gathered is reset together, or the next download would inherit this one's
        // settings, result or local file.
        block_ = programWide_;
        isOk_ = 0;
        state_ = QueueFileState();
        blockOpen_ = false;
        return true;
    }

    // At the end of the text: a block that got lines but no address.
    bool BlockOpen() const { return blockOpen_; }

private:
    const DownloadSettingsBlock& programWide_;
    QueueTextSink& sink_;
    DownloadSettingsBlock block_;
    int isOk_ = 0;
    QueueFileState state_;
    bool blockOpen_ = false;
};

}  // namespace

bool ReadQueueText(std::string_view text, const DownloadSettingsBlock& programWide,
                   QueueTextSink& sink) {
    Reader reader(programWide, sink);
    std::string line;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t lf = text.find('\n', pos);
        // A last line without a line feed is read like the others.
        if (lf == std::string_view::npos) lf = text.size();
        line.clear();
        // Carriage returns are dropped wherever they stand, so CR LF and LF files read alike.
        for (std::size_t i = pos; i < lf; ++i)
            if (text[i] != '\r') line.push_back(text[i]);
        if (!reader.Line(Trim(line))) return false;
        pos = lf + 1;
    }
    // Reached only when the whole text was read; a reading stopped by the sink does not report its
    // open block.
    if (reader.BlockOpen()) sink.OnUnfinishedBlock();
    return true;
}

void WriteQueueHeader(std::string& out) {
    out += "; Created by ";
    out += VersionText();
    out += "\r\n";
}

void WriteQueueEntry(std::string& out, const std::string& url, const DownloadSettingsBlock& s,
                     bool isOk, const QueueFileState& state) {
    out += "\r\n";
    // Through the text-line writer so that a line break inside an address
    // cannot smuggle a line of its own into the file.
    std::string address;
    WriteTextLine(address, "", url);  // "=" address CR LF
    out += ";******** Settings for ";
    // Starting at index 1 drops the "=" that the empty name left, and the line break kept from
    // WriteTextLine ends the comment.
    out.append(address, 1, std::string::npos);
    s.url.WriteValues(out);
    // Without the flag these groups are not written, so on reading they take the program-wide
    // values of that time.
    if (s.url.Advanced) {
        s.general.WriteValues(out);
        s.proxy.WriteValues(out);
        s.ftp.WriteValues(out);
        s.http.WriteValues(out);
    }
    WriteShownCounters(out, state.shown);
    if (!state.localFile.empty()) WriteTextLine(out, "_LocalFile", state.localFile);
    if (!state.validator.empty()) WriteTextLine(out, "_Validator", state.validator);
    WriteIntLine(out, "_IsOk", isOk ? 1 : 0);
    // Must stay last: a value written after it would be read into the next download's block.
    WriteTextLine(out, "Url", url);
}

bool IsOldQueueFormat(std::string_view firstBytes) {
    if (firstBytes.size() < 4) return false;
    std::uint32_t n = 0;
    // Going from byte 3 down to byte 0 makes the first byte the lowest: 104, 0, 0, 0 gives 104 and
    // counts as old. Four printable characters give at least 0x20000000, so ordinary text does
    // not.
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(firstBytes[i]);
    return n < 105;
}

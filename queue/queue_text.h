#pragma once
// The one line format of queue files, URL lists and hand-off payloads: blocks
// of "Name=value" lines, each closed by the address of its download.
// The reader accepts more than the writer produces so that lists made by hand
// or by other programs load too.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/download.h"  // DownloadSettingsBlock: the five groups of a download

// What a queue keeps of a download besides its settings: "_LocalFile",
// "_Validator" and what the row showed ("_Size", "_Elapsed", "_Attempt" ...).
using QueueFileState = RestoredDownload;

// What the reader hands on; the document decides about duplicates.
class QueueTextSink {
public:
    virtual ~QueueTextSink() = default;
    // A block closed by its address. isOk is the block's "_IsOk" value.
    virtual void OnQueueDownload(const std::string& url, int isOk,
                                 const DownloadSettingsBlock& settings) = 0;
    // The same with the block's local file state (empty values when the
    // block names none).
    virtual void OnQueueEntry(const std::string& url, int isOk, const DownloadSettingsBlock& settings,
                              const QueueFileState& state) {
        (void)state;
        OnQueueDownload(url, isOk, settings);
    }
    // A line the format does not know (trimmed). true: go on with the next line.
    virtual bool OnInvalidQueueLine(const std::string& line) = 0;
    // The text ended inside a block: its lines had no address after them.
    virtual void OnUnfinishedBlock() {}
};

// Reads text in one pass. Each block starts from a copy of programWide, which
// itself is never changed. false when the sink stopped the reading at an
// invalid line (the block being read is then dropped).
bool ReadQueueText(std::string_view text, const DownloadSettingsBlock& programWide,
                   QueueTextSink& sink);

// The first line of a written queue: "; Created by " and the version text.
void WriteQueueHeader(std::string& out);
// One download: its comment, its address block (the advanced groups only when
// its Advanced flag is on), "_LocalFile=" and "_Validator=" when not empty,
// "_IsOk=" and its "Url=" line.
void WriteQueueEntry(std::string& out, const std::string& url, const DownloadSettingsBlock& settings,
                     bool isOk, const QueueFileState& state = {});

// True for the binary queue format of old versions: at least 4 bytes whose
// little-endian 32-bit value is below 105.
bool IsOldQueueFormat(std::string_view firstBytes);

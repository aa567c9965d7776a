#pragma once
// How a download is tried and written: attempts, partial files, read size.

#include <string>
#include <string_view>

struct GeneralSettings {
    static constexpr const char* kSection = "Settings\\General";
    // The range of BlockSize that the settings page allows.
    static constexpr int kMinBlockSize = 32;
    static constexpr int kMaxBlockSize = 650000;
    // Connections per file, and the smallest piece a file is cut into for them.
    static constexpr int kMaxConnections = 16;
    static constexpr int kMinMinPieceSize = 16384;  // also the least the engine uses

    int DeleteAfterDownload = 0;
    int HideFiles = 1;
    int AutoRestart = 1;
    int AutoStart = 1;
    int TryCount = 100;  // 0: no limit
    int NoOverWrite = 0;
    int SetTime = 1;
    int BlockSize = 1000;  // bytes per network read
    int TryDelay = 30;     // seconds between attempts
    int Connections = 1;   // 1: one request per attempt, as it always was
    int MinPieceSize = 1048576;

    void Load();
    bool Save() const;
    // Takes one "Name=value" line of queue text; false when name is not ours.
    bool ParseValue(std::string_view name, std::string_view value);
    void WriteValues(std::string& out) const;

    bool operator==(const GeneralSettings&) const = default;
};

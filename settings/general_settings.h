#pragma once
// How a download is tried and written: attempts, partial files, read size.

#include <string>
#include <string_view>

struct GeneralSettings {
    static constexpr const char* kSection = "Settings\\General";
    // The range of BlockSize that the settings page allows.
    static constexpr int kMinBlockSize = 32;
    static constexpr int kMaxBlockSize = 650000;

    int DeleteAfterDownload = 0;
    int HideFiles = 1;
    int AutoRestart = 1;
    int AutoStart = 1;
    int TryCount = 100;  // 0: no limit
    int NoOverWrite = 0;
    int SetTime = 1;
    int BlockSize = 1000;  // bytes per network read
    int TryDelay = 30;     // seconds between attempts

    void Load();
    bool Save() const;
    // Takes one "Name=value" line of queue text; false when name is not ours.
    bool ParseValue(std::string_view name, std::string_view value);
    void WriteValues(std::string& out) const;

    bool operator==(const GeneralSettings&) const = default;
};

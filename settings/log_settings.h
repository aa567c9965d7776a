#pragma once
// Size of each download's own log.

struct LogSettings {
    static constexpr const char* kSection = "Settings\\Log";

    int MaxLogLines = 100;  // taken by a download when it is created

    void Load();
    bool Save() const;

    bool operator==(const LogSettings&) const = default;
};

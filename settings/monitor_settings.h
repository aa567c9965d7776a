#pragma once
// The clipboard monitor: what it adds and whether it asks first.

#include <string>

struct MonitorSettings {
    static constexpr const char* kSection = "Settings";

    int MonitorClipboard = 0;
    int PasteConfirm = 1;
    // Extensions with their dot, separated by ";", "," or blanks.
    std::string IgnoreExt = ".htm,.html,.asp";

    void Load();
    bool Save() const;

    bool operator==(const MonitorSettings&) const = default;
};

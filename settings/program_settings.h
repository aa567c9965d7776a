#pragma once
// Program behaviour: sounds and notifications, exit rules, queue auto-save, the main window.

struct ProgramSettings {
    static constexpr const char* kSection = "Settings";

    int DisableSounds = 0;
    int ExitNoActive = 0;
    int ExitNoActiveTime = 600;  // seconds
    int ExitNoData = 0;
    int ExitNoDataTime = 600;  // seconds
    int AutoSave = 1;
    int AutoSaveInterval = 5;  // minutes
    int CloseAsMinimize = 1;
    int OneInstance = 1;
    int UpdateDescription = 0;
    int DesktopNotices = 1;  // a notification when a download or the queue ends

    void Load();
    bool Save() const;

    bool operator==(const ProgramSettings&) const = default;
};

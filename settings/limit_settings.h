#pragma once
// How many downloads run at once and the traffic allowance of the two
// limited traffic modes (the high priority mode has no limit).

struct LimitSettings {
    static constexpr const char* kSection = "Settings";

    int MaxActive = 5;
    int LimitSuspend = 200;       // bytes per second, suspended mode
    int LimitCooperative = 1000;  // bytes per second, cooperative mode

    void Load();
    bool Save() const;

    bool operator==(const LimitSettings&) const = default;
};

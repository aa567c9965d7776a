#pragma once
// FTP connections and the expansion of wildcard and folder addresses.

#include <string>
#include <string_view>

// Password of anonymous logins until the settings give another.
inline constexpr const char* kDefaultAnonymousPassword = "user-1-3-0-157@halvo.invalid";

struct FtpSettings {
    static constexpr const char* kSection = "Settings\\FTP";

    int CreateDirs = 1;
    int IncludeSubdirs = 1;
    int NotSendQuit = 0;
    int FtpTimeOut = 300;  // seconds
    int AsciiMode = 0;
    int PasvMode = 0;
    // Sent for logins without a password; kept in the store only, never in
    // queue files.
    std::string AnonymousPassword = kDefaultAnonymousPassword;

    void Load();
    bool Save() const;
    bool ParseValue(std::string_view name, std::string_view value);
    void WriteValues(std::string& out) const;

    bool operator==(const FtpSettings&) const = default;
};

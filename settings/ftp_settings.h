#pragma once
// FTP connections and the expansion of wildcard and folder addresses.

#include <string>
#include <string_view>

struct FtpSettings {
    static constexpr const char* kSection = "Settings\\FTP";

    int CreateDirs = 1;
    int IncludeSubdirs = 1;
    int NotSendQuit = 0;
    int FtpTimeOut = 300;  // seconds
    int AsciiMode = 0;
    int PasvMode = 0;

    void Load();
    bool Save() const;
    bool ParseValue(std::string_view name, std::string_view value);
    void WriteValues(std::string& out) const;

    bool operator==(const FtpSettings&) const = default;
};

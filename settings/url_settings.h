#pragma once
// A download's address block: where it comes from, where it goes, and the
// login for its server. Program-wide it only seeds new downloads.

#include <string>
#include <string_view>

struct UrlSettings {
    static constexpr const char* kSection = "Settings\\Url";

    std::string Url;
    std::string Info;     // free text of the list's Info column
    std::string StoreIn;  // folder of the local file
    std::string SaveAs;   // local file name; empty: from the URL
    int Advanced = 0;     // the download uses its own advanced groups
    int Login = 0;        // send UserName and Password to the server
    std::string Password;  // protected in the store
    std::string UserName;
    // The sum the file is to have, "sha-256=HEX" (engine/checksum.h); the
    // text form carries it only when it is set.
    std::string Checksum;
    // A download made from a Metalink: the other addresses of its file by
    // priority (blank-separated), the sums of its pieces (engine/piece_sums.h)
    // and the file's size in bytes. Only in the text form, when set.
    std::string Mirrors;
    std::string Pieces;
    std::string Size;

    void Load();
    bool Save() const;
    // Url is not taken here: queue text gives the address on its "Url=" line.
    bool ParseValue(std::string_view name, std::string_view value);
    void WriteValues(std::string& out) const;

    bool operator==(const UrlSettings&) const = default;
};

#pragma once
// Which columns the download list shows, how wide they are, and how sizes
// and times are written in them.

inline constexpr int kColumnCount = 13;

struct DefaultColumn {
    const char* shownName;  // store value name of the "shown" flag
    int shown;
    const char* widthName;  // store value name of the width in pixels
    int width;
};

// The built-in columns, in the order of the record (not of the list). The
// options page's Reset restores them and both formats. The widths fit what
// the columns show in the readable units ("999.9 kB/s", a bar with "100%").
inline constexpr DefaultColumn DefaultColumns[kColumnCount] = {
    {"Elapsed", 1, "WElapsed", 65},
    {"FileName", 1, "WFileName", 200},
    {"LocalFileSize", 1, "WLocalFileSize", 80},
    {"FileSize", 1, "WFileSize", 80},
    {"Info", 1, "WInfo", 300},
    {"Left", 1, "WLeft", 65},
    {"Pause", 1, "WPause", 46},
    {"Percent", 1, "WPercent", 90},
    {"Speed", 1, "WSpeed", 85},
    {"Try", 1, "WTry", 60},
    {"URL", 1, "WURL", 290},
    {"Status", 1, "WStatus", 170},
    {"Integrity", 0, "WIntegrity", 80},
};

struct ColumnSettings {
    static constexpr const char* kSection = "Settings\\Columns";

    // Index of each column in DefaultColumns and in Shown()/Width().
    enum Column { kElapsed, kFileName, kLocalFileSize, kFileSize, kInfo, kLeft,
                  kPause, kPercent, kSpeed, kTry, kUrl, kStatus, kIntegrity };

    int Elapsed = DefaultColumns[kElapsed].shown;
    int WElapsed = DefaultColumns[kElapsed].width;
    int FileName = DefaultColumns[kFileName].shown;
    int WFileName = DefaultColumns[kFileName].width;
    int LocalFileSize = DefaultColumns[kLocalFileSize].shown;
    int WLocalFileSize = DefaultColumns[kLocalFileSize].width;
    int FileSize = DefaultColumns[kFileSize].shown;
    int WFileSize = DefaultColumns[kFileSize].width;
    int Info = DefaultColumns[kInfo].shown;
    int WInfo = DefaultColumns[kInfo].width;
    int Left = DefaultColumns[kLeft].shown;
    int WLeft = DefaultColumns[kLeft].width;
    int Pause = DefaultColumns[kPause].shown;
    int WPause = DefaultColumns[kPause].width;
    int Percent = DefaultColumns[kPercent].shown;
    int WPercent = DefaultColumns[kPercent].width;
    int Speed = DefaultColumns[kSpeed].shown;
    int WSpeed = DefaultColumns[kSpeed].width;
    int Try = DefaultColumns[kTry].shown;
    int WTry = DefaultColumns[kTry].width;
    int URL = DefaultColumns[kUrl].shown;
    int WURL = DefaultColumns[kUrl].width;  // -1: the header text's width plus 15
    int Status = DefaultColumns[kStatus].shown;
    int WStatus = DefaultColumns[kStatus].width;
    int Integrity = DefaultColumns[kIntegrity].shown;
    int WIntegrity = DefaultColumns[kIntegrity].width;
    // Sizes and speeds (SizeFormat, settings/size_text.h): 0 "123456",
    // 1 "123 456", 2 "123K", 3 "1.5 MB", 4 "1.5 MiB".
    int NumberFormat = 3;
    int TimeFormat = 0;    // 0 "2:34:06", 1 "2:34"

    // The pair of column c (a Column).
    int& Shown(int c);
    int& Width(int c);
    int Shown(int c) const;
    int Width(int c) const;

    void Reset();  // every column of DefaultColumns and both formats
    void Load();
    bool Save() const;

    bool operator==(const ColumnSettings&) const = default;
};

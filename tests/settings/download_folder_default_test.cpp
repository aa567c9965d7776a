// The desktop's download folder as the XDG user folders file names it.
#include <gtest/gtest.h>

#include "settings/download_folder_default.h"

namespace {

TEST(DownloadFolderDefault, FromTheUserDirsFile) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"", "/home/u/Downloads/"},  // no file
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n",
         "/home/u/Téléchargements/"},
        {"# comment\n  XDG_DOWNLOAD_DIR=\"/data/dl\"\n", "/data/dl/"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/My \\\"Files\\\"\"\n", "/home/u/My \"Files\"/"},
        {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", "/home/u/"},  // the home folder itself, as chosen
        {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\n", "/home/u/b/"},
        {"XDG_DOWNLOAD_DIR=\"relative/dl\"\n", "/home/u/Downloads/"},  // not allowed by the format
        {"XDG_DOWNLOAD_DIR=\"$HOMEX/dl\"\n", "/home/u/Downloads/"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/unclosed\n", "/home/u/Downloads/"},
        {"#XDG_DOWNLOAD_DIR=\"/commented\"\n", "/home/u/Downloads/"},
    };
    for (const Case& c : cases) EXPECT_EQ(DownloadFolderFromUserDirs(c.text, "/home/u"), c.expected) << c.text;
}

}  // namespace

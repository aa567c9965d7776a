// The queue-text form of the travelling groups: line writers, value parsing,
// and the names and order WriteValues produces.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "settings/settings_groups.h"
#include "settings/value_text.h"

namespace {

// A "\r\n" or "\n\r" pair counts as one break, but two equal characters count as two, so "\n\n"
// gives two blanks. "a\r\n\r\nb" holds two pairs and also gives two. '=', ';' and tabs pass
// through unchanged.
TEST(WriteTextLineTest, EveryLineBreakBecomesOneBlank) {
    struct Case {
        std::string text;
        std::string line;
    } cases[] = {
        {"one\r\ntwo\n\rthree\rfour", "N=one two three four\r\n"},
        {"a\n\nb", "N=a  b\r\n"},
        {"a\r\rb", "N=a  b\r\n"},
        {"a\r\n\r\nb", "N=a  b\r\n"},
        {"\nedge\r", "N= edge \r\n"},
        {"x=1;y \t z", "N=x=1;y \t z\r\n"},
        {"", "N=\r\n"},
    };
    for (const Case& c : cases) {
        // The text starts non-empty to show that the writer appends and leaves earlier lines
        // alone.
        std::string out = "before\r\n";
        WriteTextLine(out, "N", c.text);
        // PrintToString shows the line breaks as escapes, so a failing row stays readable.
        EXPECT_EQ(out, "before\r\n" + c.line) << testing::PrintToString(c.text);
    }
}

TEST(WriteIntLineTest, SignedDecimal) {
    std::string out;
    WriteIntLine(out, "A", 0);
    WriteIntLine(out, "B", -5);
    WriteIntLine(out, "C", INT_MIN);
    WriteIntLine(out, "D", INT_MAX);
    EXPECT_EQ(out, "A=0\r\nB=-5\r\nC=-2147483648\r\nD=2147483647\r\n");
}

// Leading blanks and one sign are accepted, then digits up to the first other character. "- 5"
// gives 0 because the blank after the sign ends the number before any digit. Numbers beyond the
// range of int stop at its nearest limit and do not wrap.
TEST(ParseValueTest, IntegersReadLikeAtol) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"12", 12},         {"12abc", 12},       {"abc", 0},
        {"-5", -5},         {"", 0},             {"  \t+7", 7},
        {"- 5", 0},         {"007", 7},          {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN}, {"99999999999999999999", INT_MAX},
        {"-99999999999999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        GeneralSettings g;
        // True means that the name is known, not that the text was a number: "abc" is accepted too
        // and stores 0.
        EXPECT_TRUE(g.ParseValue("TryCount", c.text));
        EXPECT_EQ(g.TryCount, c.value) << '"' << c.text << '"';
    }
}

// ParseValue finds a name whatever its case, but the name must otherwise match in full. A refused
// name returns false and must leave the group as it was.
TEST(ParseValueTest, NamesIgnoreCaseAndUnknownNamesChangeNothing) {
    GeneralSettings g;
    EXPECT_TRUE(g.ParseValue("hidefiles", "0"));
    EXPECT_EQ(g.HideFiles, 0);

    ProxySettings p;
    EXPECT_TRUE(p.ParseValue("PROXYERROR", " a=b; c "));
    EXPECT_EQ(p.ProxyError, " a=b; c ");  // texts exactly as given

    UrlSettings u;
    // The copy lets one comparison at the end cover all the refused calls, whichever field they
    // might have touched.
    const UrlSettings before = u;
    EXPECT_FALSE(u.ParseValue("Url", "http://x/y"));
    EXPECT_FALSE(u.ParseValue("url", "http://x/y"));
    EXPECT_FALSE(u.ParseValue("TryCount", "5"));  // another group's name
    EXPECT_FALSE(u.ParseValue("UserName ", "x"));  // a trailing blank is part of the name
    EXPECT_FALSE(u.ParseValue("", "x"));
    EXPECT_EQ(u, before);

    HttpSettings h;
    EXPECT_TRUE(h.ParseValue("useragentstr", "Agent"));
    EXPECT_EQ(h.UserAgentStr, "Agent");
    FtpSettings f;
    EXPECT_FALSE(f.ParseValue("HttpTimeout", "1"));
    EXPECT_TRUE(f.ParseValue("pasvmode", "1"));
    EXPECT_EQ(f.PasvMode, 1);
}

// Gives the part of each line before its first '='. The text must end in "\r\n", since the next
// start is computed from the break just found.
std::vector<std::string> Names(const std::string& text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end - start);
        names.push_back(line.substr(0, line.find('=')));
        start = end + 2;
    }
    return names;
}

// Writes a group, feeds each line back through ParseValue and compares the result with the group.
// Cutting at the first '=' keeps later ones in the value: "UserAgentStr=A;B=C" gives the value
// "A;B=C".
template <class G>
void ExpectRoundTrip(const G& group) {
    std::string text;
    group.WriteValues(text);
    // Starts from the defaults, so a compared field that WriteValues leaves out must hold its
    // default in the group passed in, or the final comparison fails.
    G parsed{};
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end - start);
        const std::size_t eq = line.find('=');
        EXPECT_TRUE(parsed.ParseValue(line.substr(0, eq), line.substr(eq + 1))) << line;
        start = end + 2;
    }
    EXPECT_EQ(parsed, group);
}

// The lists fix both the names and their order, so a line added, dropped or moved in WriteValues
// fails here.
TEST(WriteValuesTest, NamesInTheOrderOfTheTextForm) {
    std::string text;
    GeneralSettings().WriteValues(text);
    EXPECT_EQ(Names(text), (std::vector<std::string>{"DeleteAfterDownload", "HideFiles", "TryCount",
                                                     "TryDelay", "AutoRestart", "AutoStart",
                                                     "NoOverWrite", "BlockSize", "SetTime", "Connections",
                                                     "MinPieceSize"}));
    // Emptied before each group, so that the names of one cannot mix with those of the next.
    text.clear();
    ProxySettings().WriteValues(text);
    EXPECT_EQ(Names(text),
              (std::vector<std::string>{"UseFtpProxy", "FtpProxyAddress", "FtpPassword",
                                        "FtpUserName", "FtpProxyType", "UseHttpProxy",
                                        "HttpProxyAddress", "HttpPassword", "HttpUserName",
                                        "ForceReload", "Rollback", "SmartRollback", "ProxyError"}));
    text.clear();
    UrlSettings url;
    // Set to a recognisable text, so that the search below also finds it under another name or
    // inside another value.
    url.Url = "http://never/written";
    url.WriteValues(text);
    EXPECT_EQ(Names(text), (std::vector<std::string>{"Info", "StoreIn", "SaveAs", "Advanced", "Login",
                                                     "Password", "UserName"}));
    EXPECT_EQ(text.find("never"), std::string::npos);
    text.clear();
    FtpSettings ftp;
    ftp.AnonymousPassword = "never@written";  // a setting of the program, not of a queue
    ftp.WriteValues(text);
    EXPECT_EQ(Names(text), (std::vector<std::string>{"FtpTimeOut", "PasvMode", "AsciiMode",
                                                     "NotSendQuit", "IncludeSubdirs", "CreateDirs"}));
    EXPECT_EQ(text.find("never"), std::string::npos);
    // The reading side is closed as well: a queue text that carries this name cannot replace the
    // program's own setting.
    EXPECT_FALSE(ftp.ParseValue("AnonymousPassword", "from@a.queue"));
    EXPECT_EQ(ftp.AnonymousPassword, "never@written");
    text.clear();
    HttpSettings().WriteValues(text);
    // Compares the whole text, which fixes the default values along with the names, such as a
    // timeout of 300.
    EXPECT_EQ(text, "HttpTimeout=300\r\nUserAgent=0\r\nUserAgentStr=\r\nCaFile=\r\nCaFolder=\r\nVerifyDigest=1\r\nKeepAlive=0\r\n");
}

TEST(WriteValuesTest, PasswordsTravelPlainAndEveryValueReadsBack) {
    // The seven texts all differ, so a value written under or read into the wrong name breaks the
    // round trip. The -9 takes a negative number through it.
    ProxySettings p{"E", "fpw", "fu", "hpw", "hu", 1, 1, 0, -9, "f:1", "h:2", 1, 1};
    std::string text;
    p.WriteValues(text);
    EXPECT_NE(text.find("FtpPassword=fpw\r\n"), std::string::npos);
    EXPECT_NE(text.find("HttpPassword=hpw\r\n"), std::string::npos);
    ExpectRoundTrip(p);
    ExpectRoundTrip(GeneralSettings{1, 0, 0, 0, -1, 1, 0, 650000, 0});
    // "info=x" and the "md5=" text contain an '=' of their own and have to come back whole.
    ExpectRoundTrip(UrlSettings{"", "info=x", "/d", "n", 1, 1, "pw", "us", "md5=900150983cd24fb0d6963f7d28e17f72"});
    ExpectRoundTrip(FtpSettings{0, 0, 1, 10, 1, 1});
    ExpectRoundTrip(HttpSettings{30, 6, "A;B=C", "/a b/ca.pem", "/certs", 0});
}

}  // namespace

// The options pages without a window: every bound control moves its value to
// the right setting (checked through the store), every range check refuses
// what it must with the framework's message, a refused value takes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "resources/strings.h"
#include "settings/options_pages.h"
#include "settings/trace_settings.h"
#include "settings/section_values.h"
#include "tests/platform/temp_env.h"

namespace {

using K = FieldKind;

// Drives the option pages through the field table each page publishes: a control id is turned into
// a position in Fields(), text goes in with SetFieldText and comes back with GetFieldText. Values
// then travel from a page through Store into a fresh settings group, and from there through Save
// to the store, where the first test reads them back by section and name. The rows of Bindings
// have to keep step with the pages: a bound field, one that is neither Static nor Button, fails
// that test when it has no row.
bool IsBound(FieldKind kind) { return kind != K::Static && kind != K::Button; }

// SetFieldText and GetFieldText take a position, while the tables here name controls by id, so
// each id is looked up first. The search stays within one page because ids repeat between pages:
// 1000 is AutoSaveInterval on the program page and Url on the URL page. An id the page lacks gives
// -1, which callers must rule out before they index Fields() with it.
int IndexOf(const COptionsPage& page, unsigned control) {
    const auto fields = page.Fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].control == control) return static_cast<int>(i);
    return -1;
}

// One bound control: what the user enters and where it must end up.
struct Binding {
    unsigned dialog;
    COptionsPage* page;
    // Unique only together with the page: 1034 appears on the program, general, proxy and FTP
    // pages.
    unsigned id;
    const char* section;
    // Must match the stored name exactly, including the two spaces in names such as "Level  1".
    const char* name;
    std::string input;  // a check's or choice's number as text for those kinds
    // Has to agree with the field being Masked; it also selects the reading through
    // ReadSecretValue after the save.
    bool secret = false;
};

class OptionsPagesTest : public TempEnvTest {
protected:
    // GoogleTest builds a new fixture for each test, so text entered in one test is not there in
    // the next. The tables keep pointers to the pages in this member, which is valid because it
    // outlives the test body.
    OptionsPages pages_;

    // Saves every page's values to the store, as OnOptions does after OK.
    void SaveAll() {
        // The same three steps serve each page: a default group, Store to lay the page's values
        // over it, Save to write it. Saving the group without Store would write its defaults.
        ProgramSettings program;  pages_.program.Store(program);  program.Save();
        MonitorSettings monitor;  pages_.monitor.Store(monitor);  monitor.Save();
        LimitSettings limits;     pages_.limits.Store(limits);    limits.Save();
        LogSettings log;
        TraceSettings trace;
        // The log page feeds two groups, since its line limit belongs to Settings\Log and its
        // trace fields to Debug. Both need their own Save, or half of the page's rows would not be
        // found in the store.
        pages_.log.Values().Store(log, trace);
        log.Save();
        trace.Save();
        UrlSettings url;          pages_.url.Store(url);          url.Save();
        GeneralSettings general;  pages_.general.Store(general);  general.Save();
        ProxySettings proxy;      pages_.proxy.Store(proxy);      proxy.Save();
        FtpSettings ftp;          pages_.ftp.Store(ftp);          ftp.Save();
        HttpSettings http;        pages_.http.Store(http);        http.Save();
        ColumnSettings columns;   pages_.columns.Store(columns);  columns.Save();
    }

    // Each row's input must be text that GetFieldText gives back unchanged, and for checks,
    // choices and numbers also text that std::stoi can read. It should differ from the default
    // too, or a value that was never moved could pass: TryCount gets 5 where an empty store gives
    // 100.
    std::vector<Binding> Bindings() {
        const char* S = "Settings";
        std::vector<Binding> b = {
            {150, &pages_.program, 1080, S, "ExitNoActive", "1"},
            {150, &pages_.program, 1083, S, "ExitNoActiveTime", "1234"},
            {150, &pages_.program, 1081, S, "ExitNoData", "1"},
            {150, &pages_.program, 1082, S, "ExitNoDataTime", "99"},
            {150, &pages_.program, 1034, S, "AutoSave", "0"},
            {150, &pages_.program, 1000, S, "AutoSaveInterval", "-3"},
            {150, &pages_.program, 1100, S, "CloseAsMinimize", "0"},
            {150, &pages_.program, 1102, S, "OneInstance", "0"},
            {150, &pages_.program, 1101, S, "UpdateDescription", "1"},
            {150, &pages_.program, 1044, S, "DisableSounds", "1"},
            {174, &pages_.monitor, 1033, S, "MonitorClipboard", "1"},
            {174, &pages_.monitor, 1002, S, "IgnoreExt", ".zip;.exe"},
            {174, &pages_.monitor, 1098, S, "PasteConfirm", "0"},
            {172, &pages_.limits, 1041, S, "MaxActive", "7"},
            {172, &pages_.limits, 1076, S, "LimitCooperative", "5000"},
            {172, &pages_.limits, 1077, S, "LimitSuspend", "50"},
            {166, &pages_.log, 1086, "Settings\\Log", "MaxLogLines", "250"},
            {166, &pages_.log, 1201, "Debug", "Level  1", "1"},
            {166, &pages_.log, 1202, "Debug", "Level  2", "1"},
            {166, &pages_.log, 1208, "Debug", "Level  8", "1"},
            {166, &pages_.log, 1209, "Debug", "Level  9", "1"},
            {166, &pages_.log, 1210, "Debug", "LogFileName", "/var/tmp/halvo-trace.log"},
            {166, &pages_.log, 1211, "Debug", "MarkInterval", "60"},
            {147, &pages_.url, 1000, "Settings\\Url", "Url", "http://h/seed"},
            {147, &pages_.url, 1085, "Settings\\Url", "Info", "about it"},
            {147, &pages_.url, 1004, "Settings\\Url", "StoreIn", "/srv/in/"},
            {147, &pages_.url, 1112, "Settings\\Url", "SaveAs", "name.bin"},
            {147, &pages_.url, 1088, "Settings\\Url", "Login", "1"},
            {147, &pages_.url, 1001, "Settings\\Url", "UserName", "me"},
            {147, &pages_.url, 1002, "Settings\\Url", "Password", "url-secret", true},
            {147, &pages_.url, 1113, "Settings\\Url", "Advanced", "1"},
            {147, &pages_.url, 1114, "Settings\\Url", "Checksum", "md5=900150983cd24fb0d6963f7d28e17f72"},
            {107, &pages_.general, 1019, "Settings\\General", "AutoStart", "0"},
            {107, &pages_.general, 1010, "Settings\\General", "AutoRestart", "0"},
            {107, &pages_.general, 1011, "Settings\\General", "TryCount", "5"},
            {107, &pages_.general, 1001, "Settings\\General", "TryDelay", "9"},
            {107, &pages_.general, 1079, "Settings\\General", "NoOverWrite", "1"},
            {107, &pages_.general, 1033, "Settings\\General", "SetTime", "0"},
            {107, &pages_.general, 1034, "Settings\\General", "HideFiles", "0"},
            {107, &pages_.general, 1012, "Settings\\General", "DeleteAfterDownload", "1"},
            {107, &pages_.general, 1078, "Settings\\General", "BlockSize", "4096"},
            {107, &pages_.general, 1080, "Settings\\General", "Connections", "8"},
            {107, &pages_.general, 1081, "Settings\\General", "MinPieceSize", "65536"},
            {144, &pages_.proxy, 1033, "Settings\\Proxy", "UseHttpProxy", "1"},
            {144, &pages_.proxy, 1032, "Settings\\Proxy", "HttpProxyAddress", "web:3128"},
            {144, &pages_.proxy, 1090, "Settings\\Proxy", "HttpUserName", "hu"},
            {144, &pages_.proxy, 1091, "Settings\\Proxy", "HttpPassword", "http-secret", true},
            {144, &pages_.proxy, 1017, "Settings\\Proxy", "ForceReload", "1"},
            {144, &pages_.proxy, 1034, "Settings\\Proxy", "UseFtpProxy", "1"},
            {144, &pages_.proxy, 1031, "Settings\\Proxy", "FtpProxyAddress", "gate:21"},
            {144, &pages_.proxy, 1092, "Settings\\Proxy", "FtpUserName", "fu"},
            {144, &pages_.proxy, 1093, "Settings\\Proxy", "FtpPassword", "ftp-secret", true},
            {144, &pages_.proxy, 1021, "Settings\\Proxy", "FtpProxyType", "1"},
            {144, &pages_.proxy, 1011, "Settings\\Proxy", "Rollback", "300"},
            {144, &pages_.proxy, 1013, "Settings\\Proxy", "SmartRollback", "0"},
            {144, &pages_.proxy, 1035, "Settings\\Proxy", "ProxyError", "Squid,<html>"},
            {148, &pages_.ftp, 1037, "Settings\\FTP", "FtpTimeOut", "60"},
            {148, &pages_.ftp, 1043, "Settings\\FTP", "AsciiMode", "1"},
            {148, &pages_.ftp, 1034, "Settings\\FTP", "PasvMode", "1"},
            {148, &pages_.ftp, 1033, "Settings\\FTP", "NotSendQuit", "1"},
            {148, &pages_.ftp, 1014, "Settings\\FTP", "IncludeSubdirs", "0"},
            {148, &pages_.ftp, 1016, "Settings\\FTP", "CreateDirs", "0"},
            {175, &pages_.http, 1093, S, "HttpTimeout", "60"},
            {175, &pages_.http, 1087, S, "UserAgent", "6"},
            {175, &pages_.http, 1094, S, "UserAgentStr", "Agent/1.0"},
            {175, &pages_.http, 1110, S, "CaFile", "/etc/halvo/ca.pem"},
            {175, &pages_.http, 1111, S, "CaFolder", "/etc/halvo/certs"},
            {175, &pages_.http, 1115, S, "VerifyDigest", "0"},
            {175, &pages_.http, 1120, S, "KeepAlive", "1"},
            {152, &pages_.columns, 1087, "Settings\\Columns", "NumberFormat", "2"},
            {152, &pages_.columns, 1090, "Settings\\Columns", "TimeFormat", "1"},
        };
        // Each column has one control for being shown and another for its width, and the ids
        // follow no common order: FileSize uses 1049 and 1055, LocalFileSize 1044 and 1056. A row
        // here becomes two bindings.
        const struct {
            unsigned check;
            const char* shown;
            unsigned width;
            const char* widthName;
        } columns[] = {{1048, "FileName", 1041, "WFileName"}, {1049, "FileSize", 1055, "WFileSize"},
                       {1044, "LocalFileSize", 1056, "WLocalFileSize"}, {1046, "Percent", 1057, "WPercent"},
                       {1050, "Elapsed", 1058, "WElapsed"},       {1047, "Left", 1059, "WLeft"},
                       {1051, "Speed", 1060, "WSpeed"},           {1052, "Pause", 1061, "WPause"},
                       {1053, "Try", 1062, "WTry"},               {1054, "URL", 1063, "WURL"},
                       {1064, "Info", 1065, "WInfo"}};
        // Counts up so that no two columns get the same width: FileName gets 11, FileSize 12, and
        // so on to 21 for Info. Two width controls wired to each other's setting therefore show up
        // when the values are read back.
        int width = 11;
        for (const auto& c : columns) {
            b.push_back({152, &pages_.columns, c.check, "Settings\\Columns", c.shown, "0"});
            b.push_back({152, &pages_.columns, c.width, "Settings\\Columns", c.widthName, std::to_string(width++)});
        }
        return b;
    }
};

// Works in two passes with a single save between them. As all values are entered before any is
// read from the store, a field that overwrites another one's setting is caught as well.
TEST_F(OptionsPagesTest, EveryFieldMovesItsValueToItsSetting) {
    // Keyed by page and control, because the control number alone would let a row of one page
    // count for a field of another.
    std::set<std::pair<const COptionsPage*, unsigned>> covered;
    const std::vector<Binding> bindings = Bindings();
    for (const Binding& b : bindings) {
        SCOPED_TRACE(b.name);
        ASSERT_EQ(b.page->DialogId(), b.dialog);
        const int index = IndexOf(*b.page, b.id);
        // ASSERT leaves the test here, before a -1 could be used as an index. The second loop
        // relies on this and looks the same ids up without checking.
        ASSERT_GE(index, 0);
        const FieldDef& field = b.page->Fields()[index];
        ASSERT_TRUE(IsBound(field.kind));
        EXPECT_EQ(field.kind == K::Masked, b.secret) << "passwords, and only they, are masked";
        const FieldCheck check = b.page->SetFieldText(index, b.input);
        ASSERT_TRUE(check.ok) << check.message;
        EXPECT_EQ(b.page->GetFieldText(index), b.input) << "the field shows what was taken";
        covered.insert({b.page, b.id});
    }
    // The opposite direction of the loop above: that one proves each row has a field, this one
    // that each bound field has a row. A control added to a page without a binding fails here with
    // its dialog and control number.
    for (COptionsPage* page : pages_.Tabs())
        for (const FieldDef& field : page->Fields()) {
            if (IsBound(field.kind)) {
                EXPECT_TRUE(covered.count({page, field.control})) << page->DialogId() << ":" << field.control;
            }
        }
    SaveAll();

    for (const Binding& b : bindings) {
        SCOPED_TRACE(b.name);
        const FieldKind kind = b.page->Fields()[IndexOf(*b.page, b.id)].kind;
        if (kind == K::Check || kind == K::Choice || kind == K::Number) {
            // The fallback -12345 is no row's input, so a value missing from the store cannot pass
            // for a stored one.
            EXPECT_EQ(ReadIntValue(b.section, b.name, -12345), std::stoi(b.input));
        } else if (b.secret) {
            // A secret is read twice: opened, it must equal the input, and read as plain text it
            // must not.
            EXPECT_EQ(ReadSecretValue(b.section, b.name, ""), b.input);
            EXPECT_NE(ReadTextValue(b.section, b.name, ""), b.input) << "stored in clear";
        } else {
            EXPECT_EQ(ReadTextValue(b.section, b.name, ""), b.input);
        }
    }
}

// The five pages that only the options dialog has; the shared five are
// checked with the property sheet's pages.
TEST_F(OptionsPagesTest, RangeChecksOfTheProgramWidePages) {
    // Expected for input that is no whole number or does not fit the field's type: "12abc" is
    // refused although it begins with digits, and so is 99999999999, which exceeds 32 bits.
    const std::string integer = "Please enter an integer.";
    // Expected for a number that was understood but lies outside the limits. For control 1082 that
    // includes 4294967295, which fits 32 bits only as an unsigned number.
    auto between = [](const char* a, const char* b) {
        return std::string("Please enter an integer between ") + a + " and " + b + ".";
    };
    // The limits themselves are accepted: control 1086 refuses 99 and takes 100, and 1077 takes 0
    // but refuses 100001. The controls 1041, 1000 and 1063 have no lower limit at zero, so
    // negative numbers pass there.
    const struct {
        COptionsPage* page;
        unsigned id;
        std::string input;
        std::string message;  // empty: accepted
    } cases[] = {
        {&pages_.limits, 1041, "0", ""},
        {&pages_.limits, 1041, "-4", ""},
        {&pages_.limits, 1041, "abc", integer},
        {&pages_.limits, 1041, "12abc", integer},
        {&pages_.limits, 1041, "99999999999", integer},
        {&pages_.limits, 1076, "0", between("1", "2147483647")},
        {&pages_.limits, 1076, "2147483647", ""},
        {&pages_.limits, 1077, "100001", between("0", "100000")},
        {&pages_.limits, 1077, "0", ""},
        {&pages_.program, 1000, "-1", ""},
        {&pages_.program, 1083, "9", between("10", "600000000")},
        {&pages_.program, 1083, "600000001", between("10", "600000000")},
        {&pages_.program, 1083, "-1", between("10", "600000000")},
        {&pages_.program, 1082, "10", ""},
        {&pages_.program, 1082, "-1", between("10", "2147483647")},
        {&pages_.program, 1082, "4294967295", between("10", "2147483647")},
        {&pages_.log, 1086, "99", between("100", "2147483647")},
        {&pages_.log, 1086, "100", ""},
        {&pages_.log, 1211, "86401", between("0", "86400")},
        {&pages_.columns, 1063, "-1", ""},
        {&pages_.columns, 1063, "wide", integer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.page->DialogId()) + ":" + std::to_string(c.id) + " '" + c.input + "'");
        const int index = IndexOf(*c.page, c.id);
        ASSERT_GE(index, 0);
        // Serves both outcomes: a refused input must leave this text in place, and an accepted one
        // is replaced by it again.
        const std::string before = c.page->GetFieldText(index);
        const FieldCheck check = c.page->SetFieldText(index, c.input);
        if (c.message.empty()) {
            EXPECT_TRUE(check.ok) << check.message;
            // Puts the old text back, so that the next case for the same page does not start from
            // this one's input.
            c.page->SetFieldText(index, before);
            continue;
        }
        EXPECT_FALSE(check.ok);
        EXPECT_EQ(check.message, c.message);
        EXPECT_EQ(c.page->GetFieldText(index), before) << "a refused value changes nothing";
    }
}

TEST_F(OptionsPagesTest, ResetRestoresTheDefaultColumnsAndEveryTextIsThere) {
    // Moves the columns and both formats off their defaults first; on an untouched page a Reset
    // that did nothing would pass.
    ColumnSettings changed;
    for (int i = 0; i < kColumnCount; ++i) {
        changed.Shown(i) = 0;
        changed.Width(i) = 3;
    }
    changed.NumberFormat = 2;
    changed.TimeFormat = 1;
    pages_.columns.Fill(changed);
    pages_.columns.Reset();
    EXPECT_EQ(pages_.columns.Values(), ColumnSettings{});

    // Compared as a vector, so the order of the tabs is checked along with their captions.
    std::vector<std::string> captions;
    for (COptionsPage* page : pages_.Tabs()) captions.push_back(page->Caption());
    EXPECT_EQ(captions, (std::vector<std::string>{"Program", "Clipboard monitor", "Limits", "Log", "URL",
                                                  "Download", "Proxy", "FTP", "HTTP", "Columns"}));
    // Every text a field shows is in the dialog's resource.
    for (COptionsPage* page : pages_.Tabs()) {
        const unsigned dialog = page->DialogId();
        for (const FieldDef& f : page->Fields()) {
            // Checks and buttons carry their caption under their own control id. Other kinds are
            // described through label, suffix and group, which are checked next.
            if (f.kind == K::Check || f.kind == K::Button) {
                EXPECT_NE(LoadDialogText(dialog, f.control), "") << dialog << ":" << f.control;
            }
            for (unsigned text : {f.label, f.suffix, f.group}) {
                // Zero means the field has no such text, so there is nothing to look up.
                if (text) {
                    EXPECT_NE(LoadDialogText(dialog, text), "") << dialog << ":" << text;
                }
            }
            for (unsigned option : f.options) {
                // Id 1099 is exempt from the lookup; any other option must have a text in the
                // dialog.
                if (option != 1099) {
                    EXPECT_NE(LoadDialogText(dialog, option), "") << dialog << ":" << option;
                }
            }
        }
    }
}

}  // namespace

// The tray icon's logic against a recording notification area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/tray/tray_icon.h"

namespace {

// One request to the notification area, kept with all its values so that a whole sequence can be
// compared at once.
struct Call {
    ITrayHost::Action action;
    int icon;
    std::string tooltip;
    unsigned flags;
    bool operator==(const Call&) const = default;
};

// Stands in for the notification area. A test can make it disappear through one switch, or keep it
// present but refusing through the other.
class RecordingHost : public ITrayHost {
public:
    bool Notify(Action action, unsigned id, int icon, const std::string& tooltip, unsigned flags) override {
        EXPECT_EQ(id, 153u);
        // The call is recorded before the answer is decided, so refused attempts are in the list
        // too. Tests clear it when they want to see only what follows.
        calls.push_back({action, icon, tooltip, flags});
        return available && accept;
    }
    bool IsAvailable() const override { return available; }
    std::vector<Call> calls;
    bool available = true;
    bool accept = true;
};

class RecordingWindow : public ITrayWindow {
public:
    void BringToForeground() override { events.push_back("foreground"); }
    void ShowTrayMenu(unsigned menu) override { events.push_back("menu " + std::to_string(menu)); }
    // Only menu 153 has a first command. The double-click case below expects exactly this number
    // to be sent.
    unsigned FirstMenuCommand(unsigned menu) override { return menu == 153 ? 32810 : 0; }
    void SendCommand(unsigned command) override { events.push_back("command " + std::to_string(command)); }
    std::vector<std::string> events;
};

constexpr unsigned kAll = ITrayHost::kIconFlag | ITrayHost::kTipFlag | ITrayHost::kMessageFlag;

TEST(TrayIcon, AddsModifiesAndRemovesTheIcon) {
    RecordingHost host;
    RecordingWindow window;
    {
        // The inner block ends the icon's life while the host still exists, so the removal made by
        // the destructor can be checked afterwards.
        CTrayIcon tray(host, 153);
        EXPECT_EQ(tray.Tooltip(), "");  // string 153 does not exist
        EXPECT_TRUE(tray.SetIcon(0));   // nothing shown: nothing to do
        EXPECT_TRUE(host.calls.empty());

        EXPECT_TRUE(tray.SetIcon(154));
        // Setting the window makes no call by itself. Its effect appears in the next change, whose
        // flags then include the message flag.
        tray.SetNotificationWindow(&window, 1027);
        EXPECT_TRUE(tray.SetIcon(155, "Open Halvo - Default"));
        EXPECT_TRUE(tray.IsShown());
        // The flags name only what is present: the add has neither tooltip nor window and carries
        // the icon flag alone, while the later change carries all three.
        EXPECT_EQ(host.calls, (std::vector<Call>{{ITrayHost::kAdd, 154, "", ITrayHost::kIconFlag},
                                                 {ITrayHost::kModify, 155, "Open Halvo - Default", kAll}}));
        host.calls.clear();
    }
    // The removal passes icon 0 without the icon flag, but still the last tooltip.
    EXPECT_EQ(host.calls, (std::vector<Call>{{ITrayHost::kDelete, 0, "Open Halvo - Default",
                                              ITrayHost::kTipFlag | ITrayHost::kMessageFlag}}));
}

TEST(TrayIcon, TooltipIsCutAndAnUnchangedOneCostsNothing) {
    RecordingHost host;
    CTrayIcon tray(host, 153);
    ASSERT_TRUE(tray.SetIcon(154));
    std::string longText(100, 'x');
    // Distinct leading characters make the text differ from end to end, so keeping the wrong 63
    // characters would be noticed.
    longText.replace(0, 10, "0123456789");
    EXPECT_TRUE(tray.SetTooltip(longText));
    EXPECT_EQ(tray.Tooltip(), longText.substr(0, 63));
    EXPECT_EQ(host.calls.back().tooltip.size(), 63u);
    std::size_t calls = host.calls.size();
    EXPECT_TRUE(tray.SetTooltip(longText));
    // The stored tooltip is the cut one, so both the long text and its first 63 characters count
    // as unchanged and cause no call.
    EXPECT_TRUE(tray.SetTooltip(longText.substr(0, 63)));
    EXPECT_EQ(host.calls.size(), calls);
}

TEST(TrayIcon, ComesBackWhenTheNotificationAreaReturns) {
    RecordingHost host;
    RecordingWindow window;
    CTrayIcon tray(host, 153);
    tray.SetNotificationWindow(&window, 1027);
    ASSERT_TRUE(tray.SetIcon(154, "idle"));
    EXPECT_TRUE(tray.CanHideWindow());

    // The tray host ends: a change fails, and the window may not hide.
    host.available = false;
    EXPECT_FALSE(tray.SetTooltip("downloading"));
    EXPECT_FALSE(tray.IsShown());
    EXPECT_FALSE(tray.CanHideWindow());
    // Each tick tries again, even with the same text, until it is back.
    EXPECT_FALSE(tray.SetTooltip("downloading"));
    host.available = true;
    host.calls.clear();
    EXPECT_TRUE(tray.SetTooltip("downloading"));
    // The icon number 154 was remembered through the outage. Since nothing is shown, the tooltip
    // change has to become an add with the full set of flags, not a modify.
    EXPECT_EQ(host.calls, (std::vector<Call>{{ITrayHost::kAdd, 154, "downloading", kAll}}));
    EXPECT_TRUE(tray.CanHideWindow());

    // A refused add leaves no icon; the next SetIcon adds again.
    host.accept = false;
    // Here the host is present but refuses, which must leave the same state as an absent one: not
    // shown.
    EXPECT_FALSE(tray.SetIcon(156));
    EXPECT_FALSE(tray.IsShown());
    host.accept = true;
    host.calls.clear();
    EXPECT_TRUE(tray.SetIcon(156));
    EXPECT_EQ(host.calls.front().action, ITrayHost::kAdd);
}

TEST(TrayIcon, RightClickShowsTheMenuAndDoubleClickOpensOrCloses) {
    RecordingHost host;
    RecordingWindow window;
    CTrayIcon tray(host, 153);
    // The result is 0 for a notification that was not handled and 1 for one that was.
    EXPECT_EQ(tray.HandleNotification(153, kTrayRightUp), 0);  // no window yet
    tray.SetNotificationWindow(&window, 1027);
    // The order of events matters: the window comes to the foreground before the menu opens or the
    // command is sent. The last case has another icon's id and is ignored although its message is
    // a double click.
    struct Case {
        unsigned id, message;
        int handled;
        std::vector<std::string> events;
    } cases[] = {
        {153, kTrayRightUp, 1, {"foreground", "menu 153"}},
        {153, kTrayLeftDoubleClick, 1, {"foreground", "command 32810"}},
        {153, kTrayLeftUp, 0, {}},
        {153, kTrayLeftDown, 0, {}},
        {153, kTrayRightDown, 0, {}},
        {153, kTrayMouseMove, 0, {}},
        {154, kTrayLeftDoubleClick, 0, {}},
    };
    for (const Case& c : cases) {
        // Without clearing, the events of earlier cases would add up and the comparison would
        // fail.
        window.events.clear();
        EXPECT_EQ(tray.HandleNotification(c.id, c.message), c.handled) << c.id << " " << c.message;
        EXPECT_EQ(window.events, c.events) << c.id << " " << c.message;
    }
}

TEST(TrayClickTracker, TwoPressesCloseTogetherAreADoubleClick) {
    CTrayClickTracker clicks;
    EXPECT_EQ(clicks.Press(1000, 400), kTrayLeftDown);
    // 300 ms after the first press is within the limit of 400. The pair is then used up, so the
    // press at 1350 counts as a first one although it comes only 50 ms later.
    EXPECT_EQ(clicks.Press(1300, 400), kTrayLeftDoubleClick);
    EXPECT_EQ(clicks.Press(1350, 400), kTrayLeftDown);  // a third press starts again
    EXPECT_EQ(clicks.Press(2000, 400), kTrayLeftDown);  // too late for the one before
    // The press at 2000 came 650 ms after the one before and became a new first press. A gap of
    // exactly 400 ms still counts as a double click.
    EXPECT_EQ(clicks.Press(2400, 400), kTrayLeftDoubleClick);
}

}  // namespace

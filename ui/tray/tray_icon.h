#pragma once
// CTrayIcon: the program's icon in the notification area, without a toolkit.
// It keeps what the icon should be (icon number, tooltip), adds, changes and
// removes it through a host, and turns the icon's mouse events into the tray
// menu or the main window's "Open/close" command.

#include <string>

// The notification area as CTrayIcon drives it (wxTaskBarIcon in the program,
// a recording double in tests).
class ITrayHost {
public:
    enum Action { kAdd, kModify, kDelete };
    static constexpr unsigned kIconFlag = 1, kTipFlag = 2, kMessageFlag = 4;
    virtual ~ITrayHost() = default;
    // One change of the icon; false when the notification area refused it
    // (or is not there).
    virtual bool Notify(Action action, unsigned id, int icon, const std::string& tooltip, unsigned flags) = 0;
    // True while a notification area runs that can show the icon.
    virtual bool IsAvailable() const = 0;
};

// The window that the icon's events go to.
class ITrayWindow {
public:
    virtual ~ITrayWindow() = default;
    virtual void BringToForeground() = 0;
    // The first popup of menu menuId at the mouse pointer, its first item shown
    // as the default; the chosen command goes to this window.
    virtual void ShowTrayMenu(unsigned menuId) = 0;
    // The command of the first item of menu menuId's first popup (0 when none).
    virtual unsigned FirstMenuCommand(unsigned menuId) = 0;
    virtual void SendCommand(unsigned command) = 0;
};

// The mouse messages of the icon's callback.
enum TrayMouse : unsigned {
    kTrayMouseMove = 0x200,
    kTrayLeftDown = 0x201,
    kTrayLeftUp = 0x202,
    kTrayLeftDoubleClick = 0x203,
    kTrayRightDown = 0x204,
    kTrayRightUp = 0x205,
};

class CTrayIcon {
public:
    // The icon number names the tray menu too; the first tooltip is the
    // string of that number, when there is one.
    CTrayIcon(ITrayHost& host, unsigned id);
    // Removes the icon from the tray.
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    static constexpr std::size_t kTooltipLength = 63;

    void SetNotificationWindow(ITrayWindow* window, unsigned message);
    // icon 0 removes the icon.
    bool SetIcon(int icon);
    bool SetIcon(int icon, const std::string& tooltip);
    bool SetIconHandle(int icon, const std::string* tooltip = nullptr);
    // Changes the tooltip when it differs; also adds the icon again when the
    // notification area lost it (it was away, or refused the last change).
    bool SetTooltip(const std::string& text);
    // 1 when the event was this icon's right button up or left double click.
    int HandleNotification(unsigned id, unsigned mouseMessage);

    bool IsShown() const { return shown_; }
    int Icon() const { return icon_; }
    const std::string& Tooltip() const { return tooltip_; }
    unsigned Id() const { return id_; }

    // Whether minimising may hide the main window: only while the icon is in a
    // notification area that runs, else the window could not be got back.
    bool CanHideWindow() const { return shown_ && host_.IsAvailable(); }

private:
    unsigned Flags(unsigned base) const;
    void StoreTooltip(const std::string& text);

    ITrayHost& host_;
    const unsigned id_;
    ITrayWindow* window_ = nullptr;
    unsigned message_ = 0;
    int icon_ = 0;         // the icon to show (kept while the tray is away)
    bool shown_ = false;   // the notification area holds it
    std::string tooltip_;
};

// Tells a double click from single presses where the notification area only
// reports each press of the left button.
class CTrayClickTracker {
public:
    // The mouse message of a press at time (milliseconds of any steady clock):
    // a double click when it follows the previous press within doubleClickMs.
    unsigned Press(long long timeMs, int doubleClickMs);

private:
    long long last_ = 0;
    bool pending_ = false;
};

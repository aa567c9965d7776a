#pragma once
// The tray icon on the desktop: CTrayIcon's host over wxTaskBarIcon (a status
// icon docked into the XEmbed notification area), and the main window's side
// of the icon's events.

#include <wx/bmpbndl.h>
#include <wx/taskbar.h>

#include <functional>
#include <memory>

#include "ui/tray/tray_icon.h"

class wxWindow;

class CWxTrayHost : public wxTaskBarIcon, public ITrayHost {
public:
    // Mouse events go to notify (the icon number and the mouse message);
    // commands of the tray menu go to window.
    CWxTrayHost(wxWindow* window, std::function<void(unsigned id, unsigned mouse)> notify);
    ~CWxTrayHost() override;

    bool Notify(Action action, unsigned id, int icon, const std::string& tooltip, unsigned flags) override;
    // True while an X11 notification area owns its selection on the screen.
    bool IsAvailable() const override;

    // Shows the first popup of menu menuId at the pointer.
    void ShowMenu(unsigned menuId);

protected:
    // The toolkit asks for the menu on a right click: the icon's logic decides.
    wxMenu* CreatePopupMenu() override;

private:
    wxMenu* BuildMenu(unsigned menuId);
    // The picture of icon, decoded once: the tick sets the icon every second.
    const wxBitmapBundle& IconBitmap(int icon);

    CTrayClickTracker clicks_;
    bool choosingMenu_ = false;
    unsigned menuToShow_ = 0;
    wxWindow* window_;
    std::function<void(unsigned, unsigned)> notify_;
    unsigned id_ = 0;
    // The last icon decoded, with the resource it came from (a language
    // switch may bring another).
    int bitmapIcon_ = -1;
    const void* bitmapSource_ = nullptr;
    wxBitmapBundle bitmap_;
};

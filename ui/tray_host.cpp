/*
 * Shows the icon through wxTaskBarIcon and reports its mouse events to notify_ under the number
 * given in the last Notify call. Left presses pass through clicks_ to find double clicks. A right
 * click arrives as CreatePopupMenu, which calls notify_ and relies on ShowMenu being called back
 * before notify_ returns.
 */
#include "ui/tray_host.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif

#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/time.h>
#include <wx/window.h>

#include <memory>
#include <string>

#include "resources/strings.h"
#include "ui/art.h"
#include "ui/menus.h"

CWxTrayHost::CWxTrayHost(wxWindow* window, std::function<void(unsigned, unsigned)> notify)
    : window_(window), notify_(std::move(notify)) {
    // The status icon reports each left press alone ("activate"); a double
    // click is two of them within the desktop's double-click time.
    Bind(wxEVT_TASKBAR_LEFT_DOWN, [this](wxTaskBarIconEvent&) {
        const long long now = wxGetLocalTimeMillis().GetValue();
        int doubleClick = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
        // The metric is -1 when the desktop does not tell it, and no second press could then count
        // as a double click.
        if (doubleClick <= 0) doubleClick = 400;
        notify_(id_, clicks_.Press(now, doubleClick));
    });
    // The tray menu's commands are the main window's.
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        // A fresh event carries only the command number and names the main window as its source,
        // in place of the menu.
        wxCommandEvent forwarded(wxEVT_MENU, event.GetId());
        forwarded.SetEventObject(window_);
        window_->GetEventHandler()->ProcessEvent(forwarded);
    });
}

CWxTrayHost::~CWxTrayHost() = default;

bool CWxTrayHost::Notify(Action action, unsigned id, int icon, const std::string& tooltip, unsigned flags) {
    id_ = id;
    if (action == kDelete) return RemoveIcon();
    if (!IsAvailable()) return false;
    // Refusing the change makes CTrayIcon follow with an add; SetIcon below would otherwise
    // install the icon under a modify.
    if (action == kModify && !IsIconInstalled()) return false;
    const wxString tip = (flags & kTipFlag) ? wxString::FromUTF8(tooltip) : wxString();
    return SetIcon(IconBitmap(icon), tip);
}

const wxBitmapBundle& CWxTrayHost::IconBitmap(int icon) {
    const void* source = LoadIcon(static_cast<unsigned>(icon));
    // The number alone is not enough: the same icon number can come from another resource, which
    // shows as a different pointer.
    if (icon != bitmapIcon_ || source != bitmapSource_) {
        bitmap_ = wxBitmapBundle(TrayIconBitmap(icon));
        bitmapIcon_ = icon;
        bitmapSource_ = source;
    }
    return bitmap_;
}

bool CWxTrayHost::IsAvailable() const {
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    // Each X screen has its own tray selection, _NET_SYSTEM_TRAY_S0 for screen 0. A running
    // notification area owns it, so no owner means no tray.
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x));
    Atom selection = XInternAtom(x, name.c_str(), False);
    return XGetSelectionOwner(x, selection) != None;
#else
    return false;
#endif
}

wxMenu* CWxTrayHost::BuildMenu(unsigned menuId) {
    wxMenu* menu = BuildPopupMenu(menuId);
    // Items follow the main window's enable and check rules.
    if (menu) menu->UpdateUI(window_->GetEventHandler());
    return menu;
}

void CWxTrayHost::ShowMenu(unsigned menuId) {
    if (choosingMenu_) {
        menuToShow_ = menuId;  // CreatePopupMenu hands it to the toolkit
        return;
    }
    // Outside CreatePopupMenu the menu belongs to this function; a menu returned from
    // CreatePopupMenu is deleted by the toolkit.
    std::unique_ptr<wxMenu> menu(BuildMenu(menuId));
    if (menu) PopupMenu(menu.get());
}

wxMenu* CWxTrayHost::CreatePopupMenu() {
    choosingMenu_ = true;
    // Cleared first, so that when notify_ asks for no menu the previous one is not shown again.
    menuToShow_ = 0;
    notify_(id_, kTrayRightUp);
    choosingMenu_ = false;
    return menuToShow_ ? BuildMenu(menuToShow_) : nullptr;
}

/*
 * Keeps the wanted icon and tooltip apart from shown_, which records whether the host accepted the
 * last change. SetIconHandle and SetTooltip choose between add, modify and delete from that state,
 * so after a refusal the next attempt to show the icon is an add. Mouse messages come in through
 * HandleNotification and become calls on the attached window.
 */
#include "ui/tray/tray_icon.h"

#include "resources/strings.h"

CTrayIcon::CTrayIcon(ITrayHost& host, unsigned id) : host_(host), id_(id) { StoreTooltip(LoadText(id)); }

// Calls the host when the icon is shown, so the host must outlive this object.
CTrayIcon::~CTrayIcon() { SetIconHandle(0); }

void CTrayIcon::SetNotificationWindow(ITrayWindow* window, unsigned message) {
    window_ = window;
    message_ = message;
}

bool CTrayIcon::SetIcon(int icon) { return SetIconHandle(icon); }

bool CTrayIcon::SetIcon(int icon, const std::string& tooltip) {
    StoreTooltip(tooltip);
    return SetIconHandle(icon);
}

unsigned CTrayIcon::Flags(unsigned base) const {
    unsigned flags = base;
    if (!tooltip_.empty()) flags |= ITrayHost::kTipFlag;
    if (message_ != 0 && window_) flags |= ITrayHost::kMessageFlag;
    return flags;
}

bool CTrayIcon::SetIconHandle(int icon, const std::string* tooltip) {
    ITrayHost::Action action;
    if (icon != 0) {
        action = shown_ ? ITrayHost::kModify : ITrayHost::kAdd;
    } else {
        // Cleared even when nothing is shown, so that a later SetTooltip does not bring a removed
        // icon back.
        icon_ = 0;
        if (!shown_) return true;
        action = ITrayHost::kDelete;
    }
    if (tooltip) StoreTooltip(*tooltip);
    icon_ = icon;
    bool ok = host_.Notify(action, id_, icon_, tooltip_, Flags(icon != 0 ? ITrayHost::kIconFlag : 0));
    // A removed icon counts as not shown even when the host reports failure.
    shown_ = ok && action != ITrayHost::kDelete;
    return ok;
}

bool CTrayIcon::SetTooltip(const std::string& text) {
    std::string cut = text.substr(0, kTooltipLength);
    // An unchanged text costs nothing, unless the icon has to come back.
    if (cut == tooltip_ && (shown_ || icon_ == 0)) return true;
    tooltip_ = cut;
    unsigned flags = ITrayHost::kTipFlag | ITrayHost::kIconFlag | (window_ && message_ ? ITrayHost::kMessageFlag : 0);
    bool ok = shown_ && host_.Notify(ITrayHost::kModify, id_, icon_, tooltip_, flags);
    // Reached when the icon was not shown or the modify was refused. With icon_ 0 there is nothing
    // to add: the new tooltip is kept for later and the result is false.
    if (!ok && icon_ != 0) ok = host_.Notify(ITrayHost::kAdd, id_, icon_, tooltip_, flags);
    shown_ = ok;
    return ok;
}

int CTrayIcon::HandleNotification(unsigned id, unsigned mouseMessage) {
    if (id != id_ || !window_) return 0;
    if (mouseMessage == kTrayRightUp) {
        window_->BringToForeground();
        window_->ShowTrayMenu(id_);
        return 1;
    }
    if (mouseMessage == kTrayLeftDoubleClick) {
        window_->BringToForeground();
        // A menu without a first command sends nothing, but the event still counts as handled.
        if (unsigned command = window_->FirstMenuCommand(id_)) window_->SendCommand(command);
        return 1;
    }
    return 0;
}

void CTrayIcon::StoreTooltip(const std::string& text) { tooltip_ = text.substr(0, kTooltipLength); }

unsigned CTrayClickTracker::Press(long long timeMs, int doubleClickMs) {
    // With a limit of 400, presses at 1000 and 1300 make a double click and one at 1500 starts
    // afresh. Presses at 1000 and 1500 stay single, and the second becomes the one to measure
    // from.
    if (pending_ && timeMs - last_ <= doubleClickMs) {
        pending_ = false;  // a third press starts a new click
        return kTrayLeftDoubleClick;
    }
    pending_ = true;
    last_ = timeMs;
    return kTrayLeftDown;
}

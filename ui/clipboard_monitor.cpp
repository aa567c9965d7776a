/*
 * Turns GTK's owner-change signal into a deferred call of the callback. The constructor connects
 * the handler and queues the arming call; the handler drops signals until that call has run, then
 * queues the notice. Both queued calls reach the monitor through a weak pointer to self_.
 */
#include "ui/clipboard_monitor.h"

#include <gtk/gtk.h>

#include <wx/app.h>

CClipboardMonitor::CClipboardMonitor(std::function<void()> changed)
    : self_(std::make_shared<CClipboardMonitor*>(this)), changed_(std::move(changed)) {
    clipboard_ = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (!clipboard_) return;
    // GTK gets the bare this pointer as user data, so the destructor has to disconnect the
    // handler.
    handler_ = g_signal_connect(clipboard_, "owner-change", G_CALLBACK(&CClipboardMonitor::OnOwnerChange), this);
    // A notice delivered before the loop turned once belongs to the joining.
    wxTheApp->CallAfter([weak = std::weak_ptr<CClipboardMonitor*>(self_)] {
        if (auto self = weak.lock()) (*self)->armed_ = true;
    });
}

CClipboardMonitor::~CClipboardMonitor() {
    if (clipboard_ && handler_) g_signal_handler_disconnect(clipboard_, handler_);
}

void CClipboardMonitor::OnOwnerChange(GtkClipboard*, GdkEvent*, void* self) {
    auto* monitor = static_cast<CClipboardMonitor*>(self);
    if (!monitor->armed_) return;
    wxTheApp->CallAfter([weak = std::weak_ptr<CClipboardMonitor*>(monitor->self_)] {
        if (auto self = weak.lock())
            if ((*self)->changed_) (*self)->changed_();
    });
}

#include "ui/window_place.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

void MoveShownWindow(wxTopLevelWindow& window, int left, int top) {
    auto* widget = static_cast<GtkWidget*>(window.GetHandle());
    if (!widget) return;
    // The toolkit skips a move to where it believes the window is, and the
    // window manager placed the new window elsewhere: ask the window system.
    if (GdkWindow* gdk = gtk_widget_get_window(widget)) gdk_window_move(gdk, left, top);
}

#include "ui/window_place.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

void MoveShownWindow(wxTopLevelWindow& window, int left, int top) {
    auto* widget = static_cast<GtkWidget*>(window.GetHandle());
    if (!widget) return;
    // The toolkit skips a move to where it believes the window is (0,0 before
    // it shows, so a window kept in the top-left corner was put wherever the
    // window manager liked): the position goes to GTK, which hands it to the
    // window manager as the window's own, and to the window system.
    gtk_window_move(GTK_WINDOW(widget), left, top);
    if (GdkWindow* gdk = gtk_widget_get_window(widget)) gdk_window_move(gdk, left, top);
}

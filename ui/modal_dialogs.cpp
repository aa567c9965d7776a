#include "ui/modal_dialogs.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>

#include <algorithm>
#include <vector>

bool CancelModalDialogs() {
    bool any = false;
    std::vector<GtkWidget*> ended;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog && dialog->IsModal()) {
            ended.push_back(dialog->GetHandle());
            dialog->EndModal(wxID_CANCEL);
            any = true;
        }
    }
    // A message box is the toolkit's own dialog, run by GTK and unknown to wx.
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        auto* window = GTK_WINDOW(w->data);
        const bool endedAbove = std::find(ended.begin(), ended.end(), GTK_WIDGET(window)) != ended.end();
        if (!endedAbove && GTK_IS_DIALOG(window) && gtk_window_get_modal(window) &&
            gtk_widget_get_visible(GTK_WIDGET(window))) {
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_DELETE_EVENT);
            any = true;
        }
    }
    g_list_free(windows);
    return any;
}

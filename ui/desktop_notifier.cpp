#include "ui/desktop_notifier.h"

#include <gio/gio.h>

#include <cstdlib>
#include <memory>

#include "log/trace.h"
#include "platform/version.h"

namespace {

constexpr const char* kTag = "****";
constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr std::size_t kKept = 64;
// What the server is told of the sender: the desktop entry's and icon's name.
constexpr const char* kDesktopEntryHint = "desktop-entry";
constexpr const char* kDesktopEntry = "halvo";

// One Notify call on its way: the path goes with it until the server's id comes.
struct Pending {
    CDesktopNotifier* notifier;
    std::string path;
};

void OnShown(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!reply) {
        // Cancelled: the notifier is gone, and its pointer with it.
        if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            Trace(1, kTag, std::string("Notification not shown: ") + error->message, kindError);
        g_clear_error(&error);
        return;
    }
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    pending->notifier->Shown(id, pending->path);
}

void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal, GVariant* values,
              gpointer data) {
    auto* notifier = static_cast<CDesktopNotifier*>(data);
    guint32 id = 0;
    if (g_strcmp0(signal, "ActionInvoked") == 0 && g_variant_is_of_type(values, G_VARIANT_TYPE("(us)"))) {
        const gchar* key = nullptr;
        g_variant_get(values, "(u&s)", &id, &key);
        notifier->ActionInvoked(id, key);
    } else if (g_strcmp0(signal, "NotificationClosed") == 0 && g_variant_is_of_type(values, G_VARIANT_TYPE("(uu)"))) {
        guint32 reason = 0;
        g_variant_get(values, "(uu)", &id, &reason);
        notifier->Closed(id);
    }
}

}  // namespace

CDesktopNotifier::CDesktopNotifier(ActionHandler onAction) : onAction_(std::move(onAction)) {
    // Only a bus the session names: without one GIO would start a bus of its
    // own through X11, which outlives the program.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) return;
    GError* error = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus_) {
        Trace(1, kTag, std::string("Notifications: no session bus: ") + (error ? error->message : ""), kindError);
        g_clear_error(&error);
        return;
    }
    cancel_ = g_cancellable_new();
    // Any sender: the server's signals carry its unique name, not the well-known one.
    subscription_ = g_dbus_connection_signal_subscribe(bus_, nullptr, kName, nullptr, kPath, nullptr,
                                                       G_DBUS_SIGNAL_FLAGS_NONE, &OnSignal, this, nullptr);
}

CDesktopNotifier::~CDesktopNotifier() {
    if (!bus_) return;
    g_cancellable_cancel(cancel_);
    g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    g_object_unref(cancel_);
    g_object_unref(bus_);
}

bool CDesktopNotifier::Show(const Notice& notice) {
    if (!bus_) return false;
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    for (const NoticeAction& a : notice.actions) {
        g_variant_builder_add(&actions, "s", a.key.c_str());
        g_variant_builder_add(&actions, "s", a.label.c_str());
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", kDesktopEntryHint, g_variant_new_string(kDesktopEntry));
    // The body is markup to servers that say "body-markup": a file name with
    // '<' or '&' must reach the user as it is.
    gchar* body = g_markup_escape_text(notice.body.c_str(), -1);
    GVariant* parameters = g_variant_new("(susssasa{sv}i)", kProductName, 0u, kDesktopEntry, notice.summary.c_str(), body,
                                         &actions, &hints, -1);
    g_free(body);
    g_dbus_connection_call(bus_, kName, kPath, kName, "Notify", parameters, G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, cancel_, &OnShown, new Pending{this, notice.path});
    return true;
}

void CDesktopNotifier::Shown(std::uint32_t id, const std::string& path) {
    paths_[id] = path;
    while (paths_.size() > kKept) paths_.erase(paths_.begin());
}

void CDesktopNotifier::ActionInvoked(std::uint32_t id, const std::string& key) {
    auto it = paths_.find(id);
    if (it != paths_.end() && onAction_) onAction_(key, it->second);
}

/*
 * Runs a private dbus-daemon and answers desktop notification calls on it, keeping a record that
 * the test's thread can read. Start brings up the daemon, connects, registers the object and
 * claims the name, then hands dispatching to the loop_ thread. From there OnCall appends notices
 * and OnAcquired reports the name, while Notices and the wait in Start read from the caller's
 * thread; mutex_ guards both exchanges. Stop ends that thread before it releases what the
 * callbacks use.
 */
#include "tests/desktop/notification_server.h"

#include <gio/gio.h>

#include "tests/support/wait_until.h"

namespace testsupport {
namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// GDBus checks incoming arguments against these signatures before it calls OnCall, so the format
// string in OnCall has to change together with them.
constexpr const char* kXml =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='u' direction='out'/></method>"
    "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
    "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
    "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
    "</interface></node>";

}  // namespace

// The callbacks get a raw pointer to this struct as their data, so it has to outlive the loop
// thread.
struct NotificationServer::Glib {
    NotificationServer* owner = nullptr;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* bus = nullptr;
    GDBusNodeInfo* node = nullptr;
    unsigned registration = 0;
    // Starts at 1 because a zero in Notify's second argument means that no earlier notice is
    // replaced.
    std::uint32_t nextId = 1;
    bool named = false;  // read under the owner's mutex

    static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<Glib*>(data);
        const std::string name = method;
        if (name == "Notify") {
            const gchar *app, *icon, *summary, *body;
            guint32 replaces;
            GVariantIter* actions;
            GVariant* hints;
            gint32 timeout;
            // The "&s" strings are borrowed from parameters and are not freed; the "as" iterator
            // and the "@a{sv}" hints are owned here and are released below.
            g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions,
                          &hints, &timeout);
            ReceivedNotice notice;
            // A replacement keeps the id it names: two new notices get 1 and 2, and a call
            // replacing 1 gets 1 again. It is still appended as a further entry, so the list holds
            // what was sent, not what would be on show.
            notice.id = replaces ? replaces : self->nextId++;
            notice.appName = app;
            notice.icon = icon;
            notice.summary = summary;
            notice.body = body;
            const gchar* action;
            while (g_variant_iter_next(actions, "&s", &action)) notice.actions.push_back(action);
            g_variant_iter_free(actions);
            const gchar* entry = nullptr;
            if (g_variant_lookup(hints, "desktop-entry", "&s", &entry)) notice.desktopEntry = entry;
            g_variant_unref(hints);
            {
                // Recorded before the reply goes out, so a sender that has its id back is already
                // in Notices().
                std::lock_guard<std::mutex> lock(self->owner->mutex_);
                self->owner->notices_.push_back(notice);
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", notice.id));
        } else if (name == "GetCapabilities") {
            const gchar* caps[] = {"actions", "body", nullptr};
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
        } else if (name == "GetServerInformation") {
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(ssss)", "test-server", "halvo-tests", "1", "1.2"));
        } else {
            // CloseNotification ends here with an empty reply; the recorded notice stays and no
            // NotificationClosed is sent.
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    }
    static void OnAcquired(GDBusConnection*, const gchar*, gpointer data) {
        auto* self = static_cast<Glib*>(data);
        std::lock_guard<std::mutex> lock(self->owner->mutex_);
        self->named = true;
    }
};

NotificationServer::NotificationServer() : dir_("halvo-bus") {}

NotificationServer::~NotificationServer() { Stop(); }

bool NotificationServer::Start() {
    const std::string socket = dir_ / "bus";
    address_ = "unix:path=" + socket;
    // With --nofork the daemon stays the process that bus_ started, so Running and Stop act on the
    // daemon itself.
    if (!bus_.Start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--address=" + address_},
                    dir_ / "dbus-daemon.log"))
        return false;
    GError* error = nullptr;
    GDBusConnection* bus = nullptr;
    // The daemon listens once its socket is there; connect until it answers.
    WaitUntil([&] {
        // A daemon that has exited ends the wait at once, with bus still null.
        if (!bus_.Running()) return true;
        // GLib wants an empty error for each attempt, so the last failure is cleared first.
        g_clear_error(&error);
        bus = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        return bus != nullptr;
    });
    g_clear_error(&error);
    if (!bus) return false;

    glib_ = std::make_unique<Glib>();
    glib_->owner = this;
    glib_->bus = bus;
    glib_->context = g_main_context_new();
    glib_->loop = g_main_loop_new(glib_->context, FALSE);
    glib_->node = g_dbus_node_info_new_for_xml(kXml, nullptr);
    // Calls are dispatched in the context that is the thread's default when
    // they are registered: the loop's own.
    g_main_context_push_thread_default(glib_->context);
    static const GDBusInterfaceVTable vtable = {&Glib::OnCall, nullptr, nullptr, {}};
    glib_->registration = g_dbus_connection_register_object(bus, kPath, glib_->node->interfaces[0], &vtable,
                                                            glib_.get(), nullptr, nullptr);
    // Claimed after the object is registered, so a client that sees the name also finds the object
    // behind it.
    g_bus_own_name_on_connection(bus, kName, G_BUS_NAME_OWNER_FLAGS_NONE, &Glib::OnAcquired, nullptr, glib_.get(),
                                 nullptr);
    g_main_context_pop_thread_default(glib_->context);
    loop_ = std::thread([glib = glib_.get()] {
        g_main_context_push_thread_default(glib->context);
        g_main_loop_run(glib->loop);
        g_main_context_pop_thread_default(glib->context);
    });
    // The name is acquired on the loop thread; until then a program under test could find no
    // notification server. False if that does not happen within the wait.
    return WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex_);
        return glib_->named;
    });
}

void NotificationServer::Stop() {
    if (glib_) {
        g_main_loop_quit(glib_->loop);
        g_main_context_wakeup(glib_->context);
        // After the join no callback can be running, so the registration, the connection and the
        // struct can go.
        if (loop_.joinable()) loop_.join();
        g_dbus_connection_unregister_object(glib_->bus, glib_->registration);
        g_dbus_connection_close_sync(glib_->bus, nullptr, nullptr);
        g_object_unref(glib_->bus);
        g_dbus_node_info_unref(glib_->node);
        g_main_loop_unref(glib_->loop);
        g_main_context_unref(glib_->context);
        glib_.reset();
    }
    // Also reached without glib_, as when the daemon started but no connection was made.
    bus_.Stop();
}

std::vector<ReceivedNotice> NotificationServer::Notices() const {
    // The copy is made under the lock, so the caller can walk it while further notices arrive.
    std::lock_guard<std::mutex> lock(mutex_);
    return notices_;
}

bool NotificationServer::InvokeAction(std::uint32_t id, const std::string& key) {
    if (!glib_) return false;
    // A null destination broadcasts the signal to whoever subscribed. True means that it was sent,
    // not that a program has acted on it, so the effect has to be waited for.
    return g_dbus_connection_emit_signal(glib_->bus, nullptr, kPath, kName, "ActionInvoked",
                                         g_variant_new("(us)", id, key.c_str()), nullptr) != FALSE;
}

}  // namespace testsupport

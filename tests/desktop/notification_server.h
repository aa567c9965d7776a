#pragma once
// A notification server of the test's own on a session bus of the test's own:
// a dbus-daemon it starts, and the org.freedesktop.Notifications name owned
// on it from a thread with its own main loop. It records every notice it is
// sent and can send back the signal of an action picked on one.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace testsupport {

struct ReceivedNotice {
    std::uint32_t id = 0;
    std::string appName;
    std::string icon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;  // key, label, key, label...
    std::string desktopEntry;          // the "desktop-entry" hint
};

class NotificationServer {
public:
    NotificationServer();
    ~NotificationServer();
    NotificationServer(const NotificationServer&) = delete;
    NotificationServer& operator=(const NotificationServer&) = delete;

    // Starts the bus and takes the name; false with the reason in the log.
    bool Start();
    void Stop();
    // DBUS_SESSION_BUS_ADDRESS for the programs under test.
    const std::string& Address() const { return address_; }
    std::vector<ReceivedNotice> Notices() const;
    // Sends ActionInvoked(id, key) as a server does when the user picks it.
    bool InvokeAction(std::uint32_t id, const std::string& key);
    std::string LogText() const { return bus_.LogText(); }

    struct Glib;  // the GDBus side, in the .cpp

private:
    TempDir dir_;
    ProcessRunner bus_;
    std::string address_;
    std::unique_ptr<Glib> glib_;
    std::thread loop_;
    mutable std::mutex mutex_;
    std::vector<ReceivedNotice> notices_;
};

}  // namespace testsupport

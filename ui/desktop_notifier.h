#pragma once
// Desktop notifications through the notification server of the session bus
// (org.freedesktop.Notifications, over GDBus). Without a session bus nothing
// is shown. An action the user picks on a notice comes back on the
// user-interface thread with the path that notice was given.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "ui/logic/notice_texts.h"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GCancellable GCancellable;

class CDesktopNotifier {
public:
    using ActionHandler = std::function<void(const std::string& key, const std::string& path)>;
    explicit CDesktopNotifier(ActionHandler onAction);
    ~CDesktopNotifier();
    CDesktopNotifier(const CDesktopNotifier&) = delete;
    CDesktopNotifier& operator=(const CDesktopNotifier&) = delete;

    // Sends the notice without waiting for the server; false without a bus.
    bool Show(const Notice& notice);

    // The bus's answers (from the main loop).
    void Shown(std::uint32_t id, const std::string& path);
    void ActionInvoked(std::uint32_t id, const std::string& key);
    void Closed(std::uint32_t id) { paths_.erase(id); }

private:
    ActionHandler onAction_;
    GDBusConnection* bus_ = nullptr;
    GCancellable* cancel_ = nullptr;
    unsigned subscription_ = 0;
    // The paths of the notices on screen by the server's id; the oldest go
    // first past a few dozen, so a server that never says "closed" costs nothing.
    std::map<std::uint32_t, std::string> paths_;
};

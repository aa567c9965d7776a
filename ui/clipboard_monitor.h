#pragma once
// Notices that the CLIPBOARD selection changed hands (GTK's owner-change
// signal). The notice that may come for what was already on the clipboard
// when watching began is dropped, so a URL copied before the start is not
// taken for a new one.

#include <functional>
#include <memory>

typedef struct _GtkClipboard GtkClipboard;
typedef union _GdkEvent GdkEvent;

class CClipboardMonitor {
public:
    // changed runs on the user-interface thread, after the signal handler
    // returned (reading the clipboard inside it would nest the toolkit's loop).
    explicit CClipboardMonitor(std::function<void()> changed);
    ~CClipboardMonitor();
    CClipboardMonitor(const CClipboardMonitor&) = delete;
    CClipboardMonitor& operator=(const CClipboardMonitor&) = delete;

    bool IsWatching() const { return clipboard_ != nullptr; }

private:
    static void OnOwnerChange(GtkClipboard* clipboard, GdkEvent* event, void* self);

    // Calls queued for the loop hold it weakly, so none runs after destruction.
    std::shared_ptr<CClipboardMonitor*> self_;
    std::function<void()> changed_;
    GtkClipboard* clipboard_ = nullptr;
    unsigned long handler_ = 0;
    bool armed_ = false;     // set once the loop ran after joining
};

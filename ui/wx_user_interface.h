#pragma once
// The core's way to the desktop: row updates posted to the list view as
// events, questions and messages as message boxes on the user-interface
// thread, the login dialog.

#include "engine/user_interface.h"

class CHalvoView;
class wxWindow;

class WxUserInterface : public IUserInterface {
public:
    // The view that takes row updates; null before it exists and after.
    void SetView(CHalvoView* view);
    void SetOwner(wxWindow* owner) { owner_ = owner; }

    bool PostDownloadUpdate(DownloadId id, bool pastBudget) override;
    bool AskYesNo(const std::string& text) override;
    void ShowMessage(const std::string& text, bool error) override;
    void AskLogin(std::shared_ptr<LoginQuestion> question) override;

private:
    std::atomic<CHalvoView*> view_{nullptr};
    wxWindow* owner_ = nullptr;
};

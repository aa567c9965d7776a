#pragma once
// The core's way to the user interface: notices of changed rows, questions,
// messages and the login question. The wx layer implements it by marshalling
// to the UI thread; the console front end and tests have their own. The core
// opens no window of its own: the window shows property sheets, log windows
// and files. Nothing here may block a worker for long: a question a worker asks is
// answered through a LoginQuestion it waits on, so a stop request ends the wait.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/download_id.h"

class CEngineContext;
#include "platform/event.h"
#include "platform/service_slot.h"

// One login question of a worker ("Access denied" dialog). The UI fills in the
// answer from any thread; the first answer counts.
class LoginQuestion {
public:
    LoginQuestion(std::string url, std::string resource, std::string user, std::string password);

    const std::string& Url() const { return url_; }
    const std::string& Resource() const { return resource_; }
    std::string User() const;
    std::string Password() const;

    // ok: the user pressed OK with these values.
    void Answer(bool ok, const std::string& user, const std::string& password);
    // True once the worker no longer waits (answered, stopped): a dialog still
    // open may close itself.
    bool Abandoned() const;

    // Worker side: 1 with the answer on OK; 0 on Cancel or as soon as stop is set.
    int Wait(const platform::Event* stop, std::string& user, std::string& password);

private:
    const std::string url_;
    const std::string resource_;
    mutable std::mutex mutex_;
    std::string user_;
    std::string password_;
    bool answered_ = false;
    bool ok_ = false;
    bool abandoned_ = false;
    platform::Event done_;
};

class IUserInterface {
public:
    virtual ~IUserInterface() = default;

    // A row needs repainting (posted; called from any thread, must only queue).
    // The download may be gone by the time the notice is handled: look the id
    // up in the document (CHalvoDoc::FindById) before use. The row model
    // (CRowModel::TakeNotice) says whether the row's budget lets it be posted;
    // pastBudget: post it even so (a worker's last notice). False when the
    // budget refused it: the download then holds its notices back until the
    // next round (CEngineContext::NoticeRound).
    virtual bool PostDownloadUpdate(DownloadId id, bool pastBudget) = 0;
    // Yes/No question with a numbered text already loaded; true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    virtual void ShowMessage(const std::string& text, bool error) = 0;
    // Shows the login dialog for the question and answers it (now or later).
    virtual void AskLogin(std::shared_ptr<LoginQuestion> question) = 0;

    // Notifications (any thread, must only queue): a download's worker ended
    // it Ok or in Error (its state given); the queue has nothing running any
    // more after it had.
    virtual void DownloadEnded(DownloadId id, int state) { (void)id, (void)state; }
    virtual void QueueDone() {}
};

// Answers No and Cancel, shows nothing, posts nothing.
class HeadlessUserInterface : public IUserInterface {
public:
    bool PostDownloadUpdate(DownloadId, bool) override { return true; }
    bool AskYesNo(const std::string&) override { return false; }
    void ShowMessage(const std::string&, bool) override {}
    void AskLogin(std::shared_ptr<LoginQuestion> question) override;
};

// The interface in force: the headless one until another is set. Not owned;
// nullptr restores the headless one, and returns once no UserInterfaceRef to
// the one replaced is held. GetUserInterface is for the thread that sets it.
IUserInterface& GetUserInterface();
void SetUserInterface(IUserInterface* ui);
// The interface of another engine's runs (the headless one while none is set).
void SetUserInterface(CEngineContext& engine, IUserInterface* ui);

// The interface in force, held for the life of the reference: what worker
// threads use, since the interface's owner may go while they run.
class UserInterfaceRef {
public:
    UserInterfaceRef();
    // The interface of that engine's runs.
    explicit UserInterfaceRef(CEngineContext& engine);
    IUserInterface* operator->() const { return ui_; }

private:
    platform::ServiceSlot<IUserInterface>::Ref ref_;
    IUserInterface* ui_;
};

// Shorthands through the current interface.
bool AskYesNo(const std::string& text);
void ShowMessage(const std::string& text, bool error);

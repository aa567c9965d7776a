/*
 * Carries questions from worker threads to the installed interface and brings the answers back. A
 * worker shares a LoginQuestion with AskLogin, then blocks in Wait until Answer sets the event or
 * a stop is seen. The installed interface is kept twice, in an atomic for GetUserInterface and in
 * the engine's slot for UserInterfaceRef; the headless one stands in for null in both.
 */
#include "engine/user_interface.h"

#include "engine/engine_context.h"

#include <atomic>
#include <chrono>

LoginQuestion::LoginQuestion(std::string url, std::string resource, std::string user,
                             std::string password)
    : url_(std::move(url)), resource_(std::move(resource)), user_(std::move(user)),
      password_(std::move(password)) {}

std::string LoginQuestion::User() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return user_;
}

std::string LoginQuestion::Password() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return password_;
}

void LoginQuestion::Answer(bool ok, const std::string& user, const std::string& password) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (answered_) return;
        answered_ = true;
        ok_ = ok;
        if (ok) {
            user_ = user;
            password_ = password;
        }
    }
    done_.Set();
}

bool LoginQuestion::Abandoned() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return abandoned_ || answered_;
}

int LoginQuestion::Wait(const platform::Event* stop, std::string& user, std::string& password) {
    // The stop event is polled rather than waited on together with done_:
    // 50 ms is well inside the time a stop must be seen in.
    while (!done_.Wait(std::chrono::milliseconds(50))) {
        // Looked at only after a 50 ms wait has run out, so an answer that is already in wins over
        // a stop.
        if (stop && stop->IsSet()) {
            std::lock_guard<std::mutex> lock(mutex_);
            abandoned_ = true;
            return 0;
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    abandoned_ = true;
    // On Cancel the caller's user and password stay untouched.
    if (!ok_) return 0;
    user = user_;
    password = password_;
    return 1;
}

void HeadlessUserInterface::AskLogin(std::shared_ptr<LoginQuestion> question) {
    // Answered at once, since no dialog will ever come to end the worker's wait.
    question->Answer(false, {}, {});
}

namespace {
HeadlessUserInterface g_headless;
std::atomic<IUserInterface*> g_ui{nullptr};
}  // namespace

IUserInterface& GetUserInterface() {
    IUserInterface* ui = g_ui.load();
    return ui ? *ui : g_headless;
}

void SetUserInterface(IUserInterface* ui) {
    g_ui.store(ui);
    // The slot's Set waits for references to the replaced interface, so after this call its owner
    // may destroy it.
    SetUserInterface(ProgramEngine(), ui);
}

void SetUserInterface(CEngineContext& engine, IUserInterface* ui) { engine.UserInterfaceSlot().Set(ui); }

UserInterfaceRef::UserInterfaceRef() : UserInterfaceRef(ProgramEngine()) {}

// ref_ is declared before ui_ and so is initialised first; ui_ is read out of it.
UserInterfaceRef::UserInterfaceRef(CEngineContext& engine)
    : ref_(engine.UserInterfaceSlot()), ui_(ref_.Get() ? ref_.Get() : &g_headless) {}

bool AskYesNo(const std::string& text) { return GetUserInterface().AskYesNo(text); }

void ShowMessage(const std::string& text, bool error) { GetUserInterface().ShowMessage(text, error); }

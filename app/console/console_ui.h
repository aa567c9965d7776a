#pragma once
// halvo-get's user interface: questions on the terminal, answered No (and
// Cancel) without one; messages on standard error; every row update wakes
// the main loop.

#include <functional>
#include <mutex>

#include "engine/user_interface.h"

class CRowModel;

class ConsoleUserInterface : public IUserInterface {
public:
    // Installs itself as the interface in force until destroyed.
    ConsoleUserInterface(bool interactive, std::function<void()> wake);
    ~ConsoleUserInterface() override;

    // Wakes the main loop when the row model lets the notice through.
    bool PostDownloadUpdate(DownloadId id, bool pastBudget) override;
    // The rows of the document in force (nullptr before and after it).
    void SetRows(CRowModel* rows);
    bool AskYesNo(const std::string& text) override;
    void ShowMessage(const std::string& text, bool error) override;
    void AskLogin(std::shared_ptr<LoginQuestion> question) override;

private:
    // One line from the terminal; false at its end.
    bool ReadAnswer(std::string& line, bool echo);

    const bool interactive_;
    std::function<void()> wake_;
    std::mutex rowsMutex_;  // held while a notice asks the rows
    CRowModel* rows_ = nullptr;
    std::mutex terminalMutex_;  // one question at a time
};

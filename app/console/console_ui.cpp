/*
 * Puts the engine's questions to the terminal and passes its row notices on to the main loop. The
 * two jobs have separate locks: a thread waiting for an answer holds only terminalMutex_, so row
 * notices from other threads go on meanwhile.
 */
#include "app/console/console_ui.h"

#include "queue/row_model.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>

ConsoleUserInterface::ConsoleUserInterface(bool interactive, std::function<void()> wake)
    : interactive_(interactive), wake_(std::move(wake)) {
    SetUserInterface(this);
}

ConsoleUserInterface::~ConsoleUserInterface() { SetUserInterface(nullptr); }

bool ConsoleUserInterface::PostDownloadUpdate(DownloadId id, bool pastBudget) {
    bool post;
    {
        std::lock_guard<std::mutex> lock(rowsMutex_);
        // Without rows there is no budget to ask, so only a notice marked pastBudget gets through.
        post = rows_ ? rows_->TakeNotice(id, pastBudget) : pastBudget;
    }
    // Called after rowsMutex_ is released, so the callback never runs under that lock.
    if (post && wake_) wake_();
    return post;
}

void ConsoleUserInterface::SetRows(CRowModel* rows) {
    // Waits for a notice that is using the old rows; after SetRows(nullptr) returns, none can
    // still reach them.
    std::lock_guard<std::mutex> lock(rowsMutex_);
    rows_ = rows;
}

bool ConsoleUserInterface::ReadAnswer(std::string& line, bool echo) {
    termios saved{};
    // If the terminal state cannot be read, echo is left alone and nothing is restored later.
    const bool hide = !echo && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hide) {
        termios quiet = saved;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    line.clear();
    bool ok = false;
    for (;;) {
        char c = 0;
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        // End of input or a read error: a line cut off before its newline does not count as an
        // answer.
        if (n <= 0) break;
        if (c == '\n') {
            ok = true;
            break;
        }
        // Bytes past 4096 are read but dropped, so the rest of a long line does not become the
        // next answer.
        if (line.size() < 4096) line.push_back(c);
    }
    if (hide) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    return ok;
}

bool ConsoleUserInterface::AskYesNo(const std::string& text) {
    std::lock_guard<std::mutex> lock(terminalMutex_);
    std::fprintf(stderr, "\n%s\n", text.c_str());
    if (!interactive_) {
        std::fputs("(no terminal: answered No)\n", stderr);
        return false;
    }
    std::fputs("[y/N] ", stderr);
    std::fflush(stderr);
    std::string answer;
    return ReadAnswer(answer, true) && !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

void ConsoleUserInterface::ShowMessage(const std::string& text, bool error) {
    std::fprintf(stderr, "halvo-get: %s%s\n", error ? "error: " : "", text.c_str());
}

// Each way out calls Answer exactly once, with false when there is no terminal or the input ends
// early.
void ConsoleUserInterface::AskLogin(std::shared_ptr<LoginQuestion> question) {
    std::lock_guard<std::mutex> lock(terminalMutex_);
    std::fprintf(stderr, "\nLogin needed for %s (%s)\n", question->Url().c_str(),
                 question->Resource().c_str());
    if (!interactive_) {
        std::fputs("(no terminal: cancelled)\n", stderr);
        question->Answer(false, std::string(), std::string());
        return;
    }
    std::string user, password;
    std::fprintf(stderr, "User [%s]: ", question->User().c_str());
    std::fflush(stderr);
    if (!ReadAnswer(user, true)) {
        question->Answer(false, std::string(), std::string());
        return;
    }
    // An empty line accepts the name shown in the brackets.
    if (user.empty()) user = question->User();
    std::fputs("Password: ", stderr);
    std::fflush(stderr);
    if (!ReadAnswer(password, false)) {
        question->Answer(false, std::string(), std::string());
        return;
    }
    question->Answer(true, user, password);
}

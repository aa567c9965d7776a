#pragma once
// The sender of the hand-off: finds the running program's main window and
// passes it one command-line argument or a block of queue text. Used by the
// program's start-up and by the browser's native-messaging host.
//
// Senders of all processes of the user take turns: the connection holds a
// lock from HandoffConnect to HandoffRelease, so two senders never overwrite
// each other's slot or payload.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_lock.h"
#include "platform/shared_block.h"

// How a hand-off ended.
enum class HandoffStatus {
    kTaken,     // the window handled it
    kNoWindow,  // no program answers (and none could be started)
    kBusy,      // a program runs but could not take it now (a dialog holds it); none was started
    kFailed,    // anything else: too long for the block, no block, no lock, no answer
};

struct HandoffConnection {
    std::uint32_t target = 0;  // the window found
    std::uint32_t slot = 0;    // read back after the attach: 102
    std::string folder;        // where the windows listen
    platform::SharedBlock block;
    std::optional<platform::FileLock> turn;
    HandoffStatus failure = HandoffStatus::kFailed;  // why the connect failed
};

// Finds the window (starting the program first when StartIfAbsent is on and
// none answers) and attaches to it. On failure nothing is left held. A
// program whose window took the search but did not answer counts as running
// (busy): none is started then.
bool HandoffConnect(HandoffConnection& connection);
// Unmaps and closes the block and lets the next sender go; true when both succeeded.
bool HandoffRelease(HandoffConnection& connection);

// Connect, write text with its NUL to the block, send the open code, release.
// A text that does not fit the block is refused (kFailed).
HandoffStatus HandoffSendOpenArgument(std::string_view text);
// True when HandoffSendOpenArgument took it.
bool HandoffSendOpen(const char* text);

// What became of a list handed over in blocks.
struct HandoffListResult {
    HandoffStatus status = HandoffStatus::kTaken;  // kTaken only when every line was taken
    std::size_t linesTaken = 0;     // lines that are not empty, in blocks the window took
    std::size_t linesNotTaken = 0;  // the other lines that are not empty
};
// Hands text over to the window as queue text, in as many blocks as it needs,
// each cut at a line end and answered before the next is sent, all under one
// connection. A line too long for a block is left out and the rest still sent;
// after a block that was not taken (busy, no answer) no more are sent.
HandoffListResult HandoffSendListInBlocks(std::string_view text);
// True when HandoffSendListInBlocks took every line.
bool HandoffSendList(const char* text);

// True when a main program runs: its window answers, or took the search
// and gave no answer in time.
bool FindRunningInstance();

// The store's "ExePath" of the program (expandable text expanded); false when unreadable.
bool ReadExePath(std::string& path);

// The per-process flag: when on, a connect that finds no window starts the
// program from "ExePath" and waits (bounded) for its window to answer.
void SetStartIfAbsent(bool on);
bool GetStartIfAbsent();

// True when this program was started by a sender's StartIfAbsent, which waits
// for its window (and holds the senders' lock meanwhile): start-up then skips
// its own search for a running copy. Clears the mark so children do not inherit it.
bool TakeStartedForHandoff();

// The blocks a list goes in, in order, each at most the block's size less its
// NUL and cut after a line feed, unless it is the end of the text. A piece that
// does not fit is one line too long for a block (with its line end): it is
// not sent. An empty text is one empty block.
struct HandoffPiece {
    std::string_view text;
    bool fits = true;
};
std::vector<HandoffPiece> HandoffListPieces(std::string_view text);
// The lines of text that are not empty (blanks and a CR count as empty).
std::size_t HandoffLineCount(std::string_view text);

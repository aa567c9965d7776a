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

#include "platform/file_lock.h"
#include "platform/shared_block.h"

struct HandoffConnection {
    std::uint32_t target = 0;  // the window found
    std::uint32_t slot = 0;    // read back after the attach: 102
    std::string folder;        // where the windows listen
    platform::SharedBlock block;
    std::optional<platform::FileLock> turn;
};

// Finds the window (starting the program first when StartIfAbsent is on and
// none answers) and attaches to it. On failure nothing is left held.
bool HandoffConnect(HandoffConnection& connection);
// Unmaps and closes the block and lets the next sender go; true when both succeeded.
bool HandoffRelease(HandoffConnection& connection);

// Connect, write text with its NUL to the block, send the code, release.
// True when the message reached the window and the release succeeded.
bool HandoffSendOpen(const char* text);
bool HandoffSendList(const char* text);

// True when a main window answers.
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

// How many bytes of text go into the block before its NUL: all of it when it
// fits, else up to and including its last line end that fits; npos when no
// line end fits (the text cannot be sent whole or cut cleanly).
std::size_t HandoffPayloadLength(std::string_view text);

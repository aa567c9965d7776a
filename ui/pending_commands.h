#pragma once
// Commands whose handler is not in the program yet. Their menu items and
// buttons stay disabled through their enable rule; each entry goes when its
// handler arrives.

#include "resources/command_ids.h"

inline bool CommandHasHandler(unsigned command) {
    switch (command) {
    // No handler in the main window, by design.
    case cmd::kEditCopy:
    case cmd::kEditCut:
    case cmd::kEditUndo:
    case cmd::kNextPane:
    case cmd::kPrevPane:
    case cmd::kFilePrint:
        return false;
    default:
        return true;
    }
}

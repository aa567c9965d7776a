#pragma once
// Puts a top-level window at a screen position (its frame's top left).
// Window managers place a new window as they see fit, unless it asked for a
// position before it was shown; a move once it is shown puts it back where
// the user had it.

class wxTopLevelWindow;

void MoveShownWindow(wxTopLevelWindow& window, int left, int top);

/*
 * Answers whether a command may be used right now, without carrying it out. IsDownloadCommand
 * tells which commands belong here, and IsDownloadCommandEnabled judges one from a CommandContext.
 * Start, Pause and the two deletes go through the document's own command with flag 0 and test the
 * count it gives, while the moves and Select all look at the rows.
 */
#include "ui/logic/command_rules.h"

#include "engine/download.h"
#include "queue/halvo_doc.h"
#include "resources/command_ids.h"
#include "ui/logic/row_moves.h"

namespace {

// True for an empty list as well, so Select all is off when there is nothing to select.
bool EverySelected(const IRowList& rows) {
    for (int i = 0, n = rows.RowCount(); i < n; ++i)
        if (!rows.IsRowSelected(i)) return false;
    return true;
}

}  // namespace

bool IsDownloadCommand(unsigned command) {
    switch (command) {
    case cmd::kNewDownload: case cmd::kStart: case cmd::kPause: case cmd::kDelete:
    case cmd::kDeleteSuccessful: case cmd::kProperties: case cmd::kViewLog:
    case cmd::kOpenFolder: case cmd::kOpenFile: case cmd::kMoveUp: case cmd::kMoveDown:
    case cmd::kEditSelectAll: case cmd::kEditPaste:
    // Rules of the list view itself: they ask for its rows as shown.
    case cmd::kRestart: case cmd::kCopyAddress: case cmd::kRestartFailed: case cmd::kRemoveFinished:
    case cmd::kStartAll: case cmd::kPauseAll: case cmd::kQueueOrder:
        return true;
    default:
        return false;
    }
}

bool IsDownloadCommandEnabled(unsigned command, const CommandContext& c) {
    CHalvoDoc* doc = c.doc;
    // Without a document even New download is off, and the cases below can use doc unchecked.
    if (!doc) return false;
    switch (command) {
    case cmd::kNewDownload:
    case cmd::kEditPaste: return true;
    case cmd::kStart: return doc->Commands().Start(0, StartOptions{c.controlHeld}) > 0;
    case cmd::kPause: return doc->Commands().Pause(0) > 0;
    case cmd::kDelete: return doc->Commands().Delete(0, false) > 0;
    case cmd::kDeleteSuccessful: return doc->Commands().DeleteSuccessful(0, false) > 0;
    case cmd::kProperties:
    case cmd::kOpenFolder: return doc->Commands().Focused() != kNoDownload;
    case cmd::kViewLog: return !doc->Commands().Selected().empty();
    case cmd::kOpenFile: {
        // The focused id may match no download; a null result counts as disabled.
        const CDownload* d = doc->FindById(doc->Commands().Focused());
        return d && d->GetState() == kStateOk;
    }
    case cmd::kMoveUp: return c.rows && CanMoveUp(*c.rows);
    case cmd::kMoveDown: return c.rows && CanMoveDown(*c.rows);
    case cmd::kEditSelectAll: return c.rows && !EverySelected(*c.rows);
    default: return false;
    }
}

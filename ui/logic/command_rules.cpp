#include "ui/logic/command_rules.h"

#include "queue/halvo_doc.h"
#include "resources/command_ids.h"
#include "ui/logic/row_moves.h"

namespace {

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
    if (!doc) return false;
    switch (command) {
    case cmd::kNewDownload:
    case cmd::kEditPaste: return true;
    case cmd::kStart: return doc->Start(0, c.controlHeld) > 0;
    case cmd::kPause: return doc->Pause(0) > 0;
    case cmd::kDelete: return doc->Delete(0, false) > 0;
    case cmd::kDeleteSuccessful: return doc->DeleteSuccessful(0, false) > 0;
    case cmd::kProperties: return doc->Setup(0) > 0;
    case cmd::kViewLog: return doc->ViewLog(0) > 0;
    case cmd::kOpenFolder: return doc->DownloadGoto(0) > 0;
    case cmd::kOpenFile: return doc->DownloadOpen(0) > 0;
    case cmd::kMoveUp: return c.rows && CanMoveUp(*c.rows);
    case cmd::kMoveDown: return c.rows && CanMoveDown(*c.rows);
    case cmd::kEditSelectAll: return c.rows && !EverySelected(*c.rows);
    default: return false;
    }
}

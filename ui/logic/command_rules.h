#pragma once
// Which commands of the menus, toolbar and row menu are enabled, from the
// document's counting mode (flag 0) and the list's selection.

class CHalvoDoc;
class IRowList;

struct CommandContext {
    CHalvoDoc* doc = nullptr;          // null: no document
    const IRowList* rows = nullptr;    // the list's rows, null without a view
    bool controlHeld = false;          // Start also counts waiting downloads
};

// True when the command is handled by the list view or the document and its
// rule allows it now; false for commands it does not know.
bool IsDownloadCommandEnabled(unsigned command, const CommandContext& context);
// True for the commands IsDownloadCommandEnabled knows.
bool IsDownloadCommand(unsigned command);

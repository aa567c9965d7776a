#pragma once
// What the queue document needs of the window around it: the list view's
// selection and rows, the tray icon and the main window's exit command.
// The wx layer implements it on the UI thread; the console front end and the
// tests have their own. Every call comes from the thread that runs the document.

#include <string>

class IQueueView {
public:
    virtual ~IQueueView() = default;

    // Selection of the list control, read only after the view marked it changed.
    virtual bool IsSelectionChanged() = 0;
    virtual void ClearSelectionChanged() = 0;
    virtual bool IsRowSelected(int row) = 0;
    virtual bool IsRowFocused(int row) = 0;

    virtual void DeleteRow(int row) = 0;
    // Bulk deletion switches redrawing off and repaints once at the end.
    virtual void SetRedraw(bool on) = 0;
    virtual void InvalidateAll() = 0;

    // Tray icon: the tooltip (to be changed only when the text differs) and
    // the icon (154 working or empty, 155 idle, 156 an error in the queue).
    virtual void SetTrayTooltip(const std::string& text) = 0;
    virtual void SetTrayIcon(int icon) = 0;

    // Posts the application's exit command (57665) to the main window.
    virtual void PostExitCommand() = 0;

    // The list's column widths into the document's ColumnSettings (before the
    // options dialog), and the columns made again from it (after).
    virtual void SaveColumnWidths() {}
    virtual void RebuildColumns() {}
    // Any thread: a worker let go of its download. The view has the
    // document's thread call its scheduler's StartWaiting soon.
    virtual void PostSlotFreed() {}
    // The clipboard monitor follows its setting.
    virtual void SetClipboardMonitor(bool on) { (void)on; }
};

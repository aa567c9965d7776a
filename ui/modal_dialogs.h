#pragma once
// The dialogs that hold the user-interface thread in a loop of their own.

// A modal dialog (the options, a download's properties, a message box or a
// question) runs a loop of its own with the main window's code below it on
// the stack; the window may only go once that has returned. Ends every such
// dialog as cancelled (a question as No); true when one was open.
bool CancelModalDialogs();

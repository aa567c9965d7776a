#pragma once
// Menus and accelerator tables built from the numbered resources of the
// current resource module.

#include <wx/accel.h>
#include <wx/menu.h>

#include <functional>

// The whole menu bar of a menu resource; nullptr when the module has none.
wxMenuBar* BuildMenuBar(unsigned menuId);
// The first popup of a menu resource (the row and tray menus).
wxMenu* BuildPopupMenu(unsigned menuId);
// The entries of an accelerator table whose command passes handled.
wxAcceleratorTable BuildAccelerators(unsigned tableId, const std::function<bool(unsigned)>& handled);
// Window ids of commands. The toolkit takes ids below 0x7fff only, and the
// command numbers above 0x8000 are moved down past the framework's small ones.
int WxId(unsigned command);
unsigned CommandOf(int id);
// Commands whose menu item shows a check mark.
bool IsCheckCommand(unsigned command);

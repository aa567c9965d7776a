#include "ui/menus.h"

#include <vector>

#include "resources/command_ids.h"
#include "resources/strings.h"

namespace {

wxString Text(const char* text) { return wxString::FromUTF8(text ? text : ""); }

// Appends entries from i to the matching EndPopup into menu; returns the
// index after it.
std::size_t Fill(wxMenu* menu, std::span<const MenuEntry> entries, std::size_t i) {
    while (i < entries.size()) {
        const MenuEntry& e = entries[i++];
        switch (e.kind) {
        case MenuKind::EndPopup: return i;
        case MenuKind::Separator: menu->AppendSeparator(); break;
        case MenuKind::Popup: {
            auto* sub = new wxMenu;
            // The recursion returns the index after the submenu's EndPopup, and this level goes on
            // from there. With Popup, Item, EndPopup, Item, the submenu starts at 1 and returns 3,
            // so the last item lands in the outer menu.
            i = Fill(sub, entries, i);
            menu->AppendSubMenu(sub, Text(e.text));
            break;
        }
        case MenuKind::Item:
            menu->Append(WxId(e.command), Text(e.text), wxString::FromUTF8(CommandPrompt(e.command)),
                         IsCheckCommand(e.command) ? wxITEM_CHECK : wxITEM_NORMAL);
            break;
        }
    }
    return i;
}

int KeyCode(unsigned key) {
    switch (key) {
    case kKeyBack: return WXK_BACK;
    case kKeyReturn: return WXK_RETURN;
    case kKeyEscape: return WXK_ESCAPE;
    case kKeyUp: return WXK_UP;
    case kKeyDown: return WXK_DOWN;
    case kKeyInsert: return WXK_INSERT;
    case kKeyDelete: return WXK_DELETE;
    default:
        // Function keys keep their distance from F1: kKeyF1 + 4 gives WXK_F1 + 4, which is F5.
        // Other keys pass through unchanged.
        if (key >= kKeyF1 && key < kKeyF1 + 12) return WXK_F1 + static_cast<int>(key - kKeyF1);
        return static_cast<int>(key);
    }
}

}  // namespace

namespace {
constexpr unsigned kHighCommands = 0x8000;  // 32768 and up
constexpr int kHighBase = 0x100;            // their ids start here
}  // namespace

// Command 32771 becomes id 259, and CommandOf turns 259 back into 32771. The round trip holds for
// commands below 256 and from 32768 up; 300 would keep its number and come back as 32812.
int WxId(unsigned command) {
    return command >= kHighCommands ? static_cast<int>(command - kHighCommands) + kHighBase
                                    : static_cast<int>(command);
}

unsigned CommandOf(int id) {
    return id >= kHighBase ? static_cast<unsigned>(id - kHighBase) + kHighCommands : static_cast<unsigned>(id);
}

bool IsCheckCommand(unsigned command) {
    switch (command) {
    case cmd::kViewToolbar: case cmd::kViewStatusBar: case cmd::kMinimizeAtStart:
    case cmd::kMonitorClipboard:
    case cmd::kModeSuspended: case cmd::kModeCooperative: case cmd::kModeHigh:
        return true;
    default:
        return false;
    }
}

wxMenuBar* BuildMenuBar(unsigned menuId) {
    const MenuResource* menu = LoadMenu(menuId);
    if (!menu) return nullptr;
    auto* bar = new wxMenuBar;
    const auto entries = menu->entries;
    for (std::size_t i = 0; i < entries.size();) {
        const MenuEntry& e = entries[i++];
        // Only popups can stand in a menu bar, so other entries at the top level are passed over.
        if (e.kind != MenuKind::Popup) continue;
        auto* popup = new wxMenu;
        i = Fill(popup, entries, i);
        bar->Append(popup, Text(e.text));
    }
    return bar;
}

wxMenu* BuildPopupMenu(unsigned menuId) {
    const MenuResource* menu = LoadMenu(menuId);
    if (!menu) return nullptr;
    const auto entries = menu->entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].kind != MenuKind::Popup) continue;
        auto* popup = new wxMenu;
        // Only the first popup of the resource is built, without its caption. The caller owns the
        // result.
        Fill(popup, entries, i + 1);
        return popup;
    }
    return nullptr;
}

wxAcceleratorTable BuildAccelerators(unsigned tableId, const std::function<bool(unsigned)>& handled) {
    const AccelResource* table = LoadAccelerators(tableId);
    if (!table) return wxAcceleratorTable();
    std::vector<wxAcceleratorEntry> entries;
    for (const AccelEntry& a : table->entries) {
        if (!handled(a.command)) continue;
        int flags = wxACCEL_NORMAL;
        if (a.modifiers & kAccelCtrl) flags |= wxACCEL_CTRL;
        if (a.modifiers & kAccelAlt) flags |= wxACCEL_ALT;
        if (a.modifiers & kAccelShift) flags |= wxACCEL_SHIFT;
        entries.emplace_back(flags, KeyCode(a.key), WxId(a.command));
    }
    return wxAcceleratorTable(static_cast<int>(entries.size()), entries.data());
}

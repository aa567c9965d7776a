// The English menus and the main accelerator table and toolbar. Data only:
// a language module carries the same numbers with its own texts.

#include "resources/command_ids.h"
#include "resources/key_tables.h"
#include "resources/string_table.h"

namespace {

using K = MenuKind;

// Supplies the English menus as flat constant lists, and passes on the accelerators and toolbars
// that key_tables.h defines. Nesting comes only from order: each Popup needs its own EndPopup, as
// where Language closes inside View with two in a row. Separators and EndPopup carry a null text,
// so check the kind before reading it. The key after "\t" is display text; the working key is in
// the accelerator table, and the two must be changed together. kMenus maps resource numbers to the
// lists for EnglishMenus.
constexpr MenuEntry kMainMenu[] = {
    {K::Popup, 0, "&File"},
    {K::Item, cmd::kFileNew, "&New\tCtrl+N"},
    {K::Item, cmd::kFileOpen, "&Open...\tCtrl+O"},
    {K::Item, cmd::kImportList, "Import &list...\tCtrl+L"},
    {K::Item, cmd::kMerge, "&Merge\tCtrl-M"},
    {K::Item, cmd::kFileSave, "&Save\tCtrl+S"},
    {K::Item, cmd::kFileSaveAs, "Save &as..."},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::kFileMru1, "Recent File"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::kAppExit, "&Exit"},
    {K::EndPopup, 0, nullptr},
    {K::Popup, 0, "&Edit"},
    {K::Item, cmd::kEditPaste, "&Paste URL\tCtrl+V"},
    {K::Item, cmd::kEditSelectAll, "Select &all\tCtrl-A"},
    {K::EndPopup, 0, nullptr},
    {K::Popup, 0, "&View"},
    {K::Item, cmd::kViewToolbar, "&Toolbar"},
    {K::Item, cmd::kViewStatusBar, "&Status string"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::kMinimizeAtStart, "&Minimize at start"},
    {K::Item, cmd::kQueueOrder, "Back to &queue order"},
    {K::Separator, 0, nullptr},
    {K::Popup, 0, "&Language"},
    {K::Item, cmd::kLangDeutsch, "&Deutsch"},
    {K::Item, cmd::kLangJapanese, "&Japanese"},
    {K::Item, cmd::kLangRussian, "&Russian"},
    {K::EndPopup, 0, nullptr},
    {K::EndPopup, 0, nullptr},
    {K::Popup, 0, "&Download"},
    {K::Item, cmd::kNewDownload, "&New download...\tAlt-N"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::kStart, "&Start\tAlt-S"},
    {K::Item, cmd::kPause, "&Pause\tAlt-P"},
    {K::Item, cmd::kDelete, "&Delete\tAlt-Del"},
    {K::Item, cmd::kDeleteSuccessful, "Delete all success&ful"},
    {K::Item, cmd::kRestartFailed, "R&estart failed"},
    {K::Item, cmd::kRemoveFinished, "Remove finis&hed"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::kProperties, "P&roperties...\tAlt-Enter"},
    {K::Item, cmd::kViewLog, "View &log...\tAlt-L"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::kMoveUp, "Move &up\tAlt-Up"},
    {K::Item, cmd::kMoveDown, "&Move down\tAlt-Down"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::kOpenFile, "&Open downloaded file\tEnter"},
    {K::Item, cmd::kOpenFolder, "Open dest&ination directory\tCtrl-Enter"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::kOptions, "&Options\tAlt-O"},
    {K::EndPopup, 0, nullptr},
    {K::Popup, 0, "&Help"},
    {K::Item, cmd::kOnlineDoc, "&Online doc's\tF1"},
    {K::Item, cmd::kHomePage, "Halvo &WWW Page"},
    {K::Item, cmd::kMailAuthor, "E-Mail to author"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::kAbout, "&About this program..."},
    {K::EndPopup, 0, nullptr},
};

// The items sit inside one outer popup, "Row", since the list form has no other way to hold a
// menu's title. Apart from Restart and Copy address, the commands are those of the main menu's
// Download popup under the same numbers, so a renamed or renumbered command must be followed up in
// both lists.
constexpr MenuEntry kRowMenu[] = {
    {K::Popup, 0, "Row"},
    {K::Item, cmd::kStart, "&Start\tAlt-S"},
    {K::Item, cmd::kPause, "&Pause\tAlt-P"},
    {K::Item, cmd::kRestart, "Res&tart"},
    {K::Item, cmd::kDelete, "&Delete\tAlt-Del"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::kProperties, "P&roperties...\tAlt-Enter"},
    {K::Item, cmd::kViewLog, "View &Log...\tAlt-L"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::kMoveUp, "Move &up\tAlt-Up"},
    {K::Item, cmd::kMoveDown, "&Move down\tAlt-Down"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::kOpenFile, "&Open downloaded file\tEnter"},
    {K::Item, cmd::kOpenFolder, "Open dest&ination directory\tCtrl-Enter"},
    {K::Item, cmd::kCopyAddress, "&Copy address"},
    {K::EndPopup, 0, nullptr},
};

// Three items use plain numbers, so a search for names in command_ids.h will not find them; 2 is
// the value of ctl::kCancel. Select all shares its number, 57642, with the main menu.
constexpr MenuEntry kLogMenu[] = {
    {K::Popup, 0, "&File"},
    {K::Item, 2, "&Exit\tESC"},
    {K::EndPopup, 0, nullptr},
    {K::Popup, 0, "&Edit"},
    {K::Item, 32796, "&Copy\tCtrl-Ins"},
    {K::Item, 57633, "Clear &all"},
    {K::Item, cmd::kEditSelectAll, "Select A&ll\tCtrl-A"},
    {K::EndPopup, 0, nullptr},
};

// Start all and Pause all have numbers of their own, apart from kStart and kPause, which work on
// the selection. The three modes stand in the order of the traffic modes 0, 1 and 2 that CHalvoDoc
// tells apart: suspended, cooperative and unlimited.
constexpr MenuEntry kTrayMenu[] = {
    {K::Popup, 0, "Tray"},
    {K::Item, cmd::kOpenClose, "&Open/close Halvo"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::kNewDownload, "&New download...\tAlt-N"},
    {K::Item, cmd::kEditPaste, "&Paste URL\tCtrl+V"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::kStartAll, "&Start all"},
    {K::Item, cmd::kPauseAll, "Pa&use all"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::kModeSuspended, "Suspen&ded mode"},
    {K::Item, cmd::kModeCooperative, "&Cooperative mode"},
    {K::Item, cmd::kModeHigh, "&High priority mode"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::kMonitorClipboard, "&Monitor Clipboard"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::kAbout, "&About this program"},
    {K::Separator, 0, nullptr},
    {K::Item, cmd::kAppExit, "Exit"},
    {K::EndPopup, 0, nullptr},
};

// A menu is known by its number, not its place: the main menu, 128, stands second. The same 128
// also numbers the main accelerators and toolbar, which does not clash because each kind of
// resource has its own list.
constexpr MenuResource kMenus[] = {
    {res::kRowMenu, kRowMenu},
    {res::kMainMenu, kMainMenu},
    {res::kLogMenu, kLogMenu},
    {res::kTrayMenu, kTrayMenu},
};


}  // namespace

// The span refers to static tables, so a caller may keep it but must not expect to change the
// entries.
std::span<const MenuResource> EnglishMenus() { return kMenus; }
// These entries hold only modifiers, keys and command numbers, with no text to translate. A key
// changed there also needs the text after "\t" changed in the menus above.
std::span<const AccelResource> EnglishAccelerators() { return keys::kAccelerators; }
// Toolbars are likewise only numbers, with 0 for a separator.
std::span<const ToolbarResource> EnglishToolbars() { return keys::kToolbars; }

/*
 * Holds the main window's keys and toolbar buttons as constant tables that refer to commands by
 * number. Each table is wrapped in a resource entry under res::kMainMenu, which is how a resource
 * set can list it beside its menus. The tables are inline, so the files that include this header
 * share one object of each instead of having their own copies.
 */
#pragma once
// The accelerator table and the toolbar: numbers and keys only, no text, so
// the English set and every language module carry the same data from here.

#include "resources/command_ids.h"
#include "resources/resource_tables.h"

namespace keys {

inline constexpr unsigned C = kAccelCtrl, A = kAccelAlt, S = kAccelShift;

// Each entry is a modifier (0 for none), a key and a command. A pair of modifier and key occurs
// once, while a command may have several: Delete and Alt+Delete both give kDelete.
inline constexpr AccelEntry kMainAccelerators[] = {
    {C, 'A', cmd::kEditSelectAll},   {A, kKeyBack, cmd::kEditUndo},
    {C, 'C', cmd::kEditCopy},        {0, kKeyDelete, cmd::kDelete},
    {C, 'L', cmd::kImportList},      {A, kKeyDelete, cmd::kDelete},
    {A, 'L', cmd::kViewLog},         {S, kKeyDelete, cmd::kEditCut},
    {C, 'M', cmd::kMerge},           {A, kKeyDown, cmd::kMoveDown},
    {C, 'N', cmd::kFileNew},         {0, kKeyF1, cmd::kHelp},
    {A, 'N', cmd::kNewDownload},     {S, kKeyF1, cmd::kAbout},
    {C, 'O', cmd::kFileOpen},        {0, kKeyF6, cmd::kNextPane},
    {A, 'O', cmd::kOptions},         {S, kKeyF6, cmd::kPrevPane},
    {C, 'P', cmd::kFilePrint},       {0, kKeyInsert, cmd::kNewDownload},
    {A, 'P', cmd::kPause},           {C, kKeyInsert, cmd::kEditCopy},
    {C, 'S', cmd::kFileSave},        {S, kKeyInsert, cmd::kEditPaste},
    {A, 'S', cmd::kStart},           {0, kKeyReturn, cmd::kOpenFile},
    {C, 'V', cmd::kEditPaste},       {C, kKeyReturn, cmd::kOpenFolder},
    {A, kKeyUp, cmd::kMoveUp},       {A, kKeyReturn, cmd::kProperties},
    {C, 'X', cmd::kEditCut},         {C, 'Z', cmd::kEditUndo},
};

inline constexpr AccelResource kAccelerators[] = {{res::kMainMenu, kMainAccelerators}};

// A 0 ends a group of buttons and is not a command.
inline constexpr unsigned kMainToolbar[] = {
    cmd::kFileOpen, cmd::kImportList, cmd::kFileSave, 0,
    cmd::kEditPaste, 0,
    cmd::kNewDownload, cmd::kDelete, cmd::kDeleteSuccessful, cmd::kPause, cmd::kStart,
    cmd::kProperties, cmd::kViewLog, 0,
    cmd::kMoveDown, cmd::kMoveUp, 0,
    cmd::kModeSuspended, cmd::kModeCooperative, cmd::kModeHigh, 0,
    cmd::kHomePage,
};

inline constexpr ToolbarResource kToolbars[] = {{res::kMainMenu, kMainToolbar}};

}  // namespace keys

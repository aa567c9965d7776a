#pragma once
// Resources other than strings, as data under their numbers: menus,
// accelerator tables, toolbars, the texts of dialogs, icons and bitmaps. A language module
// carries the same numbers with its own texts, so nothing the user reads is
// written into the interface code.

#include <cstddef>
#include <span>

enum class MenuKind : unsigned char { Item, Separator, Popup, EndPopup };

// A menu is a flat list: Popup opens a submenu (its text is the submenu's
// title), EndPopup closes it. Item texts may carry "\t" and a key shown
// beside them.
struct MenuEntry {
    MenuKind kind;
    unsigned command;
    const char* text;
};

struct MenuResource {
    unsigned id;
    std::span<const MenuEntry> entries;
};

enum AccelModifier : unsigned { kAccelCtrl = 1, kAccelAlt = 2, kAccelShift = 4 };
// Keys: 'A'..'Z', '0'..'9', or one of these.
enum AccelKey : unsigned {
    kKeyBack = 0x08, kKeyReturn = 0x0D, kKeyEscape = 0x1B, kKeyUp = 0x26, kKeyDown = 0x28,
    kKeyInsert = 0x2D, kKeyDelete = 0x2E, kKeyF1 = 0x70, kKeyF6 = 0x75
};

struct AccelEntry {
    unsigned modifiers;  // AccelModifier bits
    unsigned key;
    unsigned command;
};

struct AccelResource {
    unsigned id;
    std::span<const AccelEntry> entries;
};

// A toolbar: command numbers left to right, 0 for a separator.
struct ToolbarResource {
    unsigned id;
    std::span<const unsigned> buttons;
};

// The texts of one dialog: its caption and the texts of its controls by
// control number (labels, check boxes, option buttons, group boxes, buttons).
struct DialogItem {
    unsigned control;
    const char* text;
};

struct DialogResource {
    unsigned id;
    const char* caption;
    std::span<const DialogItem> items;
};

// An image as the bytes of a PNG file.
struct ImageData {
    const unsigned char* bytes;
    std::size_t size;
};

// An icon (its images one size each, smallest first) or a bitmap (the
// picture at scale 1, then optionally the same at scale 2). A bitmap that
// carries no transparency takes magenta (FF00FF) as its transparent colour.
struct ImageResource {
    unsigned id;
    std::span<const ImageData> images;
};

#pragma once
// Whether a language module mirrors the English set number for number: the
// same strings, menus (their items in order; the language submenu differs by
// design), dialogs with the same controls, accelerator tables and toolbars,
// icons and bitmaps only under English numbers (a module may carry none),
// and in every text the same printf placeholders in the same order (a
// mismatch would make a formatting call read the wrong argument); a file
// dialog's filter with the same patterns.

#include <string>
#include <vector>

#include "resources/string_table.h"

// One line per difference; empty when the module mirrors the English set.
std::vector<std::string> CompareWithEnglish(const ResourceTables& module);

// The placeholders of a format ("%lld", "%s"; "%%" is none), in order.
std::vector<std::string> FormatPlaceholders(const char* text);

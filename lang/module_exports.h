#pragma once
// The exports of a language module. Its one source defines, in an anonymous
// namespace, kStrings (sorted by number), kMenus and kDialogs, then expands
// HALVO_LANGUAGE_MODULE_EXPORTS. The accelerator table and the toolbar have
// no text and come from the English set's own data; the modules carry no
// pictures of their own, so the program's are shown.

#include "resources/key_tables.h"
#include "resources/language_module.h"

#define HALVO_LANGUAGE_MODULE_EXPORTS                                                    \
    static_assert(StrictlyAscending(kStrings), "strings sorted by number, no duplicates"); \
    extern "C" constinit const ResourceTables HalvoLanguageTables{                       \
        kStrings, kMenus, keys::kAccelerators, keys::kToolbars, kDialogs, {}, {}};               \
    extern "C" int GetLangDllBuild(void) { return 157; }

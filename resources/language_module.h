#pragma once
// A language module is a shared library of data only: the resource set under
// the English numbers, exported as one table of tables, and GetLangDllBuild.
// It links against nothing but the C run time.

#include "resources/string_table.h"

inline constexpr const char* kLanguageTablesSymbol = "HalvoLanguageTables";
inline constexpr const char* kLanguageBuildSymbol = "GetLangDllBuild";

// What every module defines (and the loader looks up by the names above).
extern "C" {
__attribute__((visibility("default"))) extern const ResourceTables HalvoLanguageTables;
__attribute__((visibility("default"))) int GetLangDllBuild(void);
}

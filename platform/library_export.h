#pragma once
// Calling an exported function of a library module by name.

#include <string>

// Loads libraryFile (a module name such as "Service.dll", mapped to its shared
// library), calls exportName without arguments when it exists, unloads the
// library. 1 when the export was found and called, else 0.
int CallLibraryExport(const std::string& libraryFile, const std::string& exportName);

/*
 * Loads a module, calls one export and unloads the module when the local Library goes at return.
 */
#include "platform/library_export.h"

#include "platform/library.h"

int CallLibraryExport(const std::string& libraryFile, const std::string& exportName) {
    auto library = platform::Library::Open(libraryFile);
    if (!library) return 0;
    auto function = library->Function<void (*)()>(exportName);
    if (!function) return 0;
    function();
    return 1;
}

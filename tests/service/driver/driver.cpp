// Calls one export of Service.dll by its module name, as the program's
// start-up does: driver Setup | UnSetup. Exit 0 when the export was called.
#include <string>

#include "platform/library_export.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    return CallLibraryExport("Service.dll", argv[1]) ? 0 : 1;
}

// The exports of Service.so, called by the program through CallLibraryExport.

#include "platform/files.h"
#include "platform/user_dirs.h"
#include "service/setup.h"

extern "C" {

// Registers for the program that loaded the module, from its folder.
__attribute__((visibility("default"))) void Setup() {
    SetupFrom(FindSetupSources(platform::ParentFolder(platform::ExePath())));
}

__attribute__((visibility("default"))) void UnSetup() { UnSetupAll(); }

}

/*
 * Maps a module name to a file, loads it with dlopen and ties the handle to an object whose
 * destructor releases it. Open gets the path from ModuleFileName and returns null on failure, so a
 * Library in a caller's hands has a handle. Addresses obtained from Symbol must not be used once
 * that object is gone.
 */
#include "platform/library.h"

#include <dlfcn.h>
#include <strings.h>

#include "platform/files.h"
#include "platform/user_dirs.h"

namespace platform {
namespace {

constexpr const char* kProgramModule = "Halvo.exe";

}  // namespace

std::string ModuleFileName(const std::string& moduleName) {
    if (strcasecmp(moduleName.c_str(), kProgramModule) == 0) return ExePath();
    std::string file = moduleName;
    // The ending is compared without regard to case: "Tools.DLL" becomes "Tools.so".
    const bool isDll = file.size() >= 4 && strcasecmp(file.c_str() + file.size() - 4, ".dll") == 0;
    if (isDll) file = file.substr(0, file.size() - 4) + ".so";
    if (file.find('/') != std::string::npos) return file;

    std::string exeDir = ParentFolder(ExePath());
    std::string beside = exeDir + "/" + file;
    if (FileExists(beside)) return beside;
    std::string libDir = exeDir + "/../lib/halvo/" + file;
    if (FileExists(libDir)) return libDir;
    return isDll ? beside : moduleName;
}

std::unique_ptr<Library> Library::Open(const std::string& moduleName, std::string* error) {
    bool self = strcasecmp(moduleName.c_str(), kProgramModule) == 0;
    std::string file = ModuleFileName(moduleName);
    // Clears any text left by an earlier call, so that the dlerror below speaks of this dlopen.
    dlerror();
    // A null name yields a handle for the running program itself. RTLD_NOW resolves functions at
    // load time, so a missing one fails here and not at its first call.
    void* handle = dlopen(self ? nullptr : file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            const char* why = dlerror();
            *error = why ? why : ("cannot load " + file);
        }
        return nullptr;
    }
    return std::unique_ptr<Library>(new Library(handle, file));
}

Library::~Library() {
    if (handle_) dlclose(handle_);
}

void* Library::Symbol(const std::string& name) const {
    if (!handle_ || name.empty()) return nullptr;
    return dlsym(handle_, name.c_str());
}

}  // namespace platform

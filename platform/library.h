#pragma once
// Shared libraries by the module names the program stores and shows:
// "Halvo.exe" is the program itself; "X.dll" is the shared library "X.so"
// beside the program or in its library folder ../lib/halvo.

#include <memory>
#include <string>

namespace platform {

// The file that a module name stands for (see above). A ".dll" name with a
// folder keeps its folder; a name found in neither place maps to the file
// beside the program. Names that are neither "Halvo.exe" nor "*.dll" are
// looked for in the same two places and otherwise returned unchanged, so that
// the system's library search applies to them.
std::string ModuleFileName(const std::string& moduleName);

class Library {
public:
    // Loads the module (mapped by ModuleFileName); nullptr on failure with the
    // loader's reason in *error when error is given.
    static std::unique_ptr<Library> Open(const std::string& moduleName, std::string* error = nullptr);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Address of the exported symbol, nullptr when absent.
    void* Symbol(const std::string& name) const;
    template <typename F>
    F Function(const std::string& name) const {
        return reinterpret_cast<F>(Symbol(name));
    }
    const std::string& FileName() const { return file_; }

private:
    Library(void* handle, std::string file) : handle_(handle), file_(std::move(file)) {}
    void* handle_;
    std::string file_;
};

}  // namespace platform

/*
 * Builds the version section as one block of text, gathering each version from whichever source
 * can give it. Modules of the program get the program's own version if their file exists.
 * Libraries are asked through functions looked up at run time, then through the versions stored by
 * SetExtraLibraryVersion, then through the file name they were loaded from. Stored versions
 * therefore have to be set before MakeVersionLines runs, as its text is a snapshot.
 */
#include "app/crash/module_versions.h"

#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/version.h"
#include "platform/library.h"
#include "platform/user_dirs.h"

namespace crash {
namespace {

std::map<std::string, std::string>& Extras() {
    // Constructed on first use, so a version can be stored even while other static objects are
    // still being initialised.
    static std::map<std::string, std::string> extras;
    return extras;
}

std::string OwnVersion() {
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
           std::to_string(kVersionRelease) + "." + std::to_string(kVersionBuild);
}

// Modules are built with the program: one found where the program looks for
// it carries the program's version.
std::string ModuleVersion(const std::string& moduleName) {
    // With the error code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(platform::ModuleFileName(moduleName), ec) ? OwnVersion()
                                                                           : "No version info available";
}

template <typename F>
F Lookup(const char* symbol) {
    // Searches what is already loaded, so the program needs no link to the library. A null result
    // means the symbol is not available, and callers turn that into an empty version, which lets
    // the next source be tried.
    return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, symbol));
}

std::string GtkVersion() {
    using Get = unsigned (*)();
    const Get major = Lookup<Get>("gtk_get_major_version");
    const Get minor = Lookup<Get>("gtk_get_minor_version");
    const Get micro = Lookup<Get>("gtk_get_micro_version");
    if (!major || !minor || !micro) return {};
    return std::to_string(major()) + "." + std::to_string(minor()) + "." + std::to_string(micro());
}

std::string TextVersion(const char* symbol) {
    using Get = const char* (*)();
    const Get get = Lookup<Get>(symbol);
    const char* text = get ? get() : nullptr;
    return text ? text : "";
}

std::string OpenSslVersion() {
    using Get = const char* (*)(int);
    const Get get = Lookup<Get>("OpenSSL_version");
    const char* text = get ? get(0) : nullptr;  // 0: OPENSSL_VERSION
    return text ? text : "";
}

std::string Extra(const std::string& name) {
    // Uses find because operator[] would insert an empty entry for each name asked about.
    auto it = Extras().find(name);
    return it == Extras().end() ? std::string() : it->second;
}

}  // namespace

void SetExtraLibraryVersion(const std::string& name, const std::string& version) { Extras()[name] = version; }

std::string LoadedLibraryFileVersion(const std::string& prefix) {
    struct Search {
        const std::string* prefix;
        std::string file;
    } search{&prefix, {}};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            // The main program is listed with an empty name.
            if (!info->dlpi_name || !*info->dlpi_name) return 0;
            const std::string base = std::filesystem::path(info->dlpi_name).filename().string();
            if (base.compare(0, s->prefix->size(), *s->prefix) != 0) return 0;
            std::error_code ec;
            // Libraries are usually loaded through a short link name. Resolving it turns
            // "libgtk-3.so.0" into a name such as "libgtk-3.so.0.2404.29", from which "0.2404.29"
            // is taken. If resolving fails, the loaded name is used and gives just "0".
            const auto real = std::filesystem::canonical(info->dlpi_name, ec);
            s->file = (ec ? std::filesystem::path(info->dlpi_name) : real).filename().string();
            return 1;
        },
        &search);
    const std::size_t so = search.file.find(".so.");
    return so == std::string::npos ? std::string() : search.file.substr(so + 4);
}

const char* MakeVersionLines() {
    auto line = [](const std::string& name, const std::string& version) {
        char text[600];
        std::snprintf(text, sizeof text, "%15s: %s\n", name.c_str(), version.c_str());
        return std::string(text);
    };
    auto library = [&](const std::string& name, std::string version, const char* filePrefix) {
        // A version passed in takes precedence over a stored one, and a stored one over the file
        // name. Each step runs only while the version is still empty.
        if (version.empty()) version = Extra(name);
        if (version.empty() && filePrefix) version = LoadedLibraryFileVersion(filePrefix);
        return line(name, version.empty() ? "Not loaded" : version);
    };

    std::string text;
    const std::string program = std::filesystem::path(platform::ExePath()).filename().string();
    text += line(program.empty() ? "halvo" : program, OwnVersion());
    for (const char* module : {"ihalvo", "Service.dll", "HalvoRu.dll", "DozevIr.dll", "VuvarUr.dll"}) {
        std::string shown = module;
        // Only the displayed name changes: "Service.dll" is shown as "Service.so", while
        // ModuleVersion still gets the original. "ihalvo" has no such ending and stays as it is.
        if (shown.size() > 4 && shown.compare(shown.size() - 4, 4, ".dll") == 0)
            shown.replace(shown.size() - 4, 4, ".so");
        text += line(shown, ModuleVersion(module));
    }
    text += "\n";
    text += library("wxWidgets", "", "libwx_baseu-");
    text += library("GTK", GtkVersion(), "libgtk-3.so");
    text += library("glibc", gnu_get_libc_version(), nullptr);
    text += "\n";
    text += library("libstdc++", "", "libstdc++.so");
    text += library("libsodium", TextVersion("sodium_version_string"), "libsodium.so");
    text += library("libcanberra", "", "libcanberra.so");
    text += library("OpenSSL", OpenSslVersion(), "libssl.so");
    // Stored names that already have a line above are skipped, so none appears twice; the rest
    // follow in the map's alphabetical order.
    for (const auto& [name, version] : Extras()) {
        static const char* const kListed[] = {"wxWidgets", "GTK", "glibc", "libstdc++", "libsodium",
                                              "libcanberra", "OpenSSL"};
        bool listed = false;
        for (const char* known : kListed) listed = listed || name == known;
        if (!listed) text += line(name, version);
    }
    text += "\n";
    return strdup(text.c_str());  // never freed, see the header
}

}  // namespace crash

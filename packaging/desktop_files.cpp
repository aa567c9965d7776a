// halvo-desktop-files FOLDER BINDIR: writes the system-wide forms of what
// Setup writes for one user, from the same code: the desktop entry
// (halvo.desktop), the MIME package (halvo.xml) and the browsers' host
// manifests (chromium.json for Chromium and Chrome, firefox.json) naming
// BINDIR/ihalvo. The install step of the system component runs it.
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "service/desktop_integration.h"
#include "urllist/host_manifests.h"

namespace {

bool Write(const std::string& path, const std::string& text) {
    if (platform::WriteFileAtomically(path, text, 0644)) return true;
    std::fprintf(stderr, "halvo-desktop-files: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: halvo-desktop-files FOLDER BINDIR\n");
        return 2;
    }
    const std::string folder = argv[1], bin = argv[2];
    if (!platform::CreateFolders(folder, 0755)) {
        std::fprintf(stderr, "halvo-desktop-files: cannot make %s\n", folder.c_str());
        return 1;
    }
    // The system's entry starts the program by its name, found on PATH.
    bool ok = Write(folder + "/halvo.desktop", DesktopEntryText("halvo"));
    ok = Write(folder + "/halvo.xml", MimePackageText()) && ok;
    for (const HostManifest& m : HostManifests(bin + "/ihalvo")) {
        if (m.browser == "Chromium") ok = Write(folder + "/chromium.json", m.text) && ok;
        if (m.browser == "Firefox") ok = Write(folder + "/firefox.json", m.text) && ok;
    }
    return ok ? 0 : 1;
}

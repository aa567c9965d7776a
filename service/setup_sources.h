#pragma once
// What Setup registers, found from the program's folder: the program itself,
// the browsers' host, the extension and the icons. In the build tree they sit
// beside the program; installed, the data is in ../share/halvo. An
// installation from the package also carries the system's forms of the
// desktop entry, MIME package, icons and host manifests.

#include <string>

struct SetupSources {
    std::string programPath;      // the program the desktop entry starts
    std::string hostPath;         // ihalvo; empty when missing
    std::string extensionFolder;  // the browser extension; empty when missing
    std::string iconsFolder;      // program and document icons; empty when missing
    // The installation's own data folder (../share, not the user's) holds its
    // desktop entry: the package put the desktop and browser files in the
    // system's folders, and a user's copy would only shadow them.
    bool systemIntegration = false;
};

SetupSources FindSetupSources(const std::string& programFolder);

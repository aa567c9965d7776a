#pragma once
// What Setup registers, found from the program's folder: the program itself,
// the browsers' host, the extension and the icons. In the build tree they sit
// beside the program; installed, the data is in ../share/halvo.

#include <string>

struct SetupSources {
    std::string programPath;      // the program the desktop entry starts
    std::string hostPath;         // ihalvo; empty when missing
    std::string extensionFolder;  // the browser extension; empty when missing
    std::string iconsFolder;      // program and document icons; empty when missing
};

SetupSources FindSetupSources(const std::string& programFolder);

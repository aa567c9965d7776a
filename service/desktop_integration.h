#pragma once
// The desktop's side of the queue files: a desktop entry that opens them with
// the program, a shared-mime-info package for "*.dlq", and the icons, all in
// the user's data folder ($XDG_DATA_HOME).

#include <string>

#include "service/setup_sources.h"

inline constexpr char kQueueMimeType[] = "application/x-halvo-queue";

// The desktop entry's and the MIME package's texts.
std::string DesktopEntryText(const std::string& programPath);
std::string MimePackageText();
// programPath as one argument of a desktop entry's Exec line.
std::string DesktopExecArgument(const std::string& programPath);

// Writes the entry, the package and the icons that sources has, then updates
// the desktop's databases of the user's folders when their tools are installed.
void WriteDesktopIntegration(const SetupSources& sources);
// Removes what WriteDesktopIntegration writes, brings the databases up to
// date (a database left with nothing to describe is removed), and the folders
// that only these files kept alive.
void RemoveDesktopIntegration();

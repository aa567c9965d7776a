#pragma once
// Registration and removal of the program's integration with the desktop
// and the browsers: the sound events in the store, the browsers' host
// manifests, the queue-file association (desktop entry, MIME package, icons).
// Nothing is reported: what cannot be written is skipped and the rest goes on.

#include "service/setup_sources.h"

// In this order: the sound events (labels present are kept), the host
// manifests (only when both the extension and the host are there), the
// desktop entry, MIME package and icons. An installation whose system
// folders carry the desktop and browser files gets only the sound events.
void SetupFrom(const SetupSources& sources);
// Removes all of that and the program's settings ("Software\Korvel\Halvo");
// a store left without any value is removed with its folder.
void UnSetupAll();

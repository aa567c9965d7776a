#include "app/startup/single_instance.h"

// Until the hand-off receiver exists no copy can answer, so every start runs
// a copy of its own.
bool HandoffSendOpen(const std::string&) { return false; }
bool FindRunningInstance() { return false; }

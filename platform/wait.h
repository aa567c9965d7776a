#pragma once
// A wait that a stop event cuts short.

#include <cstdint>

namespace platform {
class Event;
}

// Waits milliseconds of real time. 0 as soon as stopEvent (when not null) is
// set, also when it is set already; 1 once the time has passed.
int WaitForDelay(std::int64_t milliseconds, const platform::Event* stopEvent);

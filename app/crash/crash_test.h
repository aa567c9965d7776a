#pragma once
// The hidden switch that makes the program fail on purpose, so that tests can
// see the crash report of each kind of failure: "--crash-test=KIND" or the
// environment variable HALVO_CRASH_TEST=KIND, with KIND one of segv, abort,
// fpe, ill, stack, throw.

#include <string>
#include <vector>

namespace crash {

// The kind asked for by the arguments (without the program name) or the
// environment, else empty. The switch is taken out of args.
std::string TakeCrashTestSwitch(std::vector<std::string>& args);

// Fails the way kind says; returns only for an unknown kind (false).
bool RunCrashTest(const std::string& kind);

}  // namespace crash

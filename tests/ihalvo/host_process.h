#pragma once
// Runs the real ihalvo as the browsers do: framed requests on its standard
// input, answers read back from its standard output.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace ihalvotest {

// One frame: the 32-bit length in native byte order, then body.
std::string Frame(const std::string& body);
std::string Length(std::uint32_t length);

struct HostRun {
    int exitCode = -1;                 // -1: did not end in time (then killed)
    std::vector<std::string> answers;  // each answer's JSON
    std::string err;
};

// Runs host with input on its standard input and the given arguments.
HostRun RunHost(const std::string& host, const std::string& input, const std::string& folder,
                const std::vector<std::string>& args = {},
                std::chrono::milliseconds timeout = std::chrono::seconds(30));

// The stand-in receiver's records: the payload of each add-list, in order.
std::vector<std::string> ListRecords(const std::string& recordFile);

}  // namespace ihalvotest

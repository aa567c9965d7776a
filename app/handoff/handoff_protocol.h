#pragma once
// What the second copy (or the browser's host) and the running program agree
// on: the message codes, the answer, the shared block and its slot.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/shared_block.h"

namespace handoff {

// The name of the message, of the shared block and of the senders' lock.
constexpr const char* kName = "HalvoMessage";

constexpr std::uint32_t kFind = 100;     // every receiver writes its window id into the slot
constexpr std::uint32_t kAttach = 102;   // the receiver found writes 102 into the slot
constexpr std::uint32_t kOpen = 103;     // open the payload as one command-line argument
constexpr std::uint32_t kAddList = 104;  // add the payload to the queue as queue text

// The answer to every message of this kind, whatever its code.
constexpr std::uint32_t kAnswer = 0xAABBCC00;

// The block: exactly this many bytes; the slot is its first four, little-endian,
// and a payload (text and NUL) starts at its first byte too.
constexpr std::size_t kBlockSize = 100000;

// How long a sender waits for one answer, for the other senders before it,
// and for a program it started to answer.
constexpr std::chrono::milliseconds kAnswerTimeout{10000};
constexpr std::chrono::milliseconds kLockTimeout{30000};
constexpr std::chrono::milliseconds kStartTimeout{10000};

// The block of the windows that listen in folder: per user, and per folder
// too, since only senders of one folder take turns under one lock.
inline std::string BlockName(const std::string& folder) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : folder) h = (h ^ c) * 16777619u;
    static const char digits[] = "0123456789abcdef";
    std::string suffix = "-";
    for (int shift = 28; shift >= 0; shift -= 4) suffix += digits[(h >> shift) & 15];
    return platform::UserSharedBlockName(kName) + suffix;
}

inline std::uint32_t ReadSlot(const unsigned char* block) {
    return static_cast<std::uint32_t>(block[0]) | static_cast<std::uint32_t>(block[1]) << 8 |
           static_cast<std::uint32_t>(block[2]) << 16 | static_cast<std::uint32_t>(block[3]) << 24;
}

inline void WriteSlot(unsigned char* block, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) block[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace handoff

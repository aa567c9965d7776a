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

// The answer to every message of this kind, whatever its code, once it is handled.
constexpr std::uint32_t kAnswer = 0xAABBCC00;
// The answer to an open or add-list that the window could not take in time
// (its user-interface thread is held by a dialog): nothing of it was taken.
constexpr std::uint32_t kBusy = 0xAABBCC01;

// The block: exactly this many bytes; the slot is its first four, little-endian,
// and a payload (text and NUL) starts at its first byte too.
constexpr std::size_t kBlockSize = 100000;

// How long a sender waits for one answer, for the other senders before it,
// and for a program it started to answer.
constexpr std::chrono::milliseconds kAnswerTimeout{10000};
constexpr std::chrono::milliseconds kLockTimeout{30000};
constexpr std::chrono::milliseconds kStartTimeout{10000};
// How long the receiver waits for its user-interface thread to handle an open
// or add-list before it answers; well below kAnswerTimeout.
constexpr std::chrono::milliseconds kHandleTimeout{4000};

// The block that goes with the endpoints of this user's runtime folder.
inline std::string BlockName() { return platform::UserSharedBlockName(kName); }

inline std::uint32_t ReadSlot(const unsigned char* block) {
    return static_cast<std::uint32_t>(block[0]) | static_cast<std::uint32_t>(block[1]) << 8 |
           static_cast<std::uint32_t>(block[2]) << 16 | static_cast<std::uint32_t>(block[3]) << 24;
}

inline void WriteSlot(unsigned char* block, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) block[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace handoff

#pragma once
// A per-user block of POSIX shared memory of a fixed size, mapped read/write.
// The object is created with mode 0600 and is used only when it belongs to
// this user, is private to it and has exactly the expected size, so another
// user cannot read a payload or plant one.

#include <cstddef>
#include <string>

namespace platform {

class SharedBlock {
public:
    SharedBlock() = default;
    ~SharedBlock();
    SharedBlock(SharedBlock&& other) noexcept;
    SharedBlock& operator=(SharedBlock&& other) noexcept;
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;

    // Creates the block, or opens it when it exists, and maps it. A new block
    // reads as zeros.
    bool Create(const std::string& name, std::size_t size);
    // Opens an existing block and maps it; false when there is none.
    bool Open(const std::string& name, std::size_t size);
    // Unmaps and closes; true when both succeeded (also when nothing was open).
    bool Close();

    bool IsOpen() const { return data_ != nullptr; }
    unsigned char* Data() const { return data_; }
    std::size_t Size() const { return size_; }

    // Removes the name; blocks still mapped stay valid until closed.
    static bool Unlink(const std::string& name);

private:
    bool Map(int fd, std::size_t size);

    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    int fd_ = -1;
};

// The shared-memory name of a block of this user and of its runtime folder
// (RuntimeDir()): "/<base>-<uid>-<hash of the folder>". The block goes with the
// message endpoints in that folder, so programs of separate sessions (or
// tests side by side, each with a folder of its own) never share one.
std::string UserSharedBlockName(const std::string& base);

}  // namespace platform

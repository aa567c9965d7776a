#pragma once
// The folder a file server of the tests serves, and the files put into it.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

class ServedFolder {
public:
    // Creates the folder, readable by all (a server may run as another user).
    explicit ServedFolder(std::string root);

    const std::string& Root() const { return root_; }
    // Files under the root (name relative to it); return the path on disk.
    std::string PutFile(const std::string& name, std::string_view content) const;
    // N pseudo-random bytes (RandomBytes(size, seed)); returns the content.
    std::string PutRandomFile(const std::string& name, std::size_t size, std::uint32_t seed = 1) const;
    // A sparse file (e.g. 5 GiB) holding the patches at their offsets, zeros elsewhere.
    std::string PutSparseFile(const std::string& name, std::int64_t size,
                              const std::vector<std::pair<std::int64_t, std::string>>& patches) const;

private:
    std::string root_;
};

}  // namespace testsupport

/*
 * Prepares a directory and puts test content under it, leaving the writing itself to the helpers
 * from test_files.
 */
#include "tests/support/served_folder.h"

#include <filesystem>

#include "tests/support/test_files.h"

namespace testsupport {

ServedFolder::ServedFolder(std::string root) : root_(std::move(root))
{
    std::error_code ec;
    std::filesystem::create_directories(root_, ec);
    // Set explicitly because creation obeys the umask: 077 would leave 0700. Parent folders keep
    // their modes. The error code overloads report failure without throwing.
    std::filesystem::permissions(root_, std::filesystem::perms(0755), ec);
}

std::string ServedFolder::PutFile(const std::string& name, std::string_view content) const
{
    std::string path = root_ + "/" + name;
    WriteFile(path, content);
    return path;
}

std::string ServedFolder::PutRandomFile(const std::string& name, std::size_t size, std::uint32_t seed) const
{
    // Returned in place of the path, so a test can compare it with what a client received.
    std::string content = RandomBytes(size, seed);
    PutFile(name, content);
    return content;
}

std::string ServedFolder::PutSparseFile(const std::string& name, std::int64_t size,
                                        const std::vector<std::pair<std::int64_t, std::string>>& patches) const
{
    std::string path = root_ + "/" + name;
    WriteSparseFile(path, size, patches);
    return path;
}

}  // namespace testsupport

#pragma once
// A private folder for the targets whose parser reads and writes files: in
// memory (/dev/shm) where there is one, so that a file sync never makes an
// input look slow; removed when the process ends normally.
#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& FuzzScratchDir() {
    struct Dir {
        Dir() {
            const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
            path = std::string(base) + "/halvo-fuzz-XXXXXX";
            if (!::mkdtemp(path.data())) std::abort();
        }
        ~Dir() { std::filesystem::remove_all(path); }
        std::string path;
    };
    static const Dir dir;
    return dir.path;
}

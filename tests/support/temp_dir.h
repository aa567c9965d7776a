#pragma once
// A fresh folder under $TMPDIR (or /tmp), removed with everything in it on
// destruction. Readable by all, so that servers running as another user can
// serve from it.

#include <string>

namespace testsupport {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "halvo-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // Path of a name inside the folder (the name may hold sub-folders).
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    bool Valid() const { return !path_.empty(); }

private:
    std::string path_;
};

}  // namespace testsupport

/*
 * Takes paths apart, puts them together and compares file names with masks, working on the text
 * alone; only FullPath asks the system, for the current folder. SplitPath is the base of the other
 * path functions: they split, then return or replace single parts. Its convention that an
 * extension of "." means none runs through the file, so MakePath leaves such an extension out and
 * PathDefaultExt tests for it. Backslash and slash both separate folders in SplitPath, whereas
 * FullPath knows only the slash.
 */
#include "text/paths.h"

#include <unistd.h>

#include <cerrno>

#include <vector>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

// Splits "C:\dl\a.tar.gz" into "C:", "\dl\", "a.tar" and ".gz". The folder keeps its last
// separator and the extension its dot, so the parts can simply be joined again. The outputs are
// cleared first, so they must not be the same string as path.
void SplitPath(const std::string& path, std::string& drive, std::string& folder, std::string& name,
               std::string& extension) {
    drive.clear();
    folder.clear();
    name.clear();
    extension.assign(1, '.');  // not = ".": g++ 12 gives a false -Wrestrict there
    if (path.empty()) return;

    std::string rest = path;
    if (rest.size() >= 2 && rest[1] == ':') {
        drive = rest.substr(0, 2);
        rest.erase(0, 2);
    }
    // Scan backwards; `end` is where the name stops once an extension was cut off.
    std::size_t end = rest.size();
    // The test comes before the decrement, so the unsigned index passes through 0 without wrapping
    // into the body.
    for (std::size_t i = rest.size(); i-- > 0;) {
        char c = rest[i];
        // The separator nearest the end finishes the scan, so dots in folder names are never taken
        // for an extension: "/a.b/c" has none.
        if (IsSeparator(c)) {
            folder = rest.substr(0, i + 1);
            name = rest.substr(i + 1, end - (i + 1));
            return;
        }
        // Once an extension such as ".gz" is found, dots further left stay in the name. A leading
        // dot counts as well: ".profile" has an empty name and the extension ".profile".
        if (c == '.' && extension == ".") {
            extension = rest.substr(i, end - i);
            end = i;
        }
    }
    // Reached only when there was no separator, so the folder stays empty.
    name = rest.substr(0, end);
}

std::string MakePath(const std::string& drive, const std::string& folder, const std::string& name,
                     const std::string& extension) {
    std::string path = drive + folder + name;
    if (extension != ".") path += extension;
    return path;
}

std::string PathTitle(const std::string& path) {
    std::string drive, folder, name, ext;
    SplitPath(path, drive, folder, name, ext);
    return name;
}

std::string PathNameExt(const std::string& path) {
    std::string drive, folder, name, ext;
    SplitPath(path, drive, folder, name, ext);
    return name + ext;
}

std::string PathFolder(const std::string& path) {
    std::string drive, folder, name, ext;
    SplitPath(path, drive, folder, name, ext);
    return drive + folder;
}

std::string PathExt(const std::string& path) {
    std::string drive, folder, name, ext;
    SplitPath(path, drive, folder, name, ext);
    return ext;
}

// The new extension must bring its own dot; "." removes the old one without adding another.
std::string PathReplaceExt(const std::string& path, const std::string& extension) {
    std::string drive, folder, name, ext;
    SplitPath(path, drive, folder, name, ext);
    return MakePath(drive, folder, name, extension);
}

std::string PathDefaultExt(const std::string& path, const std::string& extension) {
    if (PathExt(path) != ".") return path;
    return PathReplaceExt(path, extension);
}

// Makes a path absolute and resolves "." and ".." as text, so the file need not exist and links
// are not followed. "/a/b/../c/" becomes "/a/c/". An empty path stays empty.
std::string FullPath(const std::string& path) {
    if (path.empty()) return {};
    std::string absolute;
    if (path[0] == '/') {
        absolute = path;
    } else {
        std::vector<char> cwd(4096);
        while (getcwd(cwd.data(), cwd.size()) == nullptr) {
            // Only a buffer that is too small is worth another try, and growth ends at 1 MiB. On
            // other errors the path is returned as it was given.
            if (errno != ERANGE || cwd.size() >= (1u << 20)) return path;
            cwd.resize(cwd.size() * 2);
        }
        absolute = std::string(cwd.data()) + "/" + path;
    }

    std::vector<std::string> parts;
    std::size_t pos = 0;
    // Runs once more when pos equals the size, which only yields an empty part; after the last
    // part pos is size + 1 and the loop ends.
    while (pos <= absolute.size()) {
        std::size_t slash = absolute.find('/', pos);
        if (slash == std::string::npos) slash = absolute.size();
        std::string part = absolute.substr(pos, slash - pos);
        if (part == "..") {
            // Going up from the root stays at the root, so "/../a" gives "/a".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        pos = slash + 1;
    }

    std::string result;
    for (const std::string& part : parts) result += "/" + part;
    // The root returns here, before the trailing slash is added, and so does not become "//".
    if (result.empty()) return "/";
    // A folder named with its trailing slash keeps it.
    if (absolute.back() == '/') result += '/';
    return result;
}

// Changes ASCII letters only and ignores the locale, so the bytes of UTF-8 characters stay intact.
std::string UpperCopy(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// A "*" accepts the whole rest of the text, even an empty one, and ends the comparison, so pattern
// characters behind it have no effect. A "?" needs exactly one character. Without a "*" both
// lengths must be equal.
bool WildcardMatch(const std::string& pattern, const std::string& text) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '*') return true;
        if (i >= text.size()) return false;
        if (pattern[i] != '?' && pattern[i] != text[i]) return false;
    }
    return text.size() == pattern.size();
}

// Name and extension are compared separately, ignoring ASCII case, drive and folder. "*.*" also
// accepts a file without an extension, because ".*" matches the "." that stands for none; "*"
// alone accepts only such files.
bool MatchFileMask(const std::string& mask, const std::string& fileName) {
    std::string maskDrive, maskFolder, maskName, maskExt;
    std::string drive, folder, name, ext;
    SplitPath(UpperCopy(mask), maskDrive, maskFolder, maskName, maskExt);
    SplitPath(UpperCopy(fileName), drive, folder, name, ext);
    return WildcardMatch(maskName, name) && WildcardMatch(maskExt, ext);
}

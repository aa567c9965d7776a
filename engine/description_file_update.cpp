#include "engine/description_file_update.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "text/text.h"
#include "text/paths.h"
#include "platform/file_lock.h"

namespace {


// The file's own name: the description belongs to exactly that name, so the
// "name." form of files without an extension is not used here.
std::string EntryName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ASCII case folding, over the whole text (a NUL byte does not end it).
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

int OpenForWriting(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

}  // namespace

std::string QuoteDescriptionName(const std::string& name) {
    bool plain = !name.empty();
    for (char c : name) {
        if (IsBlank(c) || c == '"') plain = false;
    }
    if (plain) return name;
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

bool ReadDescriptionName(const std::string& line, std::string& name) {
    name.clear();
    if (!line.empty() && line[0] == '"') {
        for (std::size_t i = 1; i < line.size(); ++i) {
            if (line[i] != '"') {
                name += line[i];
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                name += '"';
                ++i;
            } else {
                return true;
            }
        }
        return false;
    }
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) return false;
    name = line.substr(0, space);
    return true;
}

std::string DescriptionMutexName(const std::string& descriptionPath) {
    std::string name = UpperCopy(FullPath(descriptionPath));
    for (char& c : name) {
        if (c == '\\' || c == '/' || c == ' ' || c == ':') c = '_';
    }
    return name;
}

int ReadFileLine(int fd, std::string& text) {
    text.clear();
    bool any = false;
    char c;
    for (;;) {
        const ssize_t r = ::read(fd, &c, 1);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        any = true;
        if (c == '\n') break;
        if (c != '\r') text.push_back(c);
    }
    text = std::string(Trim(text));
    return any ? 1 : 0;
}

int WriteFileLine(int fd, const std::string& text) {
    const std::string line = text + "\r\n";
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t r = ::write(fd, line.data() + done, line.size() - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return 0;
        done += static_cast<std::size_t>(r);
    }
    return 1;
}

int UpdateDescriptionFile(const std::string& path, const std::string& description,
                          const std::string& fileName) {
    const std::string descPath = PathFolder(path) + fileName;
    const std::string tmpPath = PathReplaceExt(descPath, ".$tmp$");
    const std::string entry = EntryName(path);
    // A line break cannot stand in a line's name: such a file gets no line.
    if (entry.empty() || entry.find_first_of("\r\n") != std::string::npos) return 0;

    platform::NamedMutexLock lock(DescriptionMutexName(descPath));
    if (!lock.Locked()) return 0;

    // A line break inside the description would split it into lines of their own.
    std::string text = description;
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    // Read back trimmed, a blank description is none.
    const bool described = !Trim(text).empty();
    const std::string line = QuoteDescriptionName(entry) + " " + text;

    const int in = ::open(descPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        if (!described) return 1;
        const int out = OpenForWriting(descPath);
        if (out >= 0) {
            WriteFileLine(out, line);
            ::close(out);
        }
        return 1;
    }

    const int out = OpenForWriting(tmpPath);
    if (out < 0) {
        ::close(in);
        return 0;
    }
    int result = 1;
    std::string old, name;
    while (result && ReadFileLine(in, old)) {
        if (old.empty() || !ReadDescriptionName(old, name)) continue;
        if (SameName(name, entry)) continue;
        if (!WriteFileLine(out, old)) result = 0;
    }
    if (result && described && !WriteFileLine(out, line)) result = 0;
    ::close(in);
    if (::close(out) != 0) result = 0;
    // rename replaces the old file in one step, so no reader ever finds none.
    if (result && std::rename(tmpPath.c_str(), descPath.c_str()) != 0) result = 0;
    return result;
}

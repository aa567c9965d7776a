/*
 * Generates the desktop entry and the MIME package as text, puts them and the icons into the
 * user's data folder, and takes them out again. Writing and removing both start from UserPaths, so
 * they agree on every location. A database tool runs only after the file it has to notice was
 * written or deleted, because it rebuilds its cache from what is in the folder at that moment.
 * Removal looks at what other programs left in the folders to choose between refreshing a database
 * and deleting it, and then clears folders that became empty.
 */
#include "service/desktop_integration.h"

#include <dirent.h>

#include <vector>

#include "platform/files.h"
#include "platform/user_dirs.h"
#include "resources/strings.h"
#include "service/run_tool.h"

namespace {

// All the other paths lie below data, which is why removal can pass data along as the upper folder
// when it clears empty ones.
struct Paths {
    std::string data;          // $XDG_DATA_HOME
    std::string applications;  // its desktop entries
    std::string desktopEntry;
    std::string mime;          // the user's MIME database
    std::string mimePackage;
    std::string appIcon;
    std::string documentIcon;
};

// With a data folder of /home/u/.local/share the entry becomes
// /home/u/.local/share/applications/halvo.desktop. The icon file names are tied to the generated
// texts: "Icon=halvo" in the entry finds halvo.svg, and the icon name in the MIME package finds
// application-x-halvo-queue.svg. Renaming one side means renaming the other.
Paths UserPaths() {
    Paths p;
    p.data = platform::XdgDataHome();
    p.applications = p.data + "/applications";
    p.desktopEntry = p.applications + "/halvo.desktop";
    p.mime = p.data + "/mime";
    p.mimePackage = p.mime + "/packages/halvo.xml";
    // Icons are looked up by name through themes; hicolor is the theme the others fall back to,
    // and its scalable folder takes SVG files.
    const std::string icons = p.data + "/icons/hicolor/scalable";
    p.appIcon = icons + "/apps/halvo.svg";
    p.documentIcon = icons + "/mimetypes/application-x-halvo-queue.svg";
    return p;
}

// Files the MIME tool generates from the packages of a database.
constexpr const char* kMimeDatabaseFiles[] = {"mime.cache", "globs", "globs2", "magic", "aliases",
                                              "subclasses", "types", "icons", "generic-icons",
                                              "XMLnamespaces", "treemagic", "version"};

// Works in a single pass over the input, so the "&" of an entity it has just written is not
// escaped again: "A<B&C" becomes "A&lt;B&amp;C". Bytes of UTF-8 sequences pass through unchanged.
std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// A line of a desktop entry cannot hold a line end; other text stands as it is.
std::string DesktopString(const std::string& text) {
    // The backslash itself has to be doubled, or a reader of the entry would take it and the next
    // character as an escape. A tab becomes the two characters \t, and a\b becomes a\\b.
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

// The folders come first, since on a fresh account they may not exist yet; when they cannot be
// made, the file is not attempted. True means the whole text is in place, and callers run the
// database tools only then.
bool WriteFile(const std::string& path, const std::string& text) {
    return platform::CreateFolders(platform::ParentFolder(path), 0755) &&
           platform::WriteFileAtomically(path, text, 0644);
}

// The source is read completely before the target is touched, so a missing or unreadable source
// leaves an icon already there as it was.
bool CopyFile(const std::string& from, const std::string& to) {
    std::string bytes;
    return platform::ReadWholeFile(from, bytes) && WriteFile(to, bytes);
}

// Names in folder, without "." and "..".
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened, for instance because it does not exist, gives the same empty
    // list as an empty one.
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            // Copied at once, because the next readdir may overwrite the entry.
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

bool AnyEndsWith(const std::vector<std::string>& names, const std::string& suffix) {
    // The length test has to come before the subtraction, which is unsigned and would wrap for a
    // name shorter than the suffix. For "halvo.desktop" and ".desktop" the comparison starts at 13
    // - 8 = 5 and matches; "mimeinfo.cache" is compared from 6 and does not.
    for (const std::string& n : names)
        if (n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    return false;
}

void RemoveDesktopEntry(const Paths& p) {
    // The entry goes first, so that the check below sees only other programs' entries and the tool
    // rebuilds its cache without ours. When there was nothing to delete, the cache and the folders
    // are left alone.
    if (!platform::RemoveFile(p.desktopEntry)) return;
    // Only names ending in ".desktop" count: the folder may still hold mimeinfo.cache, which would
    // otherwise make it look in use.
    if (AnyEndsWith(FolderEntries(p.applications), ".desktop")) {
        RunToolIfInstalled({"update-desktop-database", p.applications});
    } else {
        // The cache described only our entry.
        platform::RemoveFile(p.applications + "/mimeinfo.cache");
    }
    platform::RemoveEmptyFolders(p.applications, p.data);
}

void RemoveMimePackage(const Paths& p) {
    // As with the desktop entry, the package has to be gone before the folder is listed and before
    // the tool runs, or our type would be generated again.
    if (!platform::RemoveFile(p.mimePackage)) return;
    const std::string packages = platform::ParentFolder(p.mimePackage);
    if (!FolderEntries(packages).empty()) {
        RunToolIfInstalled({"update-mime-database", p.mime});
        // The tool leaves the folder of our media type behind, empty.
        platform::RemoveEmptyFolders(p.mime + "/application", p.mime);
        return;
    }
    // No package is left: everything else in the database was generated from ours.
    for (const char* file : kMimeDatabaseFiles) platform::RemoveFile(p.mime + "/" + file);
    // The media type contains a slash, so this names x-halvo-queue.xml inside the folder
    // "application". It has to be deleted before that folder can count as empty.
    platform::RemoveFile(p.mime + "/" + kQueueMimeType + ".xml");
    platform::RemoveEmptyFolders(p.mime + "/application", p.data);
    // The packages folder is a second branch below the MIME folder. With "application" cleared
    // before it, the MIME folder can be empty by the time this call reaches it.
    platform::RemoveEmptyFolders(packages, p.data);
}

}  // namespace

std::string DesktopExecArgument(const std::string& programPath) {
    // Quoting rules of the Exec key: reserved characters need double quotes,
    // inside which ", `, $ and \ take a backslash; "%" is doubled. The string
    // escapes of the file (DesktopString) then apply on top.
    const bool quote = programPath.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
    // For /opt/My Apps/50%/halvo the blank asks for quotes and the percent sign is doubled, giving
    // "/opt/My Apps/50%%/halvo" with the quotes included.
    std::string out;
    for (char c : programPath) {
        if (c == '%') {
            out += "%%";
            continue;
        }
        // These four characters are all in the reserved set above, so a path holding one of them
        // is quoted as well. /opt/a$b becomes "/opt/a\$b" here, and DesktopString then doubles the
        // backslash to "/opt/a\\$b" in the file.
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        out += c;
    }
    // A percent sign alone does not call for quotes: /opt/50%/halvo comes out as /opt/50%%/halvo.
    return quote ? "\"" + out + "\"" : out;
}

// The path is first quoted as an Exec argument and then escaped as a string of the file; the other
// order would leave the backslashes added by the quoting unescaped. "%U" is appended after both
// steps, because it must stay a field code that the launcher replaces with the addresses or files
// to open. Name and descriptions are in the language in force when the entry is written, and do
// not follow a later change.
std::string DesktopEntryText(const std::string& programPath) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.4\n"
           "Name=" + DesktopString(LoadText(57344)) + "\n"
           "GenericName=" + DesktopString(LoadText(2210)) + "\n"
           "Comment=" + DesktopString(LoadText(2211)) + "\n"
           "Exec=" + DesktopString(DesktopExecArgument(programPath)) + " %U\n"
           "Icon=halvo\n"
           "Terminal=false\n"
           "Categories=Network;FileTransfer;\n"
           "MimeType=" + kQueueMimeType + ";\n"
           "StartupNotify=true\n";
}

// The glob ties "*.dlq" to the media type, and the same type in the entry's MimeType line ties it
// to the program, so both use kQueueMimeType. The explicit std::string is needed because a literal
// and a char array cannot be added. The comment text comes from the resources and is escaped,
// since a translation may contain "&" or "<".
std::string MimePackageText() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" + std::string(kQueueMimeType) + "\">\n"
           "    <comment>" + XmlEscaped(LoadText(2212)) + "</comment>\n"
           "    <icon name=\"application-x-halvo-queue\"/>\n"
           "    <glob pattern=\"*.dlq\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

void WriteDesktopIntegration(const SetupSources& sources) {
    const Paths p = UserPaths();
    // Each file that cannot be written is skipped; the others go on.
    if (WriteFile(p.desktopEntry, DesktopEntryText(sources.programPath)))
        RunToolIfInstalled({"update-desktop-database", p.applications});
    // The tool gets the root of the database, not the packages folder the file was written to: it
    // reads the packages below that root and generates its files beside them.
    if (WriteFile(p.mimePackage, MimePackageText()))
        RunToolIfInstalled({"update-mime-database", p.mime});
    // An empty folder name means there are no icons to install; without this test the paths would
    // become "/halvo.svg" and the like, at the root of the file system.
    if (!sources.iconsFolder.empty()) {
        CopyFile(sources.iconsFolder + "/halvo.svg", p.appIcon);
        CopyFile(sources.iconsFolder + "/application-x-halvo-queue.svg", p.documentIcon);
    }
}

// The steps do not depend on each other, and each acts only when its own file was really deleted.
// A partial installation is therefore removed as far as it goes, and a second call finds nothing
// to do.
void RemoveDesktopIntegration() {
    const Paths p = UserPaths();
    RemoveDesktopEntry(p);
    RemoveMimePackage(p);
    for (const std::string& icon : {p.appIcon, p.documentIcon}) {
        if (platform::RemoveFile(icon)) platform::RemoveEmptyFolders(platform::ParentFolder(icon), p.data);
    }
}

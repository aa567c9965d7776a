/*
 * Turns the command line into a decision without carrying it out. Each word first passes
 * ArgumentPath, then CommandLineText joins the words into the single text that the other functions
 * judge. HandoffText says what a running copy could take over; PlanOpenArgument says what this
 * copy should open. Both depend on IsListFileName, which goes by the extension alone.
 */
#include "app/startup/startup_plan.h"

#include "engine/file_url.h"
#include "text/paths.h"

// An unquoted name with a blank survives: the words "my" and "list.lst" become "my list.lst".
std::string CommandLineText(const std::vector<std::string>& args) {
    std::string text;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) text += ' ';
        text += args[i];
    }
    return text;
}

std::string ArgumentPath(const std::string& argument) {
    static constexpr char kScheme[] = "file://";
    // The comparison is case-sensitive and leaves out the array's terminating zero.
    if (argument.compare(0, sizeof kScheme - 1, kScheme) != 0) return argument;
    // "file:///path" or "file://localhost/path": the path begins at the third slash.
    const std::size_t slash = argument.find('/', sizeof kScheme - 1);
    if (slash == std::string::npos) return argument;
    const std::string host = argument.substr(sizeof kScheme - 1, slash - (sizeof kScheme - 1));
    // A URI that names another host has no local path, so it stays unchanged.
    if (!host.empty() && host != "localhost") return argument;
    const auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string path;
    for (std::size_t i = slash; i < argument.size(); ++i) {
        // Needs two hex digits after the sign: "%20" gives 2 * 16 + 0 = 32, a blank, while a
        // cut-off "%2" at the end is copied as it stands.
        if (argument[i] == '%' && i + 2 < argument.size() && hex(argument[i + 1]) >= 0 && hex(argument[i + 2]) >= 0) {
            path += static_cast<char>(hex(argument[i + 1]) * 16 + hex(argument[i + 2]));
            i += 2;
        } else {
            path += argument[i];
        }
    }
    return path;
}

SetupSwitch FindSetupSwitch(const std::string& commandLine) {
    const auto has = [&](const char* s) { return commandLine.find(s) != std::string::npos; };
    if (has("-UnSetup") || has("/UnSetup")) return SetupSwitch::UnSetup;
    if (has("-Setup") || has("/Setup")) return SetupSwitch::Setup;
    return SetupSwitch::None;
}

namespace {

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// The file title: the name without folder and extension.
std::string FileTitle(const std::string& path) {
    const std::size_t sep = LastSeparator(path);
    std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

}  // namespace

std::string UpperExtension(const std::string& path) {
    const std::size_t sep = LastSeparator(path);
    const std::size_t dot = path.rfind('.');
    // A dot in a folder name does not count: "a.b/c" has no extension. The result includes the
    // dot, so "c." gives ".".
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return std::string();
    std::string ext = path.substr(dot);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ext;
}

bool IsListFileName(const std::string& path) {
    const std::string ext = UpperExtension(path);
    return ext == ".LST" || ext == ".META4";
}

OpenPlan PlanOpenArgument(const std::string& text, const std::string& dataFolder) {
    OpenPlan plan;
    // Asked before the list test, so a text accepted as a URL is added even if it ends in ".lst".
    if (IsFileUrl(text)) {
        plan.kind = OpenPlan::AddUrl;
        plan.path = text;
        return plan;
    }
    if (IsListFileName(text)) {
        plan.kind = OpenPlan::ImportList;
        plan.path = text;
        return plan;
    }
    std::string path = text;
    if (path.empty()) {
        path = dataFolder + "Default.dlq";
        plan.createEmpty = true;
    }
    // Refuses names such as "folder/" or ".dlq", which leave no title.
    if (FileTitle(path).empty()) return plan;  // Invalid
    // "jobs" becomes "jobs.DLQ"; "jobs.txt" keeps its own extension.
    if (UpperExtension(path).empty()) path += ".DLQ";
    plan.kind = OpenPlan::OpenQueue;
    plan.path = path;
    return plan;
}

std::string HandoffText(const std::string& argument) {
    // A relative name would be looked up from the receiving copy's working folder, which may be
    // another one.
    if (IsListFileName(argument)) return FullPath(argument);
    if (IsFileUrl(argument)) return argument;
    return std::string();
}

/*
 * Turns the arguments of halvo-get into a ConsoleOptions and holds the text of --help. One loop
 * reads the arguments from left to right, sorts those that are not options into inputs by their
 * ending and stores what each option sets. Checks that need the whole line, such as the number of
 * URLs, run after the loop, since an option may stand before the URL it belongs to. The first
 * problem ends the parse with a message in error.
 */
#include "app/console/command_line.h"

#include <cstring>

#include "engine/checksum.h"
#include "settings/general_settings.h"
#include "text/text.h"

namespace {

// Only the ending decides, in either case of letters: "Jobs.LST" is a list, and a text with
// neither ending is taken as a URL, to be checked when it is added.
ConsoleInput Classify(const std::string& arg) {
    if (EndsWithNoCase(arg, ".lst")) return {ConsoleInput::kList, arg};
    if (EndsWithNoCase(arg, ".dlq")) return {ConsoleInput::kQueue, arg};
    return {ConsoleInput::kUrl, arg};
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, ConsoleOptions& options,
                      std::string& error) {
    options = ConsoleOptions{};
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string joined;  // the value of --checksum=VALUE
        // Split here so that the joined form shares the path of "--checksum VALUE". The prefix is
        // 11 characters long, so "--checksum=md5=..." leaves "md5=..." whole.
        if (!optionsEnd && arg.rfind("--checksum=", 0) == 0) {
            joined = arg.substr(11);
            arg = "--checksum";
        }
        // After "--" even "-x" is an input; a lone "-" and an empty argument are inputs anywhere.
        if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
            options.inputs.push_back(Classify(arg));
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        if (arg == "--quiet") {
            options.quiet = true;
            continue;
        }
        if (arg == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (arg == "--keep-alive") {
            options.settings.emplace_back("KeepAlive", "1");
            continue;
        }
        const bool takesValue = arg == "-d" || arg == "-o" || arg == "-q" || arg == "--set" ||
                                arg == "--mode" || arg == "--checksum" || arg == "-x" ||
                                arg == "--connections";
        if (!takesValue) {
            error = "unknown option " + arg;
            return false;
        }
        if (joined.empty() && i + 1 >= args.size()) {
            error = "option " + arg + " needs a value";
            return false;
        }
        // The next argument is taken as it stands, even with a leading dash: "-d --quiet" names a
        // folder. The increment keeps the loop from reading it again as an argument of its own.
        const std::string value = joined.empty() ? args[++i] : joined;
        if (arg == "--checksum") {
            Checksum sum;
            if (!ParseChecksum(value, sum)) {
                error = "--checksum takes ALGORITHM=HEX (sha-256, sha-512, sha-1 or md5), not " + value;
                return false;
            }
            options.checksum = ChecksumText(sum);
        } else if (arg == "-x" || arg == "--connections") {
            // The limit of two digits keeps std::stoi from overflowing. Other text becomes 0 and
            // fails the range test below, so "100" and "4x" are refused just as "0" is.
            const int n = value.size() <= 2 && !value.empty() && value.find_first_not_of("0123456789") == std::string::npos
                              ? std::stoi(value) : 0;
            if (n < 1 || n > GeneralSettings::kMaxConnections) {
                error = arg + " takes a number of connections from 1 to 16, not " + value;
                return false;
            }
            // Joins the same list as --set, in command-line order, which is also the order the
            // values are applied in.
            options.settings.emplace_back("Connections", value);
        } else if (arg == "-d") {
            options.storeIn = value;
        } else if (arg == "-o") {
            options.saveAs = value;
        } else if (arg == "-q") {
            options.queueFile = value;
        } else if (arg == "--set") {
            const std::size_t eq = value.find('=');
            if (eq == std::string::npos || eq == 0) {
                error = "--set needs NAME=VALUE, not " + value;
                return false;
            }
            // Split at the first "=": "A=b=c" gives A the value "b=c", and "A=" gives it an empty
            // one. The name itself is looked up only when the settings are applied.
            options.settings.emplace_back(value.substr(0, eq), value.substr(eq + 1));
        } else {
            // Only --mode gets this far, so a new option with a value needs a branch of its own
            // above as well as a place in takesValue.
            if (value == "suspended") options.trafficMode = 0;
            else if (value == "cooperative") options.trafficMode = 1;
            else if (value == "high") options.trafficMode = 2;
            else {
                error = "--mode takes suspended, cooperative or high, not " + value;
                return false;
            }
        }
    }
    // Leaves before the checks on inputs, or "--help" alone would end as "nothing to download".
    if (options.help || options.version) return true;
    int urls = 0;
    // Lists and queue files do not count, so one URL beside a list still passes.
    for (const ConsoleInput& in : options.inputs) urls += in.kind == ConsoleInput::kUrl;
    if (!options.saveAs.empty()) {
        if (urls != 1) {
            error = "-o names the file of exactly one URL";
            return false;
        }
        if (options.saveAs.find('/') != std::string::npos) {
            error = "-o takes a file name; give its folder with -d";
            return false;
        }
    }
    if (!options.checksum.empty() && urls != 1) {
        error = "--checksum is the sum of exactly one URL";
        return false;
    }
    if (options.inputs.empty() && options.queueFile.empty()) {
        error = "nothing to download";
        return false;
    }
    return true;
}

// Nothing ties this text to the parser: a new option, default or limit has to be entered here by
// hand.
std::string ConsoleUsage() {
    return "Usage: halvo-get [OPTION]... [URL | LIST.lst | QUEUE.dlq]...\n"
           "Downloads the URLs given, the addresses of URL lists and the queues of queue\n"
           "files, resuming partial files, until nothing is active or waiting.\n"
           "\n"
           "  -d DIR                 folder of the downloads added (default: the current one)\n"
           "  -o NAME                file name of the one URL given\n"
           "  -q FILE                queue file: loaded first when it exists, saved when the\n"
           "                         queue changes and at exit, so that a second run resumes\n"
           "  --checksum=ALGORITHM=HEX\n"
           "                         the sum the one URL given is to have (sha-256, sha-512,\n"
           "                         sha-1 or md5), checked as the file is written\n"
           "  -x, --connections N    connections per file (1-16; default 1): a file the\n"
           "                         server gives in ranges is fetched in pieces at once\n"
           "  --set NAME=VALUE       a settings value for this run only (repeatable), e.g.\n"
           "                         --set BlockSize=650000 --set MaxActive=16\n"
           "  --keep-alive           keep connections open for the next download from the\n"
           "                         same server (HTTP/1.1; --set KeepAlive=1)\n"
           "  --mode suspended|cooperative|high\n"
           "                         traffic mode (default high: no limit)\n"
           "  --quiet                no progress output\n"
           "  --verbose              every download's log lines as they come\n"
           "  --help                 this text\n"
           "  --version              the version text\n"
           "\n"
           "Exit status: 0 all downloads ok, 1 some ended in error, 2 bad usage or an input\n"
           "that cannot be read, 130 interrupted (the queue is saved, partial files kept).\n";
}

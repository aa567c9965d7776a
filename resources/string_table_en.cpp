// The English string table. Data only: a language module carries the same
// numbers with its own texts. Texts that format a size, an offset or a byte
// count take long long ("%lld"); callers pass std::int64_t cast to long long.

#include <iterator>

#include "resources/string_table.h"

namespace {

// Each row pairs a number with a literal that lives as long as the program, so the pointers handed
// out stay valid. The conversions in a text, their types and order, are a contract with the
// formatting caller: 1027 takes a string and then two long long values, so a translation has to
// keep that sequence. Line ends separate parts as well: text 128 holds seven, the second empty,
// and a command text splits into prompt and tip. 40057 starts with "\n", so its prompt is empty;
// 57616 has no "\n" and so no tip. Numbers may be computed: state 7 gives 507, socket error 10054
// its own row.
constexpr StringEntry kEnglish[] = {
    // Status bar panes: the texts size the panes.
    {102, " 88:88:88 "},
    {103, "8888888888 b"},
    {104, "888888/888888 b/s"},
    {105, "%lld/%lld b/s"},
    // About box: the version text, the build time and date.
    {106, "%s\r\nCompiled at %s %s"},
    // Document template: title, file-type name, filter, extension, registry type.
    {128, "Halvo\n\nHalvo\nHalvo Files (*.dlq)\n.DLQ\nHalvo.Document\nHalvo Document"},
    {154, "Open Halvo - %s"},

    // Long names of the download states (500 + state).
    {500, "Pause"},
    {501, "Waiting in queue"},
    {502, "Download"},
    {503, "Request"},
    {504, "Error"},
    {505, "Ok"},
    {506, "Halvo"},
    {507, "Stop"},
    {508, "Waiting"},

    // Download log messages.
    {1001, "Going to: [%s]"},
    {1002, "Error [%d] in \"%s\" - %s"},
    {1005, "Connecting to Internet"},
    {1007, "Connecting to Internet thru proxy %s"},
    {1009, "Set username and password"},
    {1011, "Access denied"},
    {1012, "Request redirected to %s"},
    {1013, "Server returned unexpected return code"},
    {1015, "File already downloaded!"},
    {1016, "Starting download [%s]. Attempt N %d"},
    {1017, "Trying to download at %lld b"},
    {1019, "File already exist, can't download/append it"},
    {1020, "Unfortunately have to start download from the beginning"},
    {1021, "Success! This server supports Halvo! Starting Halvo at %lld"},
    {1023, "Reading MIME header"},
    {1024, "Download stopped by user"},
    {1025, "Download succeed"},
    {1026, "Number of attempts excided limit"},
    {1027, "By the %s downloaded %lld bytes at speed of %lld b/s"},
    {1028, "Error while reading data from FTP"},
    {1029, "File wasn't completely recieved"},

    // Download list column headers.
    {1030, "File name"},
    {1031, "Size"},
    {1032, "Downloaded"},
    {1033, "Elapsed"},
    {1034, "Left"},
    {1035, "Speed"},
    {1036, "Pause"},
    {1037, "Attempt"},
    {1038, "Address"},
    {1039, "Info"},

    // Dialog captions, file filters, prompts.
    {1041, "Download settings"},
    {1043, "Programm options"},
    {1044, "Select directory for storing downloaded files"},
    {1045, "URL list files (*.lst)|*.lst|All Files (*.*)|*.*||"},
    {1046, "Pause %d sec."},
    {1047, "Roolback: strip last %lld bytes"},
    {1048, "Invalid command line"},
    {1055, "You are sure? This command will delete all selected downloads from queue!"},
    {1056, "Wildcards (* or ?) not allowed in HTTP URL's"},
    {1058, "You cannot merge files in old format"},
    {1059, "Halvo files (*.dlq)|*.dlq|URL list files (*.lst)|*.lst|All Files (*.*)|*.*||"},
    {1066, "Service.dll not found"},
    {1070, "Failed to load Language Dll"},
    {1071, "Failed to load Language Dll.\nLanguage set to default (english)!"},
    {1072, "You can get Japan language dll (VuvarUr.dll) from \nhttps://halvo.example/languages/"},
    // What the HTTP client found wrong in an answer, and the unsupported address.
    {1090, "Unsupported address [%s]"},
    {1091, "Server answered %d %s"},
    {1092, "Invalid answer: Content-Length values differ [%s]"},
    {1093, "The answer is not the range asked for (from %lld): Content-Range [%s]"},
    {1094, "Unsupported Transfer-Encoding [%s]"},
    {1095, "Invalid chunked encoding in the answer"},
    {1096, "Received %lld bytes, more than the %lld announced: starting again from the beginning"},
    {1097, "Received %lld of the %lld bytes announced"},

    // The first line of every download log, with the version text.
    {1500, "Log started (%s)"},
    // Log window.
    {1501, "Can't open Clipboard"},
    {1502, "Can't empty Clipboard"},
    {1503, "Can't set Clipboard"},
    {1504, "Date        "},
    {1505, "Time        "},
    {1506, "Information"},

    // Socket session messages.
    {1601, "Can't initialize WinSock support"},
    {1602, "Using %s (%s)"},
    {1603, "Error [%d %s] in \"%s\""},
    {1604, "Timeout while reading from socket"},
    {1605, "Connecting to %s (%d.%d.%d.%d:%d)"},
    {1606, "Eror: Inbound data in control connection"},
    {1607, "Server not found"},

    // Secure connections, IPv6, tunnels and server-given file names.
    {1660, "Certificate of %s refused: %s"},
    {1661, "the certificate has expired (valid until %s; %s)"},
    {1662, "the certificate is not valid yet (valid from %s; %s)"},
    {1663, "the certificate is for %s, not for %s"},
    {1664, "the certificate is not trusted: its issuer %s is not among the trusted certificates"},
    {1665, "the certificate is not trusted: it is self-signed (%s)"},
    {1666, "the certificate is not accepted: %s (%s)"},
    {1667, "Secure connection to %s failed: %s"},
    {1668, "Secure connection (%s), certificate of %s verified"},
    {1669, "Can't read the trusted certificates in %s: %s"},
    {1670, "Connecting to %s ([%s]:%d)"},
    {1671, "Redirected from a secure address to an insecure one: %s"},
    {1672, "Proxy refused the tunnel to %s: %s"},
    {1673, "Opening a tunnel to %s through the proxy"},
    {1674, "Saving as \"%s\" (name given by the server)"},
    {1675, "Saving as \"%s\" (the address names no file)"},
    {1676, "the secure connection was closed without its closing message, so the data may be cut short"},
    {1677, "no names"},
    {1690, "\"%s\" is not this download's file (it exists, or another download or the program holds it): saving as \"%s\""},
    {1691, "Resuming \"%s\": its date is the server's, so it is this address's partial file"},
    // Versions of a file: a resume appends only to the version of the local file.
    {1700, "The file changed on the server since its part here was written (that version was %s)"},
    {1701, "The server sent a part of another version of the file (%s, not %s): it is not written"},
    // Checksums of the local file.
    {1710, "%s verified"},
    {1711, "%s mismatch: expected %s, the file has %s"},
    {1712, "The %s of the file could not be computed (%s), so it is not checked"},
    {1713, "The checksum [%s] is not understood (ALGORITHM=HEX with sha-256, sha-512, sha-1 or md5): the file is not checked"},
    {1714, "The server gives the file's %s: %s"},
    // Connections kept open for the next request (keep-alive).
    {1730, "Reusing the open connection to %s"},
    {1731, "The kept connection to %s was closed before it answered: trying a new connection"},
    {1740, "Fetching in pieces over up to %d connections into %s"},
    {1741, "Connection %d: bytes %lld-%lld"},
    {1742, "Connection %d failed: %s"},
    {1743, "Connection %d was refused (%s): the others go on"},
    {1744, "The part file holds %lld bytes already: only the rest is fetched"},

    // The browsers' host (ihalvo) and the desktop integration written by setup.
    {2200, "ihalvo: a message of %u bytes is over the limit of %u bytes"},
    {2201, "ihalvo: the browser's messages ended inside a message"},
    {2202, "ihalvo: cannot read the browser's messages: %s"},
    {2203, "ihalvo: cannot answer the browser: %s"},
    {2204, "Registered the browser host in %s"},
    {2205, "Cannot register the browser host in %s"},
    {2206, "Removed %s"},
    {2207, "Usage: ihalvo [--register | --unregister]\n"
           "Without an option ihalvo serves a browser's native messages on standard input\n"
           "and output, handing the links it gets to Halvo (starting Halvo when it is not running).\n"
           "  --register    write the host's manifests for Chromium, Chrome and Firefox\n"
           "  --unregister  remove them"},
    {2208, "Halvo is busy with an open dialog and did not take:\n%s\nClose the dialog and try again."},
    {2210, "Download Manager"},
    {2211, "Download files over HTTP and FTP, resuming interrupted transfers"},
    {2212, "Halvo download queue"},

    // The sound events as the Sounds dialog names them (2300 + their place).
    {2300, "Halvo Startup"},
    {2301, "Halvo Exit"},
    {2302, "Queue Completed"},
    {2303, "Download Start"},
    {2304, "Download End"},
    {2305, "Download Pause"},
    {2306, "Download Error"},
    {2307, "Download Fatal Error"},
    {2308, "Download Added From Clipboard"},

    // Log lines of the download that have no number of their own elsewhere.
    {2310, "Cannot start the download thread"},
    {2311, "Kill download thread"},
    {2312, "Proxy authentication required"},
    {2313, "Halvo support only Basic authentication"},
    // Opening a queue file of the old binary format.
    {2314, "This version not support old file format"},

    // The list's views, filter and sort notice, and the traffic modes' limits in the tray.
    {2440, "All (%d)"},
    {2441, "Active (%d)"},
    {2442, "Waiting (%d)"},
    {2443, "Finished (%d)"},
    {2444, "Failed (%d)"},
    {2445, "Paused (%d)"},
    {2446, "Filter by name or address"},
    {2447, "Sorted by %s"},
    {2448, "Suspended: %s"},
    {2449, "Cooperative: %s"},
    {2450, "High priority: no limit"},
    {2451, "B/s"},
    {2452, "KB/s"},
    {2453, "MB/s"},
    {2454, "GB/s"},

    // Socket error texts (text number = error number).
    {10004, "WSAEINTR - The (blocking) call was canceled using WSACancelBlockingCall"},
    {10009, "WSAEBADF - Bad file number"},
    {10013, "WSAEACCES - The requested address is a broadcast address, but the appropriate flagwas not set"},
    {10014, "WSAEFAULT - Bad address"},
    {10022, "WSAEINVAL - Invalid argument"},
    {10024, "WSAEMFILE - Too many open files"},
    {10035, "WSAEWOULDBLOCK - Operation would block"},
    {10036, "WSAEINPROGRESS - Operation now in progress"},
    {10037, "WSAEALREADY - Operation already in progress"},
    {10038, "WSAENOTSOCK - Socket operation on non-socket"},
    {10039, "WSAEDESTADDRREQ - Destination address required"},
    {10040, "WSAEMSGSIZE - Message too long"},
    {10041, "WSAEPROTOTYPE - Protocol wrong type for socket"},
    {10042, "WSAENOPROTOOPT - Bad protocol option"},
    {10043, "WSAEPROTONOSUPPORT - Protocol not supported"},
    {10044, "WSAESOCKTNOSUPPORT - Socket type not supported"},
    {10045, "WSAEOPNOTSUPP - Operation not supported on socket"},
    {10046, "WSAEPFNOSUPPORT - Protocol family not supported"},
    {10047, "WSAEAFNOSUPPORT - Address family not supported by protocol family"},
    {10048, "WSAEADDRINUSE - Address already in use"},
    {10049, "WSAEADDRNOTAVAIL - Can't assign requested address"},
    {10050, "WSAENETDOWN - Network is down"},
    {10051, "WSAENETUNREACH - Network is unreachable"},
    {10052, "WSAENETRESET - Net dropped connection or reset"},
    {10053, "WSAECONNABORTED - Software caused connection abort"},
    {10054, "WSAECONNRESET - Connection reset by peer"},
    {10055, "WSAENOBUFS - No buffer space available"},
    {10056, "WSAEISCONN - Socket is already connected"},
    {10057, "WSAENOTCONN - Socket is not connected"},
    {10058, "WSAESHUTDOWN - Can't send after socket shutdown"},
    {10059, "WSAETOOMANYREFS - Too many references, can't splice"},
    {10060, "WSAETIMEDOUT - Connection timed out"},
    {10061, "WSAECONNREFUSED - Connection refused"},
    {10062, "WSAELOOP - Too many levels of symbolic links"},
    {10063, "WSAENAMETOOLONG - File name too long"},
    {10064, "WSAEHOSTDOWN - Host is down"},
    {10065, "WSAEHOSTUNREACH - No Route to Host"},
    {10066, "WSAENOTEMPTY - Directory not empty"},
    {10067, "WSAEPROCLIM - Too many processes"},
    {10068, "WSAEUSERS - Too many users"},
    {10069, "WSAEDQUOT - Disc Quota Exceeded"},
    {10070, "WSAESTALE - Stale NFS file handle"},
    {10071, "WSAEREMOTE - Too many levels of remote in path"},
    {10091, "WSASYSNOTREADY - Network subsystem is unavailable"},
    {10092, "WSAVERNOTSUPPORTED - WINSOCK DLL Version out of range"},
    {10093, "WSANOTINITIALISED - Successful WSASTARTUP not yet performed"},
    {10101, "WSAEDISCON - Graceful shutdown in progress."},
    {11001, "WSAHOST_NOT_FOUND - Host not found"},
    {11002, "WSATRY_AGAIN - Non-Authoritative Host not found"},
    {11003, "WSANO_RECOVERY - Non-Recoverable errors: FORMERR, REFUSED, NOTIMP"},
    {11004, "WSANO_DATA - Valid name, no data record of requested type"},

    // Commands: the status-bar prompt, then after "\n" the tooltip.
    {32775, "Pause the selected downloads\nPause"},
    {32777, "Add a new download\nNew download"},
    {32778, "Start the selected downloads\nStart"},
    {32779, "Edit the settings of the current download\nProperties"},
    {32780, "Show or hide the log of the selected downloads\nView log"},
    {32795, "Delete the selected downloads from the queue\nDelete"},
    {32800, "Move the selected downloads down\nMove down"},
    {32801, "Move the selected downloads up\nMove up"},
    {32806, "Change the program options\nOptions"},
    {32810, "Show or hide the main window\nOpen/close"},
    {32833, "Show the program in Russian\nRussian"},
    {32834, "Show the program in English\nEnglish"},
    {32839, "Open the downloaded file\nOpen downloaded file"},
    {32840, "Open the folder of the download\nOpen destination directory"},
    {40001, "Open Halvo's home page\nHalvo WWW Page"},
    {40003, "Add the URLs of a list file to the queue\nImport list"},
    {40005, "Add URLs copied to the clipboard\nMonitor clipboard"},
    {40029, "Show the program in Japanese\nJapanese"},
    {40036, "Open the online documentation\nOnline doc's"},
    {40038, "Write a mail to the author\nE-Mail to author"},
    {40042, "Delete every successful download from the queue\nDelete all successful"},
    {40044, "Start hidden in the notification area\nMinimize at start"},
    {40046, "Show the program in German\nDeutsch"},
    {40048, "Add the downloads of a queue file to this queue\nMerge"},

    // Toolbar tooltips and status texts of the traffic modes.
    {40057, "\nSuspended mode (Minimal traffic)"},
    {40058, "\nCooperative mode (Moderate traffic)"},
    {40059, "\nHigh priority mode (Maximal traffic)"},

    // Commands over more than the selection, and the list's order.
    {40070, "Start the selected downloads again\nRestart"},
    {40071, "Copy the addresses of the selected downloads\nCopy address"},
    {40072, "Start again every failed download the list shows\nRestart failed"},
    {40073, "Remove every finished download the list shows from the queue\nRemove finished"},
    {40074, "Start every paused, stopped or failed download\nStart all"},
    {40075, "Pause every running or waiting download\nPause all"},
    {40076, "Show the downloads in the order the queue runs them\nBack to queue order"},

    // Application name and the idle text of the status bar.
    {57344, "Halvo"},
    {57345, "For Help, press F1"},
    {57359, "Untitled"},
    {57600, "Create a new, empty queue\nNew"},
    {57601, "Open a queue file\nOpen"},
    {57603, "Save the queue\nSave"},
    {57604, "Save the queue under a new name\nSave as"},
    {57616, "Open this queue file"},
    {57637, "Add the URL in the clipboard as a download\nPaste URL"},
    {57642, "Select every download\nSelect all"},
    {57664, "Show the program's version\nAbout"},
    {57665, "Quit the program\nExit"},
    {59392, "Show or hide the toolbar\nToolbar"},
    {59393, "Show or hide the status bar\nStatus string"},

    // Framework texts: range checks, saving and opening documents.
    {61712, "Please enter an integer."},
    {61714, "Please enter an integer between %lld and %lld."},
    {61729, "Save changes to %s?"},
    {61733, "The queue file %s cannot be opened."},
    {61734, "The queue file %s cannot be written."},
};

// The array is constexpr, so a row in the wrong place stops the build instead of making a binary
// search miss texts at run time. Each number is compared with the one before it: 1030 after 1030
// fails because equal counts as not ascending, and 2209 placed after 2210 fails too; it belongs
// between 2208 and 2210. Gaps are fine, so 105 may be followed by 106 or by 128. Only the numbers
// are checked here; whether the conversions in a text match what its caller passes is not.
static_assert(StrictlyAscending(kEnglish), "the string table must be sorted by number, without duplicates");

}  // namespace

// The array converts to a span that takes its length from the array type, so a new row needs no
// count changed elsewhere. Nothing is copied: the span points at static storage and may be kept
// for the whole run, also by a CStringTableModule built on it. The rows themselves are out of
// reach outside this file, and the span gives read-only access to them.
std::span<const StringEntry> EnglishStringTable() { return kEnglish; }

#include "app/crash/crash_report.h"

#include <signal.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include "app/crash/elf_symbols.h"
#include "app/crash/module_map.h"
#include "app/crash/report_line.h"
#include "app/crash/signal_names.h"

namespace crash {
namespace {

constexpr const char* kRule = "|=====================================================\n";

// Filled at the moment of the failure; static, since the alternate stack is small
// and the map is large. Only one thread writes a report (the handler makes sure).
ModuleMap g_map;
ElfLocation g_location;
ModuleAddress g_module;

std::uintptr_t InstructionPointer(const ucontext_t* context) {
#if defined(__x86_64__)
    return context ? static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RIP]) : 0;
#else
    (void)context;
    return 0;
#endif
}

std::uintptr_t StackPointer(const ucontext_t* context) {
#if defined(__x86_64__)
    return context ? static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RSP]) : 0;
#else
    (void)context;
    return 0;
#endif
}

// "module+offset" of address, then " symbol+displacement" when the file has a
// symbol there. lookup is the address to look the symbol up with (a return
// address minus one, so that a call at a function's end names that function).
void AppendLocation(ReportLine& line, std::uintptr_t address, std::uintptr_t lookup, bool fullPath) {
    if (!g_map.Find(lookup, g_module)) {
        line.Text(g_module.path[0] ? g_module.path : "?");
        return;
    }
    const std::uint64_t delta = address - lookup;
    const bool located = LocateInElf(g_module.path, g_module.fileOffset, g_location);
    line.Text(fullPath ? g_module.path : BaseName(g_module.path))
        .Text("+")
        .Hex((located ? g_location.address : g_module.fileOffset) + delta);
    if (located && g_location.symbol[0])
        line.Text("  ").Text(g_location.symbol).Text("+").Hex(g_location.displacement + delta);
}

void WriteSystem(int fd) {
    ReportLine line;
    struct utsname system;
    if (::uname(&system) == 0) {
        line.Text("\nOS Version: ").Text(system.sysname).Text(" ").Text(system.release).Text(" (")
            .Text(system.version).Text(") ").Text(system.machine).Text("\n");
    } else {
        line.Text("\nOS Version: uname failed!!\n");
    }
    line.WriteTo(fd);

    // The time in UTC, computed by hand: the local time needs the time zone files.
    const long long now = static_cast<long long>(::time(nullptr));
    long long days = now / 86400;
    const long long secondOfDay = now % 86400;
    // Civil date from days since 1970-01-01 (H. Hinnant's algorithm).
    days += 719468;
    const long long era = days / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    auto two = [&line](long long v) { line.Dec(v / 10).Dec(v % 10); };
    line.Text("Time: ").Dec(year).Text("-");
    two(month);
    line.Text("-");
    two(day);
    line.Text(" ");
    two(secondOfDay / 3600);
    line.Text(":");
    two(secondOfDay / 60 % 60);
    line.Text(":");
    two(secondOfDay % 60);
    line.Text(" UTC, process ").Dec(::getpid()).Text("\n").WriteTo(fd);
}

void WriteFault(int fd, const CrashFacts& facts) {
    const std::uintptr_t ip = InstructionPointer(facts.context);
    const FaultName name = NameFault(facts.signal, facts.siCode, facts.accessAddress, StackPointer(facts.context));
    ReportLine line;
    line.Text("\nException code: ").Hex(name.code, 8).Text(" ").Text(name.name).Text(" (signal ")
        .Dec(facts.signal).Text(" ").Text(SignalAbbreviation(facts.signal)).Text(", code ").Dec(facts.siCode)
        .Text(")\n").WriteTo(fd);
    if (facts.exceptionText)
        line.Text("Unhandled exception: ").Text(facts.exceptionText).Text("\n").WriteTo(fd);
    line.Text("Fault address:  ").Hex(ip, 16).Text(" ");
    AppendLocation(line, ip, ip, true);
    line.Text("\n").WriteTo(fd);
    if (facts.signal == SIGSEGV || facts.signal == SIGBUS)
        line.Text("Access address: ").Hex(facts.accessAddress, 16).Text("\n").WriteTo(fd);
}

void WriteRegisters(int fd, const ucontext_t* context) {
    ReportLine line;
    line.Text("\nRegisters:\n").WriteTo(fd);
#if defined(__x86_64__)
    if (!context) {
        line.Text("not available\n").WriteTo(fd);
        return;
    }
    const greg_t* r = context->uc_mcontext.gregs;
    struct Row {
        const char* names[4];
        int regs[4];
    };
    static constexpr Row kRows[] = {
        {{"RAX", "RBX", "RCX", "RDX"}, {REG_RAX, REG_RBX, REG_RCX, REG_RDX}},
        {{"RSI", "RDI", "RBP", "RSP"}, {REG_RSI, REG_RDI, REG_RBP, REG_RSP}},
        {{"R8 ", "R9 ", "R10", "R11"}, {REG_R8, REG_R9, REG_R10, REG_R11}},
        {{"R12", "R13", "R14", "R15"}, {REG_R12, REG_R13, REG_R14, REG_R15}},
    };
    for (const Row& row : kRows) {
        for (int i = 0; i < 4; ++i) {
            line.Text(i ? "    " : "").Text(row.names[i]).Text(":");
            line.Hex(static_cast<std::uint64_t>(r[row.regs[i]]), 16);
        }
        line.Text("\n").WriteTo(fd);
    }
    const auto segments = static_cast<std::uint64_t>(r[REG_CSGSFS]);  // cs, gs, fs: 16 bits each
    line.Text("RIP:").Hex(static_cast<std::uint64_t>(r[REG_RIP]), 16).Text("    Flags:")
        .Hex(static_cast<std::uint64_t>(r[REG_EFL]) & 0xFFFFFFFF, 8).Text("\n").WriteTo(fd);
    line.Text("CS:").Hex(segments & 0xFFFF, 4).Text("  FS:").Hex((segments >> 32) & 0xFFFF, 4)
        .Text("  GS:").Hex((segments >> 16) & 0xFFFF, 4).Text("  Error:").Hex(static_cast<std::uint64_t>(r[REG_ERR]), 8)
        .Text("  Trap:").Hex(static_cast<std::uint64_t>(r[REG_TRAPNO]), 2).Text("\n").WriteTo(fd);
#else
    (void)context;
    line.Text("not available on this machine\n").WriteTo(fd);
#endif
}

void WriteStack(int fd, const CrashFacts& facts) {
    ReportLine line;
    line.Text("\nCall stack:\nAddress           Module+offset  Function+offset\n").WriteTo(fd);
    // The walk starts inside the handler; the failing frame is the one at the
    // context's instruction pointer.
    const std::uintptr_t ip = InstructionPointer(facts.context);
    int first = 0;
    for (int i = 0; i < facts.frameCount; ++i) {
        if (reinterpret_cast<std::uintptr_t>(facts.frames[i]) == ip) {
            first = i;
            break;
        }
    }
    if (facts.frameCount == 0 && ip != 0) {
        line.Hex(ip, 16).Text("  ");
        AppendLocation(line, ip, ip, false);
        line.Text("\n").WriteTo(fd);
    }
    for (int i = first; i < facts.frameCount; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(facts.frames[i]);
        if (address == 0) break;
        // A runaway recursion repeats one frame: one line with the count.
        int repeats = 0;
        while (i + 1 < facts.frameCount && facts.frames[i + 1] == facts.frames[i] && i > first) {
            ++repeats;
            ++i;
        }
        line.Hex(address, 16).Text("  ");
        AppendLocation(line, address, i == first ? address : address - 1, false);
        if (repeats > 0) line.Text("  (").Dec(repeats + 1).Text(" times)");
        line.Text("\n").WriteTo(fd);
    }
    line.Text("\n").WriteTo(fd);
}

}  // namespace

void FormatNotice(char* out, unsigned size, const char* reportPath) {
    ReportLine line;
    line.Text("Error report (").Text(reportPath).Text(") generated. Please send this file, with what you were "
                                                      "doing when the error happened, to the Halvo developers.");
    CopyText(out, size, line.Data(), line.Length());
}

void WriteReport(int fd, const ReportTexts& texts, const CrashFacts& facts) {
    g_map.Load();
    ReportLine line;
    line.Text("Halvo failed. Please send this report, with what you were doing when it happened, "
              "to the Halvo developers.\n\n").WriteTo(fd);
    line.Text(kRule).WriteTo(fd);
    line.Text("|").Text(texts.banner).Text(" error report\n").WriteTo(fd);
    line.Text(kRule).WriteTo(fd);
    WriteSystem(fd);
    line.Text("\nFile Versions:\n").WriteTo(fd);
    WriteAll(fd, texts.versions, TextLength(texts.versions));
    WriteFault(fd, facts);
    WriteRegisters(fd, facts.context);
    WriteStack(fd, facts);
}

}  // namespace crash

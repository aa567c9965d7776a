// The pieces of the crash report that must work inside a signal handler:
// number formatting, signal names, the module map and the ELF symbol lookup.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/crash/crash_handler.h"
#include "app/crash/elf_symbols.h"
#include "app/crash/module_map.h"
#include "app/crash/module_versions.h"
#include "app/crash/report_line.h"
#include "app/crash/signal_names.h"

namespace {

using crash::ReportLine;

TEST(ReportLine, FormatsNumbersWithoutTheCLibrary) {
    ReportLine line;
    line.Hex(0xC0000005, 8).Text(" ").Hex(0x1F, 4).Text(" ").Hex(0, 1).Text(" ").Hex(~0ull, 4);
    EXPECT_EQ(std::string(line.Data(), line.Length()), "C0000005 001F 0 FFFFFFFFFFFFFFFF");
    line.Clear();
    line.Dec(0).Text(" ").Dec(-42).Text(" ").Dec(INT64_MIN).Text("|").RightAligned("abc", 6).Text("|")
        .RightAligned("longer than four", 4);
    EXPECT_EQ(std::string(line.Data(), line.Length()), "0 -42 -9223372036854775808|   abc|longer than four");
}

TEST(ReportLine, StopsAtItsBuffer) {
    ReportLine line;
    const std::string big(3000, 'x');
    line.Text(big.c_str()).Hex(0xABC, 8);
    EXPECT_EQ(line.Length(), ReportLine::kSize);
}

TEST(SignalNames, MapsSignalsToTheTableWhereTheyCorrespond) {
    const std::uintptr_t sp = 0x7fff0000;
    struct Case {
        int signal, code;
        std::uintptr_t address;
        std::uint32_t exceptionCode;
        std::string name;
    } cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0, 0xC0000005, "ACCESS_VIOLATION"},
        {SIGSEGV, SEGV_ACCERR, sp - 16, 0xC00000FD, "STACK_OVERFLOW"},
        {SIGSEGV, SEGV_MAPERR, sp + 0x100000, 0xC0000005, "ACCESS_VIOLATION"},
        {SIGFPE, FPE_INTDIV, 0, 0xC0000094, "INT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_FLTINV, 0, 0xC0000090, "FLT_INVALID_OPERATION"},
        {SIGILL, ILL_ILLOPN, 0, 0xC000001D, "ILLEGAL_INSTRUCTION"},
        {SIGILL, ILL_PRVOPC, 0, 0xC0000096, "PRIV_INSTRUCTION"},
        {SIGBUS, BUS_ADRALN, 0, 0x80000002, "DATATYPE_MISALIGNMENT"},
        {SIGABRT, SI_TKILL, 0, SIGABRT, "Aborted"},
    };
    for (const Case& c : cases) {
        const crash::FaultName name = crash::NameFault(c.signal, c.code, c.address, sp);
        EXPECT_EQ(name.code, c.exceptionCode) << c.name;
        EXPECT_EQ(name.name, c.name);
    }
    EXPECT_STREQ(crash::SignalAbbreviation(SIGSEGV), "SIGSEGV");
    EXPECT_STREQ(crash::SignalAbbreviation(SIGTERM), "TERM");
}

TEST(ModuleMap, FindsTheFileAndOffsetOfAnAddress) {
    const std::string maps =
        "55d0a0000000-55d0a0010000 r--p 00000000 08:01 123  /usr/bin/halvo\n"
        "55d0a0010000-55d0a0050000 r-xp 00010000 08:01 123  /usr/bin/halvo\n"
        "7ffc00000000-7ffc00021000 rw-p 00000000 00:00 0    [stack]\n"
        "7ffd00000000-7ffd00001000 rw-p 00000000 00:00 0\n";
    static crash::ModuleMap map;  // large: not on the test's stack
    map.LoadText(maps.data(), maps.size());
    crash::ModuleAddress found;
    ASSERT_TRUE(map.Find(0x55d0a0012345, found));
    EXPECT_STREQ(found.path, "/usr/bin/halvo");
    EXPECT_EQ(found.fileOffset, 0x12345u);
    EXPECT_FALSE(map.Find(0x7ffc00000010, found));
    EXPECT_STREQ(found.path, "[stack]");
    EXPECT_FALSE(map.Find(0x7ffd00000010, found));
    EXPECT_FALSE(map.Find(0x1000, found));
    EXPECT_STREQ(crash::BaseName("/usr/lib/libc.so.6"), "libc.so.6");
}

extern "C" __attribute__((noinline)) int ReportPartsTestMarker(int x) { return x * 3 + 1; }

TEST(ElfSymbols, NamesTheFunctionAroundAnAddressOfThisProgram) {
    static crash::ModuleMap map;
    ASSERT_TRUE(map.Load());
    const auto address = reinterpret_cast<std::uintptr_t>(&ReportPartsTestMarker) + 2;
    crash::ModuleAddress module;
    ASSERT_TRUE(map.Find(address, module));
    crash::ElfLocation where;
    ASSERT_TRUE(crash::LocateInElf(module.path, module.fileOffset, where));
    EXPECT_STREQ(where.symbol, "ReportPartsTestMarker");
    EXPECT_EQ(where.displacement, 2u);

    EXPECT_FALSE(crash::LocateInElf("/proc/self/status", 0, where));  // not an ELF file
    EXPECT_FALSE(crash::LocateInElf("/nonexistent", 0, where));
}

TEST(CrashHandler, MasksPasswordsOfUrls) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"get ftp://user:secret@host/f failed", "get ftp://user:********@host/f failed"},
        {"http://a:b@h:8080/x and http://c:d@k", "http://a:********@h:8080/x and http://c:********@k"},
        {"http://user@host/no-password", "http://user@host/no-password"},
        {"http://host/path?mail=a@b:c", "http://host/path?mail=a@b:c"},
        {"no url at all", "no url at all"},
    };
    for (const auto& c : cases) EXPECT_EQ(crash::MaskUrlPasswords(c.in), c.out);
}

TEST(ModuleVersions, ReadsTheVersionOfALoadedLibraryFromItsFileName) {
    const std::string version = crash::LoadedLibraryFileVersion("libstdc++.so");
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(version.rfind("6.", 0), 0u) << version;
    EXPECT_EQ(crash::LoadedLibraryFileVersion("libnot-loaded-anywhere.so"), "");
}

}  // namespace

#include "platform/library.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>

#include "platform/library_export.h"
#include "platform/files.h"
#include "platform/user_dirs.h"

namespace {

int ExportCalls() {
    const char* v = getenv("HALVO_TEST_EXPORT_CALLS");
    return v ? atoi(v) : 0;
}

TEST(Library, ModuleNamesMapToSharedLibraries) {
    std::string exeDir = platform::ParentFolder(platform::ExePath());
    EXPECT_EQ(platform::ModuleFileName("Halvo.exe"), platform::ExePath());
    EXPECT_EQ(platform::ModuleFileName("HALVO.EXE"), platform::ExePath());
    EXPECT_EQ(platform::ModuleFileName("Service.dll"), exeDir + "/Service.so");
    EXPECT_EQ(platform::ModuleFileName("/opt/x/HalvoRu.DLL"), "/opt/x/HalvoRu.so");
    EXPECT_EQ(platform::ModuleFileName("libm.so.6"), "libm.so.6");
}

TEST(Library, CallLibraryExportCallsAnExistingExportOnly) {
    std::string module = HALVO_TEST_MODULE;
    ASSERT_TRUE(platform::FileExists(module));
    std::string asDll = module.substr(0, module.size() - 3) + ".dll";

    int before = ExportCalls();
    EXPECT_EQ(CallLibraryExport(asDll, "HalvoTestExport"), 1);
    EXPECT_EQ(ExportCalls(), before + 1);
    EXPECT_EQ(CallLibraryExport(asDll, "NoSuchExport"), 0);
    EXPECT_EQ(CallLibraryExport(asDll, ""), 0);
    EXPECT_EQ(CallLibraryExport("/nonexistent/Service.dll", "Setup"), 0);
    EXPECT_EQ(ExportCalls(), before + 1);
}

TEST(Library, OpenReportsFailureAndResolvesSymbols) {
    std::string error;
    EXPECT_EQ(platform::Library::Open("/nonexistent/Service.dll", &error), nullptr);
    EXPECT_FALSE(error.empty());

    auto libm = platform::Library::Open("libm.so.6", &error);
    ASSERT_NE(libm, nullptr) << error;
    auto cosine = libm->Function<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(libm->Symbol("no_such_symbol_here"), nullptr);

    EXPECT_NE(platform::Library::Open("Halvo.exe"), nullptr) << "the program itself";
}

}  // namespace

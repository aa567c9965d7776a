/*
 * Keeps tests away from the real user's settings by saving, redirecting and later restoring the
 * folder variables around each test. A derived fixture that overrides SetUp or TearDown must call
 * these versions too.
 */
#pragma once
// A private temporary home for a test: the per-user folder variables point
// into it while the fixture lives, and it is removed afterwards.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>
#include <string>

class TempEnvTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/halvo-platform-test-XXXXXX";
        // mkdtemp writes the final name into tmpl, which therefore has to be a writable array.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        for (const char* v : kVars) {
            const char* old = getenv(v);
            // An unset variable is saved as nullopt, not as empty text, so TearDown can unset it
            // again.
            saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
        }
        setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
        unsetenv("HALVO_HOME");
        mkdir((root_ + "/run").c_str(), 0700);
    }
    void TearDown() override {
        for (auto& [name, value] : saved_) {
            if (value) setenv(name, value->c_str(), 1);
            else unsetenv(name);
        }
        std::error_code ec;
        // The error code overload does not throw on a failed removal.
        std::filesystem::remove_all(root_, ec);
    }
    // Gives the nine permission bits, or -1 if stat fails, which matches no real mode.
    static int Mode(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
    }

    std::string root_;

private:
    static constexpr const char* kVars[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                                            "HALVO_HOME"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

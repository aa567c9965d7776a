#pragma once
// Every test of this folder runs with its own settings store and data folder,
// so nothing of the user's own settings or trace file is read or written.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "log/trace.h"

class IsolatedHome : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/halvo-logtest-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
        setenv("HALVO_HOME", (root_ + "/data").c_str(), 1);
    }
    void TearDown() override {
        TraceShutdown();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    std::string DataFile(const std::string& name) const { return root_ + "/data/" + name; }
    std::string Root() const { return root_; }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    // A calendar time at the given local time of day.
    static std::time_t LocalTime(int hour, int minute, int second) {
        std::tm t{};
        t.tm_year = 2024 - 1900;
        t.tm_mon = 2;
        t.tm_mday = 5;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        t.tm_isdst = -1;
        return std::mktime(&t);
    }

private:
    std::string root_;
};

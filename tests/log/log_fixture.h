#pragma once
// Every test of this folder runs with its own settings store and data folder,
// so nothing of the user's own settings or trace file is read or written.

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "log/trace.h"
#include "tests/platform/temp_env.h"

class IsolatedHome : public TempEnvTest {
protected:
    void SetUp() override {
        TempEnvTest::SetUp();
        setenv("HALVO_HOME", (root_ + "/data").c_str(), 1);
    }
    void TearDown() override {
        TraceShutdown();
        TempEnvTest::TearDown();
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
};

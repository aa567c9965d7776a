#pragma once
// TempEnvTest with HOME inside the temporary folder too, for code that writes
// below the home folder itself (the browsers' folders, for one).

#include "tests/platform/temp_env.h"

class TempHomeTest : public TempEnvTest {
protected:
    void SetUp() override {
        TempEnvTest::SetUp();
        if (HasFatalFailure()) return;
        const char* old = getenv("HOME");
        if (old) oldHome_ = old;
        home_ = root_ + "/home";
        mkdir(home_.c_str(), 0700);
        setenv("HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        if (oldHome_) setenv("HOME", oldHome_->c_str(), 1);
        else unsetenv("HOME");
        TempEnvTest::TearDown();
    }

    std::string home_;

private:
    std::optional<std::string> oldHome_;
};

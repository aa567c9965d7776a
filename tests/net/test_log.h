#pragma once
// A download log for tests: keeps every line with its kind.

#include <mutex>
#include <string>
#include <vector>

#include "log/log.h"

class RecordingLog : public CLog {
public:
    struct Line {
        std::string text;
        int kind;
    };

    void AddLine(const std::string& text, int kind) override {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back({text, kind});
    }
    std::vector<Line> Lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // Lines of one kind, joined by "\n".
    std::string Text(int kind) const {
        std::string out;
        for (const Line& l : Lines()) {
            if (l.kind != kind) continue;
            if (!out.empty()) out += "\n";
            out += l.text;
        }
        return out;
    }
    bool Has(const std::string& text, int kind) const {
        for (const Line& l : Lines()) {
            if (l.kind == kind && l.text == text) return true;
        }
        return false;
    }
    void ClearLines() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

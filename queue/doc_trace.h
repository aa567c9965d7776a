#pragma once
// The enter and leave trace lines of the document's operations ("-DOC").

#include <string>

#include "log/trace.h"

inline constexpr const char* kDocTraceTag = "-DOC";

class DocTraceScope {
public:
    DocTraceScope(int level, const char* name) : level_(level), name_(name) {
        Trace(level_, kDocTraceTag, name_, kindEnter);
    }
    ~DocTraceScope() {
        if (hasResult_)
            TraceFormat(level_, kDocTraceTag, "%s %d", kindLeave, name_, result_);
        else
            Trace(level_, kDocTraceTag, name_, kindLeave);
    }
    DocTraceScope(const DocTraceScope&) = delete;
    DocTraceScope& operator=(const DocTraceScope&) = delete;

    // The result for the leave line; returns it, so "return scope.Result(n);".
    int Result(int result) {
        hasResult_ = true;
        result_ = result;
        return result;
    }

private:
    int level_;
    const char* name_;
    bool hasResult_ = false;
    int result_ = 0;
};

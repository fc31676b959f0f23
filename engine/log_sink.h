// The only way the engine reports progress: one line of the operation log per call.
#pragma once

#include <string>

#include "engine/finding.h"

namespace quorvex {

class LogSink {
  public:
    virtual ~LogSink() = default;
    // Appends Msg unchanged as one new last line. Never fails.
    virtual void LogMessage(const std::string& Msg) = 0;
    // After the line that tells Found, a face may add its own next step; by default none.
    virtual void FollowFinding(Finding /*Found*/) {}
};

// A log that keeps nothing: the quiet inspections and trial checks.
class DiscardingLog : public LogSink {
  public:
    void LogMessage(const std::string&) override {}
};

}  // namespace quorvex

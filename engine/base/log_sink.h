// The only way the engine reports progress: one line of the operation log per call.
#pragma once

#include <string>

#include "engine/base/finding.h"

namespace quorvex {

class LogSink {
  public:
    virtual ~LogSink() = default;
    // Appends Msg unchanged as one new last line. Never fails.
    virtual void LogMessage(const std::string& Msg) = 0;
    // After the line that tells Found, a face may add its own next step; by default none.
    virtual void FollowFinding(Finding /*Found*/) {}
};

// The lines that open the log of a file's check: an empty line, "File name: " and FileName,
// "File size: " and Size followed by " bytes".
inline void LogFileHeading(LogSink& Log, const std::string& FileName, const std::string& Size) {
    Log.LogMessage("");
    Log.LogMessage("File name: " + FileName);
    Log.LogMessage("File size: " + Size + " bytes");
}

// A log that keeps nothing: the quiet inspections and trial checks.
class DiscardingLog : public LogSink {
  public:
    void LogMessage(const std::string&) override {}
};

}  // namespace quorvex

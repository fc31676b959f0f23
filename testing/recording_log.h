// A log that keeps its lines, for tests to read back.
#pragma once

#include <string>
#include <vector>

#include "engine/base/log_sink.h"

namespace quorvex::test {

class RecordingLog : public LogSink {
  public:
    void LogMessage(const std::string& Msg) override { Lines.push_back(Msg); }
    std::vector<std::string> Lines;
};

}  // namespace quorvex::test

// A log kept to be told later: a check made on another thread keeps its lines and next steps
// here, and they join the run's log in the checks' order; a change keeps the lines that follow
// its writes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/finding.h"
#include "engine/base/log_sink.h"

namespace quorvex {

class RecordedLog : public LogSink {
  public:
    void LogMessage(const std::string& Msg) override { Entries_.push_back({Msg, std::nullopt}); }
    void FollowFinding(Finding Found) override { Entries_.push_back({{}, Found}); }

    // Tells Log every line and finding, in the order they came.
    void ShowIn(LogSink& Log) const {
        for (const Entry& Told : Entries_) {
            if (Told.Found) {
                Log.FollowFinding(*Told.Found);
            } else {
                Log.LogMessage(Told.Line);
            }
        }
    }

  private:
    struct Entry {
        std::string Line;
        std::optional<Finding> Found;  // a finding to follow, in place of a line
    };
    std::vector<Entry> Entries_;
};

}  // namespace quorvex

// Standard output, watched: the first write that fails is kept with the system's reason, so
// that a run can end with a line on standard error and status 2 instead of losing its log in
// silence.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace quorvex::cli {

class WatchedOutput {
  public:
    explicit WatchedOutput(std::ostream& Out) : Out_(Out) {}

    // Text is gathered into blocks of BlockSize, each given to the stream in one write, and
    // whatever is gathered at a Flush. Nothing more is written once a write has failed.
    void Write(std::string_view Text);
    void Flush();
    bool Failed() const { return !Out_; }
    // "quorvex-cli: cannot write standard output: " and the system's reason, with its line
    // break.
    std::string FailureLine() const;

  private:
    // A batch's lines in writes of this size, which a pipe takes whole.
    static constexpr std::size_t BlockSize = std::size_t{64} << 10;

    void Send();
    void NoteFailure();

    std::ostream& Out_;
    std::string Gathered_;
    int Error_ = 0;  // errno of the first failure, 0 when the stream gave none
};

}  // namespace quorvex::cli

#include "cli/watched_output.h"

#include <cerrno>
#include <system_error>

namespace quorvex::cli {

void WatchedOutput::Write(std::string_view Text) {
    if (Out_) {
        Gathered_ += Text;
        if (Gathered_.size() >= BlockSize) {
            Send();
        }
    }
}

void WatchedOutput::Flush() {
    Send();
    if (Out_) {
        errno = 0;
        Out_.flush();
        NoteFailure();
    }
}

// errno is cleared before each write, so that the value after a failure is the failure's own.
void WatchedOutput::Send() {
    if (Out_ && !Gathered_.empty()) {
        errno = 0;
        Out_.write(Gathered_.data(), static_cast<std::streamsize>(Gathered_.size()));
        NoteFailure();
    }
    Gathered_.clear();
}

std::string WatchedOutput::FailureLine() const {
    return "quorvex-cli: cannot write standard output" +
           (Error_ == 0 ? std::string() : ": " + std::generic_category().message(Error_)) + "\n";
}

void WatchedOutput::NoteFailure() {
    if (!Out_ && Error_ == 0) {
        Error_ = errno;
    }
}

}  // namespace quorvex::cli

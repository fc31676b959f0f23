// The message of the error that an action throws, for a test to compare with the one expected.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/base/errors.h"

namespace quorvex::test {

// Runs Action and returns the message of the ErrorType it throws; nothing when it throws none.
// Any other exception passes on and fails the test.
template <typename ErrorType = Exception, typename Action>
std::optional<std::string> ErrorMessage(Action&& Run) {
    try {
        std::forward<Action>(Run)();
    } catch (const ErrorType& Error) {
        return Error.Message();
    }
    return std::nullopt;
}

}  // namespace quorvex::test

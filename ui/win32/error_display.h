// The default error display: an error that leaves a command uncaught is shown in a message box.
#pragma once

#include <string_view>

namespace quorvex::win32 {

// Shows Message (UTF-8) with the stop icon and one OK button, owned by the active window and
// captioned with the application title; returns when the user has pressed OK.
void ShowDefaultError(std::string_view Message);

}  // namespace quorvex::win32

// What identifies the main window and its controls to the system, shared with the tests that
// drive the built program from outside.
#pragma once

#include <string_view>

#include "ui/model/pure/form_layout.h"

namespace quorvex::win32 {

inline constexpr wchar_t MainFormClassName[] = L"TMainForm";

// A control's command identifier: fixed by its place in the tab order.
constexpr int ControlId(const ControlSpec& Control) {
    return 100 + Control.TabOrder;
}

// The identifier of the control named Name, found while compiling.
consteval int ControlId(std::string_view Name) {
    return ControlId(FindControl(Name));
}

}  // namespace quorvex::win32

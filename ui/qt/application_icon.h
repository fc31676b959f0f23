// The program's icon in all of its sizes, as the window and the taskbar show it.
#pragma once

#include <QIcon>

namespace quorvex {

QIcon ApplicationIcon();

}  // namespace quorvex

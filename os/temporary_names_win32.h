// Temporary files that a program ended from its console (Ctrl+C, Ctrl+Break, the console
// closed, the session ending) removes as it ends, and a way to let that ending wait while a
// set of files takes its names.
#pragma once

#include <string>

namespace quorvex::win32 {

// Path is removed if the console's ending comes before ForgetTemporary(Path). The first call
// installs the console's handler. Holds up to 8 names.
void RememberTemporary(const std::wstring& Path);
void ForgetTemporary(const std::wstring& Path);

// Between the two calls the console's handler waits before it removes anything and lets the
// program end, so that the files being named are either all temporaries still or all in place,
// and a file being changed is whole. Holds nest: the ending waits until the outermost ends.
void HoldConsoleEnding();
void ReleaseConsoleEnding();

}  // namespace quorvex::win32

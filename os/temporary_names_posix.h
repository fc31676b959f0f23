// Temporary files that a program ended by SIGINT, SIGTERM or SIGHUP removes as it ends, and a
// way to let those signals wait while a set of files takes its names or a file is changed.
#pragma once

#include <string>

namespace quorvex::posix {

// Path is removed if one of the three signals ends the program before ForgetTemporary(Path).
// The first call installs the handlers, for each signal whose action is still the default one
// (an ignored signal stays ignored). Call with the signals blocked, right after the file was
// created, so that no signal falls between the two. Holds up to 16 names.
void RememberTemporary(const std::string& Path);
void ForgetTemporary(const std::string& Path);

// Blocks the three signals until UnblockEndingSignals; a signal that came meanwhile then acts,
// also one that another thread of the program took (the first hold installs the handlers for
// that, as RememberTemporary does). Holds nest: the signals wait until the outermost ends.
void BlockEndingSignals();
void UnblockEndingSignals();

}  // namespace quorvex::posix

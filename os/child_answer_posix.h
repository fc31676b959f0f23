// A question whose answer may never come, asked where the program can give up on it: a display
// server that accepts a connection and then says nothing (a stopped X server, a mute socket)
// blocks its client for good, and a toolkit that cannot start aborts the process it runs in.
#pragma once

#include <chrono>
#include <functional>

namespace quorvex::posix {

// True when Question, asked in a child process, answered true within Limit. A child that takes
// longer is killed, and one that ends without an answer (an abort) counts as false; whatever the
// child prints is discarded. For a process that has started no threads.
bool AnswersInChild(const std::function<bool()>& Question, std::chrono::milliseconds Limit);

}  // namespace quorvex::posix

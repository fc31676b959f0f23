// How a system's calls are reached: through the one object in use, which is the system's own
// unless a test has put another in its place, so that a test can make any call fail.
#pragma once

#include <utility>

namespace quorvex {

// Calls is an interface of virtual members whose default bodies make the system's calls.
template <typename Calls>
class ReplaceableCalls {
  public:
    static Calls& InUse() { return *Current(); }

    // Puts Replacement in place of the calls in use for as long as it lives (tests only; one at
    // a time, and never while another thread makes a call).
    class Scoped {
      public:
        explicit Scoped(Calls& Replacement) : Previous_(std::exchange(Current(), &Replacement)) {}
        ~Scoped() { Current() = Previous_; }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

      private:
        Calls* Previous_;
    };

  private:
    static Calls*& Current() {
        static Calls SystemsOwn;
        static Calls* InUse = &SystemsOwn;
        return InUse;
    }
};

}  // namespace quorvex

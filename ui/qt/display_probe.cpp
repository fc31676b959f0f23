// The probe of this system: each display server is asked in a child process, so that one that
// accepts and then stays silent (stopped, or a socket no server reads) costs the time limit
// instead of blocking the start-up for good.
#include "os/child_answer_posix.h"
#include "os/display_server_posix.h"
#include "ui/qt/display_check.h"

namespace quorvex {

namespace {

class ChildDisplayProbe : public DisplayProbe {
  public:
    bool CanConnectX11(const std::string& Display) const override {
        return posix::AnswersInChild([&Display] { return posix::X11ServerAnswers(Display); },
                                     DisplayTimeLimit);
    }
    bool CanConnectWayland(const std::string& WaylandDisplay) const override {
        return posix::AnswersInChild(
            [&WaylandDisplay] { return posix::WaylandCompositorAnswers(WaylandDisplay); },
            DisplayTimeLimit);
    }
};

}  // namespace

const DisplayProbe& SystemDisplayProbe() {
    static const ChildDisplayProbe Probe;
    return Probe;
}

}  // namespace quorvex

// The choice of the toolkit's platform before it starts, against display servers that do or
// do not answer.
#include "ui/qt/display_check.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quorvex {
namespace {

// Answers for the displays it was given, and for no others.
class FakeProbe : public DisplayProbe {
  public:
    FakeProbe(std::set<std::string> X11, std::set<std::string> Wayland)
        : X11_(std::move(X11)), Wayland_(std::move(Wayland)) {}
    bool CanConnectX11(const std::string& Display) const override { return X11_.contains(Display); }
    bool CanConnectWayland(const std::string& WaylandDisplay) const override {
        return Wayland_.contains(WaylandDisplay);
    }

  private:
    std::set<std::string> X11_, Wayland_;
};

TEST(ChooseQtPlatform, OnlyADisplayThatAnswersOrOneThatNeedsNone) {
    const FakeProbe Probe({":0"}, {"wayland-1"});
    struct Case {
        DisplayEnvironment Environment;
        std::optional<std::string> Platform;
    };
    const Case Cases[] = {
        {{}, std::nullopt},
        {{"", "", ""}, std::nullopt},
        {{":0"}, "xcb"},
        {{":99"}, std::nullopt},  // named, but no server there
        {{nullptr, "wayland-1"}, "wayland"},
        {{nullptr, "bogus"}, std::nullopt},
        {{":99", "wayland-1"}, "wayland"},
        {{":0", "bogus"}, "xcb"},
        {{":0", "wayland-1"}, ""},  // both answer: the toolkit's own choice
        {{nullptr, nullptr, "offscreen"}, "offscreen"},
        {{nullptr, nullptr, "xcb"}, std::nullopt},
        {{":99", nullptr, "xcb"}, std::nullopt},
        {{":0", nullptr, "xcb:nomitshm"}, "xcb:nomitshm"},
        {{nullptr, "bogus", "wayland"}, std::nullopt},
        {{nullptr, nullptr, "wayland;xcb"}, std::nullopt},  // wayland-0 does not answer either
        {{":0", nullptr, "wayland;xcb"}, "wayland;xcb"},
    };
    for (const Case& C : Cases) {
        const auto Name = [](const char* Value) { return Value ? Value : "(unset)"; };
        EXPECT_EQ(ChooseQtPlatform(C.Environment, Probe), C.Platform)
            << Name(C.Environment.Display) << " " << Name(C.Environment.WaylandDisplay) << " "
            << Name(C.Environment.QtPlatform);
    }
}

}  // namespace
}  // namespace quorvex

// The window program's command line, read before anything else starts.
#include "ui/qt/window_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvex {
namespace {

// The table shows that files keep their order and duplicates, that a lone "-" is a file, that
// everything after "--" is a file even when it looks like an option, and that an unknown option is
// reported in Problem while the files before it are still kept.
TEST(ParseWindowArguments, FilesInOrderOptionsAndTheEndOfOptions) {
    using Files = std::vector<std::string>;
    const struct {
        std::vector<std::string> Args;
        Files Expected;
        bool Help;
        bool Version;
        std::string Problem;
    } Cases[] = {
        {{}, {}, false, false, ""},
        {{"b.img", "a.img", "b.img"}, {"b.img", "a.img", "b.img"}, false, false, ""},
        {{"--help"}, {}, true, false, ""},
        {{"-h", "tos.img"}, {"tos.img"}, true, false, ""},
        {{"--version"}, {}, false, true, ""},
        {{"-", "--", "--help", "-x.img"}, {"-", "--help", "-x.img"}, false, false, ""},
        {{"tos.img", "--check"}, {"tos.img"}, false, false, "unknown option '--check'"},
        {{"-x.img"}, {}, false, false, "unknown option '-x.img'"},
    };
    for (const auto& Case : Cases) {
        const WindowArguments Result = ParseWindowArguments(Case.Args);
        // front() on an empty list is undefined, so the empty case is labelled "(none)"; in every
        // other case the first argument names the failing case.
        const std::string Name = Case.Args.empty() ? "(none)" : Case.Args.front();
        EXPECT_EQ(Result.Files, Case.Expected) << Name;
        EXPECT_EQ(Result.Help, Case.Help) << Name;
        EXPECT_EQ(Result.Version, Case.Version) << Name;
        EXPECT_EQ(Result.Problem, Case.Problem) << Name;
    }
}

}  // namespace
}  // namespace quorvex

// The table of options against every face that lists them: --help, the manual page, the
// Windows README and the README's filter of the bad images.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "cli/help_text.h"
#include "cli/option_faces.h"

namespace quorvex::cli {
namespace {

std::string ReadSource(const std::string& Path) {
    std::ifstream File(std::string(QUORVEX_SOURCE_DIR) + "/" + Path, std::ios::binary);
    std::ostringstream Text;
    Text << File.rdbuf();
    EXPECT_FALSE(Text.str().empty()) << Path;
    return Text.str();
}

// The line after each .TP of the manual page's OPTIONS section: the heads of its entries.
std::string ManualPageHeadings(const std::string& Page) {
    const std::size_t Start = Page.find("\n.SH OPTIONS\n");
    const std::size_t End = Page.find("\n.SH ", Start + 1);
    std::istringstream Section(Page.substr(Start, End - Start));
    std::string Heads, Line;
    bool AfterTp = false;
    while (std::getline(Section, Line)) {
        if (AfterTp) {
            Heads += Line + '\n';
        }
        AfterTp = Line == ".TP";
    }
    return Heads;
}

// Roff's escapes of a dash and a backslash taken back.
std::string Unescaped(std::string Roff) {
    for (std::size_t At = 0; (At = Roff.find('\\', At)) != std::string::npos; ++At) {
        Roff.erase(At, 1);  // "\-" is "-", "\e" a backslash
        if (Roff[At] == 'e') {
            Roff[At] = '\\';
        }
    }
    return Roff;
}

// The manual page's SYNOPSIS is the forms of a call that --help's usage shows, from one list.
TEST(OptionTableTest, TheManualsSynopsisIsTheHelpsUsage) {
    const std::string Page = ReadSource("docs/man/quorvex-cli.1.in");
    const std::size_t Start = Page.find("\n.SH SYNOPSIS\n") + 14;
    const std::size_t End = Page.find("\n.SH ", Start);
    EXPECT_EQ(Page.substr(Start, End + 1 - Start), ManualSynopsis())
        << "the manual page's synopsis should read:\n"
        << ManualSynopsis();
    EXPECT_TRUE(HelpText().starts_with(UsageLines()));
    EXPECT_NE(ManualSynopsis().find(".RB [ \\-\\-as\n.IR r ]\n.IR image ...\\&\n"),
              std::string::npos);
}

TEST(OptionTableTest, EveryFaceListsTheTablesOptions) {
    EXPECT_EQ(ManualPageHeadings(ReadSource("docs/man/quorvex-cli.1.in")), ManualHeadings());
    EXPECT_NE(HelpText().find(OptionList()), std::string::npos);
    EXPECT_NE(ReadSource("packaging/README-windows.txt.in").find(OptionList()), std::string::npos)
        << "the Windows README's option list should read:\n"
        << OptionList();
    const std::string Filter(ListTheBadOnes);
    EXPECT_NE(Unescaped(ReadSource("docs/man/quorvex-cli.1.in")).find(Filter), std::string::npos);
    EXPECT_NE(ReadSource("README.md").find("build/bin/" + Filter), std::string::npos);
}

TEST(OptionTableTest, EveryLineOfTheListFitsATerminal) {
    std::istringstream List(OptionList());
    for (std::string Line; std::getline(List, Line);) {
        EXPECT_LE(Line.size(), 79u) << Line;
    }
}

TEST(OptionTableTest, AMistypedOptionNamesTheLikelyOne) {
    const struct {
        const char* Typed;
        const char* Likely;  // nullptr: nothing is close
    } Cases[] = {
        {"--verfy", "--verify"},   {"--lane", "--lanes"}, {"--dryrun", "--dry-run"},
        {"--Check", "--check"},    {"--jsn", "--json"},   {"--set-contry", "--set-country"},
        {"--frobnicate", nullptr}, {"-x", nullptr},       {"--x", nullptr}};
    for (const auto& Case : Cases) {
        const Option* Likely = LikelyOption(Case.Typed);
        if (Case.Likely == nullptr) {
            EXPECT_EQ(Likely, nullptr) << Case.Typed << " -> " << Likely->Name;
        } else {
            ASSERT_NE(Likely, nullptr) << Case.Typed;
            EXPECT_EQ(Likely->Name, Case.Likely) << Case.Typed;
        }
    }
}

}  // namespace
}  // namespace quorvex::cli

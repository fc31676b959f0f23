// Thousands of generated 512 KB TOS 2.x files of every kind a file can hold, each checked,
// reported and given to one command that writes, against a small model of what the file was
// built to hold: every run writes nothing and says why, or leaves right sums under the reading
// of the file as it was built; the report and the check agree; the dry run names exactly the
// bytes that the real run changes, in the files it changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/memory_stream.h"
#include "engine/check/os_conf_patch.h"
#include "engine/check/process.h"
#include "engine/chips/chip_set_check.h"
#include "engine/chips/chips.h"
#include "engine/crc/crc16.h"
#include "engine/report/image_info.h"
#include "testing/error_message.h"
#include "testing/image_builder.h"
#include "testing/recording_log.h"

namespace quorvex {
namespace {

using test::Bytes;

enum class Kind {
    Twice,
    TwicePatchedOnce,
    FillFF,
    Fill00,
    OtherImage,
    StBook,
    StBookTwice,
    Unclear
};

// What the model takes the file to hold, from how it was built.
enum class Truth { Image256K, StBook, Refused };

struct Built {
    Kind Made;
    Truth Reading;
    bool Swapped;
    Bytes File;
};

// The model's own sums, by the bit loop, never by the fast pass that the decision takes: each lane
// of the 256 KB image at Start taken out of the bytes and summed as a chip would be; for each lane
// its sum as calculated and as stored.
std::array<std::pair<std::uint16_t, std::uint16_t>, 2> LaneSums(const Bytes& File,
                                                                std::size_t Start) {
    std::array<std::pair<std::uint16_t, std::uint16_t>, 2> Sums{};
    for (std::size_t K = 0; K < 2; ++K) {
        Bytes Lane;
        for (std::size_t I = Start + K; I < Start + test::Size256K; I += 2) {
            Lane.push_back(File[I]);
        }
        Sums[K] = {Crc16(Lane, static_cast<std::int32_t>(Lane.size() - 2)),
                   static_cast<std::uint16_t>(Lane[Lane.size() - 2] << 8 | Lane.back())};
    }
    return Sums;
}

bool LaneSumsRight(const Bytes& File, std::size_t Start) {
    const auto Sums = LaneSums(File, Start);
    return Sums[0].first == Sums[0].second && Sums[1].first == Sums[1].second;
}

bool StBookSumRight(Bytes File, bool Swapped) {
    if (Swapped) {
        test::SwapPairs(File);
    }
    return (File[262142] << 8 | File[262143]) == Crc16(File, test::Size256K - 2);
}

void SetLaneSums(Bytes& Image) {
    const auto Sums = LaneSums(Image, 0);
    for (std::size_t K = 0; K < 2; ++K) {
        Image[Image.size() - 4 + K] = static_cast<std::uint8_t>(Sums[K].first >> 8);
        Image[Image.size() - 2 + K] = static_cast<std::uint8_t>(Sums[K].first);
    }
}

Bytes Half(std::mt19937& Random, bool Wrong, std::uint16_t Conf) {
    return test::MakeImage({.Kind = test::Layout::TwoLane,
                            .Minor = static_cast<std::uint8_t>(Random() % 2 == 0 ? 5 : 6),
                            .WrongSums = Wrong ? 1u + static_cast<unsigned>(Random() % 3) : 0u,
                            .Header = test::HeaderFields{.Conf = Conf},
                            .Seed = static_cast<std::uint32_t>(Random() | 1u)});
}

Bytes Joined(Bytes First, const Bytes& Second) {
    First.insert(First.end(), Second.begin(), Second.end());
    return First;
}

// A file of Made, built in normal byte order and swapped as a whole when Swapped.
Built Build(Kind Made, std::mt19937& Random) {
    const bool Wrong = Random() % 2 == 0;
    const auto Conf = static_cast<std::uint16_t>(Random() % 0x20);
    const Bytes First = Half(Random, Wrong, Conf);
    Built Out{Made, Truth::Image256K, Random() % 3 == 0, {}};
    switch (Made) {
        case Kind::Twice: {
            Bytes Copy = First;
            if (Random() % 2 == 0) {  // the copy's sums differ, as a repair of one copy leaves
                Copy[262140] ^= 0x11;
            }
            Out.File = Joined(First, Copy);
            break;
        }
        case Kind::TwicePatchedOnce: {
            // The first copy got a new country and its sums, the second did not.
            Bytes Patched = First;
            Patched[29] ^= 0x02;
            SetLaneSums(Patched);
            Out.File = Joined(Patched, First);
            break;
        }
        case Kind::FillFF:
        case Kind::Fill00:
            Out.File = Joined(First, Bytes(test::Size256K, Made == Kind::FillFF ? 0xFF : 0x00));
            Out.Reading = Wrong ? Truth::Refused : Truth::Image256K;
            break;
        case Kind::OtherImage:  // whose own sums may be wrong too
            Out.File = Joined(
                First, Half(Random, Random() % 2 == 0, static_cast<std::uint16_t>(Conf ^ 2)));
            break;
        case Kind::StBook:
            Out.File = test::MakeImage({.Kind = test::Layout::StBook,
                                        .Minor = 6,
                                        .WrongSums = Wrong ? 1u : 0u,
                                        .Header = test::HeaderFields{.Conf = Conf},
                                        .Seed = static_cast<std::uint32_t>(Random() | 1u)});
            Out.Reading = Wrong ? Truth::Refused : Truth::StBook;
            break;
        case Kind::StBookTwice: {
            // A 256 KB image given the ST-Book sum, then stored twice: the ST-Book image that
            // its right sum shows. With that sum wrong as well, the copy shows a 256 KB image.
            Bytes Book = Half(Random, true, Conf);
            if (!Wrong) {
                const std::uint16_t Sum = Crc16(Book, test::Size256K - 2);
                Book[262142] = static_cast<std::uint8_t>(Sum >> 8);
                Book[262143] = static_cast<std::uint8_t>(Sum);
            }
            Out.File = Joined(Book, Book);
            Out.Reading = Wrong ? Truth::Image256K : Truth::StBook;
            break;
        }
        case Kind::Unclear:
            Out.File = Joined(Half(Random, true, Conf),
                              test::MakeRaw(test::Size256K, {0x12, 0x34, 0x56, 0x78}));
            Out.Reading = Truth::Refused;
            break;
    }
    if (Out.Swapped) {
        test::SwapPairs(Out.File);
    }
    return Out;
}

// Where the images of a file that the model takes as held start.
std::vector<std::size_t> Starts(const Built& File) {
    if (File.Made == Kind::Twice || File.Made == Kind::TwicePatchedOnce ||
        File.Made == Kind::OtherImage || File.Made == Kind::StBookTwice) {
        return {0, 262144};
    }
    return {0};
}

bool SumsRight(const Built& Case, const Bytes& File) {
    if (Case.Reading == Truth::StBook) {
        return StBookSumRight(File, Case.Swapped);
    }
    for (const std::size_t Start : Starts(Case)) {
        if (!LaneSumsRight(File, Start)) {
            return false;
        }
    }
    return true;
}

// The bytes that a change may touch under the model's reading: each image's sums, and with a
// change of the header its os_conf.
bool MayChange(const Built& Case, std::size_t At, bool Header) {
    if (Case.Reading == Truth::StBook) {
        return At == 262142 || At == 262143 || (Header && (At == 28 || At == 29));
    }
    for (const std::size_t Start : Starts(Case)) {
        if ((At >= Start + 262140 && At < Start + 262144) ||
            (Header && (At == Start + 28 || At == Start + 29))) {
            return true;
        }
    }
    return false;
}

// The bytes that a dry run says it would write: file name -> offset -> byte.
using Named = std::map<std::string, std::map<std::size_t, std::uint8_t>>;

Named NamedBytes(const std::vector<std::string>& Lines) {
    Named Found;
    const std::regex Line("^Dry run: would write (.*) into (.*); nothing was written\\.$");
    const std::regex Run("([0-9A-F]{2}(?: [0-9A-F]{2})*) at offset (\\d+) \\(0x[0-9A-F]+\\)");
    for (const std::string& Text : Lines) {
        std::smatch Match;
        if (!std::regex_match(Text, Match, Line)) {
            continue;
        }
        const std::string Runs = Match[1], File = Match[2];
        for (auto It = std::sregex_iterator(Runs.begin(), Runs.end(), Run);
             It != std::sregex_iterator(); ++It) {
            const std::string Hex = (*It)[1];
            std::size_t At = std::stoul((*It)[2]);
            for (std::size_t I = 0; I < Hex.size(); I += 3, ++At) {
                Found[File][At] =
                    static_cast<std::uint8_t>(std::stoul(Hex.substr(I, 2), nullptr, 16));
            }
        }
    }
    return Found;
}

Named Changed(const std::string& Name, const Bytes& Before, const Bytes& After) {
    Named Found;
    auto Old = Before.begin();
    auto New = After.begin();
    for (;;) {
        std::tie(Old, New) = std::mismatch(Old, Before.end(), New);
        if (Old == Before.end()) {
            break;
        }
        Found[Name][static_cast<std::size_t>(Old - Before.begin())] = *New;
        ++Old;
        ++New;
    }
    return Found;
}

enum class Command { Repair, SetCountry, SetVideo, ChipsRepair };

struct CommandRun {
    std::vector<std::string> Lines;
    std::optional<CheckOutcome> Outcome;  // nothing when it was refused
    Named Changes;                        // what it changed, in which file
    std::string Error;                    // why it was refused
};

// Runs Asked on File (as a chip set of HI and LO for --chips --repair) in Mode.
CommandRun RunCommand(Command Asked, const Bytes& File, const OsConfChange& Change,
                      RepairMode Mode) {
    CommandRun Result;
    test::RecordingLog Log;
    if (Asked == Command::ChipsRepair) {
        const std::vector<Bytes> Chips = SplitChips(File, 2);
        MemoryStream Open[] = {MemoryStream(Chips[0]), MemoryStream(Chips[1])};
        std::vector<std::unique_ptr<ImageStream>> Streams;
        for (MemoryStream& Chip : Open) {
            Streams.push_back(std::make_unique<LentStream>(Chip));
        }
        Result.Error =
            test::ErrorMessage([&] {
                Result.Outcome = ProcessOpenChips(std::move(Streams), {"a_hi", "a_lo"}, Log, Mode);
            }).value_or("");
        for (std::size_t K = 0; K < 2; ++K) {
            for (const auto& [Name, Chip] :
                 Changed(K == 0 ? "a_hi" : "a_lo", Chips[K], Open[K].Content())) {
                Result.Changes[Name] = Chip;
            }
        }
    } else {
        MemoryStream Stream(File);
        Result.Error = test::ErrorMessage([&] {
                           Result.Outcome = Asked == Command::Repair
                                                ? ProcessImage(Stream, "a.img", Log, Mode)
                                                : ChangeOsConf(Stream, "a.img", Change, Log, Mode);
                       }).value_or("");
        Result.Changes = Changed("a.img", File, Stream.Content());
    }
    Result.Lines = Log.Lines;
    return Result;
}

// One kind of file a test, so that the kinds run side by side.
class DecisionTable : public testing::TestWithParam<Kind> {};

TEST_P(DecisionTable, EveryRunWritesRightSumsUnderTheFilesOwnReadingOrNothing) {
    std::mt19937 Random(20261217 + static_cast<unsigned>(GetParam()));
    for (int Case = 0; Case < 150; ++Case) {
        const Built File = Build(GetParam(), Random);
        const auto Asked = static_cast<Command>(Random() % 4);
        const OsConfChange Change =
            Asked == Command::SetVideo ? OsConfChange{std::nullopt, Random() % 2 == 0}
                                       : OsConfChange{static_cast<int>(Random() % 4), std::nullopt};
        SCOPED_TRACE(testing::Message() << "case " << Case << ", command "
                                        << static_cast<int>(Asked) << ", swapped " << File.Swapped);

        // The report and the check agree on what the file holds and on its verdict.
        // No release is looked up: the generated images are none.
        const ImageInfo Info = DescribeImage("a.img", File.File, Reading::FromBytes, {});
        MemoryStream Checked(File.File);
        test::RecordingLog Quiet;
        std::optional<CheckOutcome> CheckFound;
        test::ErrorMessage(
            [&] { CheckFound = ProcessImage(Checked, "a.img", Quiet, RepairMode::CheckOnly); });
        EXPECT_EQ(Info.Status == Verdict::Refused, !CheckFound.has_value());
        if (CheckFound) {
            EXPECT_EQ(Info.Status == Verdict::Wrong, *CheckFound == CheckOutcome::SumsWrong);
        }
        EXPECT_EQ(Info.Status == Verdict::Refused, File.Reading == Truth::Refused);
        EXPECT_EQ(Info.Layout == SumLayout::Half, File.Reading == Truth::StBook);
        EXPECT_EQ(Info.Layout == SumLayout::TwoLanes, File.Reading == Truth::Image256K);

        const CommandRun Dry = RunCommand(Asked, File.File, Change, RepairMode::DryRun);
        const CommandRun Real = RunCommand(Asked, File.File, Change, RepairMode::Repair);
        EXPECT_TRUE(Dry.Changes.empty());
        EXPECT_EQ(Dry.Outcome, Real.Outcome);
        EXPECT_EQ(NamedBytes(Dry.Lines), Real.Changes);
        if (!Real.Outcome || *Real.Outcome == CheckOutcome::SumsWrong) {
            // Nothing written, and the last line says why.
            EXPECT_TRUE(Real.Changes.empty());
            EXPECT_TRUE(!Real.Error.empty() || !Real.Lines.empty());
            // A repair of a file that one reading fits is never refused.
            EXPECT_TRUE(Asked != Command::Repair || File.Reading == Truth::Refused);
            continue;
        }
        EXPECT_NE(File.Reading, Truth::Refused);
        Bytes After = File.File;
        if (Asked == Command::ChipsRepair) {
            std::vector<Bytes> Chips = SplitChips(File.File, 2);
            for (std::size_t K = 0; K < 2; ++K) {
                const auto Found = Real.Changes.find(K == 0 ? "a_hi" : "a_lo");
                for (const auto& [At, Byte] : Found != Real.Changes.end()
                                                  ? Found->second
                                                  : std::map<std::size_t, std::uint8_t>{}) {
                    Chips[K][At] = Byte;
                }
            }
            After = JoinChips({Chips[0], Chips[1]});
        } else if (const auto Found = Real.Changes.find("a.img"); Found != Real.Changes.end()) {
            for (const auto& [At, Byte] : Found->second) {
                After[At] = Byte;
            }
        }
        EXPECT_TRUE(SumsRight(File, After));
        const bool Header = Asked == Command::SetCountry || Asked == Command::SetVideo;
        for (const std::size_t At : test::DiffOffsets(File.File, After)) {
            EXPECT_TRUE(MayChange(File, At, Header)) << At;
        }
        if (Header) {
            // Every image of the file says what was asked.
            Bytes Normal = After;
            if (File.Swapped) {
                test::SwapPairs(Normal);
            }
            for (const std::size_t Start :
                 File.Reading == Truth::StBook ? std::vector<std::size_t>{0} : Starts(File)) {
                const std::uint16_t Conf =
                    static_cast<std::uint16_t>(Normal[Start + 28] << 8 | Normal[Start + 29]);
                if (Change.Country) {
                    EXPECT_EQ(CountryOf(Conf), *Change.Country);
                }
                if (Change.Pal) {
                    EXPECT_EQ(IsPal(Conf), *Change.Pal);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DecisionTable,
                         testing::Values(Kind::Twice, Kind::TwicePatchedOnce, Kind::FillFF,
                                         Kind::Fill00, Kind::OtherImage, Kind::StBook,
                                         Kind::StBookTwice, Kind::Unclear));

}  // namespace
}  // namespace quorvex

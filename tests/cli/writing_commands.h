// Every command of the tool that writes, each over a folder of its own, for the tests that cut
// a run short and look at what it left: a repair of every route, a doubled image, the country
// patch, the chips' repair, split, join and swap.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/chips/chips.h"
#include "testing/image_builder.h"
#include "testing/temp_files.h"

namespace quorvex::test {

// Every file in a folder by its name, temporaries included.
using Folder = std::map<std::string, Bytes>;

struct WritingCommand {
    std::string Name;
    std::vector<std::string> Args;  // a name with a dot stands for that file in the folder
    Folder Files;                   // the folder before the run
    // Whether the run's new files are made where the file system has no unnamed files and no
    // rename that refuses to replace: under temporary names, and named by a link.
    bool NamedTemporaries = false;
};

inline Bytes Twice(Bytes Image) {
    Image.insert(Image.end(), Image.begin(), Image.end());
    return Image;
}

inline Folder ChipFilesOf(const std::string& Stem, const Bytes& Image, std::size_t Count) {
    Folder Chips;
    const std::vector<Bytes> Contents = SplitChips(Image, Count);
    const std::vector<std::string> Names = ChipFileNames(Stem, Count);
    for (std::size_t K = 0; K < Count; ++K) {
        Chips[Names[K]] = Contents[K];
    }
    return Chips;
}

inline std::vector<WritingCommand> WritingCommands() {
    const HeaderFields German{.Conf = 0x0003};
    const Bytes TwoLanes = MakeImage({.Kind = Layout::TwoLane});
    const Folder Chips = ChipFilesOf(
        "tos306", MakeImage({.Kind = Layout::FourLane, .Minor = 6, .WrongSums = 0b0110}), 4);
    Folder OldChips = ChipFilesOf("tos206", MakeImage({.Kind = Layout::TwoLane, .Seed = 7}), 2);
    OldChips["tos206.img"] = TwoLanes;
    const Folder ToJoin = ChipFilesOf("c", TwoLanes, 2);
    Folder ToJoinOver = ToJoin;
    ToJoinOver["joined.img"] = Bytes(100, 0xAA);
    std::vector<std::string> FourChips{"--chips", "--repair"};
    for (const auto& [Name, Content] : Chips) {
        FourChips.push_back(Name);
    }
    const Folder ToSplit{{"tos306.img", MakeImage({.Kind = Layout::FourLane})}};
    return {
        {"TOS 4.x", {"tos404.img"}, {{"tos404.img", MakeImage({.WrongSums = 1})}}},
        {"ST-Book",
         {"--as", "st-book", "stbook.img"},
         {{"stbook.img", MakeImage({.Kind = Layout::StBook, .WrongSums = 1})}}},
        {"two lanes",
         {"tos206.img"},
         {{"tos206.img", MakeImage({.Kind = Layout::TwoLane, .WrongSums = 0b11})}}},
        {"two lanes byte-swapped",
         {"tos206.img"},
         {{"tos206.img",
           MakeImage({.Kind = Layout::TwoLane, .Swapped = true, .WrongSums = 0b10})}}},
        {"four lanes",
         {"tos306.img"},
         {{"tos306.img", MakeImage({.Kind = Layout::FourLane, .Minor = 6, .WrongSums = 0b1011})}}},
        {"a doubled image",
         {"tos206.img"},
         {{"tos206.img",
           Twice(MakeImage({.Kind = Layout::TwoLane, .WrongSums = 0b11, .Header = German}))}}},
        {"a country of TOS 4.04",
         {"--set-country", "fr", "tos404.img"},
         {{"tos404.img", MakeImage({.Header = German})}}},
        {"a country of a doubled TOS 2.06",
         {"--set-country", "fr", "tos206.img"},
         {{"tos206.img", Twice(MakeImage({.Kind = Layout::TwoLane, .Header = German}))}}},
        {"four chips repaired", FourChips, Chips},
        {"a split", {"--split", "tos306.img"}, ToSplit},
        {"a split under temporary names", {"--split", "tos306.img"}, ToSplit, true},
        {"a split over older chips", {"--split", "--force", "tos206.img"}, OldChips},
        {"a split over older chips under temporary names",
         {"--split", "--force", "tos206.img"},
         OldChips,
         true},
        {"a join", {"--join", "joined.img", "c_hi.bin", "c_lo.bin"}, ToJoin},
        {"a join over a file",
         {"--join", "--force", "joined.img", "c_hi.bin", "c_lo.bin"},
         ToJoinOver},
        {"a swap", {"--swap", "tos206.img", "swapped.img"}, {{"tos206.img", TwoLanes}}},
        {"a swap under temporary names",
         {"--swap", "tos206.img", "swapped.img"},
         {{"tos206.img", TwoLanes}},
         true},
    };
}

inline Folder FolderNow(const TempDir& Dir) {
    Folder Now;
    for (const std::string& Name : FileNames(Dir.Path())) {
        Now[Name] = ReadImage(Dir.File(Name));
    }
    return Now;
}

inline std::vector<std::string> Arguments(const TempDir& Dir, const WritingCommand& Command) {
    std::vector<std::string> Args;
    for (const std::string& Arg : Command.Args) {
        Args.push_back(Arg.find('.') != std::string::npos ? Dir.File(Arg) : Arg);
    }
    return Args;
}

inline void WriteFiles(const TempDir& Dir, const WritingCommand& Command) {
    for (const auto& [Name, Content] : Command.Files) {
        WriteImage(Dir, Name, Content);
    }
}

}  // namespace quorvex::test

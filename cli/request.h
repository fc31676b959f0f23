// What a command line of quorvex-cli asks for, as the option table reads it into a request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/chips/programmer_files.h"
#include "engine/chips/word_chips.h"
#include "engine/image/image_content.h"
#include "engine/image/os_header.h"

namespace quorvex::cli {

enum class Command { Repair, Info, SetHeader, ChipSet, Split, Join, Swap, Verify, Diff, SelfTest };

struct Option;

struct Request {
    bool Help = false;
    bool Version = false;
    bool CheckOnly = false;
    bool RepairChips = false;
    bool Force = false;
    bool Json = false;
    bool Brief = false;   // --brief: one line per task instead of the log
    bool Quiet = false;   // --quiet: nothing on standard output
    bool DryRun = false;  // --dry-run: everything up to the first write, and what it would be
    Command Action = Command::Repair;
    int Commands = 0;       // how many of --info, --set-*, --chips, --split, --join, --swap, ...
    std::size_t Lanes = 0;  // 0 when --lanes is not given
    std::int64_t ChipSize = 0;       // --chip-size: the EPROM the chips fill, 0 when not given
    bool WordWide = false;           // --chip-size names a word-wide part
    std::string PartName;            // the part --chip-size names, as the table spells it
    std::optional<WordOrder> Order;  // --byte-order
    ChipFileFormat Format = ChipFileFormat::Binary;  // --format
    OsConfChange Change;                             // --set-country and --set-video
    Reading As = Reading::FromBytes;  // --as: how a file that two readings fit is read
    std::vector<std::string> Files;
    std::vector<const Option*> Given;  // every option given, in order
};

}  // namespace quorvex::cli

/*
 * VerifyChipFiles rejects repeated paths among the image and chips, and when there are several
 * chips it also rejects chip names out of order. It then reads every file whole and hands the
 * bytes, with bare file names, to VerifyReadBack, which compares them and writes the report.
 */
#include "cli/verify_command.h"

#include <cstdint>
#include <span>

#include "files/file_set.h"
#include "files/image_file.h"
#include "files/whole_file.h"

namespace quorvex::cli {

VerifyReport VerifyChipFiles(const std::string& ImagePath,
                             const std::vector<std::string>& ChipPaths, bool Json, LogSink& Log) {
    std::vector<std::string> All{ImagePath};
    All.insert(All.end(), ChipPaths.begin(), ChipPaths.end());
    RequireDistinctFiles(All);
    if (ChipPaths.size() > 1) {
        RequireOrderOfNames(ChipPaths);
    }
    const std::vector<std::uint8_t> Image = ReadWholeFile(ImagePath);
    std::vector<std::vector<std::uint8_t>> Chips;
    for (const std::string& Path : ChipPaths) {
        Chips.push_back(ReadChipFileAt(Path));
    }
    return VerifyReadBack(Image, FileNameOnly(ImagePath), {Chips.begin(), Chips.end()},
                          FileNamesOnly(ChipPaths), Json, Log);
}

}  // namespace quorvex::cli

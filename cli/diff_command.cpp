/*
 * Reads both files whole into memory, old then new, and hands their bytes with the chosen lane
 * count to DiffImages, which makes the comparison.
 */
#include "cli/diff_command.h"

#include <cstdint>
#include <vector>

#include "files/whole_file.h"

namespace quorvex::cli {

ImageDiff DiffFiles(const std::string& OldPath, const std::string& NewPath,
                    std::size_t ChosenLanes) {
    const std::vector<std::uint8_t> Old = ReadWholeFile(OldPath);
    const std::vector<std::uint8_t> New = ReadWholeFile(NewPath);
    return DiffImages(Old, New, ChosenLanes);
}

}  // namespace quorvex::cli

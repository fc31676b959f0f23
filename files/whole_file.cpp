/*
 * Reads files whole into memory under the MaxWholeFile cap and turns chip files into the bytes of
 * their chips. ReadWhole is the single place that reads; the other functions open, pick a path,
 * and decode through it. ReadChipFile checks the first 64 bytes before a full read. It decodes
 * records only when the whole content is told as a programmer format. ReadJoinedChips opens every
 * file and checks their total size before it reads any of them, then joins the decoded chips.
 */
#include "files/whole_file.h"

#include <algorithm>
#include <memory>
#include <span>

#include "engine/base/errors.h"
#include "engine/chips/chip_set_plan.h"
#include "engine/chips/chip_set_stream.h"
#include "engine/chips/chips.h"
#include "files/file_set.h"
#include "files/image_file.h"

namespace quorvex {

void RequireReadableWhole(std::int64_t Size) {
    if (Size > MaxWholeFile) {
        throw ImageError(std::to_string(Size) + " bytes are more than the " +
                         std::to_string(MaxWholeFile) + " that are read whole.");
    }
}

std::vector<std::uint8_t> ReadWhole(ImageStream& File, std::int64_t Size, const std::string& Path) {
    RequireReadableWhole(Size);
    // One byte past Size shows a file that holds more than its size says: with a Size of 4, five
    // bytes are offered, and a Read of 5 is refused.
    std::vector<std::uint8_t> Content(static_cast<std::size_t>(Size) + 1);
    const std::size_t Read = ReadFromStart(File, Content);
    if (Read < static_cast<std::size_t>(Size)) {
        throw ImageError(ShortReadText);
    }
    if (Read > static_cast<std::size_t>(Size)) {
        // A zero size that still yields bytes says nothing true of the content, so the file is
        // refused as not regular rather than as changed.
        if (Size == 0) {
            throw FileOpenError(Path, NotRegularText);
        }
        throw ImageError("The file changed while it was read.");
    }
    // Drops the spare byte, which the read left unused.
    Content.pop_back();
    return Content;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& Path) {
    const auto File = OpenImageFile(Path, OpenMode::ReadOnly);
    return ReadWhole(*File, File->Size(), Path);
}

bool MayHoldRecords(ImageStream& File) {
    // The first line of a programmer file, after a few blank lines at most.
    std::vector<std::uint8_t> Start(64);
    // Keeps only what was read; an empty file leaves Start empty, and all_of over nothing is true,
    // so it counts as blank.
    Start.resize(ReadFromStart(File, Start));
    const bool Blank = std::all_of(Start.begin(), Start.end(), [](std::uint8_t Char) {
        return Char == ' ' || Char == '\t' || Char == '\r' || Char == '\n';
    });
    return Blank || FormatOfContent(Start) != ChipFileFormat::Binary;
}

ChipFileBytes ReadChipFile(ImageStream& File, const std::string& Path) {
    if (!MayHoldRecords(File)) {
        return {ReadWhole(File, File.Size(), Path), ChipFileFormat::Binary};
    }
    std::vector<std::uint8_t> Content = ReadWhole(File, File.Size(), Path);
    // The format is told again from the whole content, so a file whose start looked like records
    // may still come back Binary and keep its bytes.
    const ChipFileFormat Format = FormatOfContent(Content);
    if (Format != ChipFileFormat::Binary) {
        Content = ChipBytesOf(Content, Format, FileNameOnly(Path), MostChipBytes);
    }
    return {std::move(Content), Format};
}

std::vector<std::uint8_t> ReadChipFileAt(const std::string& Path) {
    const auto File = OpenImageFile(Path, OpenMode::ReadOnly);
    return ReadChipFile(*File, Path).Bytes;
}

std::vector<std::uint8_t> ReadJoinedChips(const std::vector<std::string>& ChipPaths, LogSink& Log) {
    std::vector<std::unique_ptr<ImageStream>> Files;
    std::int64_t Total = 0;
    for (const std::string& Path : ChipPaths) {
        Files.push_back(OpenImageFile(Path, OpenMode::ReadOnly));
        Total += Files.back()->Size();
    }
    // Checked on the sum of file sizes before any read: two 10 MB files make 20 MB, over the 16 MB
    // cap, and nothing is allocated.
    RequireReadableWhole(Total);
    std::vector<std::vector<std::uint8_t>> Chips;
    std::vector<std::int64_t> Sizes;
    for (std::size_t K = 0; K < Files.size(); ++K) {
        Chips.push_back(ReadChipFile(*Files[K], ChipPaths[K]).Bytes);
        // Sizes are those of the decoded chips, not of the files, as a record file is larger than
        // the chip it holds.
        Sizes.push_back(static_cast<std::int64_t>(Chips.back().size()));
    }
    CommonChipSize(Sizes);
    // The spans view the vectors in Chips, which must outlive Parts through the join.
    const std::vector<std::span<const std::uint8_t>> Parts(Chips.begin(), Chips.end());
    std::vector<std::uint8_t> Image = JoinRepeatedChipSet(Parts, FileNamesOnly(ChipPaths), Log);
    RequireMachineOrder(Image, Chips.size());
    return Image;
}

}  // namespace quorvex

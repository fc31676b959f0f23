#include "files/whole_file.h"

#include "engine/errors.h"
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
    std::vector<std::uint8_t> Content(static_cast<std::size_t>(Size) + 1);
    const std::size_t Read = ReadFromStart(File, Content);
    if (Read < static_cast<std::size_t>(Size)) {
        throw ImageError(ShortReadText);
    }
    if (Read > static_cast<std::size_t>(Size)) {
        if (Size == 0) {
            throw FileOpenError(Path, NotRegularText);
        }
        throw ImageError("The file changed while it was read.");
    }
    Content.pop_back();
    return Content;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& Path) {
    const auto File = OpenImageFile(Path, OpenMode::ReadOnly);
    return ReadWhole(*File, File->Size(), Path);
}

}  // namespace quorvex

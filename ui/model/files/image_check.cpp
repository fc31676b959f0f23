#include "ui/model/files/image_check.h"

#include <filesystem>
#include <type_traits>

#include "files/file_checks.h"
#include "ui/model/files/current_directory.h"

namespace quorvex {

namespace {

namespace fs = std::filesystem;

// The engine's names are the path's own bytes where the system's paths are bytes, and UTF-8
// where they are UTF-16.
constexpr bool NamesAreBytes = std::is_same_v<fs::path::value_type, char>;

fs::path PathNamed(const std::string& Name) {
    if constexpr (NamesAreBytes) {
        return fs::path(Name);
    } else {
        return fs::path(std::u8string(Name.begin(), Name.end()));
    }
}

std::string NameOf(const fs::path& Path) {
    if constexpr (NamesAreBytes) {
        return Path.string();
    } else {
        const std::u8string Utf8 = Path.u8string();
        return std::string(Utf8.begin(), Utf8.end());
    }
}

// Name in full from the current directory, without "." and ".." steps or a separator at its
// end. The current directory is the system's to say (os/), the rest is the path's own text.
std::string FullPath(const std::string& Name) {
    fs::path Full = (PathNamed(CurrentDirectory()) / PathNamed(Name)).lexically_normal();
    if (!Full.has_filename() && Full.has_relative_path()) {
        Full = Full.parent_path();
    }
    return NameOf(Full);
}

}  // namespace

std::vector<std::string> CheckChosenImages(const std::vector<std::string>& FileNames,
                                           LogSink& Log) {
    std::vector<std::string> FullPaths;
    FullPaths.reserve(FileNames.size());
    for (const std::string& Name : FileNames) {
        FullPaths.push_back(FullPath(Name));
    }
    for (const std::string& Path : FullPaths) {
        // A folder that cannot be entered leaves the current directory where it is; the check
        // then tells what is wrong with the image.
        EnterDirectory(NameOf(PathNamed(Path).parent_path()));
        // An error of the check becomes a line of the log, not a message box.
        ProcessFileGuarded(Path, Log);
    }
    return FullPaths;
}

}  // namespace quorvex

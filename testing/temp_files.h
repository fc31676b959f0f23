// Scratch folders and whole files for the tests that touch the file system.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::test {

// A fresh folder under the system's temporary folder, removed with its content.
class TempDir {
  public:
    TempDir() {
        std::random_device Seed;
        std::mt19937_64 Random(Seed());
        do {
            Path_ = std::filesystem::temp_directory_path() /
                    ("quorvex-" + std::to_string(Random() % 1000000000));
        } while (!std::filesystem::create_directory(Path_));
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code Ignored;
        std::filesystem::remove_all(Path_, Ignored);
    }

    const std::filesystem::path& Path() const { return Path_; }
    std::string File(const std::string& Name) const { return (Path_ / Name).string(); }

  private:
    std::filesystem::path Path_;
};

// The names in Folder, so that a test sees every file a write left, temporaries included.
inline std::set<std::string> FileNames(const std::filesystem::path& Folder) {
    std::set<std::string> Found;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder)) {
        Found.insert(Entry.path().filename().string());
    }
    return Found;
}

inline std::string ReadBytes(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary | std::ios::ate);
    std::string Content(In ? static_cast<std::size_t>(In.tellg()) : 0, '\0');
    In.seekg(0).read(Content.data(), static_cast<std::streamsize>(Content.size()));
    return Content;
}

inline void WriteBytes(const std::filesystem::path& Path, std::string_view Content) {
    std::ofstream(Path, std::ios::binary)
        .write(Content.data(), static_cast<std::streamsize>(Content.size()));
}

inline void WriteBytes(const std::filesystem::path& Path, std::span<const std::uint8_t> Content) {
    WriteBytes(Path,
               std::string_view(reinterpret_cast<const char*>(Content.data()), Content.size()));
}

inline std::vector<std::uint8_t> ReadImage(const std::filesystem::path& Path) {
    const std::string Content = ReadBytes(Path);
    return {Content.begin(), Content.end()};
}

// Writes Image as the file Name in Dir and returns its path.
inline std::string WriteImage(const TempDir& Dir, const std::string& Name,
                              const std::vector<std::uint8_t>& Image) {
    const std::string Path = Dir.File(Name);
    WriteBytes(Path, Image);
    return Path;
}

}  // namespace quorvex::test

// A fresh directory under the system's temporary directory, removed with its content.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace quorvex::testing {

class TempDir {
  public:
    TempDir() {
        // mkdtemp needs the six trailing X characters and overwrites them in place, so Pattern has
        // to be a writable buffer.
        std::string Pattern = (std::filesystem::temp_directory_path() / "quorvex-ui-XXXXXX");
        Path_ = ::mkdtemp(Pattern.data());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Removal errors go into Ignored, so the destructor never throws when the directory is already
    // gone or cannot be removed.
    ~TempDir() {
        std::error_code Ignored;
        std::filesystem::remove_all(Path_, Ignored);
    }
    const std::filesystem::path& Path() const { return Path_; }
    std::string File(const std::string& Name) const { return (Path_ / Name).string(); }

  private:
    std::filesystem::path Path_;
};

}  // namespace quorvex::testing

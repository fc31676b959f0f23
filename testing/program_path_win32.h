// Where the programs under test are: every program of the build lands in one folder.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace quorvex::test {

// The file Name in the folder of the running program.
inline std::filesystem::path BesideThisProgram(const wchar_t* Name) {
    std::wstring Path(MAX_PATH, L'\0');
    Path.resize(::GetModuleFileNameW(nullptr, Path.data(), MAX_PATH));
    return std::filesystem::path(Path).parent_path() / Name;
}

}  // namespace quorvex::test

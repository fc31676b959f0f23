// Whole files as byte strings, for comparing what the program wrote.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace quorvex::testing {

inline std::string ReadBytes(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& Path, const std::string& Bytes) {
    std::ofstream(Path, std::ios::binary) << Bytes;
}

}  // namespace quorvex::testing

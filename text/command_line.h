// What the command lines of both programs, on both systems, take as an option: an argument that
// begins with a dash and is more than the dash alone ("-" names standard input). "--" ends the
// options; everything after it is a file.
#pragma once

#include <string_view>

namespace quorvex {

template <typename CharT>
constexpr bool IsOption(std::basic_string_view<CharT> Arg) {
    return Arg.size() > 1 && Arg.front() == CharT('-');
}

template <typename CharT>
constexpr bool EndsOptions(std::basic_string_view<CharT> Arg) {
    return Arg.size() == 2 && Arg[0] == CharT('-') && Arg[1] == CharT('-');
}

}  // namespace quorvex

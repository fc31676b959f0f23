/*
 * Implements the message-box text and the application title once each, as templates over the
 * character type, so the narrow and wide overloads follow the same rules.
 */
#include "ui/model/pure/error_text.h"

#include "text/path_separators.h"

namespace quorvex {

namespace {

template <typename CharT>
std::basic_string<CharT> BoxTextFor(std::basic_string_view<CharT> Message) {
    std::basic_string<CharT> Text(Message);
    // Compared as unsigned code units: every byte of a UTF-8 sequence lies above ".".
    using Unit = std::make_unsigned_t<CharT>;
    // For example, "Disk full" ends in 'l' (108) and becomes "Disk full.", while "Done!" ends in
    // '!' (33) and stays as it is.
    if (!Text.empty() && static_cast<Unit>(Text.back()) > static_cast<Unit>('.')) {
        Text.push_back(CharT('.'));
    }
    return Text;
}

template <typename CharT>
CharT AsciiCase(CharT Char, bool Upper) {
    if (Upper && Char >= CharT('a') && Char <= CharT('z')) {
        return static_cast<CharT>(Char - CharT('a') + CharT('A'));
    }
    if (!Upper && Char >= CharT('A') && Char <= CharT('Z')) {
        return static_cast<CharT>(Char - CharT('A') + CharT('a'));
    }
    return Char;
}

template <typename CharT>
std::basic_string<CharT> TitleFor(std::basic_string_view<CharT> Path) {
    // A path of either system: a POSIX name with a backslash is rarer than a Windows path.
    std::basic_string<CharT> Separators;
    for (const char Separator : WindowsSeparators) {
        Separators.push_back(CharT(Separator));
    }
    std::basic_string_view<CharT> Name = Path;
    // The name starts after the last separator of either kind; a path without one is all name.
    if (const auto Slash = Name.find_last_of(Separators); Slash != Name.npos) {
        Name.remove_prefix(Slash + 1);
    }
    // This cuts at the first dot, not the last, so "rom.fix.exe" gives "rom", and a name that
    // starts with a dot gives an empty title.
    Name = Name.substr(0, Name.find(CharT('.')));
    std::basic_string<CharT> Title(Name);
    for (std::size_t I = 0; I < Title.size(); ++I) {
        // Only index 0 is raised to upper case and every later ASCII letter is lowered, so
        // "QUORVEX" becomes "Quorvex".
        Title[I] = AsciiCase(Title[I], I == 0);
    }
    return Title;
}

}  // namespace

std::string MessageBoxText(std::string_view Message) {
    return BoxTextFor(Message);
}
std::wstring MessageBoxText(std::wstring_view Message) {
    return BoxTextFor(Message);
}

std::string ApplicationTitle(std::string_view ExecutablePath) {
    return TitleFor(ExecutablePath);
}
std::wstring ApplicationTitle(std::wstring_view ExecutablePath) {
    return TitleFor(ExecutablePath);
}

}  // namespace quorvex

/*
 * Builds the text that adds a message as the log's last line and converts between CR LF and lone
 * LF line breaks; the insertion is a template shared by three character types.
 */
#include "ui/model/pure/log_text.h"

namespace quorvex {

namespace {

template <typename CharT>
bool EndsWithCrLf(std::basic_string_view<CharT> Text) {
    return Text.size() >= 2 && Text[Text.size() - 2] == CharT('\r') &&
           Text[Text.size() - 1] == CharT('\n');
}

template <typename CharT>
std::basic_string<CharT> InsertionFor(std::basic_string_view<CharT> Text,
                                      std::basic_string_view<CharT> Msg) {
    const std::basic_string<CharT> CrLf{CharT('\r'), CharT('\n')};
    // For example, Text "a\r\n" with Msg "b" gives "b\r\n", but Text "a" with Msg "b" gives
    // "\r\nb", which leaves the log without a final break.
    if (Text.empty() || EndsWithCrLf(Text)) {
        return std::basic_string<CharT>(Msg) + CrLf;
    }
    // The line break goes first so that Msg starts a line of its own; an empty Msg needs a
    // second one, or it would form no line at all.
    if (Msg.empty()) {
        return CrLf + CrLf;
    }
    return CrLf + std::basic_string<CharT>(Msg);
}

}  // namespace

std::string LogInsertion(std::string_view Text, std::string_view Msg) {
    return InsertionFor(Text, Msg);
}

std::u16string LogInsertion(std::u16string_view Text, std::u16string_view Msg) {
    return InsertionFor(Text, Msg);
}

std::wstring LogInsertion(std::wstring_view Text, std::wstring_view Msg) {
    return InsertionFor(Text, Msg);
}

std::u16string LineBreaksToCrLf(std::u16string_view Text) {
    std::u16string Out;
    // One extra unit per sixteen is only a guess at the added CRs; the string still grows if more
    // are needed.
    Out.reserve(Text.size() + Text.size() / 16);
    for (std::size_t I = 0; I < Text.size(); ++I) {
        // Looking at the previous unit keeps an existing CR LF from turning into CR CR LF.
        if (Text[I] == u'\n' && (I == 0 || Text[I - 1] != u'\r')) {
            Out.push_back(u'\r');
        }
        Out.push_back(Text[I]);
    }
    return Out;
}

std::u16string CrLfToLineFeeds(std::u16string_view Text) {
    std::u16string Out;
    Out.reserve(Text.size());
    for (std::size_t I = 0; I < Text.size(); ++I) {
        // Only a CR followed directly by LF is dropped, so a lone CR, even a final one, stays.
        if (Text[I] == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n') {
            continue;
        }
        Out.push_back(Text[I]);
    }
    return Out;
}

}  // namespace quorvex

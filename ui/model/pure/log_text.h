// The operation log's text rules, independent of the control that shows the text. The log's
// text uses CR LF line ends; a control that keeps its own line breaks maps them first.
#pragma once

#include <string>
#include <string_view>

namespace quorvex {

// What LogMessage inserts at the very end of the log's Text so that Msg forms a new last
// line: Msg and CR LF when Text is empty or ends with CR LF; otherwise (the user removed the
// final line break) CR LF and Msg, or CR LF twice when Msg is empty.
std::string LogInsertion(std::string_view Text, std::string_view Msg);
std::u16string LogInsertion(std::u16string_view Text, std::u16string_view Msg);
std::wstring LogInsertion(std::wstring_view Text, std::wstring_view Msg);

// Every line break as CR LF: a lone LF becomes CR LF, CR LF stays, a lone CR stays.
std::u16string LineBreaksToCrLf(std::u16string_view Text);
// Every CR LF as a lone LF, for controls that keep LF line breaks.
std::u16string CrLfToLineFeeds(std::u16string_view Text);

}  // namespace quorvex

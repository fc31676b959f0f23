// The engine's side of the page: a check, the self-test, the log panel's line rule and log.txt,
// each on plain values that the page's worker passes on as messages. A check runs on a copy of
// the chosen file in the module's in-memory file system, through the same guarded call as the
// window's, so that its lines, its "Error: " line and its repaired bytes are the window's own.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/process.h"
#include "core/self_test.h"
#include "core/unicode.h"
#include "ui/form_layout.h"
#include "ui/log_file.h"
#include "ui/log_text.h"

namespace quorvex::web {

namespace {

using emscripten::val;

class LineCollector : public LogSink {
  public:
    void LogMessage(const std::string& Msg) override { Lines.push_back(Msg); }
    std::vector<std::string> Lines;
};

// A browser saves what it is given as it is: log.txt is always the UTF-8 locale's.
class Utf8Charset final : public LogCharset {
  public:
    bool IsUtf8() const override { return true; }
    std::string Encode(std::u16string_view Text) const override { return Utf16ToUtf8(Text); }
};

val LinesArray(const std::vector<std::string>& Lines) {
    val Array = val::array();
    for (const std::string& Line : Lines) {
        Array.call<void>("push", Line);
    }
    return Array;
}

const char* OutcomeName(const std::optional<CheckOutcome>& Outcome) {
    if (!Outcome) {
        return "error";
    }
    switch (*Outcome) {
        case CheckOutcome::SumsCorrect:
            return "correct";
        case CheckOutcome::SumsRepaired:
            return "repaired";
        case CheckOutcome::SumsWrong:
            return "wrong";
    }
    return "error";
}

// The panel keeps LF line breaks, as a text area does; the log's text has CR LF.
std::string ToPanelText(std::string_view CrLfText) {
    return Utf16ToUtf8(CrLfToLineFeeds(Utf8ToUtf16(CrLfText)));
}

}  // namespace

// Checks the image file at Path (in the module's file system) as the window's "Check and fix
// CRC" does; {lines, outcome} with outcome "correct", "repaired", "wrong" or "error".
val CheckImageFile(const std::string& Path, bool CheckOnly) {
    LineCollector Log;
    const auto Outcome =
        ProcessFileGuarded(Path, Log, CheckOnly ? RepairMode::CheckOnly : RepairMode::Repair);
    val Result = val::object();
    Result.set("lines", LinesArray(Log.Lines));
    Result.set("outcome", std::string(OutcomeName(Outcome)));
    return Result;
}

val SelfTestLines() {
    LineCollector Log;
    RunSelfTest(Log);
    return LinesArray(Log.Lines);
}

// What the window's memo holds when it opens, with the panel's line breaks.
std::string InitialPanelText() {
    return ToPanelText(InitialLogText);
}

// What appending Lines one by one adds to a panel whose text ends with LastCharacter (empty for
// an empty panel): the window's rule for each line, decided from the text's end as it grows.
std::string PanelInsertion(const std::string& LastCharacter, const val& Lines) {
    std::string TextEnd = LastCharacter == "\n" ? "\r\n" : LastCharacter;
    std::string Added;
    for (const std::string& Line : emscripten::vecFromJSArray<std::string>(Lines)) {
        const std::string Piece = LogInsertion(TextEnd, Line);
        Added += Piece;
        TextEnd = Piece.substr(Piece.size() - 2);
    }
    return ToPanelText(Added);
}

// The bytes of log.txt for the panel's text, as the window saves them in a UTF-8 locale.
val LogFileBytes(const std::string& PanelText) {
    const std::string Bytes = EncodeLogFile(Utf8ToUtf16(PanelText), Utf8Charset());
    return val(emscripten::typed_memory_view(Bytes.size(),
                                             reinterpret_cast<const std::uint8_t*>(Bytes.data())))
        .call<val>("slice");
}

EMSCRIPTEN_BINDINGS(quorvex_engine) {
    emscripten::function("checkImageFile", &CheckImageFile);
    emscripten::function("selfTestLines", &SelfTestLines);
    emscripten::function("initialPanelText", &InitialPanelText);
    emscripten::function("panelInsertion", &PanelInsertion);
    emscripten::function("logFileBytes", &LogFileBytes);
}

}  // namespace quorvex::web

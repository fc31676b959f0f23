// The engine's side of the page: a check, the self-test, the log panel's line rule, log.txt and
// the chip files, each on plain values that the page's worker passes on as messages. A check
// runs the window's engine on the chosen file's bytes in memory; the file itself is never
// written, and a repair hands back the repaired bytes for the user to download.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/chips.h"
#include "engine/image_file.h"
#include "engine/memory_stream.h"
#include "engine/process.h"
#include "engine/self_test.h"
#include "os/unicode.h"
#include "ui/model/form_layout.h"
#include "ui/model/log_file.h"
#include "ui/model/log_text.h"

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

val ToUint8Array(std::span<const std::uint8_t> Bytes) {
    return val(emscripten::typed_memory_view(Bytes.size(), Bytes.data())).call<val>("slice");
}

// The panel keeps LF line breaks, as a text area does; the log's text has CR LF.
std::string ToPanelText(std::string_view CrLfText) {
    return Utf16ToUtf8(CrLfToLineFeeds(Utf8ToUtf16(CrLfText)));
}

// The chip files of an image whose route splits it, split and named by the engine as
// quorvex-cli --split does: two lanes give <stem>_hi.bin (even bytes) and <stem>_lo.bin (odd
// bytes), four lanes <stem>_0.bin to <stem>_3.bin (chip k holds bytes k, k+4, ...), always in
// the machine's byte order; [{name, bytes}], empty for a route without a split. Asked only
// after a check found every sum right, so the inspection finds the same route again.
val ChipFiles(const std::string& FileName, std::vector<std::uint8_t> Image) {
    const ImageLayout Layout = InspectLayout(Image);
    val Chips = val::array();
    if (Layout.LaneCount < 2) {
        return Chips;
    }
    if (Layout.Swapped) {
        SwapBytePairs(Image);
    }
    const std::vector<std::string> Names =
        ChipFileNames(ImageStem(FileNameOnly(FileName)), Layout.LaneCount);
    const std::vector<std::vector<std::uint8_t>> Contents = SplitChips(Image, Layout.LaneCount);
    for (std::size_t K = 0; K < Names.size(); ++K) {
        val Entry = val::object();
        Entry.set("name", Names[K]);
        Entry.set("bytes", ToUint8Array(Contents[K]));
        Chips.call<void>("push", Entry);
    }
    return Chips;
}

// Checks the image that the user chose, Bytes under the name FileName, as the window's "Check
// and fix CRC" does, inside the same guard: an error ends the log with "Error: " and its
// message. {lines, outcome} with outcome "correct", "repaired", "wrong" or "error"; a repair
// adds the repaired bytes as image, right sums the chip files as chips.
val CheckImage(const std::string& FileName, const val& Bytes, bool CheckOnly) {
    MemoryStream Image(emscripten::convertJSArrayToNumberVector<std::uint8_t>(Bytes));
    LineCollector Log;
    std::optional<CheckOutcome> Outcome;
    try {
        Outcome = ProcessImage(Image, FileName, Log,
                               CheckOnly ? RepairMode::CheckOnly : RepairMode::Repair);
    } catch (const std::exception& Error) {
        Log.LogMessage(std::string("Error: ") + Error.what());
    }
    val Result = val::object();
    Result.set("lines", LinesArray(Log.Lines));
    Result.set("outcome", std::string(OutcomeName(Outcome)));
    if (Outcome == CheckOutcome::SumsRepaired) {
        Result.set("image", ToUint8Array(Image.Content()));
    } else if (Outcome == CheckOutcome::SumsCorrect) {
        Result.set("chips", ChipFiles(FileName, Image.Content()));
    }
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
    return ToUint8Array(AsBytes(Bytes));
}

}  // namespace

EMSCRIPTEN_BINDINGS(quorvex_engine) {
    emscripten::function("checkImage", &CheckImage);
    emscripten::function("selfTestLines", &SelfTestLines);
    emscripten::function("initialPanelText", &InitialPanelText);
    emscripten::function("panelInsertion", &PanelInsertion);
    emscripten::function("logFileBytes", &LogFileBytes);
}

}  // namespace quorvex::web

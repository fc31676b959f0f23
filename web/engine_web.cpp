// The engine's side of the page: a check, the self-test, the log panel's line rule, log.txt and
// the chip files, each on plain values that the page's worker passes on as messages. A check
// runs the window's engine on the chosen file's bytes in memory; the file itself is never
// written, and a repair hands back the repaired bytes for the user to download.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/terminal_text.h"
#include "engine/chips.h"
#include "engine/errors.h"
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

// Each line as the command line prints it: a control character in a file name is escaped, so
// that every line of the log stays one line and log.txt cannot drive a terminal.
class LineCollector : public LogSink {
  public:
    void LogMessage(const std::string& Msg) override { Lines.push_back(cli::EscapeControls(Msg)); }
    std::vector<std::string> Lines;
};

// A browser saves what it is given as it is: log.txt is always the UTF-8 locale's.
class Utf8Charset final : public LogCharset {
  public:
    bool IsUtf8() const override { return true; }
    std::string Encode(std::u16string_view Text) const override { return Utf16ToUtf8(Text); }
};

// A file as the page holds it: its bytes, or none when the page did not read it because no
// image or chip has its size. It tells the file's own size either way, so the check refuses
// that size with the command line's lines before it would read anything.
class PageFile final : public MemoryStream {
  public:
    PageFile(std::int64_t FileSize, std::vector<std::uint8_t> Bytes)
        : MemoryStream(std::move(Bytes)), FileSize_(FileSize) {}
    std::int64_t Size() override { return FileSize_; }

  private:
    std::int64_t FileSize_;
};

constexpr std::int64_t Size256K = 262144;
constexpr std::int64_t Size512K = 524288;

// True when an image of the check's sizes, or one chip of two or four of such an image, has
// Size bytes: only then does the page read the file.
bool ReadableSize(double Size) {
    for (const std::int64_t Image : {Size256K, Size512K}) {
        for (const std::int64_t Chips : {1, 2, 4}) {
            if (Size == static_cast<double>(Image / Chips)) {
                return true;
            }
        }
    }
    return false;
}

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

std::vector<std::uint8_t> FromUint8Array(const val& Bytes) {
    return emscripten::convertJSArrayToNumberVector<std::uint8_t>(Bytes);
}

// The panel keeps LF line breaks, as a text area does; the log's text has CR LF.
std::string ToPanelText(std::string_view CrLfText) {
    return Utf16ToUtf8(CrLfToLineFeeds(Utf8ToUtf16(CrLfText)));
}

// The LaneCount chip files of Image, split and named by the engine as quorvex-cli --split
// does: two lanes give <stem>_hi.bin (even bytes) and <stem>_lo.bin (odd bytes), four lanes
// <stem>_0.bin to <stem>_3.bin (chip k holds bytes k, k+4, ...), always in the machine's byte
// order; [{name, bytes}].
val ChipFiles(const std::string& FileName, std::vector<std::uint8_t> Image, bool Swapped,
              std::size_t LaneCount) {
    if (Swapped) {
        SwapBytePairs(Image);
    }
    const std::vector<std::string> Names =
        ChipFileNames(ImageStem(FileNameOnly(FileName)), LaneCount);
    const std::vector<std::vector<std::uint8_t>> Contents = SplitChips(Image, LaneCount);
    val Chips = val::array();
    for (std::size_t K = 0; K < Names.size(); ++K) {
        val Entry = val::object();
        Entry.set("name", Names[K]);
        Entry.set("bytes", ToUint8Array(Contents[K]));
        Chips.call<void>("push", Entry);
    }
    return Chips;
}

// The ways an image with right sums splits into chips, [{lanes, chips}]: its route's own for
// an interleaved image, two or four chips, as --lanes chooses, for an image whose one sum
// covers a region. Asked only after a check found every sum right (or repaired them), so the
// inspection finds the same route again.
val Splits(const std::string& FileName, const std::vector<std::uint8_t>& Image) {
    const ImageLayout Layout = InspectLayout(Image);
    const std::vector<std::size_t> Choices = Layout.LaneCount > 1
                                                 ? std::vector<std::size_t>{Layout.LaneCount}
                                                 : std::vector<std::size_t>{2, 4};
    val Result = val::array();
    for (const std::size_t Lanes : Choices) {
        val Split = val::object();
        Split.set("lanes", static_cast<int>(Lanes));
        Split.set("chips", ChipFiles(FileName, Image, Layout.Swapped, Lanes));
        Result.call<void>("push", Split);
    }
    return Result;
}

// What the page tells of one check: {lines, outcome, title} with outcome "correct",
// "repaired", "wrong" or "error" and title the checked name as the log shows it; a repair adds
// the repaired bytes as image, and right sums the chip splits.
val CheckResult(const LineCollector& Log, const GuardedOutcome& Guarded, const std::string& Name,
                const PageFile& File) {
    val Result = val::object();
    Result.set("lines", LinesArray(Log.Lines));
    Result.set("outcome", std::string(OutcomeName(Guarded.Outcome)));
    Result.set("title", cli::EscapeControls(FileNameOnly(Name)));
    if (Guarded.Outcome == CheckOutcome::SumsRepaired) {
        Result.set("image", ToUint8Array(File.Content()));
    }
    if (Guarded.Outcome == CheckOutcome::SumsRepaired ||
        Guarded.Outcome == CheckOutcome::SumsCorrect) {
        Result.set("splits", Splits(Name, File.Content()));
    }
    return Result;
}

// Checks the image that the user chose, Bytes (empty when the page did not read them) of a
// file of Size bytes under the name FileName, as the window's "Check and fix CRC" does, inside
// the same guard: an error ends the log with "Error: " and its message.
val CheckImage(const std::string& FileName, double Size, const val& Bytes, bool CheckOnly) {
    PageFile File(static_cast<std::int64_t>(Size), FromUint8Array(Bytes));
    LineCollector Log;
    const GuardedOutcome Guarded = RunGuarded(Log, [&] {
        return ProcessImage(File, FileName, Log,
                            CheckOnly ? RepairMode::CheckOnly : RepairMode::Repair);
    });
    return CheckResult(Log, Guarded, FileName, File);
}

// A file that the browser could not read (a folder, a file it cannot open): the guard's
// "Error: " line for it, as when the command line cannot open an image. Reason says why.
val UnreadableFile(const std::string& FileName, const std::string& Reason) {
    LineCollector Log;
    const GuardedOutcome Guarded =
        RunGuarded(Log, [&]() -> CheckOutcome { throw FileOpenError(FileName, Reason); });
    return CheckResult(Log, Guarded, FileName, PageFile(0, {}));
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

// The bytes of log.txt for the panel's text, given as UTF-8 bytes (the worker's TextEncoder
// has made every unpaired surrogate U+FFFD and kept every other character), as the window
// saves them in a UTF-8 locale.
val LogFileBytes(const val& PanelTextUtf8) {
    const std::vector<std::uint8_t> Utf8 = FromUint8Array(PanelTextUtf8);
    const std::string_view Text(reinterpret_cast<const char*>(Utf8.data()), Utf8.size());
    const std::string Bytes = EncodeLogFile(Utf8ToUtf16(Text), Utf8Charset());
    return ToUint8Array(AsBytes(Bytes));
}

}  // namespace

EMSCRIPTEN_BINDINGS(quorvex_engine) {
    emscripten::function("readableSize", &ReadableSize);
    emscripten::function("checkImage", &CheckImage);
    emscripten::function("unreadableFile", &UnreadableFile);
    emscripten::function("selfTestLines", &SelfTestLines);
    emscripten::function("initialPanelText", &InitialPanelText);
    emscripten::function("panelInsertion", &PanelInsertion);
    emscripten::function("logFileBytes", &LogFileBytes);
}

}  // namespace quorvex::web

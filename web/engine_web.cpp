// The engine's side of the page: a check, the self-test, the log panel's line rule, log.txt and
// the chip files, each on plain values that the page's worker passes on as messages. A check
// runs the window's engine on the chosen file's bytes in memory; the file itself is never
// written, and a repair hands back the repaired bytes for the user to download.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/image_sizes.h"
#include "engine/base/image_stream.h"
#include "engine/base/terminal_text.h"
#include "engine/check/guarded_check.h"
#include "engine/check/process.h"
#include "engine/check/refusal_hint.h"
#include "engine/chips/chip_set_check.h"
#include "engine/chips/chip_set_plan.h"
#include "engine/chips/chip_set_stream.h"
#include "engine/chips/chip_split.h"
#include "engine/chips/chips.h"
#include "engine/chips/eprom_sizes.h"
#include "engine/crc/self_test.h"
#include "engine/image/os_header.h"
#include "engine/image/unsummed.h"
#include "engine/report/image_info.h"
#include "engine/report/info_block.h"
#include "engine/report/verify_report.h"
#include "text/unicode.h"
#include "ui/model/pure/form_layout.h"
#include "ui/model/pure/log_encoding.h"
#include "ui/model/pure/log_text.h"

namespace quorvex::web {

namespace {

using emscripten::val;

// Each line as the command line prints it: a control character in a file name is escaped, so
// that every line of the log stays one line and log.txt cannot drive a terminal.
// A finding that wants a next step is kept for the page, which says that step in its own words.
class LineCollector : public LogSink {
  public:
    void LogMessage(const std::string& Msg) override { Lines.push_back(EscapeControls(Msg)); }
    void FollowFinding(Finding What) override { Found = What; }
    std::vector<std::string> Lines;
    std::optional<Finding> Found;
};

// The finding of a check for the page: "found", its name, and for a refused file of a kind its
// bytes tell, "hint", what they show.
void SetFinding(val& Result, std::optional<Finding> Found, bool FromBytes) {
    if (!Found) {
        return;
    }
    Result.set("found", std::string(FindingName(*Found)));
    if (FromBytes) {
        Result.set("hint", RefusalFinding(*Found));
    }
}

// A browser saves what it is given as it is: log.txt is always the UTF-8 locale's.
class Utf8Charset final : public LogCharset {
  public:
    bool IsUtf8() const override { return true; }
    std::string Encode(std::u16string_view Text) const override { return Utf16ToUtf8(Text); }
};

// A file as the page holds it: the bytes that the page read, copied once into the module's
// memory and not zeroed first, or none when the page did not read them because no image or
// chip has its size. It tells the file's own size either way, so the check refuses that size
// with the command line's lines before it would read anything. A repair writes its sums into
// these bytes, the page's copy, which hold every sum of the file.
class PageFile final : public ImageStream {
  public:
    PageFile(std::int64_t FileSize, const val& Bytes)
        : FileSize_(FileSize),
          Length_(Bytes["length"].as<std::size_t>()),
          Bytes_(new std::uint8_t[Length_]) {
        val(emscripten::typed_memory_view(Length_, Bytes_.get())).call<void>("set", Bytes);
    }
    // A file that the page did not read.
    explicit PageFile(std::int64_t FileSize) : FileSize_(FileSize), Length_(0) {}

    std::span<const std::uint8_t> Content() const { return {Bytes_.get(), Length_}; }
    std::int64_t Size() override { return FileSize_; }
    std::size_t ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer) override {
        const std::span<std::uint8_t> Held = Within(Offset, Buffer.size());
        std::copy(Held.begin(), Held.end(), Buffer.begin());
        return Held.size();
    }
    std::size_t WriteAt(std::int64_t Offset, std::span<const std::uint8_t> New) override {
        const std::span<std::uint8_t> Held = Within(Offset, New.size());
        std::copy_n(New.begin(), Held.size(), Held.begin());
        return Held.size();
    }
    void Flush() override {}
    // The check reads the page's copy where it lies, without a copy of its own: the bytes stay
    // the file's, and a repair's sums go into them after the check has planned them.
    ImageMemory ReadImage(std::size_t Size) override {
        if (Size > Length_) {
            return ImageStream::ReadImage(Size);  // refused as the short read it is
        }
        return ImageMemory(Bytes_.get(), {&KeepPageBytes, Size});
    }

  private:
    static void KeepPageBytes(std::uint8_t*, std::size_t) {}

    // The bytes held of the Count at Offset.
    std::span<std::uint8_t> Within(std::int64_t Offset, std::size_t Count) {
        const std::span<std::uint8_t> Held(Bytes_.get(), Length_);
        if (Offset < 0 || static_cast<std::uint64_t>(Offset) >= Length_) {
            return {};
        }
        const auto Start = static_cast<std::size_t>(Offset);
        return Held.subspan(Start, std::min(Count, Length_ - Start));
    }

    std::int64_t FileSize_;
    std::size_t Length_;
    std::unique_ptr<std::uint8_t[]> Bytes_;
};

val LinesArray(const std::vector<std::string>& Lines) {
    val Array = val::array();
    for (const std::string& Line : Lines) {
        Array.call<void>("push", Line);
    }
    return Array;
}

// The engine's word for what a check found, as the command line's --brief tells it.
std::string OutcomeWord(const GuardedOutcome& Guarded) {
    return VerdictWord(OutcomeOf(Guarded).Found);
}

val ToUint8Array(std::span<const std::uint8_t> Bytes) {
    return val(emscripten::typed_memory_view(Bytes.size(), Bytes.data())).call<val>("slice");
}

// Copied in one go into the module's memory, not element by element.
std::vector<std::uint8_t> FromUint8Array(const val& Bytes) {
    std::vector<std::uint8_t> Copy(Bytes["length"].as<std::size_t>());
    val(emscripten::typed_memory_view(Copy.size(), Copy.data())).call<void>("set", Bytes);
    return Copy;
}

// The panel keeps LF line breaks, as a text area does; the log's text has CR LF.
std::string ToPanelText(std::string_view CrLfText) {
    return Utf16ToUtf8(CrLfToLineFeeds(Utf8ToUtf16(CrLfText)));
}

// The piece that Line adds to a panel's text that ends in End (its last two characters, or " "
// for any text without a line break at its end), by the window's rule; End becomes the end of
// the text after it.
std::string Appended(std::string& End, const std::string& Line) {
    std::string Piece = LogInsertion(End, Line);
    End = Piece.substr(Piece.size() - 2);
    return Piece;
}

// What a reply's lines add to the log, appended one by one, for either end that the log may
// have when the page appends them in the order of its files: "insertion" after a line break (or
// an empty log), "insertionAfterText" after text that the user left without one. Once the two
// texts end alike (after a check's empty first line, at once), each line adds the same to both:
// those lines are made the panel's text once. The texts meet after a line break, where the
// panel's text splits as it joins.
void SetInsertions(val& Result, const std::vector<std::string>& Lines) {
    std::string AfterBreak, AfterText, Shared;
    std::string BreakEnd = "\r\n", TextEnd = " ";
    std::size_t K = 0;
    for (; K < Lines.size() && BreakEnd != TextEnd; ++K) {
        AfterBreak += Appended(BreakEnd, Lines[K]);
        AfterText += Appended(TextEnd, Lines[K]);
    }
    for (; K < Lines.size(); ++K) {
        Shared += Appended(BreakEnd, Lines[K]);
    }
    const std::string SharedText = ToPanelText(Shared);
    Result.set("insertion", ToPanelText(AfterBreak) + SharedText);
    Result.set("insertionAfterText", ToPanelText(AfterText) + SharedText);
}

// The chip files of an image, split and named by the engine as quorvex-cli --split does: two
// lanes give <stem>_hi.bin (even bytes) and <stem>_lo.bin (odd bytes), four lanes
// <stem>_0.bin to <stem>_3.bin (chip k holds bytes k, k+4, ...), always in the machine's byte
// order; [{name, bytes}].
val ChipFileArray(const ChipFiles& Split) {
    val Chips = val::array();
    for (std::size_t K = 0; K < Split.Names.size(); ++K) {
        val Entry = val::object();
        Entry.set("name", Split.Names[K]);
        Entry.set("bytes", ToUint8Array(Split.Contents[K]));
        Chips.call<void>("push", Entry);
    }
    return Chips;
}

// The larger EPROMs that chips of ChipSize bytes fill, each chip's bytes repeated, as
// quorvex-cli --split --chip-size writes them: [{size, text}], smallest first, with the text
// "for a 27C020: the 128 KB chip twice".
val LargerEproms(std::int64_t ChipSize) {
    val Eproms = val::array();
    std::int64_t Last = ChipSize;
    for (const std::string& Name : EpromSizeNames()) {
        const std::optional<EpromPart> Part = ParseEpromPart(Name);
        const std::int64_t Size = Part->Size;
        if (Part->WordWide || Size <= Last || Size % ChipSize != 0) {
            continue;  // a word-wide part, smaller than the chip, or a size an earlier name gave
        }
        Last = Size;
        val Eprom = val::object();
        Eprom.set("size", static_cast<double>(Size));
        Eprom.set("text", EpromFillText(ChipSize, static_cast<std::size_t>(Size / ChipSize)));
        Eproms.call<void>("push", Eprom);
    }
    return Eproms;
}

// Chip repeated to fill an EPROM of Size bytes.
val FilledChip(const val& Chip, double Size) {
    return ToUint8Array(RepeatedToFill(FromUint8Array(Chip), static_cast<std::int64_t>(Size)));
}

// The ways an image with right sums splits into chips, [{lanes, chips: [{name, size}],
// eproms}]: its route's own for an interleaved image, two or four chips, as --lanes chooses,
// for an image whose one sum covers a region. Asked only after a check found every sum right
// (or repaired them), from the decision that the check made: no second pass over the bytes.
// The chips' bytes are made when they are asked for (ChipFilesOf), not for every image checked.
val Splits(const std::string& FileName, std::span<const std::uint8_t> Image,
           const ImageContent& Decided) {
    val Result = val::array();
    for (const ChipFileChoice& Choice : ChipFileChoices(Image, Decided, ImageStem(FileName))) {
        val Chips = val::array();
        for (const std::string& Name : Choice.Names) {
            val Chip = val::object();
            Chip.set("name", Name);
            Chip.set("size", static_cast<double>(Choice.ChipSize));
            Chips.call<void>("push", Chip);
        }
        val Split = val::object();
        Split.set("lanes", static_cast<int>(Choice.Names.size()));
        Split.set("chips", Chips);
        Split.set("eproms", LargerEproms(static_cast<std::int64_t>(Choice.ChipSize)));
        Result.call<void>("push", Split);
    }
    return Result;
}

// The Lanes chip files of the image Bytes of the file FileName, [{name, bytes}].
val ChipFilesOf(const std::string& FileName, const val& Bytes, int Lanes) {
    const std::vector<std::uint8_t> Image = FromUint8Array(Bytes);
    return ChipFileArray(
        SplitIntoChipFiles(Image, ImageStem(FileName), static_cast<std::size_t>(Lanes)));
}

// What quorvex-cli --info shows of Image, as the page read it (empty when it did not): the OS
// header, the layout of the sums and each sum.
std::string InfoText(const std::string& Name, std::span<const std::uint8_t> Image) {
    return Image.empty() ? std::string() : InfoBlock(DescribeImage(Name, Image));
}

// What the page tells of one check: {insertion, outcome, title} with outcome "correct",
// "repaired", "wrong" or "refused" and title the checked name as the log shows it; a repair adds
// the repaired bytes as image, and right sums the chip splits.
val CheckResult(const LineCollector& Log, const GuardedOutcome& Guarded, const std::string& Name,
                const PageFile& File, const std::optional<ImageContent>& Decided = {},
                const std::string& Info = {}) {
    val Result = val::object();
    Result.set("info", Info);
    SetInsertions(Result, Log.Lines);
    Result.set("outcome", OutcomeWord(Guarded));
    Result.set("reason", EscapeControls(Guarded.Error.Message));
    Result.set("title", EscapeControls(Name));
    if (Guarded.Outcome == CheckOutcome::SumsRepaired) {
        Result.set("image", ToUint8Array(File.Content()));
    }
    if (Decided && (Guarded.Outcome == CheckOutcome::SumsRepaired ||
                    Guarded.Outcome == CheckOutcome::SumsCorrect)) {
        Result.set("splits", Splits(Name, File.Content(), *Decided));
    }
    return Result;
}

// Checks the image that the user chose, Bytes (empty when the page did not read them) of a
// file of Size bytes under the name FileName, as the window's "Check and fix CRC" does, inside
// the same guard: an error ends the log with "Error: " and its message. Describe asks for the
// image's identity too, which a batch shows of its last image only.
val CheckImage(const std::string& FileName, double Size, const val& Bytes, bool CheckOnly,
               bool Describe) {
    PageFile File(static_cast<std::int64_t>(Size), Bytes);
    const std::string Info = Describe ? InfoText(FileName, File.Content()) : std::string();
    LineCollector Log;
    std::optional<ImageContent> Decided;
    const GuardedOutcome Guarded = RunGuarded(Log, [&] {
        CheckedImage Checked = CheckAndCarryOut(
            File, FileName, Log, CheckOnly ? RepairMode::CheckOnly : RepairMode::Repair);
        Decided = std::move(Checked.Content);
        return Checked.Outcome;
    });
    val Result = CheckResult(Log, Guarded, FileName, File, Decided, Info);
    if (!Guarded.Outcome) {
        const std::span<const std::uint8_t> Read = File.Content();
        const std::optional<Finding> FromBytes = KindOfRefused(
            Read.first(std::min(Read.size(), RefusalStartSize)), static_cast<std::int64_t>(Size));
        const std::optional<Finding> Found = Guarded.Error.Kind;
        SetFinding(Result, Found ? Found : FromBytes, !Found);
    }
    return Result;
}

// A file that the browser could not read (a folder, a file it cannot open): the guard's
// "Error: " line for it, as when the command line cannot open an image. Reason says why.
val UnreadableFile(const std::string& FileName, const std::string& Reason) {
    LineCollector Log;
    const GuardedOutcome Guarded =
        RunGuarded(Log, [&]() -> CheckOutcome { throw FileOpenError(FileName, Reason); });
    return CheckResult(Log, Guarded, FileName, PageFile(0));
}

// How the page checks the files given together, Names and Sizes in their order, with the first
// bytes of each as far as the page read them (Heads: a Uint8Array, or null for a file it did
// not): [{files, read, verify, taken}] as PlanChecks plans them.
val PlanChecksOf(const val& NamesArray, const val& SizesArray, const val& HeadsArray) {
    const auto Names = emscripten::vecFromJSArray<std::string>(NamesArray);
    std::vector<std::int64_t> Sizes;
    for (const double Size : emscripten::vecFromJSArray<double>(SizesArray)) {
        Sizes.push_back(static_cast<std::int64_t>(Size));
    }
    ImageStarts Starts;
    const auto HeadCount = HeadsArray["length"].as<std::size_t>();
    for (std::size_t K = 0; K < HeadCount; ++K) {
        const val Head = HeadsArray[K];
        Starts.push_back(Head.isNull() || Head.isUndefined()
                             ? std::nullopt
                             : std::optional(StartsSwapped(FromUint8Array(Head)).has_value()));
    }
    val Plan = val::array();
    for (const PlannedCheck& Check : PlanChecks(Names, Sizes, Starts)) {
        val Task = val::object();
        Task.set("files", val::array(Check.Files.begin(), Check.Files.end()));
        Task.set("read", Check.Read);
        Task.set("verify", Check.Verify);
        Task.set("taken", Check.Taken);
        Plan.call<void>("push", Task);
    }
    return Plan;
}

// The line that says how the page took the files of a set, before the check's own lines.
void LogTaken(const std::string& Taken, LogSink& Log) {
    if (!Taken.empty()) {
        Log.LogMessage("");
        Log.LogMessage(Taken);
    }
}

// The image that chips make, in lane order (six: hi0 lo0 hi1 lo1 hi2 lo2), read as the chips
// they repeat when they repeat one.
std::vector<std::uint8_t> ImageOfChips(const std::vector<PageFile>& Files,
                                       const std::vector<std::string>& Names, LogSink& Log) {
    std::vector<std::span<const std::uint8_t>> Parts;
    for (const PageFile& File : Files) {
        Parts.emplace_back(File.Content());
    }
    return JoinRepeatedChipSet(Parts, Names, Log);
}

// The page's chip files of a set: joined as they are, or lent to a check, which a repair writes
// in memory only.
class PageChipSet final : public ChipSetSource {
  public:
    PageChipSet(std::vector<PageFile>& Files, const std::vector<std::string>& Names)
        : Files_(Files), Names_(Names) {}
    std::vector<std::uint8_t> ReadJoined(LogSink& Log) override {
        return ImageOfChips(Files_, Names_, Log);
    }
    std::vector<std::unique_ptr<ImageStream>> Open(RepairMode) override {
        std::vector<std::unique_ptr<ImageStream>> Chips;
        for (PageFile& File : Files_) {
            Chips.push_back(std::make_unique<LentStream>(File));
        }
        return Chips;
    }

  private:
    std::vector<PageFile>& Files_;
    const std::vector<std::string>& Names_;
};

// The repaired chips under their own names, as the one split of a check's result.
val RepairedChips(const std::vector<std::string>& Names, const std::vector<PageFile>& Files) {
    val Chips = val::array();
    for (std::size_t K = 0; K < Names.size(); ++K) {
        val Chip = val::object();
        Chip.set("name", Names[K]);
        Chip.set("size", static_cast<double>(Files[K].Content().size()));
        Chip.set("bytes", ToUint8Array(Files[K].Content()));
        Chips.call<void>("push", Chip);
    }
    val Split = val::object();
    Split.set("lanes", static_cast<int>(Names.size()));
    Split.set("chips", Chips);
    val Splits = val::array();
    Splits.call<void>("push", Split);
    return Splits;
}

// Checks the chip files Names (their Bytes, of Sizes bytes each), in lane order, as the one
// image they make, with the lines of quorvex-cli --chips; the result's info is what --info
// shows of that image. Chip dumps are only checked unless Repair asks for more; a repair hands
// back the repaired chips. Six chips have no sum to repair. Taken, the plan's line of how the
// files were taken, comes first.
val CheckChipSet(const val& NamesArray, const val& SizesArray, const val& BytesArray, bool Repair,
                 const std::string& Taken) {
    const auto Names = emscripten::vecFromJSArray<std::string>(NamesArray);
    const auto Sizes = emscripten::vecFromJSArray<double>(SizesArray);
    std::vector<PageFile> Files;
    for (std::size_t K = 0; K < Names.size(); ++K) {
        Files.emplace_back(static_cast<std::int64_t>(Sizes[K]), BytesArray[K]);
    }
    const std::string Joined = ChipSetName(Names);
    LineCollector Log;
    LogTaken(Taken, Log);
    std::string Info;
    const GuardedOutcome Guarded = RunGuarded(Log, [&] {
        DiscardingLog Unlogged;  // the check of the chips themselves logs their repeats
        Info = InfoText(Joined, ImageOfChips(Files, Names, Unlogged));
        PageChipSet Chips(Files, Names);
        return ProcessChips(Chips, Names, Log, Repair ? RepairMode::Repair : RepairMode::CheckOnly);
    });
    val Result = val::object();
    SetInsertions(Result, Log.Lines);
    Result.set("outcome", OutcomeWord(Guarded));
    if (OutcomeOf(Guarded).Found == Verdict::Unsummed) {
        Result.set("hint", RefusalFinding(Finding::NoSum));
    }
    Result.set("title", EscapeControls(Joined));
    Result.set("reason", EscapeControls(Guarded.Error.Message));
    SetFinding(Result, Guarded.Error.Kind ? Guarded.Error.Kind : Log.Found, false);
    // A set that the check refused has no identity that could contradict its outcome.
    Result.set("info", Guarded.Outcome ? Info : std::string());
    if (Guarded.Outcome == CheckOutcome::SumsRepaired) {
        Result.set("splits", RepairedChips(Names, Files));
    }
    return Result;
}

// The chips read back from EPROMs, Names[1] on (their Bytes, of Sizes bytes each, in lane
// order), verified against the image Names[0], with the lines of quorvex-cli --verify; each
// chip's verdict and diagnosis for the outcome, and the image's identity.
val VerifyChipSet(const val& NamesArray, const val& BytesArray, const std::string& Taken) {
    const auto Names = emscripten::vecFromJSArray<std::string>(NamesArray);
    std::vector<std::vector<std::uint8_t>> Files;
    for (std::size_t K = 0; K < Names.size(); ++K) {
        Files.push_back(FromUint8Array(BytesArray[K]));
    }
    const std::vector<std::string> ChipNames(Names.begin() + 1, Names.end());
    LineCollector Log;
    LogTaken(Taken, Log);
    VerifyReport Report{};
    const GuardedOutcome Guarded = RunGuarded(Log, [&] {
        Report = VerifyReadBack(Files[0], Names[0], {Files.begin() + 1, Files.end()}, ChipNames,
                                false, Log);
        return Report.Outcome;
    });
    val Chips = val::array();
    for (const ChipVerdict& Verdict : Report.Verdicts) {
        val Chip = val::object();
        Chip.set("name", EscapeControls(ChipNames[Verdict.Lane]));
        Chip.set("label", Report.Labels[Verdict.Lane]);
        Chip.set("identical", Verdict.Identical());
        Chip.set("diagnosis", Verdict.Found ? EscapeControls(Verdict.Found->Detail) : "");
        Chip.set("burnt", EscapeControls(Verdict.Burnt));
        Chips.call<void>("push", Chip);
    }
    val Result = val::object();
    SetInsertions(Result, Log.Lines);
    Result.set("outcome", OutcomeWord(Guarded));
    Result.set("title", EscapeControls(Names[0]));
    Result.set("reason", EscapeControls(Guarded.Error.Message));
    Result.set("chips", Chips);
    Result.set("brief", EscapeControls(Report.Brief));
    Result.set("imageSums", LinesArray(Report.WrongSumLines));
    Result.set("info", Guarded.Outcome ? InfoText(Names[0], Files[0]) : std::string());
    return Result;
}

// The self-test's lines as they join the log.
val SelfTest() {
    LineCollector Log;
    RunSelfTest(Log);
    val Result = val::object();
    SetInsertions(Result, Log.Lines);
    return Result;
}

// What the window's memo holds when it opens, with the panel's line breaks.
std::string InitialPanelText() {
    return ToPanelText(InitialLogText);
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
    emscripten::function("planChecks", &PlanChecksOf);
    emscripten::function("checkChipSet", &CheckChipSet);
    emscripten::function("checkImage", &CheckImage);
    emscripten::function("chipFiles", &ChipFilesOf);
    emscripten::function("verifyChipSet", &VerifyChipSet);
    emscripten::function("filledChip", &FilledChip);
    emscripten::function("unreadableFile", &UnreadableFile);
    emscripten::function("selfTest", &SelfTest);
    emscripten::function("initialPanelText", &InitialPanelText);
    emscripten::function("logFileBytes", &LogFileBytes);
}

}  // namespace quorvex::web

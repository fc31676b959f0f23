/*
 * Holds the one table of quorvex-cli's options and writes the option texts from it. Each entry is
 * a command (Job), a flag (a bool member of Request) or a value read by a parser. The parser fills
 * the Request and returns an empty string when it accepts the value, or the reason when it refuses
 * it. FindOption looks arguments up by exact name, and LikelyOption suggests a near name by edit
 * distance when nothing matches. OptionList wraps each entry's text for --help, and ManualHeading
 * and ManualSynopsis write roff. The synopsis and UsageLines both read CallFormTexts, so the
 * manual and --help show the same forms.
 */
#include "cli/options.h"

#include <algorithm>
#include <numeric>

#include "engine/chips/eprom_sizes.h"
#include "engine/image/os_header.h"

namespace quorvex::cli {

namespace {

// Only the exact words "2" and "4" pass; "02", " 2" or an empty value return the reason and leave
// Lanes as it was.
std::string ParseLanes(const std::string& Value, Request& Into) {
    if (Value != "2" && Value != "4") {
        return "--lanes takes 2 or 4";
    }
    Into.Lanes = Value == "2" ? 2 : 4;
    return {};
}

// All three fields come from the one parsed part, so size, width and name always describe the same
// chip. On an unknown part none of them is touched.
std::string ParseChipSize(const std::string& Value, Request& Into) {
    const std::optional<EpromPart> Part = ParseEpromPart(Value);
    if (!Part) {
        return "unknown chip size '" + Value + "'; give " + AcceptedEpromSizes();
    }
    Into.ChipSize = Part->Size;
    Into.WordWide = Part->WordWide;
    Into.PartName = Part->Name;
    return {};
}

std::string ParseByteOrder(const std::string& Value, Request& Into) {
    // Order is assigned before it is tested, so a refused value also leaves Order empty, replacing
    // any order read earlier.
    Into.Order = ParseWordOrder(Value);
    return Into.Order ? "" : "--byte-order takes high-low or low-high";
}

// The words completion offers, the same two that the reason in ParseByteOrder names.
std::vector<std::string> ByteOrders() {
    return {"high-low", "low-high"};
}

std::string ParseFormat(const std::string& Value, Request& Into) {
    const std::optional<ChipFileFormat> Format = ParseChipFileFormat(Value);
    if (!Format) {
        return "--format takes " + AcceptedChipFileFormats();
    }
    Into.Format = *Format;
    return {};
}

// The three words of --format's Argument "bin|ihex|srec", for completion.
std::vector<std::string> FormatWords() {
    return {"bin", "ihex", "srec"};
}

// --set-country and --set-video are one command, given together or alone.
void ChooseSetHeader(Request& Into) {
    // Only the first of --set-country and --set-video counts as a command. For "--set-country de
    // --set-video PAL", the second finds Action already SetHeader, so Commands grows by one, not
    // two.
    if (Into.Action != Command::SetHeader) {
        Into.Action = Command::SetHeader;
        ++Into.Commands;
    }
}

std::string ParseCountryValue(const std::string& Value, Request& Into) {
    const Country* Found = ParseCountry(Value);
    if (Found == nullptr) {
        return "unknown country '" + Value + "'; give one of: " + AcceptedCountries();
    }
    // The country's number is stored, not the word given, so a code, a name and the number of one
    // country all store the same value.
    Into.Change.Country = Found->Number;
    ChooseSetHeader(Into);
    return {};
}

std::string ParseVideoValue(const std::string& Value, Request& Into) {
    const std::optional<bool> Pal = ParseVideo(Value);
    // ParseVideo answers with an optional bool, and false is a valid answer. The test is on
    // whether a value came back, not on what it is.
    if (!Pal) {
        return "unknown video standard '" + Value + "'; give " + AcceptedVideo;
    }
    Into.Change.Pal = *Pal;
    ChooseSetHeader(Into);
    return {};
}

std::string ParseReading(const std::string& Value, Request& Into) {
    if (Value != "256k" && Value != "st-book") {
        return "--as takes 256k or st-book";
    }
    // Only the two exact words pass; anything else keeps the reading already in As.
    Into.As = Value == "256k" ? Reading::As256K : Reading::AsStBook;
    return {};
}

std::vector<std::string> Readings() {
    return {"256k", "st-book"};
}

std::vector<std::string> LaneCounts() {
    return {"2", "4"};
}

// Every word that names a country, names with a blank among them: completion quotes them.
std::vector<std::string> CountryValues() {
    std::vector<std::string> Words;
    // Words are gathered in the order of Countries() and, within each, of CountryWords. A word
    // that two entries share would appear twice.
    for (const Country& Entry : Countries()) {
        const std::vector<std::string> Names = CountryWords(Entry);
        Words.insert(Words.end(), Names.begin(), Names.end());
    }
    return Words;
}

// The numbers and the video words in what --help says come from the tables the parser reads.
const std::string SetCountryDoes =
    "set the country of each image (a code such as de, deu or gb, an English name or adjective "
    "such as Germany, German or \"West Germany\", in any letter case, or its number, " +
    CountryNumbers() +
    ", such as 1 or 01) and repair the sums that cover it, in one write; an image with a wrong "
    "sum is left alone";
// This string and SetCountryDoes must stay above Table. Table's Does only views them, and statics
// in one file are built in order, so below it the view would read a string not yet built.
const std::string SetVideoDoes =
    "set the video standard, " + std::string(AcceptedVideo) + ", in the same way";

using enum Command;

// The commands that write files; --dry-run goes only with these. Info, Verify, Diff and SelfTest
// write nothing and are left out.
constexpr CommandSet Writing = Commands({Repair, SetHeader, ChipSet, Split, Join, Swap});

// Order here is --help's order. FindOption and CommandName take the first entry that matches, so
// names must not repeat. Each entry sets one of Job, Flag or Parse. "--" sets none, so
// IsReadOption is false for it and it is never suggested. An entry without GoesWith goes with
// every command.
const Option Table[] = {
    {.Name = "--check",
     .Flag = &Request::CheckOnly,
     .GoesWith = Commands({Repair, ChipSet}),
     .Does = "inspect only: open each image read-only and write nothing; an IMAGE of - is read "
             "from standard input"},
    {.Name = "--info",
     .Job = Info,
     .Does = "show what each image holds: TOS version, build date, country, video standard, "
             "base address, and each sum with its verdict; writes nothing; exit status as "
             "--check (TOS 1.x has no sum); an IMAGE of - is read from standard input"},
    {.Name = "--json",
     .Flag = &Request::Json,
     .GoesWith = Commands({Info, Verify, Diff, Split}),
     .Does = "with --info: one JSON object per image, one per line; with --verify: one per "
             "chip, or one {\"file\", \"error\"} when the chips cannot be compared; with "
             "--diff: one {\"old\", \"new\", \"same\", \"runs\", \"header\", \"sums\", "
             "\"chips\", \"bits\"}; with --split: one {\"file\", \"status\", \"chips\"} per image, "
             "each chip {\"file\", \"size\", \"lanes\", \"data_lines\", \"byte_order\", "
             "\"fits\"}"},
    {.Name = "--set-country",
     .Argument = "COUNTRY",
     .Parse = ParseCountryValue,
     .Values = CountryValues,
     .Does = SetCountryDoes},
    {.Name = "--set-video",
     .Argument = "PAL|NTSC",
     .Parse = ParseVideoValue,
     .Values = VideoWords,
     .Does = SetVideoDoes},
    {.Name = "--chips",
     .Job = ChipSet,
     .Does = "take 2 or 4 chip files (HI then LO, or chip 0 first), or the six of a 192 KB TOS "
             "1.0x (hi0 lo0 hi1 lo1 hi2 lo2), as the one image they form, and check it "
             "read-only, naming the chip file of a wrong sum: dumps read back from chips are "
             "evidence of what the chips hold, so a wrong sum is a bad read or a bad chip to "
             "look at"},
    {.Name = "--repair",
     .Flag = &Request::RepairChips,
     .GoesWith = Commands({ChipSet}),
     .Does = "with --chips: write the right sums into the chips that hold them"},
    {.Name = "--split",
     .Job = Split,
     .Does = "check each image read-only and, when its sums are right, write its chip files "
             "beside it"},
    {.Name = "--lanes",
     .Argument = "2|4",
     .Parse = ParseLanes,
     .Values = LaneCounts,
     .GoesWith = Commands({Split, Diff}),
     .Does = "split into 2 or 4 chips an image whose one sum covers a region (TOS 4.x, "
             "ST-Book), or with --diff compare those chips; TOS 2.x and 3.x images have their "
             "own"},
    {.Name = "--chip-size",
     .Argument = "SIZE",
     .Parse = ParseChipSize,
     .Values = EpromSizeNames,
     .GoesWith = Commands({Split}),
     .Does = "with --split: chip files that fill EPROMs of SIZE (128K, 256K, 512K, 1M, 27C010, "
             "27C020, 27C2001, 27C040, 27C4001 or 27C080, in any letter case), each chip's bytes "
             "repeated; --join, --chips and --verify read such files as the chip they repeat; "
             "or word-wide parts (27C1024, 27C2048, 27C4096, 27C400, 27C800, 27C160, 27C322, "
             "and the 16-bit flash 29F200, 29F400, 29F800, 29F160 in word mode), each holding "
             "two byte lanes as 16-bit words: the whole image of TOS 1.x, 2.x and 4.x on "
             "D15-D0, or two chips of a TOS 3.x (lanes 0-1 on D31-D16, lanes 2-3 on D15-D0), "
             "repeated to fill the part where it divides it, else followed by fill (FF); a "
             "word-wide part needs --byte-order"},
    {.Name = "--byte-order",
     .Argument = "high-low|low-high",
     .Parse = ParseByteOrder,
     .Values = ByteOrders,
     .GoesWith = Commands({Split}),
     .Does = "with a word-wide --chip-size: how the programmer maps the file's bytes onto the "
             "part's 16-bit words, in any letter case: high-low (Motorola style) puts each "
             "word's first byte, the even one, on D15-D8, as the 68000 reads it; low-high "
             "(Intel style, the default of several programmers) puts it on D7-D0; without it "
             "nothing is written. Which order does my programmer take? Its setting says (byte "
             "swap, or the word's byte order); else burn nothing, read back a chip known to "
             "hold TOS: its first word reads 602E in high-low and 2E60 in low-high"},
    {.Name = "--format",
     .Argument = "bin|ihex|srec",
     .Parse = ParseFormat,
     .Values = FormatWords,
     .GoesWith = Commands({Split}),
     .Does = "with --split: write each chip as raw bytes (bin, as without it), Intel HEX "
             "(ihex, _hi.hex; extended linear address records past 64 KB) or Motorola "
             "S-records (srec, _hi.srec; S1 for a chip of up to 64 KB, S2 past it), each a "
             "complete file; --join, --chips and --verify read such files by their content, "
             "and refuse a record with a bad checksum, a gap, an overlap or an address past "
             "the chip, with its line"},
    {.Name = "--join",
     .Job = Join,
     .Does = "interleave 2 or 4 chip files, or the six of a 192 KB TOS 1.0x, into OUT, then "
             "check OUT read-only"},
    {.Name = "--swap",
     .Job = Swap,
     .Does = "write IN to OUT with the two bytes of every pair exchanged"},
    {.Name = "--verify",
     .Job = Verify,
     .Does = "compare chips read back from EPROMs (1, 2, 4 or 6 files, in lane order) with the "
             "chips IMAGE makes, byte for byte, and diagnose each chip that differs (one that "
             "holds its chip repeated, \"burnt for a 27C020: the 128 KB chip twice\", is "
             "identical; of one whose copies differ, each copy that differs is named with its "
             "bytes); writes nothing; exit 1 when one differs or a sum of IMAGE itself is "
             "wrong, which a line names"},
    {.Name = "--diff",
     .Job = Diff,
     .Does = "compare OLD with NEW, two images or two read-backs of one chip: the runs of bytes "
             "that differ, the header fields and the sums that differ, and which chip files of "
             "the split differ (\"burn chip HI again; chip LO is unchanged\"); of two read-backs, "
             "each bit that reads differently; writes nothing; exit 0 when they are the same, 1 "
             "when they differ"},
    {.Name = "--as",
     .Argument = "256k|st-book",
     .Parse = ParseReading,
     .Values = Readings,
     .GoesWith = Commands({Repair, Info, Split, SetHeader}),
     .Does = "read a 512 KB TOS 2.x file whose bytes fit two readings as 256k (a 256 KB image "
             "and what follows it) or st-book (one sum over its first 256 KB); without it such "
             "a file is refused"},
    {.Name = "--force",
     .Flag = &Request::Force,
     .GoesWith = Commands({Split, Join, Swap}),
     .Does = "replace chip files or OUT that exist already (not one that another program holds "
             "or whose mode grants no write)"},
    {.Name = "--brief",
     .Flag = &Request::Brief,
     .Does = "instead of the log, one line per file: \"PATH: correct\", \"wrong\", \"repaired\" "
             "(\"would be repaired\" in a dry run), \"changed\" for --set-country or "
             "--set-video (\"changed, sums repaired\" where it completed a cut change), "
             "\"unsummed\" or \"refused: REASON\"; a "
             "verify names each chip that differs: \"a.img: chip LO (bad_lo.bin) differs: data "
             "line D3 stuck at 0\""},
    {.Name = "--quiet",
     .Short = "-q",
     .Flag = &Request::Quiet,
     .Does = "nothing on standard output: the exit status only (errors still on standard "
             "error)"},
    {.Name = "--dry-run",
     .Short = "-n",
     .Flag = &Request::DryRun,
     .GoesWith = Writing,
     .Misplaced = "--dry-run goes with a command that writes (a repair, --set-country, "
                  "--set-video, --chips --repair, --split, --join, --swap)",
     .Does = "with a command that writes: do everything up to the first write, say what would "
             "be written (each file, the offsets in it and their new bytes: a copy's at the "
             "copy's offsets, a chip's at the chip's own; os_conf; the files and their sizes), "
             "write nothing"},
    {.Name = "--self-test",
     .Job = SelfTest,
     .Does = "print the CRC of \"123456789\" next to the expected value 31C3"},
    {.Name = "--help", .Short = "-h", .Flag = &Request::Help, .Does = "show this help"},
    {.Name = "--version", .Flag = &Request::Version, .Does = "show the version"},
    {.Name = "--",
     .Does = "end the options: every argument after it is an image, even one that begins with a "
             "dash"},
};

// The column where what an option does begins, and the width it is wrapped to.
constexpr std::size_t TextColumn = 15;
// With TextColumn at 15, each continuation line holds up to 64 columns of text before Wrapped
// breaks it.
constexpr std::size_t LineWidth = 79;

// "-q, --quiet" or "--lanes 2|4".
std::string Forms(const Option& Entry) {
    // "--quiet" with Short "-q" gives "-q, --quiet"; "--lanes" with Argument "2|4" gives "--lanes
    // 2|4".
    std::string Text = Entry.Short.empty() ? "" : std::string(Entry.Short) + ", ";
    Text += Entry.Name;
    if (!Entry.Argument.empty()) {
        Text += ' ';
        Text += Entry.Argument;
    }
    return Text;
}

// Text cut into lines at blanks, the first starting at First, each following one at TextColumn.
std::string Wrapped(std::string_view Text, std::size_t First) {
    std::string Lines;
    std::size_t Column = First;
    while (!Text.empty()) {
        // find gives npos when no blank is left, so the minimum makes the last word the rest of
        // the text.
        const std::size_t WordEnd = std::min(Text.find(' '), Text.size());
        const std::string_view Word = Text.substr(0, WordEnd);
        // Only the very first word is placed without a blank before it, and without the width
        // test. A first word that overruns column 79 still stays on the first line.
        const bool LineStart = Column == First && Lines.empty();
        // A word fits when its last letter lands at column 79 or before. From Column 70,
        // "standard" (8 letters) needs 70 + 1 + 8 = 79, so it stays; a ninth letter would move it
        // to a new line at column 15.
        if (!LineStart && Column + 1 + Word.size() > LineWidth) {
            Lines += '\n' + std::string(TextColumn, ' ');
            Column = TextColumn;
        } else if (!LineStart) {
            Lines += ' ';
            ++Column;
        }
        Lines += Word;
        Column += Word.size();
        // The +1 steps over the blank after the word; the minimum keeps the last word, which has
        // no blank after it, inside the text.
        Text.remove_prefix(std::min(WordEnd + 1, Text.size()));
    }
    // The result ends with a newline even for empty text, so each entry takes at least one whole
    // line.
    return Lines + '\n';
}

// Levenshtein's distance: the fewest letters put in, taken out or changed that make A into B.
std::size_t EditDistance(std::string_view A, std::string_view B) {
    std::vector<std::size_t> Row(B.size() + 1);
    std::iota(Row.begin(), Row.end(), std::size_t{0});
    for (std::size_t I = 1; I <= A.size(); ++I) {
        std::size_t Diagonal = Row[0];
        Row[0] = I;
        for (std::size_t J = 1; J <= B.size(); ++J) {
            const std::size_t Above = Row[J];
            // In order: take a letter out of A, put a letter in, or keep or change A's letter (0
            // when the letters agree, 1 when not).
            Row[J] = std::min({Row[J] + 1, Row[J - 1] + 1, Diagonal + (A[I - 1] != B[J - 1])});
            Diagonal = Above;
        }
    }
    return Row[B.size()];
}

// "\-\-set\-country": a dash in roff is a hyphen unless escaped.
std::string RoffDashes(std::string_view Text) {
    std::string Escaped;
    for (const char Each : Text) {
        // "--lanes" becomes "\-\-lanes"; every other character is copied as it is.
        Escaped += Each == '-' ? "\\-" : std::string(1, Each);
    }
    return Escaped;
}

// How quorvex-cli is called; each word after the tool's name as --help shows it.
constexpr std::string_view CallFormTexts[] = {
    "[--check] [--brief|--quiet] [--dry-run] [--as R] IMAGE...",
    "--info [--json] [--as R] IMAGE...",
    "[--set-country COUNTRY] [--set-video PAL|NTSC] IMAGE...",
    "[--check] --chips CHIP...",
    "--chips --repair CHIP...",
    "--split [--lanes 2|4] [--chip-size SIZE] [--force] IMAGE...",
    "--split --chip-size PART --byte-order ORDER IMAGE...",
    "--split [--format bin|ihex|srec] [--json] IMAGE...",
    "--join OUT CHIP... [--force]",
    "--swap IN OUT [--force]",
    "--verify [--json|--brief] IMAGE CHIP...",
    "--diff [--json|--brief] [--lanes 2|4] OLD NEW",
    "--self-test",
    "--help | --version",
};

// A word of a form, as roff pieces each in its font: B bold, I italics, R roman.
using RoffPieces = std::vector<std::pair<char, std::string>>;

void AddPiece(RoffPieces& Pieces, char Font, const std::string& Text) {
    // Runs of one font are merged, so neighbouring pieces always differ in font. RoffLine relies
    // on this, because its alternating macros switch font with each argument.
    if (!Pieces.empty() && Pieces.back().first == Font) {
        Pieces.back().second += Text;
    } else {
        Pieces.emplace_back(Font, Text);
    }
}

// "[--brief|--quiet]": brackets and bars roman, an option or a choice bold, a value's word
// ("IMAGE...", one in capitals that is no choice) in small italics.
RoffPieces WordPieces(std::string_view Word) {
    // "[--brief|--quiet]" gives R "[", B "\-\-brief", R "|", B "\-\-quiet", R "]". "IMAGE..."
    // gives I "image", R "...\&". "--info" gives the single B "\-\-info".
    RoffPieces Pieces;
    if (Word.starts_with('[')) {
        AddPiece(Pieces, 'R', "[");
        Word.remove_prefix(1);
    }
    const bool Closes = Word.ends_with(']');
    Word.remove_suffix(Closes ? 1 : 0);
    const bool Choices = Word.find('|') != std::string_view::npos;
    while (!Word.empty()) {
        const std::size_t Bar = std::min(Word.find('|'), Word.size());
        std::string_view Part = Word.substr(0, Bar);
        const bool Repeated = Part.ends_with("...");
        Part.remove_suffix(Repeated ? 3 : 0);
        // With no bar, a part without a leading dash is a value's word, such as "IMAGE" or "R". In
        // a list of choices every part is bold, so "2|4" and "bin|ihex|srec" are typed as they
        // stand.
        if (!Choices && !Part.starts_with('-')) {
            std::string Lower(Part);
            std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](char Each) {
                return Each >= 'A' && Each <= 'Z' ? static_cast<char>(Each - 'A' + 'a') : Each;
            });
            AddPiece(Pieces, 'I', Lower);
        } else if (!Part.empty()) {
            AddPiece(Pieces, 'B', RoffDashes(Part));
        }
        // "\&" is roff's zero-width character; after the dots it keeps roff from reading them as a
        // sentence's end. A bar goes out only when another choice follows it.
        AddPiece(Pieces, 'R',
                 std::string(Repeated ? "...\\&" : "") + (Bar < Word.size() ? "|" : ""));
        Word.remove_prefix(std::min(Bar + 1, Word.size()));
    }
    AddPiece(Pieces, 'R', Closes ? "]" : "");
    // After a bold last part, the closing roman piece is empty, and it is dropped. The result is
    // ".B \-\-info" rather than a ".BR" line with an empty argument.
    if (!Pieces.empty() && Pieces.back().second.empty()) {
        Pieces.pop_back();
    }
    return Pieces;
}

// One roff line of a word's pieces: ".RB [ \-\-check ]", ".IR image ...", ".B \-\-info".
std::string RoffLine(const RoffPieces& Pieces) {
    // A lone roman piece, the bare "|", is written as plain text, since a line starting with "."
    // would be taken as a macro. Pieces must not be empty: Pieces[0] is read unchecked.
    if (Pieces.size() == 1 && Pieces[0].first == 'R') {
        return Pieces[0].second;
    }
    // The macro's letters are the fonts of the first two pieces, for example ".RB" or ".IR".
    // Because AddPiece alternates fonts, the later pieces follow the same two-font cycle.
    std::string Line = ".";
    Line += Pieces[0].first;
    if (Pieces.size() > 1) {
        Line += Pieces[1].first;
    }
    for (const auto& [Font, Text] : Pieces) {
        // Each piece is one argument, split by roff at blanks. No piece holds a blank, because the
        // forms are cut into words at blanks first.
        Line += ' ' + Text;
    }
    return Line;
}

}  // namespace

// The span views the static array, so it stays valid for the whole run.
std::span<const std::string_view> CallForms() {
    return CallFormTexts;
}

std::string UsageLines() {
    std::string Lines;
    for (const std::string_view Form : CallFormTexts) {
        // The indent is seven blanks, the length of "Usage: ", so every form starts below the
        // first.
        Lines += (Lines.empty() ? "Usage: quorvex-cli " : "       quorvex-cli ") +
                 std::string(Form) + "\n";
    }
    return Lines;
}

std::string ManualSynopsis() {
    std::string Roff;
    for (const std::string_view Form : CallFormTexts) {
        // ".br" goes between forms, not before the first. Each form starts with the tool's name in
        // bold.
        Roff += (Roff.empty() ? "" : ".br\n") + std::string(".B quorvex-cli\n");
        // Words are cut at single blanks, as in Wrapped, and each word becomes one roff line of
        // its own.
        for (std::string_view Rest = Form; !Rest.empty();) {
            const std::size_t Blank = std::min(Rest.find(' '), Rest.size());
            Roff += RoffLine(WordPieces(Rest.substr(0, Blank))) + "\n";
            Rest.remove_prefix(std::min(Blank + 1, Rest.size()));
        }
    }
    return Roff;
}

std::span<const Option> Options() {
    // A view of the static Table, in the order --help lists it.
    return Table;
}

const Option* FindOption(std::string_view Arg) {
    for (const Option& Entry : Table) {
        // Only exact matches count: no prefix of a name is taken. The empty test keeps an empty
        // Arg from matching an entry that has no short form. "--" matches its own entry, which
        // IsReadOption tells apart from the others.
        if (Arg == Entry.Name || (!Entry.Short.empty() && Arg == Entry.Short)) {
            return &Entry;
        }
    }
    return nullptr;
}

const Option* LikelyOption(std::string_view Arg) {
    // As git and cargo do: a name within a third of its length, at most three edits away.
    const Option* Likely = nullptr;
    // An entry must be strictly closer than Best. For "--chek" (6 letters), 6 / 3 = 2, so Best is
    // 3 and up to two edits are allowed: "--check", at 1, is chosen. An Arg under 3 letters allows
    // no edit, and one of 12 letters or more allows three.
    std::size_t Best = std::min<std::size_t>(3, Arg.size() / 3) + 1;
    for (const Option& Entry : Table) {
        // Only long names are compared, never short forms. On a tie the earlier table entry wins,
        // since a later one must be strictly closer.
        if (const std::size_t Distance = EditDistance(Arg, Entry.Name);
            IsReadOption(Entry) && Distance < Best) {
            Best = Distance;
            Likely = &Entry;
        }
    }
    return Likely;
}

std::string CommandName(Command Job) {
    // Repair and SetHeader have no entry with a Job: repair is what runs without a command, and
    // SetHeader comes from two value options. So both are named here.
    if (Job == Repair) {
        return "images";
    }
    if (Job == SetHeader) {
        return "--set-country or --set-video";
    }
    for (const Option& Entry : Table) {
        // An entry whose Job is empty never equals a command. If no entry carries Job, the result
        // is an empty string.
        if (Entry.Job == Job) {
            return std::string(Entry.Name);
        }
    }
    return {};
}

std::string OptionList() {
    std::string List;
    for (const Option& Entry : Table) {
        // The head is indented by two blanks. "  --check" (9 characters) is padded to column 15; "
        // --set-country COUNTRY" (23) gets two blanks, and its text starts at column 25.
        const std::string Head = "  " + Forms(Entry);
        // A head too long for its column has two blanks after it, then the text.
        const std::string Start = Head.size() + 1 < TextColumn
                                      ? Head + std::string(TextColumn - Head.size(), ' ')
                                      : Head + "  ";
        // Wrapped is told the column where the text starts, so its first line is measured from the
        // end of the head.
        List += Start + Wrapped(Entry.Does, Start.size());
    }
    return List;
}

std::string ManualHeading(const Option& Entry) {
    // With a short form, the quoted ", " is a roman argument between the two bold forms: ".BR \-q
    // \", \" \-\-quiet".
    std::string Head = Entry.Short.empty()
                           ? RoffDashes(Entry.Name)
                           : RoffDashes(Entry.Short) + " \", \" " + RoffDashes(Entry.Name);
    if (Entry.Argument.empty()) {
        // .B takes the lone name; .BR is needed when the roman ", " sits between the forms.
        return (Entry.Short.empty() ? ".B " : ".BR ") + Head;
    }
    // "--lanes 2|4" becomes ".BR \-\-lanes \" \" 2 | 4": bold name, roman blank, then the choices
    // and bars alternating bold and roman.
    if (Entry.Argument.find('|') != std::string_view::npos) {
        // Choices are typed as they stand: bold, with the bar between them in roman.
        std::string Choices;
        for (const char Each : Entry.Argument) {
            Choices += Each == '|' ? std::string(" | ") : std::string(1, Each);
        }
        return ".BR " + Head + " \" \" " + Choices;
    }
    // A word that stands for a value is in italics, in small letters.
    std::string Word(Entry.Argument);
    std::transform(Word.begin(), Word.end(), Word.begin(), [](char Each) {
        return Each >= 'A' && Each <= 'Z' ? static_cast<char>(Each - 'A' + 'a') : Each;
    });
    // "--chip-size SIZE" becomes ".BI \-\-chip\-size \" size\"". The quoted blank is part of the
    // italic argument, so it separates name and word.
    return ".BI " + Head + " \" " + Word + "\"";
}

}  // namespace quorvex::cli

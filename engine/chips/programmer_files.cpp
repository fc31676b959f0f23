/*
 * Writes a chip's bytes as Intel HEX or Motorola S-record text, reads such text back into the
 * chip's bytes, and passes binary through unchanged. Writing goes through RecordWriter, which
 * hex-encodes each record into a buffer sized up front and keeps the running byte sum for its
 * checksum. Reading runs the other way: ChipBytesOf splits the file into trimmed lines, and
 * RecordReader decodes and checks each one and places its data bytes. Its Finish then refuses data
 * that do not cover the chip from 0 without gaps or overlaps. FormatOfContent judges the format
 * from the first non-blank character, and ReadAsChipFile uses it to convert text files in place.
 */
#include "engine/chips/programmer_files.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/base/errors.h"
#include "engine/base/format.h"

namespace quorvex {

namespace {

using Bytes = std::vector<std::uint8_t>;
using View = std::span<const std::uint8_t>;

// Block64K is where Intel HEX needs a new upper-address record and the largest chip that two-byte
// S-record addresses reach. Block16M is the same limit for three-byte addresses.
constexpr std::int64_t Block64K = 65536;
constexpr std::int64_t Block16M = 16 * 1024 * 1024;

constexpr char HexDigits[] = "0123456789ABCDEF";

// The value of a hexadecimal digit, or 16 for any other character.
constexpr std::array<std::uint8_t, 256> DigitValues = [] {
    // Every entry starts at 16, so Decode's single test (> 15) rejects any non-digit byte. Both
    // letter cases of A to F map to 10 to 15.
    std::array<std::uint8_t, 256> Values{};
    Values.fill(16);
    for (std::uint8_t K = 0; K < 10; ++K) {
        Values[std::size_t{'0'} + K] = K;
    }
    for (std::uint8_t K = 0; K < 6; ++K) {
        Values[std::size_t{'A'} + K] = static_cast<std::uint8_t>(10 + K);
        Values[std::size_t{'a'} + K] = static_cast<std::uint8_t>(10 + K);
    }
    return Values;
}();

// Records written at a cursor into a buffer made large enough for all of them first: a
// record's bytes in hexadecimal after its mark, and the sum of those bytes for its checksum.
class RecordWriter {
  public:
    // Records of at most BytesPerRecord data bytes each, Count of them at most.
    explicit RecordWriter(std::size_t Count)
        : Out_(Count * (2 * (BytesPerRecord + 6) + 4)), At_(Out_.data()) {}

    // The mark is copied as text and kept out of the sum. Sum_ restarts here, so every record must
    // begin with Begin.
    void Begin(std::string_view Mark) {
        At_ = std::copy(Mark.begin(), Mark.end(), At_);
        Sum_ = 0;
    }
    // Writes two uppercase hex digits and adds the byte to the sum modulo 256, which is all either
    // checksum needs.
    void Byte(std::uint8_t Value) {
        *At_++ = static_cast<std::uint8_t>(HexDigits[Value >> 4]);
        *At_++ = static_cast<std::uint8_t>(HexDigits[Value & 15]);
        Sum_ = static_cast<std::uint8_t>(Sum_ + Value);
    }
    // The address's Width bytes, high byte first.
    void Address(std::int64_t Value, int Width) {
        // Example: Value 0x12345 with Width 3 writes 01 23 45. Bits above Width bytes are dropped
        // by the shifts and the cast.
        for (int K = Width - 1; K >= 0; --K) {
            Byte(static_cast<std::uint8_t>(Value >> (8 * K)));
        }
    }
    void Data(View Part) {
        for (const std::uint8_t Value : Part) {
            Byte(Value);
        }
    }
    // Intel HEX ends a record with the two's complement of its sum, S-records with the one's.
    void End(bool TwosComplement) {
        // Example: a record whose bytes sum to 0x3C ends in C4 for Intel HEX and C3 for S-records.
        // A sum of 0 gives 00 in Intel HEX, since 0x100 is cut to a byte. The checksum bypasses
        // Byte, so it stays out of Sum_, and every record ends in CR LF.
        const auto Check = static_cast<std::uint8_t>(TwosComplement ? 0x100 - Sum_ : ~Sum_);
        *At_++ = static_cast<std::uint8_t>(HexDigits[Check >> 4]);
        *At_++ = static_cast<std::uint8_t>(HexDigits[Check & 15]);
        *At_++ = '\r';
        *At_++ = '\n';
    }
    // Trims the buffer to what was written and moves it out, so call it once, after the last
    // record.
    Bytes Finish() {
        Out_.resize(static_cast<std::size_t>(At_ - Out_.data()));
        return std::move(Out_);
    }

  private:
    // The constructor sizes this for Count records of the longest kind. An S-record with a
    // four-byte address has count, address, up to BytesPerRecord data bytes and checksum: 2 ×
    // (BytesPerRecord + 6) digits, plus a two-character mark and CR LF. At_ writes with no bounds
    // check, so Count must cover every record written.
    Bytes Out_;
    std::uint8_t* At_;
    std::uint8_t Sum_ = 0;
};

// The records of a chip of Size bytes, with room for the few that are not data.
std::size_t RecordsFor(std::size_t Size) {
    // Doubling the data records leaves room for an Intel HEX 04 record before each one. The 4
    // extra cover the S0, S5 and end records, or Intel's end record.
    return (Size + BytesPerRecord - 1) / BytesPerRecord * 2 + 4;
}

void IntelRecord(RecordWriter& Out, std::uint8_t Type, std::int64_t Address, View Data) {
    Out.Begin(":");
    Out.Byte(static_cast<std::uint8_t>(Data.size()));
    // Only the low 16 bits go in the record; the bits above come from the last 04 record.
    Out.Address(Address & 0xFFFF, 2);
    Out.Byte(Type);
    Out.Data(Data);
    Out.End(true);
}

Bytes IntelHexFile(View Chip) {
    RecordWriter Out(RecordsFor(Chip.size()));
    const auto Size = static_cast<std::int64_t>(Chip.size());
    for (std::int64_t Start = 0; Start < Size; Start += static_cast<std::int64_t>(BytesPerRecord)) {
        // At every 64 KB boundary but the first, an extended linear address record carries the
        // upper 16 bits: Start 0x10000 gives :020000040001F9.
        if (Start % Block64K == 0 && Start != 0) {
            const auto Upper = static_cast<std::uint16_t>(Start >> 16);
            const std::uint8_t Segment[] = {static_cast<std::uint8_t>(Upper >> 8),
                                            static_cast<std::uint8_t>(Upper)};
            IntelRecord(Out, 0x04, 0, Segment);
        }
        const auto Length = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(BytesPerRecord), Size - Start));
        IntelRecord(Out, 0x00, Start, Chip.subspan(static_cast<std::size_t>(Start), Length));
    }
    // The end record comes out as :00000001FF.
    IntelRecord(Out, 0x01, 0, {});
    return Out.Finish();
}

// The bytes of an S-record's address: 2, 3 or 4, the fewest that reach the chip's end.
int SRecordAddressWidth(std::int64_t Size) {
    // The last byte's address is Size - 1, so a chip of exactly 65536 bytes still fits two bytes
    // (0xFFFF), and one of 16 MB fits three.
    return Size <= Block64K ? 2 : Size <= Block16M ? 3 : 4;
}

void SRecord(RecordWriter& Out, char Type, std::int64_t Address, int Width, View Data) {
    const char Mark[] = {'S', Type};
    Out.Begin({Mark, 2});
    // The count covers the address, the data and the checksum, but not itself.
    Out.Byte(static_cast<std::uint8_t>(Data.size() + static_cast<std::size_t>(Width) + 1));
    Out.Address(Address, Width);
    Out.Data(Data);
    Out.End(false);
}

Bytes SRecordFile(View Chip) {
    RecordWriter Out(RecordsFor(Chip.size()));
    const auto Size = static_cast<std::int64_t>(Chip.size());
    const int Width = SRecordAddressWidth(Size);
    // The data record and the end record of each width: S1 and S9, S2 and S8, S3 and S7.
    const char Data = static_cast<char>('1' + (Width - 2));
    const char Ending = static_cast<char>('9' - (Width - 2));
    // The S0 header has a zero address and no data.
    SRecord(Out, '0', 0, 2, {});
    std::int64_t Records = 0;
    for (std::int64_t Start = 0; Start < Size; Start += static_cast<std::int64_t>(BytesPerRecord)) {
        const auto Length = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(BytesPerRecord), Size - Start));
        SRecord(Out, Data, Start, Width, Chip.subspan(static_cast<std::size_t>(Start), Length));
        ++Records;
    }
    // S5 carries the data-record count in two address bytes, so it is written only when the count
    // fits. No S6 is written.
    if (Records <= 0xFFFF) {
        SRecord(Out, '5', Records, 2, {});
    }
    // The end record's address, where a program would start, is 0.
    SRecord(Out, Ending, 0, Width, {});
    return Out.Finish();
}

bool IsBlank(std::uint8_t Char) {
    return Char == ' ' || Char == '\t' || Char == '\r' || Char == '\n';
}

// Text as programmer files are: printable ASCII in lines, and the end-of-file mark that some
// DOS programs leave.
bool IsText(View File) {
    // 0x1A is accepted anywhere in the file, not only at its end. Any byte at or above 0x7F makes
    // the file binary.
    return std::all_of(File.begin(), File.end(), [](std::uint8_t Char) {
        return (Char >= 0x20 && Char < 0x7F) || IsBlank(Char) || Char == 0x1A;
    });
}

// A data record's place: where its bytes start and end in the chip, and its line.
struct Placed {
    // End is one past the last byte, so records that meet have End equal to the next Start.
    std::int64_t Start, End;
    std::size_t Line;
};

// A file's records read line by line into the chip's bytes.
class RecordReader {
  public:
    // Name_ keeps a reference to Name, so the string must outlive the reader. MostBytes bounds the
    // end of every data record.
    RecordReader(ChipFileFormat Format, const std::string& Name, std::int64_t MostBytes)
        : Format_(Format), Name_(Name), MostBytes_(MostBytes) {}

    // Reads the record on line LineNumber; returns false after the end record.
    bool Read(std::string_view Text, std::size_t LineNumber) {
        // Line_ and Text_ feed the error messages and the record handlers, so they are set before
        // Decode, which may refuse the line.
        Line_ = LineNumber;
        Text_ = Text;
        Decode();
        return Format_ == ChipFileFormat::IntelHex ? IntelRecord() : SRecord();
    }

    // S-records may end without an end record, which carries only where a program starts;
    // Intel HEX always has one.
    Bytes Finish(bool Ended) {
        if (!Ended && Format_ == ChipFileFormat::IntelHex) {
            throw ImageError(Name_ + " ends without its end record: the file is cut short.");
        }
        // Data records with no bytes are never placed, so a file holding only those is refused
        // here too.
        if (Placed_.empty()) {
            throw ImageError(Name_ + " holds no data record.");
        }
        // The stable sort keeps records with the same start in file order, so the overlap check
        // meets them in a fixed order.
        std::stable_sort(Placed_.begin(), Placed_.end(),
                         [](const Placed& A, const Placed& B) { return A.Start < B.Start; });
        const Placed* Before = nullptr;
        for (const Placed& Record : Placed_) {
            const std::int64_t Reached = Before == nullptr ? 0 : Before->End;
            if (Record.Start > Reached) {
                Refuse(Record.Line, Format("its bytes start at 0x%05llX, leaving a gap from "
                                           "0x%05llX: a chip file holds every byte",
                                           static_cast<unsigned long long>(Record.Start),
                                           static_cast<unsigned long long>(Reached)));
            }
            if (Record.Start < Reached) {
                const std::size_t Later = std::max(Record.Line, Before->Line);
                const std::size_t Earlier = std::min(Record.Line, Before->Line);
                Refuse(Later, Format("its bytes overlap those of line %llu at 0x%05llX",
                                     static_cast<unsigned long long>(Earlier),
                                     static_cast<unsigned long long>(Record.Start)));
            }
            Before = &Record;
        }
        // With no gaps or overlaps, the last sorted record ends the chip. Every byte below its End
        // was written by some record, so no 0xFF padding from Place is left.
        Chip_.resize(static_cast<std::size_t>(Before->End));
        return std::move(Chip_);
    }

  private:
    [[noreturn]] void Refuse(std::size_t Line, const std::string& Why) const {
        throw ImageError(Format("Line %llu of ", static_cast<unsigned long long>(Line)) + Name_ +
                         ": " + Why + ".");
    }
    [[noreturn]] void NoRecord() const {
        Refuse(Line_, std::string("it is no ") +
                          (Format_ == ChipFileFormat::IntelHex ? "Intel HEX record" : "S-record"));
    }

    // The record's bytes after its mark (":" or "S" and its type), two digits each.
    void Decode() {
        // The mark is ':' for Intel HEX and 'S' plus a type digit for S-records. At least one byte
        // of two digits must follow, so Record_ is never empty after Decode.
        const std::size_t Skip = Format_ == ChipFileFormat::IntelHex ? 1 : 2;
        // Clamping the skip keeps substr from throwing on a line shorter than its mark, so the
        // size test reports that line as no record.
        const std::string_view Digits = Text_.substr(std::min(Skip, Text_.size()));
        if (Text_.size() < Skip + 2 || Digits.size() % 2 != 0) {
            NoRecord();
        }
        Record_.clear();
        for (std::size_t K = 0; K < Digits.size(); K += 2) {
            const std::uint8_t High = DigitValues[static_cast<std::uint8_t>(Digits[K])];
            const std::uint8_t Low = DigitValues[static_cast<std::uint8_t>(Digits[K + 1])];
            if (High > 15 || Low > 15) {
                NoRecord();
            }
            Record_.push_back(static_cast<std::uint8_t>(High << 4 | Low));
        }
    }

    void RequireChecksum(bool TwosComplement) const {
        std::uint8_t Sum = 0;
        // Sums every byte but the last, which is the checksum itself. Example: :00000001FF sums to
        // 01, so FF is expected.
        for (std::size_t K = 0; K + 1 < Record_.size(); ++K) {
            Sum = static_cast<std::uint8_t>(Sum + Record_[K]);
        }
        const auto Expected = static_cast<std::uint8_t>(TwosComplement ? 0x100 - Sum : ~Sum);
        if (Record_.back() != Expected) {
            Refuse(Line_, Format("its checksum is %02X where its bytes make %02X: a record "
                                 "changed on its way",
                                 unsigned{Record_.back()}, unsigned{Expected}));
        }
    }

    void Place(std::int64_t Start, View Data) {
        const std::int64_t End = Start + static_cast<std::int64_t>(Data.size());
        // This is checked before the empty case, so even a record with no bytes may not point past
        // the chip.
        if (End > MostBytes_) {
            Refuse(Line_, Format("its bytes reach 0x%05llX, past the %lld bytes a chip holds",
                                 static_cast<unsigned long long>(End - 1),
                                 static_cast<long long>(MostBytes_)));
        }
        if (Data.empty()) {
            return;
        }
        // The chip grows to the furthest end seen, with 0xFF where no record has written yet;
        // Finish refuses any gap later.
        if (static_cast<std::int64_t>(Chip_.size()) < End) {
            Chip_.resize(static_cast<std::size_t>(End), 0xFF);
        }
        std::copy(Data.begin(), Data.end(), Chip_.begin() + static_cast<std::ptrdiff_t>(Start));
        Placed_.push_back({Start, End, Line_});
    }

    bool IntelRecord() {
        // The first byte counts the data bytes; the count, two address bytes, the type and the
        // checksum make the other five.
        if (Text_[0] != ':' || Record_.size() < 5 || Record_[0] + 5u != Record_.size()) {
            NoRecord();
        }
        RequireChecksum(true);
        const std::int64_t Address = Record_[1] << 8 | Record_[2];
        const View Data = View(Record_).subspan(4, Record_[0]);
        switch (Record_[3]) {
            case 0x00:
                // Example: after a 04 record of 00 01, Base_ is 0x10000, and a data record at
                // 0x0010 lands at 0x10010.
                Place(Base_ + Address, Data);
                return true;
            case 0x01:
                // Returning false stops ChipBytesOf, so lines after the end record are never read.
                return false;
            case 0x02:  // extended segment address: the paragraph of the following records
            case 0x04:  // extended linear address: their upper 16 bits
                if (Data.size() != 2) {
                    NoRecord();
                }
                // Example: 02 with 12 34 gives 0x12340, and 04 with 00 01 gives 0x10000. The base
                // holds until the next such record.
                Base_ = std::int64_t{Data[0] << 8 | Data[1]} << (Record_[3] == 0x02 ? 4 : 16);
                return true;
            case 0x03:  // start addresses: where a program starts, which a chip has no use for
            case 0x05:
                return true;
            default:
                NoRecord();
        }
    }

    bool SRecord() {
        const char Type = Text_[1];
        // S4 is refused. The first byte counts the bytes after it: address, data and checksum.
        if (Text_[0] != 'S' || Type < '0' || Type > '9' || Type == '4' || Record_.empty() ||
            Record_[0] + 1u != Record_.size()) {
            NoRecord();
        }
        // The address's bytes of each type: S0, S1, S5 and S9 two, S2, S6 and S8 three, S3
        // and S7 four.
        constexpr int Widths[] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
        const int Width = Widths[Type - '0'];
        // The count, the address and the checksum must all be present. S-record checksums are
        // one's complements.
        if (Record_.size() < static_cast<std::size_t>(Width) + 2) {
            NoRecord();
        }
        RequireChecksum(false);
        std::int64_t Address = 0;
        for (int K = 1; K <= Width; ++K) {
            Address = Address << 8 | Record_[static_cast<std::size_t>(K)];
        }
        // The data start after the count and address and stop before the checksum. Each S1 to S3
        // record counts toward S5, even one that carries no bytes.
        if (Type >= '1' && Type <= '3') {
            Place(Address,
                  View(Record_).subspan(static_cast<std::size_t>(Width) + 1,
                                        Record_.size() - static_cast<std::size_t>(Width) - 2));
            ++DataRecords_;
        }
        // S5 and S6 carry, in their address field, the count of data records before them.
        if ((Type == '5' || Type == '6') && Address != DataRecords_) {
            Refuse(Line_,
                   Format("its count of data records is %lld where the file holds %lld "
                          "before it: records are missing",
                          static_cast<long long>(Address), static_cast<long long>(DataRecords_)));
        }
        // S7, S8 and S9 end the file; after S0, S5 and S6 reading goes on.
        return Type < '7';
    }

    ChipFileFormat Format_;
    const std::string& Name_;
    std::int64_t MostBytes_;
    std::size_t Line_ = 0;
    std::string_view Text_;
    Bytes Record_;
    // The address set by the last Intel 02 or 04 record, added to every data record after it.
    std::int64_t Base_ = 0;
    std::int64_t DataRecords_ = 0;
    Bytes Chip_;
    std::vector<Placed> Placed_;
};

}  // namespace

const char* ChipFileFormatWord(ChipFileFormat Format) {
    switch (Format) {
        case ChipFileFormat::IntelHex:
            return "ihex";
        case ChipFileFormat::SRecords:
            return "srec";
        case ChipFileFormat::Binary:
            break;
    }
    return "bin";
}

std::optional<ChipFileFormat> ParseChipFileFormat(std::string_view Word) {
    for (const ChipFileFormat Format :
         {ChipFileFormat::Binary, ChipFileFormat::IntelHex, ChipFileFormat::SRecords}) {
        const std::string_view Name = ChipFileFormatWord(Format);
        // The lengths must match and Word is lowered letter by letter, so "IHEX" parses and "hex"
        // does not.
        if (std::equal(Word.begin(), Word.end(), Name.begin(), Name.end(), [](char A, char B) {
                return std::tolower(static_cast<unsigned char>(A)) == B;
            })) {
            return Format;
        }
    }
    return std::nullopt;
}

std::string AcceptedChipFileFormats() {
    return "bin, ihex or srec";
}

const char* ChipFileExtension(ChipFileFormat Format) {
    switch (Format) {
        case ChipFileFormat::IntelHex:
            return ".hex";
        case ChipFileFormat::SRecords:
            return ".srec";
        case ChipFileFormat::Binary:
            break;
    }
    return ".bin";
}

const char* ChipFileFormatName(ChipFileFormat Format) {
    switch (Format) {
        case ChipFileFormat::IntelHex:
            return "Intel HEX";
        case ChipFileFormat::SRecords:
            return "Motorola S-records";
        case ChipFileFormat::Binary:
            break;
    }
    return "binary";
}

std::vector<std::uint8_t> ProgrammerFile(std::span<const std::uint8_t> Chip,
                                         ChipFileFormat Format) {
    switch (Format) {
        case ChipFileFormat::IntelHex:
            return IntelHexFile(Chip);
        case ChipFileFormat::SRecords:
            return SRecordFile(Chip);
        case ChipFileFormat::Binary:
            break;
    }
    // Binary is the chip's bytes as they are.
    return {Chip.begin(), Chip.end()};
}

ChipFileFormat FormatOfContent(std::span<const std::uint8_t> File) {
    // An empty or all-blank file is taken as binary.
    const auto First = std::find_if_not(File.begin(), File.end(), IsBlank);
    if (First == File.end()) {
        return ChipFileFormat::Binary;
    }
    const bool Intel = *First == ':';
    const bool Motorola =
        *First == 'S' && First + 1 != File.end() && First[1] >= '0' && First[1] <= '9';
    // The whole file must also be text, so a binary image that happens to start with ':' or "S1"
    // stays binary.
    if ((!Intel && !Motorola) || !IsText(File)) {
        return ChipFileFormat::Binary;
    }
    return Intel ? ChipFileFormat::IntelHex : ChipFileFormat::SRecords;
}

std::vector<std::uint8_t> ChipBytesOf(std::span<const std::uint8_t> File, ChipFileFormat Format,
                                      const std::string& Name, std::int64_t MostBytes) {
    if (Format == ChipFileFormat::Binary) {
        // Binary content comes back as it stands, with no check against MostBytes.
        return {File.begin(), File.end()};
    }
    RecordReader Reader(Format, Name, MostBytes);
    const std::string_view Text(reinterpret_cast<const char*>(File.data()), File.size());
    std::size_t LineNumber = 0;
    bool Ended = false;
    // Lines are counted from 1, blank ones included, so messages match the file's own lines. A
    // line ends at LF, and its CR, blanks and trailing 0x1A bytes are trimmed.
    for (std::size_t Start = 0; Start < Text.size() && !Ended;) {
        const std::size_t Break = std::min(Text.find('\n', Start), Text.size());
        std::string_view Line = Text.substr(Start, Break - Start);
        ++LineNumber;
        Start = Break + 1;
        while (!Line.empty() &&
               (IsBlank(static_cast<std::uint8_t>(Line.back())) || Line.back() == '\x1A')) {
            Line.remove_suffix(1);
        }
        while (!Line.empty() && IsBlank(static_cast<std::uint8_t>(Line.front()))) {
            Line.remove_prefix(1);
        }
        if (!Line.empty()) {
            Ended = !Reader.Read(Line, LineNumber);
        }
    }
    return Reader.Finish(Ended);
}

void ReadAsChipFile(std::vector<std::uint8_t>& Content, const std::string& Name,
                    std::int64_t MostBytes) {
    // Content is replaced only when it reads as Intel HEX or S-records. If reading throws, the
    // assignment never happens and Content keeps its bytes.
    if (const ChipFileFormat Format = FormatOfContent(Content); Format != ChipFileFormat::Binary) {
        Content = ChipBytesOf(Content, Format, Name, MostBytes);
    }
}

}  // namespace quorvex

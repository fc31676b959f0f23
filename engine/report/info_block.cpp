/*
 * Builds the text block that reports on one image: its file name and size, the header's fields,
 * its release and machines, then either its own sums or, for a file of slots, each slot with its
 * sums, and last its status. InfoBlock puts the block together from HeaderLines, SumLines and
 * SlotLines, each of which returns lines that end in a line break. SlotLines calls SumLines for
 * each slot and indents its lines further. Optional fields that are absent leave out their lines.
 */
#include "engine/report/info_block.h"
#include "engine/base/byte_order.h"

#include <algorithm>
#include <optional>

#include "engine/base/format.h"
#include "engine/base/terminal_text.h"
#include "engine/chips/chip_card.h"
#include "engine/image/published_releases.h"

namespace quorvex {

namespace {

std::string CountryLine(int Number) {
    const Country* Place = FindCountry(Number);
    if (Place == nullptr) {
        return Format("number %d, not a country of the list", Number);
    }
    // An empty code leaves only the number in the parentheses, as in "Name (49)" rather than "Name
    // (XX, 49)".
    return *Place->Code == '\0' ? Format("%s (%d)", Place->Name, Number)
                                : Format("%s (%s, %d)", Place->Name, Place->Code, Number);
}

std::string HeaderLines(const OsHeader& Header) {
    const std::optional<std::string> Date = DateText(Header.Date);
    return std::string("Byte order: ") + ByteOrderName(Header.Swapped) + "\n" +
           "TOS version: " + VersionText(Header.Version) + "\n" +
           "Build date: " + (Date ? *Date : Format("none (%08X is not a date)", Header.Date)) +
           "\n" + "Country: " + CountryLine(CountryOf(Header.Conf)) + "\n" +
           "Video standard: " + VideoName(IsPal(Header.Conf)) + "\n" +
           Format("Base address: 0x%06X\n", Header.Base);
}

// Which lane of a byte-swapped file a chip's bytes stand in, as the check's log names the
// file's lanes by their places: ", the file's second lane (the file is byte-swapped)".
std::string FileLaneOfSwapped(std::size_t Lane) {
    constexpr const char* Places[] = {"first", "second", "third", "fourth"};
    // Lane % 4 keeps the index inside the four names, so lane 5 reads as "second".
    return std::string(", the file's ") + Places[Lane % 4] + " lane (the file is byte-swapped)";
}

std::string SumLines(const ImageInfo& Info) {
    // This case is checked before the layout, so an image without sums still gets a line even when
    // its Layout is None.
    if (Info.Status == Verdict::Unsummed) {
        return "Sums: none (TOS 1.x carries no control sum)\n";
    }
    // With no layout the block gets no "Sums:" line at all.
    if (Info.Layout == SumLayout::None) {
        return "";
    }
    const char* Layout = Info.Layout == SumLayout::Whole  ? "one over the whole image"
                         : Info.Layout == SumLayout::Half ? "one over the first half"
                                                          : LayoutName(Info.Layout);
    std::string Lines = std::string("Sums: ") + Layout + "\n";
    if (Info.FollowedBy) {
        // The Holds line is put in front, so it comes before the Sums line.
        Lines = std::string("Holds: ") + HoldsName(*Info.FollowedBy) + "\n" + Lines;
    }
    const bool Swapped = Info.Header && Info.Header->Swapped;
    for (const ChipSum& Sum : Info.Sums) {
        // A sum without a chip name covers the image as a whole and prints as "Sum". The lane note
        // appears only when the header is byte-swapped and the sum has a file lane.
        Lines += (Sum.Chip.empty() ? std::string("  Sum") : "  Chip " + Sum.Chip) +
                 (Swapped && Sum.FileLane ? FileLaneOfSwapped(*Sum.FileLane) : "") +
                 Format(": stored %04X, calculated %04X, %s\n", unsigned{Sum.Stored},
                        unsigned{Sum.Calculated}, Sum.Ok() ? "correct" : "wrong");
    }
    return Lines;
}

// Each slot of a file of slots: a line with what it holds and its verdict, then its sums.
std::string SlotLines(const ImageInfo& Info) {
    std::string Lines = Format("Slots: %d of %lld KB\n", static_cast<int>(Info.Slots.size()),
                               static_cast<long long>(Info.Slots.front().Size.value_or(0) / 1024));
    for (std::size_t K = 0; K < Info.Slots.size(); ++K) {
        const ImageInfo& Slot = Info.Slots[K];
        Lines += Format("  Slot %d, at offset %lld (0x%llX): ", static_cast<int>(K),
                        static_cast<long long>(Slot.Offset),
                        static_cast<unsigned long long>(Slot.Offset));
        if (Slot.Header && Slot.Holds != SlotHolds::Empty) {
            Lines +=
                (Slot.Holds == SlotHolds::EmuTos ? std::string("EmuTOS")
                                                 : "TOS " + VersionText(Slot.Header->Version)) +
                ", " + ByteOrderName(Slot.Header->Swapped) + ", ";
        }
        Lines += std::string(SlotStatusWord(Slot)) +
                 (Slot.Status == Verdict::Refused ? ": " + EscapeControls(Slot.Why.Message) : "") +
                 "\n";
        // Sums are shown only for a slot that holds an image and was not refused.
        if (Slot.Holds == SlotHolds::Image && Slot.Status != Verdict::Refused) {
            const std::string Sums = SumLines(Slot);
            for (std::size_t From = 0; From < Sums.size();) {
                // Each piece, with its line break, gets four more blanks. When find returns npos,
                // min makes End the last index, so a final piece without a break is still copied
                // whole. An empty Sums never enters the loop, so Sums.size() - 1 is never
                // evaluated with a size of 0.
                const std::size_t End = std::min(Sums.find('\n', From), Sums.size() - 1);
                Lines += "    " + Sums.substr(From, End - From + 1);
                From = End + 1;
            }
        }
    }
    return Lines;
}

}  // namespace

std::string InfoBlock(const ImageInfo& Info) {
    // The leading line break makes the empty line that parts this block from the one before.
    std::string Block = "\nFile: " + EscapeControls(Info.File) + "\n";
    if (Info.Size) {
        Block += Format("Size: %lld bytes\n", static_cast<long long>(*Info.Size));
    }
    if (Info.Header) {
        Block += HeaderLines(*Info.Header);
    }
    if (Info.Release || Info.Unpublished) {
        Block += "Release: " + (Info.Release ? *Info.Release : std::string(UnpublishedText)) + "\n";
    }
    if (const Machines For = MachinesOfInfo(Info); !For.Names.empty()) {
        std::string Names;
        for (const std::string& Name : For.Names) {
            Names += (Names.empty() ? "" : ", ") + Name;
        }
        Block += "Machines: " + Names + (For.Note.empty() ? "" : " (" + For.Note + ")") + "\n";
    }
    // A file of slots reports its sums slot by slot, in place of top-level sums.
    Block += Info.Slots.empty() ? SumLines(Info) : SlotLines(Info);
    Block += std::string("Status: ") + VerdictWord(Info.Status);
    if (Info.Status == Verdict::Refused) {
        Block += ": " + EscapeControls(Info.Why.Message);
    }
    return Block + "\n";
}

}  // namespace quorvex

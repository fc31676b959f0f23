/*
 * Presents chip dumps as one interleaved image for reading: the stream holds the chips in lane
 * order, computes its size from their common size, and reads by fetching from each chip the rows a
 * request covers and interleaving them back into image order. Writing through it takes nothing, so
 * repairs go to the chips from Chips() one by one. The free functions check that chips were given
 * in the machine's byte order, and map the wrong sums of the made image back to the chips that
 * hold them.
 */
#include "engine/chips/chip_set_stream.h"
#include "engine/base/byte_order.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/base/errors.h"
#include "engine/chips/chips.h"
#include "engine/image/image_content.h"
#include "engine/image/os_header.h"

namespace quorvex {

namespace {

std::string ExpectedOrder(std::size_t ChipCount) {
    return ChipCount == 2 ? "HI, then LO" : "chip 0 first, then the others in their order";
}

// "1 0 3 2" for four chips, "1 0 3 2 5 4" for six.
std::string PairsReversed(std::size_t ChipCount) {
    std::string Order;
    for (std::size_t K = 0; K < ChipCount; ++K) {
        if (K != 0) {
            Order.push_back(' ');
        }
        Order.append(std::to_string(ExchangedInPair(K)));
    }
    return Order;
}

// Whether the chips given with each pair exchanged make an image whose sums are all right.
bool ExchangedPairsFit(std::span<const std::uint8_t> Image) {
    // An unknown start (no value) counts as not swapped, as does a known unswapped one.
    if (StartsSwapped(Image) != true) {
        return false;
    }
    // Swapped on a copy, so the caller's bytes stay as given.
    std::vector<std::uint8_t> Exchanged(Image.begin(), Image.end());
    SwapBytePairs(Exchanged);
    try {
        return DecideContentQuietly(Exchanged).AllRight();
    } catch (const ImageError&) {
        return false;  // no image the checks know, exchanged or not
    }
}

}  // namespace

void RequireMachineOrder(std::span<const std::uint8_t> Image, std::size_t ChipCount) {
    // Only a start known to be unswapped passes; a swapped start or one that cannot be told goes
    // on to raise.
    if (StartsSwapped(Image) == false) {
        return;
    }
    std::string Message =
        "The chips do not make an image in the machine's byte order (starting with 60 2E): "
        "give them " +
        ExpectedOrder(ChipCount) + ".";
    // The hint is added only when swapping every byte pair gives an image whose sums all check
    // out, not merely the right start.
    if (ExchangedPairsFit(Image)) {
        Message += ChipCount == 2 ? " They seem to be given in reverse (LO, then HI)."
                                  : " They seem to be given with each pair reversed (" +
                                        PairsReversed(ChipCount) + ").";
    }
    throw ImageError(Message);
}

std::size_t ChipHoldingByte(std::int64_t Offset, std::size_t ChipCount) {
    return PlaceInChips(Offset, ChipCount).Chip;
}

ChipBlame BlameChips(const ImageContent& Content, std::size_t ChipCount) {
    std::vector<bool> Wrong(ChipCount);
    ChipBlame Blame;
    for (const SumEntry& Sum : Content.Sums) {
        if (!Sum.Wrong()) {
            continue;
        }
        // A sum over a single lane covers every chip's bytes, so it is flagged rather than charged
        // to any one chip.
        if (Sum.LaneCount == 1) {
            Blame.SumOverEveryChip = true;
            continue;
        }
        // Each recorded offset marks the chip holding it; several offsets in one chip mark it
        // once, and the chips come out in ascending order.
        for (const std::int64_t At : Sum.At) {
            Wrong[ChipHoldingByte(At, ChipCount)] = true;
        }
    }
    for (std::size_t K = 0; K < ChipCount; ++K) {
        if (Wrong[K]) {
            Blame.Chips.push_back(K);
        }
    }
    return Blame;
}

ChipSetStream::ChipSetStream(std::vector<std::unique_ptr<ImageStream>> Chips)
    : Chips_(std::move(Chips)) {
    // With no chips the set has no size and no lane order.
    if (Chips_.empty()) {
        throw ImageError(NoChipText);
    }
}

std::int64_t ChipSetStream::Size() {
    std::vector<std::int64_t> Sizes;
    for (const auto& Chip : Chips_) {
        Sizes.push_back(Chip->Size());
    }
    std::int64_t Total = 0;
    // Raises rather than wrapping when the chip size times the chip count overflows 64 bits.
    if (__builtin_mul_overflow(CommonChipSize(Sizes), static_cast<std::int64_t>(Chips_.size()),
                               &Total)) {
        throw IntegerOverflowError();
    }
    return Total;
}

std::size_t ChipSetStream::ReadAt(std::int64_t Offset, std::span<std::uint8_t> Buffer) {
    // A negative offset or empty buffer reads nothing.
    if (Offset < 0 || Buffer.empty()) {
        return 0;
    }
    // Each chip gives the rows that the buffer touches; a chip that ends early cuts the read
    // off at the first image byte it lacks.
    const std::int64_t FirstRow = PlaceInChips(Offset, Chips_.size()).Offset;
    const std::int64_t LastRow =
        PlaceInChips(Offset + static_cast<std::int64_t>(Buffer.size()) - 1, Chips_.size()).Offset;
    // With 2 chips, Offset 3 and 4 bytes: image bytes 3 to 6 lie in rows 1 to 3, so 3 rows are
    // read from each chip.
    const auto Rows = static_cast<std::size_t>(LastRow - FirstRow + 1);
    std::vector<std::vector<std::uint8_t>> Lanes(Chips_.size(), std::vector<std::uint8_t>(Rows));
    std::vector<std::size_t> Delivered(Chips_.size());
    for (std::size_t K = 0; K < Chips_.size(); ++K) {
        Delivered[K] = ReadFullAt(*Chips_[K], FirstRow, Lanes[K]);
    }
    for (std::size_t P = 0; P < Buffer.size(); ++P) {
        const ChipPlace Place = PlaceInChips(Offset + static_cast<std::int64_t>(P), Chips_.size());
        // For byte 3 of that example, chip 1 row 1 is Lanes[1][0].
        const auto Row = static_cast<std::size_t>(Place.Offset - FirstRow);
        // Returns a short count at the first byte whose chip delivered fewer rows.
        if (Row >= Delivered[Place.Chip]) {
            return P;
        }
        Buffer[P] = Lanes[Place.Chip][Row];
    }
    return Buffer.size();
}

std::size_t ChipSetStream::WriteAt(std::int64_t, std::span<const std::uint8_t>) {
    return 0;
}

std::vector<ImageStream*> ChipSetStream::Chips() const {
    // The pointers are not owned and stay valid only while this stream holds its chips.
    std::vector<ImageStream*> Chips;
    for (const auto& Chip : Chips_) {
        Chips.push_back(Chip.get());
    }
    return Chips;
}

}  // namespace quorvex

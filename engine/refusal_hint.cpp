/*
 * Names what a refused file most likely is and gives the next command-line step for it.
 * KindOfRefused runs its tests in a fixed order and returns the first that matches, so an EmuTOS
 * marker outranks a chip's size. CommandLineHint turns that kind into one sentence.
 */
#include "engine/refusal_hint.h"

#include "engine/image_sizes.h"
#include "engine/os_header.h"
#include "engine/unsummed.h"

namespace quorvex {

std::optional<RefusedKind> KindOfRefused(std::span<const std::uint8_t> Start, std::int64_t Size) {
    if (HasEmuTosMarker(Start)) {
        return RefusedKind::EmuTos;
    }
    if (FindUnsummedImage(Start, Size)) {
        return RefusedKind::NoSum;
    }
    if (Size == SixChipSize || Size == 2 * SixChipSize || Size == 4 * SixChipSize) {
        return RefusedKind::ChipSize;
    }
    // A start that StartsSwapped rejects marks NotTos only in a nonempty file; an empty file gets
    // no kind at all.
    if (!StartsSwapped(Start) && Size > 0) {
        return RefusedKind::NotTos;
    }
    return std::nullopt;
}

std::string CommandLineHint(RefusedKind Kind) {
    switch (Kind) {
        case RefusedKind::EmuTos:
            return "EmuTOS keeps no control sum, so there is nothing to check or repair; --info "
                   "shows its header.";
        case RefusedKind::NoSum:
            return "TOS 1.x carries no control sum: --info shows what it holds, and --split "
                   "makes its chips.";
        case RefusedKind::ChipSize:
            return "This file has the size of one chip: check the chip files together with "
                   "--chips CHIP... (HI then LO, or 0 to 3), or compare them with their image "
                   "with --verify IMAGE CHIP....";
        case RefusedKind::NotTos:
            // NotTos leaves the switch and takes the shared return below.
            break;
    }
    return "This is not a TOS image: a TOS ROM image starts with 60 2E, or 2E 60 when it is "
           "byte-swapped.";
}

}  // namespace quorvex

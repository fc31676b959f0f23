/*
 * Guesses, from a refused file's first bytes and its size, what the file most likely is. It then
 * turns that Finding into a log sentence and a short name. The tests run in a fixed order and the
 * first match wins. An EmuTOS marker beats an unsummed image, which beats a chip-sized file, which
 * beats "not TOS".
 */
#include "engine/check/refusal_hint.h"

#include "engine/base/image_sizes.h"
#include "engine/image/os_header.h"
#include "engine/image/unsummed.h"

namespace quorvex {

std::optional<Finding> KindOfRefused(std::span<const std::uint8_t> Start, std::int64_t Size) {
    if (HasEmuTosMarker(Start)) {
        return Finding::EmuTos;
    }
    if (FindUnsummedImage(Start, Size)) {
        return Finding::NoSum;
    }
    if (Size == SixChipSize || Size == 2 * SixChipSize || Size == 4 * SixChipSize) {
        return Finding::ChipSize;
    }
    // Bytes that were not read tell nothing of what the file is.
    if (!Start.empty() && !StartsSwapped(Start)) {
        return Finding::NotTos;
    }
    // Nothing is returned when Start is empty or StartsSwapped holds for it, so the refusal
    // carries no kind.
    return std::nullopt;
}

std::string RefusalFinding(Finding Kind) {
    switch (Kind) {
        case Finding::EmuTos:
            return "EmuTOS keeps no control sum, so there is nothing to check or repair.";
        case Finding::NoSum:
            return "TOS 1.x carries no control sum.";
        case Finding::ChipSize:
            return "This file has the size of one chip.";
        // NotTos and the three findings below have no sentence of their own. They, and any value
        // outside the enumerators, get the not-a-TOS sentence.
        case Finding::NotTos:
        case Finding::ChipCountNeeded:
        case Finding::TwoReadings:
        case Finding::SumOverEveryChip:
            break;
    }
    return "This is not a TOS image: a TOS ROM image starts with 60 2E, or 2E 60 when it is "
           "byte-swapped.";
}

const char* FindingName(Finding Found) {
    switch (Found) {
        case Finding::EmuTos:
            return "emutos";
        case Finding::NoSum:
            return "nosum";
        case Finding::ChipSize:
            return "chip";
        case Finding::NotTos:
            return "nottos";
        case Finding::ChipCountNeeded:
            return "chipcount";
        case Finding::TwoReadings:
            return "readings";
        case Finding::SumOverEveryChip:
            // SumOverEveryChip, and any value outside the listed ones, yields "everychip".
            break;
    }
    return "everychip";
}

}  // namespace quorvex

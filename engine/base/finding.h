// What the engine found that a face may follow with a next step in its own words (an option of
// the command line, a control of the page): a refused file of a kind its bytes tell, a split
// that needs its number of chips, a file that fits two readings, a wrong sum over every chip.
// The engine's own texts say what was found and name no face's controls.
#pragma once

namespace quorvex {

enum class Finding {
    EmuTos,            // EmuTOS keeps no control sum
    NoSum,             // TOS 1.x: 192 KB, or 256 KB of major version 1
    ChipSize,          // a file of a chip's size: 32, 64 or 128 KB
    NotTos,            // it does not start 60 2E or 2E 60
    ChipCountNeeded,   // a split of an image whose one sum covers a region, with no chip count
    TwoReadings,       // a 512 KB TOS 2.x file whose bytes fit two readings
    SumOverEveryChip,  // a chip set's wrong sum covers every chip
};

}  // namespace quorvex

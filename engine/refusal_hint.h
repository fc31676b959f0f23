// What a refused file most likely is, from its size and its first bytes, so that the refusal
// can say what to do next: a chip, a TOS 1.x image, EmuTOS, or no TOS image at all.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quorvex {

enum class RefusedKind {
    EmuTos,    // EmuTOS keeps no control sum
    NoSum,     // TOS 1.x: 192 KB, or 256 KB of major version 1
    ChipSize,  // a file of a chip's size: 32, 64 or 128 KB
    NotTos,    // it does not start 60 2E or 2E 60
};

// Start holds the file's first bytes (48 at least where the file has them); nothing when the
// file is none of these.
std::optional<RefusedKind> KindOfRefused(std::span<const std::uint8_t> Start, std::int64_t Size);

// The next step, as the command line says it: "this is one chip: check the chips together
// with --chips ...".
std::string CommandLineHint(RefusedKind Kind);

}  // namespace quorvex

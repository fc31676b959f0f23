// What a refused file most likely is, from its size and its first bytes, and what its bytes
// show, in the engine's words; each face adds its own next step (engine/finding.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/base/finding.h"

namespace quorvex {

// How many of a file's first bytes tell its kind: the OS header and the EmuTOS marker.
inline constexpr std::size_t RefusalStartSize = 64;

// What a refused file most likely is, from Start, its first bytes (RefusalStartSize where the
// file has them), and its Size: EmuTos, NoSum, ChipSize or NotTos; nothing when it is none of these
// or when too few of its bytes were read to tell.
std::optional<Finding> KindOfRefused(std::span<const std::uint8_t> Start, std::int64_t Size);

// What the bytes of a refused file of Kind (one of KindOfRefused's) show, as one sentence:
// "TOS 1.x carries no control sum.".
std::string RefusalFinding(Finding Kind);

// The finding's name for the page: "emutos", "nosum", "chip", "nottos", "chipcount",
// "readings", "everychip".
const char* FindingName(Finding Found);

}  // namespace quorvex

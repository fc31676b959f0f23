// A verify's report: the read-backs of chips compared with the chips an image makes (what a
// split writes, or for one read-back the whole image in the machine's byte order), as the log's
// lines or as one JSON line per chip, for the command line and the page alike.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/check_outcome.h"
#include "engine/chip_verify.h"
#include "engine/log_sink.h"

namespace quorvex {

// Verifies Chips (1, 2, 4 or 6 read-backs, named ChipNames, in lane order) against Image
// (named ImageName) and logs the lines, or with Json one JSON object per chip. SumsCorrect when
// every chip is identical, SumsWrong when one differs; raises ImageError when Image has no such
// chips. The verdicts go to Verdicts when it is given.
CheckOutcome VerifyReadBack(std::span<const std::uint8_t> Image, const std::string& ImageName,
                            const std::vector<std::span<const std::uint8_t>>& Chips,
                            const std::vector<std::string>& ChipNames, bool Json, LogSink& Log,
                            std::vector<ChipVerdict>* Verdicts = nullptr);

// "chip LO", "chip 2", or "the read-back" of a whole image.
std::string ChipLabelOf(std::size_t Lane, std::size_t Count);

}  // namespace quorvex

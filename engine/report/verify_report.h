// A verify's report: the read-backs of chips compared with the chips an image makes (what a
// split writes, or for one read-back the whole image in the machine's byte order), as the log's
// lines or as one JSON line per chip, for the command line and the page alike.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/base/check_outcome.h"
#include "engine/base/log_sink.h"
#include "engine/chips/chip_verify.h"

namespace quorvex {

struct VerifyReport {
    // ChipsDiffer when a chip differs, else SumsWrong when a sum of the image is wrong, else
    // SumsCorrect.
    CheckOutcome Outcome;
    std::vector<ChipVerdict> Verdicts;  // in lane order
    std::vector<std::string> Labels;    // each verdict's: "chip LO", "chip 2", "the read-back"
    // The line of each wrong sum of the image itself, which the chips burnt from it carry.
    std::vector<std::string> WrongSumLines;
    // The whole verify in one line: "identical", or what is wrong, each differing chip named
    // with its file and its diagnosis: "chip LO (bad_lo.bin) differs: data line D3 stuck at 0".
    std::string Brief;
};

// Verifies Chips (1, 2, 4 or 6 read-backs, named ChipNames, in lane order) against Image
// (named ImageName) and logs the lines, or with Json one JSON object per chip. An image whose
// own sums are wrong is compared all the same, and a line says which of its sums is wrong.
// Raises ImageError when Image has no such chips.
VerifyReport VerifyReadBack(std::span<const std::uint8_t> Image, const std::string& ImageName,
                            const std::vector<std::span<const std::uint8_t>>& Chips,
                            const std::vector<std::string>& ChipNames, bool Json, LogSink& Log);

// A verify that could not compare, as one JSON object: {"file": File, "error": Error}.
std::string VerifyRefusalJson(const std::string& File, const std::string& Error);

}  // namespace quorvex

/*
 * Builds the --help text from parts in a fixed order: how the tool is called, what it does, the
 * option list, a command that lists the wrong or refused images, then the notes on chip files, 512
 * KB readings, switch-board slots, writing, examples and exit status. The usage lines, the option
 * list and the filter command come from cli/options.h. Only the prose around them is kept here, as
 * the two constants.
 */
#include "cli/help_text.h"

#include "cli/options.h"

namespace quorvex::cli {

namespace {

// Before the options, after how the tool is called (UsageLines): what it does.
constexpr std::string_view BeforeOptions =
    "\n"
    "Checks the CRC-16 control sums of 256 KB and 512 KB TOS ROM images and repairs\n"
    "wrong sums in place, printing the operation log.\n"
    "\n";

// After the options: the chip files, how files are written, examples and the exit status.
constexpr std::string_view AfterOptions =
    "\n"
    "Chip files hold the machine's byte order and are named in lane order. Two chips:\n"
    "<stem>_hi.bin (HI, the upper data lines) holds the even bytes, <stem>_lo.bin\n"
    "(LO) the odd bytes. Four chips: <stem>_0.bin to <stem>_3.bin, chip k holding\n"
    "bytes k, k+4, k+8, ... A 192 KB TOS 1.0x image has six: pair k (0 to 2) holds\n"
    "bytes 65536k to 65536k+65535, its even bytes in <stem>_hi<k>.bin and its odd\n"
    "bytes in <stem>_lo<k>.bin; join them in the order hi0 lo0 hi1 lo1 hi2 lo2.\n"
    "<stem> is the image's name without its last extension.\n"
    "\n"
    "A 512 KB TOS 2.x file is taken to hold a 256 KB image (twice, followed by fill,\n"
    "by another TOS 2.x image or by other data) when its first 256 KB have right lane\n"
    "sums, or its second half repeats the first but for a few bytes or begins with a\n"
    "TOS 2.x header, and has right lane sums; otherwise an ST-Book image when that\n"
    "sum is right; otherwise a 256 KB image still, when its second half is a copy or\n"
    "begins with a TOS 2.x header. What is decided from the bytes as read holds for\n"
    "every write of the run, and no write goes over a sum that is right.\n"
    "A file of 512 KB, 1, 2 or 4 MB whose slots of 256 or 512 KB each begin with a\n"
    "TOS header or are empty holds a switch board's images: each slot is checked,\n"
    "repaired and changed as the image it holds, after a line \"Slot 1 of 4, at\n"
    "offset 262144 (0x40000): ...\", and the verdict is over all slots.\n"
    "\n"
    "A command that writes files writes all of them or none: each is written whole\n"
    "and flushed under a temporary name first, and only then takes its name. Files\n"
    "are compared as files: one file twice in a set, or an output that is an input,\n"
    "is refused. A replaced file keeps its mode (and, for root, its owner).\n"
    "A file changed in place is changed whole or not at all: from its first write\n"
    "until its changes are flushed, Ctrl-C (SIGINT), SIGTERM and SIGHUP wait, and\n"
    "then end the run by the signal; a kill or a power cut between two writes\n"
    "leaves no sum half written, and the same command run again completes it (or,\n"
    "where the bytes no longer tell a 512 KB file's reading, refuses it and names\n"
    "both readings: --as completes it). A file that another program changed since\n"
    "it was read is not written.\n"
    "\n"
    "Examples:\n"
    "  quorvex-cli --info tos206.img\n"
    "  quorvex-cli --set-country fr tos206.img   # a French TOS 2.06, sums repaired\n"
    "  quorvex-cli --split tos206.img    # writes tos206_hi.bin and tos206_lo.bin\n"
    "  quorvex-cli --split --chip-size 27C020 tos206.img   # each 128 KB chip twice\n"
    "  quorvex-cli --split --chip-size 27C4096 --byte-order high-low tos404.img\n"
    "  quorvex-cli --split --format ihex tos206.img   # tos206_hi.hex, tos206_lo.hex\n"
    "  quorvex-cli --join joined.img tos306_0.bin tos306_1.bin tos306_2.bin \\\n"
    "                                tos306_3.bin\n"
    "  quorvex-cli --chips tos206_hi.bin tos206_lo.bin\n"
    "  quorvex-cli --swap tos404.img tos404_swapped.bin\n"
    "  quorvex-cli --verify tos206.img read_hi.bin read_lo.bin\n"
    "  quorvex-cli --diff tos206.img tos206_uk.img   # which chips to burn again\n"
    "  quorvex-cli --check --brief roms/*   # one line per file, then a summary\n"
    "  quorvex-cli --dry-run --set-country gb tos206.img   # says what it would write\n"
    "  quorvex-cli --split tos102.img    # six chips: tos102_hi0.bin ... tos102_lo2.bin\n"
    "\n"
    "Exit status: 0 when every image is fine (or was repaired, split or joined,\n"
    "every chip verified, or the two files of --diff are the same), 1 when --check,\n"
    "--info, --set-country, --set-video, --chips, --split or --join found a wrong\n"
    "sum, --verify a chip that differs or --diff two files that differ, 2 when an\n"
    "image failed, chips were given out of order, the command line was wrong or\n"
    "standard output could not be written. A dry run ends as the real run would.\n"
    "After a run of more than one file a summary goes to standard error:\n"
    "\"quorvex-cli: 30 files: 26 correct, 2 repaired, 1 wrong, 1 refused\".\n"
    "A refusal is followed on standard error by the next step where the file's\n"
    "bytes suggest one (one chip, TOS 1.x, EmuTOS, not a TOS image).\n";

}  // namespace

// Builds a new string on each call. The filter command is copied into a local string so that its
// line can be cut without changing the shared constant.
std::string HelpText() {
    // The list of the bad ones is one line too long for the terminal: cut after its pipe.
    std::string Filter(ListTheBadOnes);
    // find locates the first pipe followed by a space, and the +1 steps onto that space. The space
    // is replaced by a space, a backslash, a newline and six spaces, so the shell reads both lines
    // as one command. For "a | b" the result is "a | \" and then a line "      b". Only the first
    // pipe is cut, and the text must hold "| " for the cut to land after a pipe.
    Filter.replace(Filter.find("| ") + 1, 1, " \\\n      ");
    // The string_view parts are made std::string because operator+ has no overload that joins a
    // std::string with a string_view. From UsageLines() onward the sum is a std::string, so the
    // plain literals after it can be added. The filter line is indented by two spaces under its
    // heading.
    return UsageLines() + std::string(BeforeOptions) + OptionList() +
           "\nList the images that are wrong or " + "refused:\n  " + Filter + "\n" +
           std::string(AfterOptions);
}

}  // namespace quorvex::cli

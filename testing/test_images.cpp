// quorvex-test-images FOLDER: writes one image of every route, with right and wrong sums, for
// the tests that check images through a program from outside (the page's test in web/test).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "testing/image_builder.h"
#include "testing/temp_files.h"

namespace {

using quorvex::test::Bytes;
using quorvex::test::ImageSpec;
using quorvex::test::Layout;
using quorvex::test::MakeImage;
using quorvex::test::MakeRaw;

// A file name paired with the bytes written under it.
struct NamedImage {
    std::string Name;
    Bytes Content;
};

// Built with MakeRaw rather than MakeImage, so no sums are set; the marker lands at bytes 44 to
// 47.
Bytes EmuTos() {
    return quorvex::test::WithEmuTosMarker(MakeRaw(524288, {0x60, 0x2E, 4, 4}));
}

// Specs are positional: kind, minor, swapped, WrongSums. Bit k spoils lane k, or bit 0 spoils the
// single sum. So 5 spoils lanes 0 and 2 of tos306.img, 8 spoils lane 3 of the swapped one, and 2
// spoils lane 1 of tos206.img. The last entry repeats tos404.img's content under a name with
// non-ASCII bytes.
std::vector<NamedImage> Images() {
    return {
        {"tos404.img", MakeImage({Layout::Tos4, 4, false, 1})},
        {"tos404-ok.img", MakeImage({Layout::Tos4, 4, false, 0})},
        {"tos404-swapped.rom", MakeImage({Layout::Tos4, 4, true, 1})},
        {"stbook206.img", MakeImage({Layout::StBook, 6, false, 1})},
        {"tos206.img", MakeImage({Layout::TwoLane, 6, false, 2})},
        {"tos206-ok.img", MakeImage({Layout::TwoLane, 6, false, 0})},
        {"tos206-swapped.bin", MakeImage({Layout::TwoLane, 6, true, 0})},
        {"tos306.img", MakeImage({Layout::FourLane, 6, false, 5})},
        {"tos306-ok.img", MakeImage({Layout::FourLane, 6, false, 0})},
        {"tos306-swapped.img", MakeImage({Layout::FourLane, 6, true, 8})},
        {"emutos.img", EmuTos()},
        {"short.img", MakeRaw(196608, {0x60, 0x2E, 4, 4})},
        {"no-header.img", MakeRaw(524288, {0x60, 0x60, 4, 4})},
        {"tos104.img", MakeRaw(262144, {0x60, 0x2E, 1, 4})},
        {"T\xC3\xB6s 4.04 \xE2\x9C\x93.img", MakeImage({Layout::Tos4, 4, false, 1})},
    };
}

}  // namespace

int main(int Argc, char** Argv) {
    // Exits with status 2 unless FOLDER is the only argument.
    if (Argc != 2) {
        std::fputs("Usage: quorvex-test-images FOLDER\n", stderr);
        return 2;
    }
    for (const NamedImage& Image : Images()) {
        quorvex::test::WriteBytes(
            std::string(Argv[1]) + "/" + Image.Name,
            {reinterpret_cast<const char*>(Image.Content.data()), Image.Content.size()});
        // Each written name goes to standard output, one per line, in the table's order.
        std::puts(Image.Name.c_str());
    }
    return 0;
}

// Writes a face of the table of options to standard output: "bash" or "zsh" for the shell
// completion that the package installs, "manual" for the heads of the manual page's entries,
// "list" for the option list of --help and the Windows README, "synopsis" for the manual page's
// synopsis of the forms of a call.
#include <iostream>
#include <string_view>

#include "cli/option_faces.h"
#include "cli/options.h"

int main(int argc, char** argv) {
    const std::string_view Face = argc == 2 ? argv[1] : "";
    if (Face == "bash") {
        std::cout << quorvex::cli::BashCompletion();
    } else if (Face == "zsh") {
        std::cout << quorvex::cli::ZshCompletion();
    } else if (Face == "manual") {
        std::cout << quorvex::cli::ManualHeadings();
    } else if (Face == "list") {
        std::cout << quorvex::cli::OptionList();
    } else if (Face == "synopsis") {
        std::cout << quorvex::cli::ManualSynopsis();
    } else {
        std::cerr << "usage: quorvex-option-faces bash|zsh|manual|list|synopsis\n";
        return 2;
    }
    std::cout.flush();
    return std::cout ? 0 : 2;
}

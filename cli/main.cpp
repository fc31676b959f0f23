#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
    const std::vector<std::string> Args(argv + 1, argv + argc);
    return quorvex::cli::Run(Args, std::cout, std::cerr);
}

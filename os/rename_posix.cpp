// The rename that refuses to replace, on POSIX systems without one of their own.
#include "os/io_posix.h"

namespace quorvex::posix {

int RenameNoReplace(const std::string& From, const std::string& To) {
    return RenameByLink(From, To);
}

}  // namespace quorvex::posix

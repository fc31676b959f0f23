// What a new file does to a file already at its path.
#pragma once

namespace quorvex {

enum class ExistingFile {
    Replace,  // a file already at the path is replaced
    Keep,     // a file, link or anything else already at the path stays, and the write fails
};

}  // namespace quorvex

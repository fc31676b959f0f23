/*
 * Encodes Text in the system's character set, then writes it as log.txt in the current directory.
 */
#include "ui/model/files/log_file.h"

#include "files/new_file.h"
#include "ui/model/files/current_directory.h"

namespace quorvex {

void SaveLogFile(std::u16string_view Text) {
    const std::string Path = LogFilePath(CurrentDirectory(), DirectorySeparator());
    WriteNewFile(Path, EncodeLogFile(Text, SystemLogCharset()), ExistingFile::Replace);
}

}  // namespace quorvex

// Every failure of the checking engine is an Exception carrying the text the user sees.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "engine/base/finding.h"

namespace quorvex {

// The reason given for a folder entry that is not a file (a FIFO, a device, a socket) where a
// file's bytes are read or replaced.
inline constexpr const char* NotRegularText = "Not a regular file";

// The reason given when another program's lock keeps a file from being opened or replaced.
inline constexpr const char* InUseText = "The file is in use by another program";

// The refusal to write a file whose size or time of change is not what it was when it was read.
inline constexpr const char* FileChangedText = "The file changed while it was being checked";

// The refusal of a file that holds fewer bytes than its size says, when it is read.
inline constexpr const char* ShortReadText = "Error reading file!";

// The refusal of a file of any size but the two that the check takes.
inline constexpr const char* UnsupportedSizeText =
    "Unsupported file size. Only 512 KB and 256 KB images are supported.";

// The refusal of an image whose version and size match no route of the check.
inline constexpr const char* UnsupportedRouteText = "Unsupported TOS version or file size!";

// The refusal of a chip set without a chip.
inline constexpr const char* NoChipText = "No chip given.";

class Exception : public std::exception {
  public:
    explicit Exception(std::string Message)
        : Message_(std::move(Message)), WithoutFile_(Message_) {}
    const char* what() const noexcept override { return Message_.c_str(); }
    const std::string& Message() const noexcept { return Message_; }
    // The one file that the message names, empty when it names none, and the message without
    // that name, for a line that names the file already.
    const std::string& NamedFile() const noexcept { return File_; }
    const std::string& WithoutFile() const noexcept { return WithoutFile_; }

  protected:
    Exception(std::string Message, std::string File, std::string WithoutFile)
        : Message_(std::move(Message)),
          File_(std::move(File)),
          WithoutFile_(std::move(WithoutFile)) {}

  private:
    std::string Message_;
    std::string File_;
    std::string WithoutFile_;
};

// An index outside its array, or a value that does not fit the type it is stored in.
class RangeCheckError : public Exception {
  public:
    RangeCheckError() : Exception("Range check error") {}
};

class IntegerOverflowError : public Exception {
  public:
    IntegerOverflowError() : Exception("Integer overflow") {}
};

// An image that cannot be checked: wrong size, short read, EmuTOS, unknown layout. Found, when
// given, is what a face may follow with a next step of its own.
class ImageError : public Exception {
  public:
    using Exception::Exception;
    ImageError(std::string Message, Finding Found) : Exception(std::move(Message)), Found_(Found) {}
    std::optional<Finding> Found() const noexcept { return Found_; }

  private:
    std::optional<Finding> Found_;
};

class FileOpenError : public Exception {
  public:
    FileOpenError(const std::string& Path, const std::string& SystemText);
};

// A file that could not be opened for want of what the system lends a process (descriptors,
// memory), not for anything of the file: a run that opens fewer files at once may open it.
class ResourceShortageError : public FileOpenError {
  public:
    using FileOpenError::FileOpenError;
};

class FileCreateError : public Exception {
  public:
    FileCreateError(const std::string& Path, const std::string& SystemText);
};

// "Stream write error", with ": " and the system's text when the system names a cause.
class StreamWriteError : public Exception {
  public:
    explicit StreamWriteError(const std::string& SystemText = {});
};

// The system's description of a failure without trailing full stops, blanks or line breaks.
std::string TrimSystemText(std::string Text);

}  // namespace quorvex

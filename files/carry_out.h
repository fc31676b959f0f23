// A change carried out on disk in the one durability order of every command that writes, or
// printed for a dry run with the one printer.
#pragma once

#include <span>

#include "engine/base/image_stream.h"
#include "engine/base/log_sink.h"
#include "engine/check/change.h"
#include "files/new_file.h"

namespace quorvex {

// Carries out Planned: its notes; then its new files, each written whole under a temporary and
// flushed before any of them takes its name, every name taken before the folders are flushed
// (WriteNewFiles, with IfExists), each told by its line; then its in-place regions into Open,
// each file's in their order, each after those before it are on stable storage, and the
// success line. A dry run checks the new files' paths as the write would, and says what it
// would write into each file, new or open; it writes nothing. The lines that the change tells
// after it are the caller's (RunChange).
void CarryOut(const Change& Planned, std::span<ImageStream* const> Open, ExistingFile IfExists,
              LogSink& Log);

}  // namespace quorvex

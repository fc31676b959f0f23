// The file-system name of a path that the window holds as text.
#pragma once

#include <QString>
#include <string>

namespace quorvex {

// The bytes that name Path on this system, for the engine's file API. The toolkit decodes a
// name that is not valid UTF-8 with replacement characters, which no encoding undoes; such a
// name is found again among its folder's entries, and kept as encoded when none or several
// of them match.
std::string LocalFileName(const QString& Path);

}  // namespace quorvex

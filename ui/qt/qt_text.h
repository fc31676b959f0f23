// The model's texts are UTF-8; Qt's are UTF-16.
#pragma once

#include <QString>

#include <string_view>

namespace quorvex {

inline QString ToQString(std::string_view Text) {
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

}  // namespace quorvex

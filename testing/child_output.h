// What a child process wrote into a pipe, for the tests that start programs.
#pragma once

#include <unistd.h>

#include <string>

namespace quorvex::test {

// Everything readable from Descriptor until its writers have closed it; closes Descriptor.
inline std::string ReadToEnd(int Descriptor) {
    std::string Text;
    char Buffer[4096];
    for (ssize_t Count; (Count = ::read(Descriptor, Buffer, sizeof Buffer)) > 0;) {
        Text.append(Buffer, static_cast<std::size_t>(Count));
    }
    ::close(Descriptor);
    return Text;
}

}  // namespace quorvex::test

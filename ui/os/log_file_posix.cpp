// log.txt on POSIX file systems.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/image_stream.h"
#include "core/os/io_posix.h"
#include "ui/log_file.h"

namespace quorvex {

namespace {

using posix::SystemText;

// Closes the descriptor on every path; a failed close of a written file is a write error.
class OpenFile : public ByteSink {
  public:
    explicit OpenFile(int Descriptor) : Descriptor_(Descriptor) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() override {
        if (Descriptor_ >= 0) {
            ::close(Descriptor_);
        }
    }
    int Descriptor() const { return Descriptor_; }

    std::size_t Write(std::span<const std::uint8_t> Bytes) override {
        return posix::WriteSome(Descriptor_, Bytes);
    }

    void Close() {
        const int Descriptor = Descriptor_;
        Descriptor_ = -1;
        if (::close(Descriptor) != 0) {
            throw StreamWriteError(SystemText(errno));
        }
    }

  private:
    int Descriptor_;
};

// The directory of a process whose current directory was removed is still known to the
// kernel; its former path names the place in the error that follows.
std::string RemovedDirectoryPath() {
    std::vector<char> Buffer(4096);
    const ssize_t Length = ::readlink("/proc/self/cwd", Buffer.data(), Buffer.size());
    if (Length <= 0 || static_cast<std::size_t>(Length) >= Buffer.size()) {
        return ".";
    }
    std::string Path(Buffer.data(), static_cast<std::size_t>(Length));
    constexpr std::string_view DeletedMark = " (deleted)";
    if (Path.ends_with(DeletedMark)) {
        Path.resize(Path.size() - DeletedMark.size());
    }
    return Path;
}

}  // namespace

char DirectorySeparator() {
    return '/';
}

std::string CurrentDirectory() {
    std::vector<char> Buffer(256);
    while (::getcwd(Buffer.data(), Buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return RemovedDirectoryPath();
        }
        Buffer.resize(Buffer.size() * 2);
    }
    return Buffer.data();
}

void WriteNewFile(const std::string& Path, std::string_view Bytes) {
    // Opened without truncation and emptied only once it is locked: a file that cannot be
    // opened or that another program holds keeps its content.
    OpenFile File(::open(Path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (File.Descriptor() < 0) {
        throw FileCreateError(Path, SystemText(errno));
    }
    if (::flock(File.Descriptor(), LOCK_EX | LOCK_NB) != 0 ||
        ::ftruncate(File.Descriptor(), 0) != 0) {
        throw FileCreateError(Path, SystemText(errno));
    }
    WriteBuffer(File, AsBytes(Bytes));
    File.Close();
}

}  // namespace quorvex

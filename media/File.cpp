// Opening a named file for the reader: regular files only, checked before and after opening,
// and never in a way that could block (a FIFO) or reach anything but the file itself. Several
// files are read as one source: a film in parts, or the titles of one disc.
#include "media/ByteSource.h"
#include "media/Reader.h"
#include "text/Translate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace media {
namespace {

class FdSource final : public ByteSource {
  public:
    FdSource(int fd, std::int64_t size) : m_fd(fd), m_size(size) {}
    ~FdSource() override { ::close(m_fd); }
    FdSource(const FdSource &) = delete;
    FdSource &operator=(const FdSource &) = delete;

    std::int64_t Read(std::uint8_t *buffer, std::size_t size) override {
        for (;;) {
            const ssize_t got = ::pread(m_fd, buffer, size, m_position);
            if (got >= 0) {
                m_position += got;
                return got;
            }
            if (errno != EINTR) {
                return -errno;
            }
        }
    }
    bool Seek(std::int64_t position) override {
        if (position < 0 || position > m_size) {
            return false;
        }
        m_position = position;
        return true;
    }
    std::int64_t Position() const override { return m_position; }
    std::int64_t Size() const override { return m_size; }

  private:
    int m_fd;
    std::int64_t m_size;
    std::int64_t m_position = 0;
};

[[noreturn]] void FailSystem(const std::string &path, int error) {
    const std::string name = "\"" + path + "\"";
    if (error == ENOENT || error == ENOTDIR) {
        // TRANSLATORS: %1 is a file's name, already in double quotes.
        throw ReadError(Cause::Missing, text::Say("%1 does not exist.", {text::Verbatim(name)}));
    }
    throw ReadError(Cause::Unreadable,
                    // TRANSLATORS: %1 is a file's name, already in double quotes; %2 is the
                    // system's reason.
                    text::Say("%1 could not be read: %2.",
                              {text::Verbatim(name), text::Verbatim(std::strerror(error))}));
}

[[noreturn]] void FailNotRegular(const std::string &path) {
    throw ReadError(Cause::NotRegular,
                    // TRANSLATORS: %1 is a file's name, already in double quotes. A regular file:
                    // not a folder, a device or the like.
                    text::Say("%1 is not a regular file.", {text::Verbatim("\"" + path + "\"")}));
}

}  // namespace

FileInfo ReadFile(const std::string &path, const Limits &limits, ReadStats *stats) {
    if (path.empty()) {
        throw ReadError(Cause::Missing, text::Say("An empty file name names no file."));
    }
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) {
        FailSystem(path, errno);
    }
    if (!S_ISREG(before.st_mode)) {
        FailNotRegular(path);
    }
    // Non-blocking so that a FIFO swapped in after the check cannot hold the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        FailSystem(path, errno);
    }
    struct stat after {};
    if (::fstat(fd, &after) != 0) {
        const int error = errno;
        ::close(fd);
        FailSystem(path, error);
    }
    if (!S_ISREG(after.st_mode)) {
        ::close(fd);
        FailNotRegular(path);
    }
    FdSource source(fd, after.st_size);
    return ReadSource(source, path, limits, stats);
}

Sources ReadFiles(const std::vector<std::string> &paths, const Limits &limits) {
    Sources sources;
    for (const auto &path : paths) {
        sources.files.push_back(ReadFile(path, limits));
        sources.microseconds += sources.files.back().microseconds;
        sources.estimated = sources.estimated || sources.files.back().estimated;
    }
    return sources;
}

}  // namespace media

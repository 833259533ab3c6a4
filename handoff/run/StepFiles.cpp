#include "handoff/run/StepFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <string>

#include "handoff/run/RunError.h"
#include "handoff/run/StepWords.h"

namespace handoff {

namespace {

// How much is copied between two looks at the cancel.
constexpr std::size_t kCopyChunk = std::size_t{16} << 20;

// Copies up to `count` bytes in the kernel where it can; answers the bytes copied, 0 at the
// input's end, or -1 with errno.
ssize_t CopyChunk(int from, int to, std::size_t count) {
    const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, count, 0);
    if (copied >= 0 ||
        (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)) {
        return copied;
    }
    // Another file system, or one that cannot: through a buffer.
    static thread_local char buffer[1 << 16];
    const ssize_t got = ::read(from, buffer, std::min(count, sizeof buffer));
    if (got <= 0) {
        return got;
    }
    for (ssize_t done = 0; done < got;) {
        const ssize_t written = ::write(to, buffer + done, static_cast<std::size_t>(got - done));
        if (written < 0 && errno != EINTR) {
            return -1;
        }
        done += written < 0 ? 0 : written;
    }
    return got;
}

}  // namespace

StandardFiles::StandardFiles(const std::filesystem::path &dir, const Step &step) {
    if (!step.standardInput.empty()) {
        m_input = ::open((dir / step.standardInput).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (m_input < 0) {
            throw RunError(StandardFileFailure(step, step.standardInput, errno));
        }
    }
    if (!step.standardOutput.empty()) {
        // A new file: what an earlier run left there was removed before.
        m_output = ::open((dir / step.standardOutput).c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (m_output < 0) {
            const int error = errno;
            Close();
            throw RunError(StandardFileFailure(step, step.standardOutput, error));
        }
    }
}

StandardFiles::~StandardFiles() {
    Close();
}

void StandardFiles::Close() noexcept {
    for (int *fd : {&m_input, &m_output}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

bool NothingToAdd(const std::filesystem::path &dir, const Step &step) {
    if (step.addsFrom.empty()) {
        return false;
    }
    std::ifstream in(dir / step.addsFrom, std::ios::binary);
    if (!in) {
        return false;  // the tool says what is wrong with it
    }
    for (char c = 0; in.get(c);) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return !in.bad();
}

void CopyThrough(const Step &step, const StandardFiles &files, const CancelToken &cancel,
                 std::optional<std::uint64_t> fileSizeLimit) {
    struct stat input {};
    if (::fstat(files.Input(), &input) != 0) {
        throw RunError(CopyFailure(step, errno));
    }
    if (fileSizeLimit && static_cast<std::uint64_t>(input.st_size) > *fileSizeLimit) {
        throw RunError(CopyFailure(step, EFBIG));
    }
    while (!cancel.Cancelled()) {
        const ssize_t copied = CopyChunk(files.Input(), files.Output(), kCopyChunk);
        if (copied == 0) {
            return;
        }
        if (copied < 0 && errno != EINTR) {
            throw RunError(CopyFailure(step, errno));
        }
    }
}

}  // namespace handoff

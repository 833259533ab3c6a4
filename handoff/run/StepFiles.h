#pragma once

// The files a step's tool reads and writes as its standard input and output, opened by the
// runner before the tool starts (so that a missing input says so, rather than passing for a
// program that could not start), and the copy of the one to the other when the tool has
// nothing to add.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "handoff/run/Step.h"
#include "handoff/run/Subprocess.h"

namespace handoff {

class StandardFiles {
  public:
    // Opens the step's standard input for reading and creates its standard output, inside
    // `dir`; throws RunError. A step without them holds none (-1).
    StandardFiles(const std::filesystem::path &dir, const Step &step);
    ~StandardFiles();
    StandardFiles(const StandardFiles &) = delete;
    StandardFiles &operator=(const StandardFiles &) = delete;

    int Input() const { return m_input; }
    int Output() const { return m_output; }

  private:
    void Close() noexcept;

    int m_input = -1;
    int m_output = -1;
};

// The step's `addsFrom` file exists and holds nothing but white space.
bool NothingToAdd(const std::filesystem::path &dir, const Step &step);

// The standard input copied to the standard output whole, or until the cancel (the caller
// looks). Throws RunError: a failed read or write, or an input larger than `fileSizeLimit`,
// which a tool would have met too.
void CopyThrough(const Step &step, const StandardFiles &files, const CancelToken &cancel,
                 std::optional<std::uint64_t> fileSizeLimit);

}  // namespace handoff

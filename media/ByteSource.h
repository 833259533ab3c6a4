#pragma once
// Where the reader takes its bytes from: a file we opened ourselves, or memory (fuzzing).
// libavformat only ever sees these bytes, never a name it could open.
#include <cstddef>
#include <cstdint>
#include <span>

namespace media {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Up to size bytes at the current position: the count read, 0 at the end, or -errno.
    virtual std::int64_t Read(std::uint8_t *buffer, std::size_t size) = 0;
    // Moves to an absolute position; false when it lies outside the source.
    virtual bool Seek(std::int64_t position) = 0;
    virtual std::int64_t Position() const = 0;
    virtual std::int64_t Size() const = 0;
};

class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    std::int64_t Read(std::uint8_t *buffer, std::size_t size) override;
    bool Seek(std::int64_t position) override;
    std::int64_t Position() const override { return m_position; }
    std::int64_t Size() const override { return static_cast<std::int64_t>(m_bytes.size()); }

  private:
    std::span<const std::uint8_t> m_bytes;
    std::int64_t m_position = 0;
};

}  // namespace media

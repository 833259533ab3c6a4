// Bytes from memory, for the fuzz target and the tests: needs no libavformat, so it lives with
// the part of the reader every program links.
#include "media/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace media {

std::int64_t MemorySource::Read(std::uint8_t *buffer, std::size_t size) {
    const auto left = static_cast<std::size_t>(Size() - m_position);
    const std::size_t count = std::min(size, left);
    std::memcpy(buffer, m_bytes.data() + m_position, count);
    m_position += static_cast<std::int64_t>(count);
    return static_cast<std::int64_t>(count);
}

bool MemorySource::Seek(std::int64_t position) {
    if (position < 0 || position > Size()) {
        return false;
    }
    m_position = position;
    return true;
}

}  // namespace media

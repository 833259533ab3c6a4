// Fuzzes the media reader on arbitrary bytes: every input ends in a ReadError or in a result
// that holds together, never in a crash, a hang or reading past the bounds.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "media/ByteSource.h"
#include "media/Reader.h"

namespace {

[[noreturn]] void Fail(const char *what) {
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    media::Limits limits;
    limits.maxBytesRead = 4'000'000;
    limits.maxSeconds = 3;
    media::ReadStats stats;
    media::MemorySource source(std::span<const std::uint8_t>(data, size));
    try {
        const media::FileInfo info = media::ReadSource(source, "input", limits, &stats);
        if (info.microseconds <= 0)
            Fail("a result without a running time");
        for (const auto &audio : info.audio) {
            if (audio.codec.empty())
                Fail("an audio stream without a codec name");
            if ((audio.channels && *audio.channels <= 0) || (audio.bitrate && *audio.bitrate <= 0))
                Fail("a stated channel count or bitrate that is not positive");
        }
        (void)media::ClockText(info.microseconds);
    } catch (const media::ReadError &error) {
        if (error.what()[0] != '"')
            Fail("a sentence that does not name the input");
    }
    if (stats.bytesRead > limits.maxBytesRead)
        Fail("read past the byte bound");
    return 0;
}

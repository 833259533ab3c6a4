// Fuzzes what the DVD subtitle pictures read back from the files their tools wrote: ASS scripts,
// ffmpeg's framecrc lists and Targa frames. Every input ends in a span list, a picture, or a
// std::runtime_error; spans lie inside the picture's running time in order, and a picture
// inside its frame.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "handoff/SubtitlePictures.h"
#include "handoff/SubtitleSpans.h"

namespace {

constexpr std::int64_t kPictureMs = 7200000;

[[noreturn]] void Fail(const char *what) {
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

void CheckSpans(const std::vector<handoff::Span> &spans) {
    std::int64_t before = 0;
    for (const handoff::Span &span : spans) {
        if (span.startMs < before || span.endMs <= span.startMs || span.endMs > kPictureMs) {
            Fail("a span out of order or outside the picture");
        }
        before = span.endMs;
    }
}

void Picture(std::string_view bytes) {
    handoff::Frame frame;
    try {
        frame = handoff::ReadTarga(bytes);
    } catch (const std::runtime_error &) {
        return;
    }
    if (frame.pixels.size() != static_cast<std::size_t>(frame.width) * frame.height) {
        Fail("a frame whose pixels are not its size");
    }
    const handoff::Subpicture picture = handoff::ReduceToFourColours(frame);
    if (!picture.png.empty() &&
        (picture.x < 0 || picture.y % 2 != 0 || picture.x + picture.width > frame.width ||
         picture.y + picture.height > frame.height)) {
        Fail("a picture outside its frame");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            CheckSpans(handoff::AssDialogueSpans(bytes, kPictureMs).spans);
            break;
        case 1:
            CheckSpans(handoff::DecodedSpans(bytes, kPictureMs));
            break;
        default:
            Picture(bytes);
            break;
    }
    return 0;
}

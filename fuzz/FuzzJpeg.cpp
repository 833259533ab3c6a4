// Fuzzes the JPEG decoder on mutated pictures: every input ends in a JpegError or in a valid
// 24-bit image (a 32-bit one for parts), never in a crash, an abort or an exit() from inside
// libjpeg.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QImage>

#include "platform/jpeg/JpegDecoder.h"

namespace {

bool decoding = false;
volatile unsigned pixelSum;  // keeps the pixel reads from being optimised away

// libjpeg's stock error handler ends the process; ours must never let it. libFuzzer's own
// exit() at the end of a run happens outside a decode and passes.
void ExitWhileDecoding() {
    if (decoding) {
        std::fprintf(stderr, "property failed: exit() called while decoding\n");
        std::abort();
    }
}

[[noreturn]] void Fail(const char *what) {
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    std::atexit(ExitWhileDecoding);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // fromRawData: no copy, so a read past the end of the input is caught by AddressSanitizer.
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    decoding = true;
    try {
        const QImage image = DecodeJpeg(bytes);
        decoding = false;
        if (image.isNull() || image.format() != QImage::Format_RGB888)
            Fail("a decoded picture is not a 24-bit image");
        if (image.width() < 1 || image.height() < 1 || image.width() > 16384 ||
            image.height() > 16384)
            Fail("a decoded picture has impossible dimensions");
        // Touch every row so a short buffer shows up under AddressSanitizer.
        unsigned sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            const uchar *line = image.constScanLine(y);
            for (int x = 0; x < image.width() * 3; ++x)
                sum += line[x];
        }
        pixelSum = sum;
    } catch (const JpegError &error) {
        decoding = false;
        if (error.what()[0] == '\0')
            Fail("a JpegError without a message");
    }
    // The part decoder, as the picture controls use it: half scale and a corner at full scale.
    for (const int scale : {4, 8}) {
        decoding = true;
        try {
            const QImage part = DecodeJpegPart(bytes, scale, QSize(64, 48));
            decoding = false;
            if (!part.isNull() &&
                (part.format() != QImage::Format_RGB32 || part.width() > 64 || part.height() > 48))
                Fail("a decoded part is not a 32-bit image of at most the asked size");
            unsigned sum = 0;
            for (int y = 0; y < part.height(); ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(part.constScanLine(y));
                for (int x = 0; x < part.width(); ++x)
                    sum += line[x];
            }
            pixelSum = sum;
        } catch (const JpegError &error) {
            decoding = false;
            if (error.what()[0] == '\0')
                Fail("a JpegError without a message");
        }
    }
    decoding = false;
    return 0;
}

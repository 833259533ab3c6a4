#include "platform/jpeg/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace {

constexpr JDIMENSION kMaxSide = 16384;
constexpr qint64 kMaxDecodedBytes = qint64{256} * 1024 * 1024;
// libjpeg's own buffers: a progressive picture keeps all its coefficients until the end.
constexpr long kMaxWorkMemory = 512L * 1024 * 1024;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's default ends the process; ours returns to the setjmp of the running step.
[[noreturn]] void LeaveDecoder(j_common_ptr info) {
    auto *errors = reinterpret_cast<ErrorManager *>(info->err);
    errors->pub.format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings (corrupt or missing data) are counted, never printed.
void CountWarning(j_common_ptr info, int level) {
    if (level < 0) {
        ++info->err->num_warnings;
    }
}

void PrintNothing(j_common_ptr) {}

// Everything libjpeg touches lives here. The steps that call libjpeg hold no object with a
// destructor, so a longjmp out of libjpeg skips no cleanup; this destructor does it instead.
struct Decompressor {
    jpeg_decompress_struct info{};
    ErrorManager errors{};

    Decompressor() {
        info.err = jpeg_std_error(&errors.pub);
        errors.pub.error_exit = LeaveDecoder;
        errors.pub.emit_message = CountWarning;
        errors.pub.output_message = PrintNothing;
    }
    ~Decompressor() { jpeg_destroy_decompress(&info); }  // safe even if never created
    Decompressor(const Decompressor &) = delete;
    Decompressor &operator=(const Decompressor &) = delete;
};

// Reads the header and chooses the output: RGB straight from libjpeg where it can convert,
// otherwise grey or CMYK samples that PixelsToRgb turns into RGB.
bool ReadHeader(Decompressor *d, const unsigned char *bytes, unsigned long size) {
    if (setjmp(d->errors.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&d->info);
    d->info.mem->max_memory_to_use = kMaxWorkMemory;
    jpeg_mem_src(&d->info, const_cast<unsigned char *>(bytes), size);
    jpeg_read_header(&d->info, TRUE);
    switch (d->info.jpeg_color_space) {
        case JCS_GRAYSCALE:
            d->info.out_color_space = JCS_GRAYSCALE;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            d->info.out_color_space = JCS_CMYK;
            break;
        default:
            d->info.out_color_space = JCS_RGB;
            break;
    }
    d->info.scale_num = 1;
    d->info.scale_denom = 1;
    jpeg_calc_output_dimensions(&d->info);
    return true;
}

// Adobe's CMYK pictures store inverted inks: there a stored 255 means no ink.
inline uchar InkToLight(unsigned ink, unsigned black, bool inverted) {
    if (!inverted) {
        ink = 255 - ink;
        black = 255 - black;
    }
    return static_cast<uchar>((ink * black + 127) / 255);
}

void PixelsToRgb(const jpeg_decompress_struct &info, const JSAMPLE *in, uchar *out) {
    const int n = info.output_components;
    for (JDIMENSION x = 0; x < info.output_width; ++x, in += n, out += 3) {
        switch (info.out_color_space) {
            case JCS_GRAYSCALE:
                out[0] = out[1] = out[2] = in[0];
                break;
            case JCS_CMYK:
                out[0] = InkToLight(in[0], in[3], info.saw_Adobe_marker);
                out[1] = InkToLight(in[1], in[3], info.saw_Adobe_marker);
                out[2] = InkToLight(in[2], in[3], info.saw_Adobe_marker);
                break;
            default:
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                break;
        }
    }
}

bool ReadPixels(Decompressor *d, uchar *bits, qsizetype bytesPerLine) {
    if (setjmp(d->errors.jump) != 0) {
        return false;
    }
    const JDIMENSION width = d->info.output_width;
    const JDIMENSION height = d->info.output_height;
    jpeg_start_decompress(&d->info);
    const int minComponents = d->info.out_color_space == JCS_GRAYSCALE ? 1
                              : d->info.out_color_space == JCS_CMYK    ? 4
                                                                       : 3;
    if (d->info.output_width != width || d->info.output_height != height ||
        d->info.output_components < minComponents) {
        std::snprintf(d->errors.message, sizeof d->errors.message,
                      "JPEG output differs from its header");
        return false;
    }
    JSAMPARRAY row =
        d->info.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&d->info), JPOOL_IMAGE,
                                  width * static_cast<JDIMENSION>(d->info.output_components), 1);
    while (d->info.output_scanline < height) {
        uchar *line = bits + bytesPerLine * d->info.output_scanline;
        if (jpeg_read_scanlines(&d->info, row, 1) != 1) {
            std::snprintf(d->errors.message, sizeof d->errors.message, "JPEG data stopped early");
            return false;
        }
        PixelsToRgb(d->info, row[0], line);
    }
    jpeg_finish_decompress(&d->info);
    return true;
}

}  // namespace

QImage DecodeJpeg(const QByteArray &data) {
    Decompressor d;
    if (!ReadHeader(&d, reinterpret_cast<const unsigned char *>(data.constData()),
                    static_cast<unsigned long>(data.size()))) {
        throw JpegError(d.errors.message);
    }
    const JDIMENSION width = d.info.output_width;
    const JDIMENSION height = d.info.output_height;
    if (width > kMaxSide || height > kMaxSide || qint64{width} * height * 3 > kMaxDecodedBytes) {
        throw JpegError("JPEG picture too large: " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels");
    }
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB888);
    if (image.isNull()) {
        throw JpegError("Not enough memory for a " + std::to_string(width) + " x " +
                        std::to_string(height) + " JPEG picture");
    }
    if (!ReadPixels(&d, image.bits(), image.bytesPerLine())) {
        throw JpegError(d.errors.message);
    }
    return image;
}

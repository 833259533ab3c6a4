#include "platform/jpeg/JpegDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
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

#if !defined(JCS_EXTENSIONS) || !defined(LIBJPEG_TURBO_VERSION)
#error "libjpeg-turbo (with its extended colour spaces and cropping) is required"
#endif

// Rows handed to libjpeg per call: enough for one whole iMCU row at any sampling.
constexpr int kRowsPerCall = 16;

// 0xffRRGGBB words in memory order, as QImage::Format_RGB32 holds them.
constexpr J_COLOR_SPACE kRgb32Space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

enum class Output { Rgb888, Rgb32 };

// Reads the header and chooses the output: libjpeg converts colour and grey pictures itself;
// CMYK/YCCK pictures come out as CMYK samples that CmykToRgb turns into RGB. `scaleNum` is
// libjpeg's DCT scaling in eighths (8 = full size).
bool ReadHeader(Decompressor *d, const unsigned char *bytes, unsigned long size, Output output,
                unsigned scaleNum) {
    if (setjmp(d->errors.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&d->info);
    d->info.mem->max_memory_to_use = kMaxWorkMemory;
    jpeg_mem_src(&d->info, const_cast<unsigned char *>(bytes), size);
    jpeg_read_header(&d->info, TRUE);
    if (d->info.jpeg_color_space == JCS_CMYK || d->info.jpeg_color_space == JCS_YCCK) {
        d->info.out_color_space = JCS_CMYK;
    } else {
        d->info.out_color_space = output == Output::Rgb32 ? kRgb32Space : JCS_RGB;
    }
    d->info.scale_num = scaleNum;
    d->info.scale_denom = 8;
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

void CmykToRgb(const jpeg_decompress_struct &info, const JSAMPLE *in, uchar *out, int width,
               Output output) {
    const bool inverted = info.saw_Adobe_marker;
    for (int x = 0; x < width; ++x, in += 4) {
        const uchar r = InkToLight(in[0], in[3], inverted);
        const uchar g = InkToLight(in[1], in[3], inverted);
        const uchar b = InkToLight(in[2], in[3], inverted);
        if (output == Output::Rgb32) {
            reinterpret_cast<QRgb *>(out)[x] = qRgb(r, g, b);
        } else {
            out[3 * x] = r;
            out[3 * x + 1] = g;
            out[3 * x + 2] = b;
        }
    }
}

// The rows of the picture's output, top to bottom, until `rows` of them are written into the
// rows of `bits`. libjpeg writes colour and grey pictures straight into them, several rows per
// call; only CMYK goes through a row of its own. `width` is how many pixels of each row are
// kept (CMYK converts only those).
bool ReadPixels(Decompressor *d, uchar *bits, qsizetype bytesPerLine, JDIMENSION rows, int width,
                Output output) {
    if (setjmp(d->errors.jump) != 0) {
        return false;
    }
    if (d->info.out_color_space == JCS_CMYK) {
        JSAMPARRAY row = d->info.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&d->info),
                                                   JPOOL_IMAGE, d->info.output_width * 4, 1);
        while (d->info.output_scanline < rows) {
            uchar *line = bits + bytesPerLine * d->info.output_scanline;
            if (jpeg_read_scanlines(&d->info, row, 1) != 1) {
                std::snprintf(d->errors.message, sizeof d->errors.message,
                              "JPEG data stopped early");
                return false;
            }
            CmykToRgb(d->info, row[0], line, width, output);
        }
        return true;
    }
    JSAMPROW lines[kRowsPerCall];
    while (d->info.output_scanline < rows) {
        const JDIMENSION first = d->info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(kRowsPerCall, rows - first);
        for (JDIMENSION i = 0; i < count; ++i) {
            lines[i] = bits + bytesPerLine * (first + i);
        }
        if (jpeg_read_scanlines(&d->info, lines, count) == 0) {
            std::snprintf(d->errors.message, sizeof d->errors.message, "JPEG data stopped early");
            return false;
        }
    }
    return true;
}

bool StartDecompress(Decompressor *d, JDIMENSION *cropWidth) {
    if (setjmp(d->errors.jump) != 0) {
        return false;
    }
    const JDIMENSION width = d->info.output_width;
    const JDIMENSION height = d->info.output_height;
    jpeg_start_decompress(&d->info);
    const int components = d->info.out_color_space == JCS_CMYK  ? 4
                           : d->info.out_color_space == JCS_RGB ? 3
                                                                : 4;
    if (d->info.output_width != width || d->info.output_height != height ||
        d->info.output_components != components) {
        std::snprintf(d->errors.message, sizeof d->errors.message,
                      "JPEG output differs from its header");
        return false;
    }
    if (cropWidth != nullptr && *cropWidth < width) {
        // libjpeg widens the crop to whole blocks; the caller keeps the left `*cropWidth`.
        JDIMENSION left = 0;
        JDIMENSION cropped = *cropWidth;
        jpeg_crop_scanline(&d->info, &left, &cropped);
    }
    return true;
}

bool FinishDecompress(Decompressor *d) {
    if (setjmp(d->errors.jump) != 0) {
        return false;
    }
    jpeg_finish_decompress(&d->info);
    return true;
}

// The limits of a picture as stored: 16384 pixels a side and 256 MB decoded whole as RGB888
// (parts, decoded as RGB32, are held to the same limits of the whole picture).
void CheckSize(JDIMENSION width, JDIMENSION height) {
    constexpr int bytesPerPixel = 3;
    if (width > kMaxSide || height > kMaxSide ||
        qint64{width} * height * bytesPerPixel > kMaxDecodedBytes) {
        throw JpegError("JPEG picture too large: " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels");
    }
}

[[noreturn]] void ThrowNoMemory(qint64 width, qint64 height) {
    throw JpegError("Not enough memory for a " + std::to_string(width) + " x " +
                    std::to_string(height) + " JPEG picture");
}

}  // namespace

QImage DecodeJpeg(const QByteArray &data) {
    Decompressor d;
    if (!ReadHeader(&d, reinterpret_cast<const unsigned char *>(data.constData()),
                    static_cast<unsigned long>(data.size()), Output::Rgb888, 8)) {
        throw JpegError(d.errors.message);
    }
    const JDIMENSION width = d.info.output_width;
    const JDIMENSION height = d.info.output_height;
    CheckSize(width, height);
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB888);
    if (image.isNull()) {
        ThrowNoMemory(width, height);
    }
    if (!StartDecompress(&d, nullptr) ||
        !ReadPixels(&d, image.bits(), image.bytesPerLine(), height, static_cast<int>(width),
                    Output::Rgb888) ||
        !FinishDecompress(&d)) {
        throw JpegError(d.errors.message);
    }
    return image;
}

QSize JpegSize(const QByteArray &data) {
    Decompressor d;
    if (!ReadHeader(&d, reinterpret_cast<const unsigned char *>(data.constData()),
                    static_cast<unsigned long>(data.size()), Output::Rgb32, 8)) {
        throw JpegError(d.errors.message);
    }
    CheckSize(d.info.output_width, d.info.output_height);
    return QSize(static_cast<int>(d.info.output_width), static_cast<int>(d.info.output_height));
}

QSize JpegScaledSize(QSize size, int scaleNum) {
    // libjpeg rounds a scaled side up.
    const auto side = [scaleNum](int full) { return (full * scaleNum + 7) / 8; };
    return QSize(side(size.width()), side(size.height()));
}

QImage DecodeJpegPart(const QByteArray &data, int scaleNum, QSize area) {
    if (scaleNum < 1 || scaleNum > 16) {
        throw JpegError("JPEG scale out of range: " + std::to_string(scaleNum) + "/8");
    }
    Decompressor d;
    if (!ReadHeader(&d, reinterpret_cast<const unsigned char *>(data.constData()),
                    static_cast<unsigned long>(data.size()), Output::Rgb32,
                    static_cast<unsigned>(scaleNum))) {
        throw JpegError(d.errors.message);
    }
    // The limits hold for the picture as stored, whatever part of it is decoded.
    CheckSize(d.info.image_width, d.info.image_height);
    const JDIMENSION width = std::min<JDIMENSION>(
        d.info.output_width, static_cast<JDIMENSION>(std::max(0, area.width())));
    const JDIMENSION height = std::min<JDIMENSION>(
        d.info.output_height, static_cast<JDIMENSION>(std::max(0, area.height())));
    if (width == 0 || height == 0) {
        return {};
    }
    JDIMENSION cropWidth = width;
    if (!StartDecompress(&d, &cropWidth)) {
        throw JpegError(d.errors.message);
    }
    // libjpeg writes whole blocks of each row: the image's rows are that long, and the image
    // shows the left `width` pixels of them.
    const qsizetype bytesPerLine = qsizetype{d.info.output_width} * 4;
    auto *bits = static_cast<uchar *>(std::malloc(static_cast<size_t>(bytesPerLine * height)));
    if (bits == nullptr) {
        ThrowNoMemory(width, height);
    }
    QImage image(bits, static_cast<int>(width), static_cast<int>(height), bytesPerLine,
                 QImage::Format_RGB32, std::free, bits);
    if (image.isNull()) {
        std::free(bits);
        ThrowNoMemory(width, height);
    }
    // Rows below the part are never decoded; destroying the decompressor ends the decoding.
    if (!ReadPixels(&d, bits, bytesPerLine, height, static_cast<int>(width), Output::Rgb32)) {
        throw JpegError(d.errors.message);
    }
    return image;
}

#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <stdexcept>

// A picture libjpeg could not read (what() is libjpeg's own message), or one too large to hold.
class JpegError : public std::runtime_error {
  public:
    using runtime_error::runtime_error;
};

// Decodes a whole JPEG file held in memory at full scale into a QImage::Format_RGB888 image.
// Greyscale and CMYK/YCCK pictures come out as RGB as well. A picture whose data ends early
// still decodes: libjpeg fills the missing rows with grey. Throws JpegError on anything
// libjpeg rejects and on pictures above 16384 pixels a side or 256 MB decoded.
QImage DecodeJpeg(const QByteArray &data);

// The size of the picture as stored, read from its header alone. Throws JpegError as
// DecodeJpeg does.
QSize JpegSize(const QByteArray &data);

// The picture's size after libjpeg's DCT scaling by scaleNum/8 (each side rounded up).
QSize JpegScaledSize(QSize size, int scaleNum);

// Decodes only the top-left `area` of the picture scaled by scaleNum/8 (1..16; 8 = full size),
// straight into a QImage::Format_RGB32 image of that area (clipped to the scaled picture; null
// when nothing is left). Rows below the area are never decoded and columns right of it only up
// to the next block edge. At full scale the pixels equal DecodeJpeg's. Throws JpegError as
// DecodeJpeg does.
QImage DecodeJpegPart(const QByteArray &data, int scaleNum, QSize area);

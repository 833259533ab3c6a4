#pragma once

#include <QByteArray>
#include <QImage>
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

#pragma once

// Comparing rendered pictures that may differ by resampling noise.

#include <QImage>
#include <cmath>
#include <limits>

namespace uitest {

// The peak signal-to-noise ratio of `shown` against `reference` in dB over the red, green and
// blue samples (infinity when they are equal; 0 when their sizes differ).
inline double Psnr(const QImage &shown, const QImage &reference) {
    if (shown.size() != reference.size() || shown.isNull()) {
        return 0.0;
    }
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = reference.convertToFormat(QImage::Format_RGB32);
    double squares = 0.0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int dr = qRed(p[x]) - qRed(q[x]);
            const int dg = qGreen(p[x]) - qGreen(q[x]);
            const int db = qBlue(p[x]) - qBlue(q[x]);
            squares += dr * dr + dg * dg + db * db;
        }
    }
    if (squares == 0.0) {
        return std::numeric_limits<double>::infinity();
    }
    const double mean = squares / (3.0 * a.width() * a.height());
    return 10.0 * std::log10(255.0 * 255.0 / mean);
}

}  // namespace uitest

#include "platform/Image.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/jpeg/JpegDecoder.h"

namespace {

bool LooksLikeJpeg(const QByteArray &data, const QString &suffix) {
    const bool magic = data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xFF &&
                       static_cast<unsigned char>(data[1]) == 0xD8 &&
                       static_cast<unsigned char>(data[2]) == 0xFF;
    return magic || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

// The picture with every pixel of its bottom-left colour made see-through.
QImage WithTransparentKey(const QImage &picture) {
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, image.height() - 1) | 0xFF000000u;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] | 0xFF000000u) == key) {
                line[x] = 0;
            }
        }
    }
    return image;
}

// Reads a picture file or resource whole. A file that cannot be read gives an empty array
// and a warning.
QByteArray ReadPictureFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("TImage: cannot read the picture %s", qUtf8Printable(path));
        return {};
    }
    return file.readAll();
}

QImage DecodeOtherFormat(const QByteArray &data, const QString &path, const QString &suffix) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, suffix.toLatin1());
    // Only the reader the file's name asks for: never a plugin guessed from the content.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull()) {
        qWarning("TImage: cannot decode the picture %s", qUtf8Printable(path));
    }
    return image;
}

// The smallest of libjpeg's DCT scalings (in eighths, up to full size) that leaves the picture
// at least `target` large, so that only shrinking is left to do; 0 when even the full size is
// smaller than the target.
int ShrinkingScale(QSize picture, QSize target) {
    for (int num = 1; num <= 8; ++num) {
        const QSize scaled = JpegScaledSize(picture, num);
        if (scaled.width() >= target.width() && scaled.height() >= target.height()) {
            return num;
        }
    }
    return 0;
}

// One side of an area-averaging shrink: for each output pixel, the source pixels it covers and
// how much of each (the weights of one output pixel add up to 1).
struct Taps {
    std::vector<int> first;      // per output pixel: its first source pixel
    std::vector<int> count;      // per output pixel: how many source pixels
    std::vector<float> weights;  // per output pixel, `count` weights, one after the other
    std::vector<int> offset;     // per output pixel: where its weights start
};

// Output pixels [from, to) of a side `full` long shrunk to `target`; source pixels past
// `available` are not read (the caller decoded up to there).
Taps AreaTaps(int from, int to, int full, int target, int available) {
    Taps taps;
    const double ratio = static_cast<double>(full) / target;
    for (int i = from; i < to; ++i) {
        const double begin = i * ratio;
        const double end = std::min((i + 1) * ratio, static_cast<double>(available));
        const int first = static_cast<int>(begin);
        const int last = std::max(first, static_cast<int>(std::ceil(end)) - 1);
        taps.first.push_back(first);
        taps.count.push_back(last - first + 1);
        taps.offset.push_back(static_cast<int>(taps.weights.size()));
        const double span = end - begin;
        for (int s = first; s <= last; ++s) {
            const double covered = std::min<double>(s + 1, end) - std::max<double>(s, begin);
            taps.weights.push_back(static_cast<float>(covered / span));
        }
    }
    return taps;
}

// `area` of the picture `source` (the top-left part of a picture `full` large) shrunk to
// `target` by averaging the source pixels each output pixel covers, as an RGB32 image.
QImage ShrinkArea(const QImage &source, QSize full, QSize target, const QRect &area) {
    const Taps columns =
        AreaTaps(area.left(), area.right() + 1, full.width(), target.width(), source.width());
    const Taps rows =
        AreaTaps(area.top(), area.bottom() + 1, full.height(), target.height(), source.height());
    QImage out(area.size(), QImage::Format_RGB32);
    if (out.isNull()) {
        return out;
    }
    const int width = area.width();
    std::vector<float> sum(static_cast<size_t>(width) * 3);
    for (int y = 0; y < area.height(); ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int r = 0; r < rows.count[y]; ++r) {
            const float wy = rows.weights[rows.offset[y] + r];
            const auto *line =
                reinterpret_cast<const QRgb *>(source.constScanLine(rows.first[y] + r));
            for (int x = 0; x < width; ++x) {
                float red = 0, green = 0, blue = 0;
                const float *w = &columns.weights[columns.offset[x]];
                const QRgb *p = line + columns.first[x];
                for (int c = 0; c < columns.count[x]; ++c) {
                    red += w[c] * static_cast<float>(qRed(p[c]));
                    green += w[c] * static_cast<float>(qGreen(p[c]));
                    blue += w[c] * static_cast<float>(qBlue(p[c]));
                }
                sum[3 * x] += wy * red;
                sum[3 * x + 1] += wy * green;
                sum[3 * x + 2] += wy * blue;
            }
        }
        auto *target = reinterpret_cast<QRgb *>(out.scanLine(y));
        const auto channel = [](float v) { return std::clamp(static_cast<int>(v + 0.5f), 0, 255); };
        for (int x = 0; x < width; ++x) {
            target[x] = qRgb(channel(sum[3 * x]), channel(sum[3 * x + 1]), channel(sum[3 * x + 2]));
        }
    }
    return out;
}

}  // namespace

TImage::TImage(QWidget *parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

QImage TImage::Picture() const {
    return m_jpeg.isEmpty() ? m_picture : DecodeJpeg(m_jpeg);
}

void TImage::setPicture(const QImage &picture) {
    m_jpeg.clear();
    m_jpegSize = QSize();
    m_picture = picture.copy();
    Refresh();
}

void TImage::Assign(const TImage &other) {
    if (other.m_jpeg.isEmpty()) {
        setPicture(other.m_picture);
        return;
    }
    m_picture = QImage();
    m_jpeg = other.m_jpeg;
    m_jpegSize = other.m_jpegSize;
    Refresh();
}

QImage TImage::LoadPicture(const QString &path) {
    const QByteArray data = ReadPictureFile(path);
    if (data.isEmpty()) {
        return {};
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (LooksLikeJpeg(data, suffix)) {
        return DecodeJpeg(data);
    }
    return DecodeOtherFormat(data, path, suffix);
}

void TImage::setPictureResource(const QString &path) {
    m_resource = path;
    m_picture = QImage();
    m_jpeg.clear();
    m_jpegSize = QSize();
    const QByteArray data = path.isEmpty() ? QByteArray() : ReadPictureFile(path);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (!data.isEmpty() && LooksLikeJpeg(data, suffix)) {
        // Only the header is read now (a broken one throws here); the pixels are decoded when
        // the control is first painted, and only those it shows.
        m_jpegSize = JpegSize(data);
        m_jpeg = data;
    } else if (!data.isEmpty()) {
        m_picture = DecodeOtherFormat(data, path, suffix);
    }
    Refresh();
}

void TImage::setStretch(bool on) {
    m_stretch = on;
    Refresh();
}

void TImage::setTransparent(bool on) {
    m_transparent = on;
    Refresh();
}

void TImage::Refresh() {
    if (m_transparent && !m_jpeg.isEmpty()) {
        // A see-through colour needs the whole picture; such pictures are kept as pixels.
        m_picture = DecodeJpeg(m_jpeg);
        m_jpeg.clear();
        m_jpegSize = QSize();
    }
    m_drawn = (m_transparent && !m_picture.isNull()) ? WithTransparentKey(m_picture) : m_picture;
    m_shown = QImage();
    m_shownArea = QRect();
    update();
}

QRect TImage::VisibleRect() const {
    QRect visible = rect();
    QPoint origin;  // the origin of the widget reached so far, in this control's coordinates
    for (const QWidget *w = this; !w->isWindow() && w->parentWidget() != nullptr;
         w = w->parentWidget()) {
        origin -= w->pos();
        visible &= QRect(origin, w->parentWidget()->size());
    }
    return visible;
}

QImage TImage::Render(const QRect &area) const {
    if (m_jpeg.isEmpty()) {
        if (!m_stretch) {
            return m_drawn;
        }
        const QImage scaled =
            m_drawn.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return area == rect() ? scaled : scaled.copy(area);
    }
    if (!m_stretch) {
        // Natural size from the top-left corner: only the part under the control is decoded
        // (drawn from the corner, so the area's left and top are decoded as well).
        return DecodeJpegPart(m_jpeg, 8, QSize(area.right() + 1, area.bottom() + 1));
    }
    const int scale = ShrinkingScale(m_jpegSize, size());
    if (scale == 0) {
        // Enlarged: the whole picture is needed.
        return DecodeJpegPart(m_jpeg, 8, m_jpegSize)
            .scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .copy(area);
    }
    // Decoded already shrunk by libjpeg, only as far right and down as `area` reaches, then
    // shrunk the rest of the way to the control's size.
    const QSize scaled = JpegScaledSize(m_jpegSize, scale);
    const auto reach = [](int end, int full, int target) {
        return static_cast<int>(std::ceil(static_cast<double>(end) * full / target));
    };
    const QImage part = DecodeJpegPart(m_jpeg, scale,
                                       QSize(reach(area.right() + 1, scaled.width(), width()),
                                             reach(area.bottom() + 1, scaled.height(), height())));
    return ShrinkArea(part, scaled, size(), area);
}

void TImage::paintEvent(QPaintEvent *event) {
    if (!HasPicture() || size().isEmpty()) {
        return;
    }
    const QRect wanted = (VisibleRect() | event->rect()) & rect();
    const bool natural = m_jpeg.isEmpty() && !m_stretch;
    if (!natural && (m_shown.isNull() || m_shownFor != size() || !m_shownArea.contains(wanted))) {
        const QRect area =
            m_shownFor == size() && !m_shown.isNull() ? (m_shownArea | wanted) : wanted;
        try {
            m_shown = Render(area);
        } catch (const JpegError &error) {
            qWarning("TImage: cannot decode the picture %s: %s", qUtf8Printable(m_resource),
                     error.what());
            m_jpeg.clear();
            m_jpegSize = QSize();
            m_shown = QImage();
            return;
        }
        m_shownArea = area;
        m_shownFor = size();
    }
    QPainter painter(this);
    if (natural) {
        painter.drawImage(QPoint(0, 0), m_drawn);
    } else {
        // A picture drawn at its natural size starts at the corner; a stretched one at its area.
        painter.drawImage(m_stretch ? m_shownArea.topLeft() : QPoint(0, 0), m_shown);
    }
}

void TImage::mouseMoveEvent(QMouseEvent *event) {
    event->accept();
    emit OnMouseMove();
}

void TImage::mousePressEvent(QMouseEvent *event) {
    m_click.Press(event);
}

void TImage::mouseReleaseEvent(QMouseEvent *event) {
    if (m_click.Release(this, event)) {
        emit OnClick();
    }
}

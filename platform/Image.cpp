#include "platform/Image.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <numeric>

#include "platform/jpeg/JpegDecoder.h"

namespace {

std::function<QByteArray(const QString &, const QByteArray &)> g_pictureDataFilter;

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
    QByteArray data = file.readAll();
    if (g_pictureDataFilter) {
        data = g_pictureDataFilter(path, data);
    }
    return data;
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

// The smallest of libjpeg's fast DCT scalings (1/8, 1/4, 1/2, full size) that leaves the
// picture at least 4/5 of `target` in each direction: the stretch that follows then shrinks it
// or enlarges it a little, which after a shrink by half or more adds no visible blur. 0 when
// even the full size is smaller than that.
int FastScaleFor(QSize picture, QSize target) {
    for (int num : {1, 2, 4, 8}) {
        const QSize scaled = JpegScaledSize(picture, num);
        if (scaled.width() * 5 >= target.width() * 4 &&
            scaled.height() * 5 >= target.height() * 4) {
            return num;
        }
    }
    return 0;
}

// One side of a stretch from `full` to `target` pixels, of which the first `reach` are drawn:
// the smallest leading part of the picture (`source` pixels) that stretches to a whole number
// of pixels (`drawn`) at exactly the ratio of the whole, so it gives the same pixels there.
struct LeadingPart {
    int source;
    int drawn;
};

LeadingPart PartFor(int full, int target, int reach) {
    const int common = std::gcd(full, target);
    const int sourceUnit = full / common;
    const int drawnUnit = target / common;
    const int units = (reach + drawnUnit - 1) / drawnUnit;
    if (qint64{units} * sourceUnit >= full) {
        return {full, target};
    }
    return {units * sourceUnit, units * drawnUnit};
}

}  // namespace

void TImage::SetPictureDataFilter(
    std::function<QByteArray(const QString &path, const QByteArray &data)> filter) {
    g_pictureDataFilter = std::move(filter);
}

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

QImage TImage::Render(const QRect &area, QSize *drawnSize) const {
    if (m_jpeg.isEmpty()) {
        if (!m_stretch) {
            return m_drawn;
        }
        return m_drawn.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (!m_stretch) {
        // Natural size from the top-left corner: only the part under the control is decoded
        // (drawn from the corner, so the area's left and top are decoded as well).
        return DecodeJpegPart(m_jpeg, 8, QSize(area.right() + 1, area.bottom() + 1));
    }
    const int scale = FastScaleFor(m_jpegSize, size());
    if (scale == 0) {
        // Much enlarged: the whole picture is needed.
        return DecodeJpegPart(m_jpeg, 8, m_jpegSize)
            .scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Only the leading part of the picture that stretches onto `area` is decoded, already
    // shrunk by libjpeg where it can; the rest of the stretch keeps the whole picture's ratio,
    // so the drawn pixels are those of a stretch of the whole (scaled) picture.
    const QSize scaled = JpegScaledSize(m_jpegSize, scale);
    const LeadingPart across = PartFor(scaled.width(), width(), area.right() + 1);
    const LeadingPart down = PartFor(scaled.height(), height(), area.bottom() + 1);
    const QImage part = DecodeJpegPart(m_jpeg, scale, QSize(across.source, down.source));
    if (across.drawn > across.source || down.drawn > down.source) {
        // Enlarged a little in one direction: the painter stretches it as it draws (smoothly),
        // and no stretched copy is kept.
        *drawnSize = QSize(across.drawn, down.drawn);
        return part;
    }
    // Only shrunk: averaged into a copy at the drawn size, as a shrink needs.
    return part.scaled(across.drawn, down.drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
            QSize drawnSize;
            m_shown = Render(area, &drawnSize);
            m_shownSize = drawnSize.isValid() ? drawnSize : m_shown.size();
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
    } else if (m_shownSize == m_shown.size()) {
        painter.drawImage(QPoint(0, 0), m_shown);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), m_shownSize), m_shown);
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

#include "platform/Image.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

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

}  // namespace

TImage::TImage(QWidget *parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void TImage::setPicture(const QImage &picture) {
    m_picture = picture.copy();
    Refresh();
}

QImage TImage::LoadPicture(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("TImage: cannot read the picture %s", qUtf8Printable(path));
        return {};
    }
    QByteArray data = file.readAll();
    if (g_pictureDataFilter) {
        data = g_pictureDataFilter(path, data);
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (LooksLikeJpeg(data, suffix)) {
        return DecodeJpeg(data);
    }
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

void TImage::SetPictureDataFilter(
    std::function<QByteArray(const QString &path, const QByteArray &data)> filter) {
    g_pictureDataFilter = std::move(filter);
}

void TImage::setPictureResource(const QString &path) {
    m_resource = path;
    m_picture = path.isEmpty() ? QImage() : LoadPicture(path);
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
    m_drawn = (m_transparent && !m_picture.isNull()) ? WithTransparentKey(m_picture) : m_picture;
    m_scaledCache = QPixmap();
    update();
}

void TImage::paintEvent(QPaintEvent *) {
    if (m_drawn.isNull()) {
        return;
    }
    QPainter painter(this);
    if (!m_stretch) {
        painter.drawImage(QPoint(0, 0), m_drawn);
        return;
    }
    if (m_scaledCache.size() != size()) {
        m_scaledCache = QPixmap::fromImage(
            m_drawn.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    painter.drawPixmap(0, 0, m_scaledCache);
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

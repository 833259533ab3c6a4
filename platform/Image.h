#pragma once

// TImage: a picture control. An empty one draws nothing (an invisible area that can still carry
// a tooltip and take mouse moves).
//
// Properties a .ui file sets:
//   pictureResource  <string notr="true">:/background.jpg</string>  read and decoded when set:
//                    JPEG through our libjpeg decoder (never Qt's JPEG plugin), other formats
//                    (bmp, png) through Qt's built-in readers
//   stretch          <bool>true</bool>  scale to the control (default: natural size at the
//                    top-left corner)
//   transparent      <bool>true</bool>  the colour of the bottom-left pixel is see-through
//   geometry, toolTip, cursor: Qt's own
// Signals (events): OnMouseMove(), OnClick().

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <functional>

#include "platform/ClickTracker.h"

class TImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString pictureResource READ PictureResource WRITE setPictureResource)
    Q_PROPERTY(bool stretch READ Stretch WRITE setStretch)
    Q_PROPERTY(bool transparent READ Transparent WRITE setTransparent)

  public:
    explicit TImage(QWidget *parent = nullptr);

    // The picture at its full size. A JPEG picture is held compressed and decoded here, on each
    // call; the control itself decodes only the part it shows, at the size it shows it.
    QImage Picture() const;
    // Takes a deep copy of `picture`, so this control's picture never shares pixels with the
    // giver's, whatever either side does later.
    void setPicture(const QImage &picture);
    // The picture of another control, copied (the About window's copy of the background). A JPEG
    // picture is copied as its compressed data, which neither control ever changes.
    void Assign(const TImage &other);

    QString PictureResource() const { return m_resource; }
    void setPictureResource(const QString &path);
    bool Stretch() const { return m_stretch; }
    void setStretch(bool on);
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool on);

    // Reads and decodes a picture file or resource by the rules above. A JPEG that cannot be
    // decoded throws the decoder's error; a file that cannot be read gives a null image.
    static QImage LoadPicture(const QString &path);
    // Tests stand in for what a picture file holds (a damaged picture, say): `filter` gets the
    // path and the bytes read and returns the bytes to decode. An empty one restores the file's.
    static void SetPictureDataFilter(
        std::function<QByteArray(const QString &path, const QByteArray &data)> filter);

  signals:
    void OnMouseMove();
    void OnClick();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    void Refresh();
    bool HasPicture() const { return !m_jpeg.isEmpty() || !m_drawn.isNull(); }
    // The part of the control not clipped away by the windows and controls it lies in.
    QRect VisibleRect() const;
    // The picture as drawn from the control's top-left corner, decoded and scaled only as far
    // as needed to cover `area` of the control. When the painter is to stretch it as it draws,
    // `drawnSize` is set to the size it is drawn at.
    QImage Render(const QRect &area, QSize *drawnSize) const;

    QImage m_picture;   // a picture given as pixels (empty for a JPEG picture)
    QByteArray m_jpeg;  // a JPEG picture, compressed
    QSize m_jpegSize;   // its full size
    QImage m_drawn;     // m_picture with its transparent colour applied
    QImage m_shown;     // the picture as drawn, covering at least m_shownArea (see Render)
    QSize m_shownSize;  // the size m_shown is drawn at
    QRect m_shownArea;
    QSize m_shownFor;  // the control's size when m_shown was made
    QString m_resource;
    bool m_stretch = false;
    bool m_transparent = false;
    platform::ClickTracker m_click;
};

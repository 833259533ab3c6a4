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

#include <QImage>
#include <QPixmap>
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

    // The picture as held (implicitly shared: any change made to the copy detaches it).
    QImage Picture() const { return m_picture; }
    // Takes a deep copy of `picture`, so this control's picture never shares pixels with the
    // giver's, whatever either side does later.
    void setPicture(const QImage &picture);
    // The picture of another control, copied (the About window's copy of the background).
    void Assign(const TImage &other) { setPicture(other.Picture()); }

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

    QImage m_picture;
    QImage m_drawn;         // the picture with its transparent colour applied
    QPixmap m_scaledCache;  // m_drawn scaled to the control, when stretched
    QString m_resource;
    bool m_stretch = false;
    bool m_transparent = false;
    platform::ClickTracker m_click;
};

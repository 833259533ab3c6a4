/*
 * Checks that TImage keeps its own copy of a picture, draws it plain, stretched or transparent,
 * and loads it from files. The drawing tests share RenderOverGreen, which puts the control on a
 * green window and returns a screenshot: a green pixel means that the control drew nothing there.
 * The loading tests write small files to a temporary folder or read the test data.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Image.h"
#include "tests/support/UiTest.h"

#include "platform/jpeg/JpegDecoder.h"

namespace {

QImage Filled(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

TEST(TImageTest, AssignedPictureIsAnIndependentCopy) {
    QImage original = Filled(QSize(4, 3), Qt::blue);
    TImage main;
    main.setPicture(original);
    TImage about;
    about.Assign(main);
    // QImage shares its pixels between copies until one is changed, so an ordinary copy would give
    // the same address twice. Different addresses prove that Assign made a deep copy.
    EXPECT_NE(about.Picture().constBits(), main.Picture().constBits());

    original.setPixelColor(0, 0, Qt::red);  // the giver changes its own image
    QImage changed = main.Picture();
    changed.setPixelColor(1, 1, Qt::green);
    main.setPicture(changed);  // and the main window's picture changes afterwards
    EXPECT_EQ(about.Picture().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(about.Picture().pixelColor(1, 1), QColor(Qt::blue));
    // The red pixel went into original after it was handed over, so the main picture must still be
    // blue there.
    EXPECT_EQ(main.Picture().pixelColor(0, 0), QColor(Qt::blue));
}

// Renders a picture control over a green window.
QImage RenderOverGreen(TImage *image, QSize area) {
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::green);
    window.setPalette(palette);
    window.resize(area);
    image->setParent(&window);
    // setParent() hides a widget, so it has to be shown again or the screenshot would leave it
    // out.
    image->show();
    const QImage shot = window.grab().toImage();
    // The image belongs to the caller. Were it still a child, the window would delete it on
    // leaving this function.
    image->setParent(nullptr);
    return shot;
}

TEST(TImageTest, NaturalSizeFromTheTopLeftOrStretched) {
    TImage natural;
    natural.setGeometry(0, 0, 20, 20);
    natural.setPicture(Filled(QSize(5, 5), Qt::blue));
    QImage shot = RenderOverGreen(&natural, QSize(20, 20));
    // The picture covers pixels 0 to 4 each way, so (2, 2) lies inside it and (10, 10) on the bare
    // window.
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::green));

    TImage stretched;
    stretched.setGeometry(0, 0, 20, 20);
    stretched.setStretch(true);
    stretched.setPicture(Filled(QSize(5, 5), Qt::blue));
    shot = RenderOverGreen(&stretched, QSize(20, 20));
    EXPECT_EQ(shot.pixelColor(18, 18), QColor(Qt::blue));
}

TEST(TImageTest, TransparentPictureLetsItsBottomLeftColourThrough) {
    QImage sign = Filled(QSize(3, 3), Qt::white);
    sign.setPixelColor(1, 1, Qt::red);
    TImage image;
    image.setGeometry(0, 0, 3, 3);
    image.setTransparent(true);
    image.setPicture(sign);
    const QImage shot = RenderOverGreen(&image, QSize(3, 3));
    // The bottom left pixel is white, so white becomes the see-through colour everywhere: (0, 0)
    // shows the green window, while the red centre is still drawn.
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::red));
}

TEST(TImageTest, EmptyPictureDrawsNothing) {
    TImage image;
    image.setGeometry(0, 0, 10, 10);
    // No picture was ever set; the control must leave the window as it is.
    const QImage shot = RenderOverGreen(&image, QSize(10, 10));
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::green));
}

TEST(TImageTest, PictureResourceReadsBitmapFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("sign.bmp");
    ASSERT_TRUE(Filled(QSize(15, 15), Qt::yellow).save(path, "BMP"));
    TImage image;
    image.setPictureResource(path);
    EXPECT_EQ(image.Picture().size(), QSize(15, 15));
    EXPECT_EQ(image.Picture().pixelColor(7, 7), QColor(Qt::yellow));

    // Set up only now, so that it collects the warning about the missing file and none from the
    // good load above. The failed load must also drop the earlier yellow picture.
    uitest::ExpectQtWarnings expected;
    image.setPictureResource(dir.filePath("missing.png"));
    EXPECT_TRUE(image.Picture().isNull());
    EXPECT_EQ(expected.Messages().size(), 1);
}

TEST(TImageTest, JpegGoesThroughOurDecoder) {
    const QString path = QStringLiteral(DISCPLAN_TEST_DATA) + "/grey.jpg";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QImage expected = DecodeJpeg(file.readAll());
    // Equality with DecodeJpeg's own result shows which decoder was used; it does not test the
    // decoding itself.
    EXPECT_EQ(TImage::LoadPicture(path), expected);

    // A ".jpg" that is really a PNG is no JPEG to our decoder, though Qt's plugins would
    // take it by its content.
    QTemporaryDir dir;
    const QString fake = dir.filePath("fake.jpg");
    ASSERT_TRUE(Filled(QSize(2, 2), Qt::red).save(fake, "PNG"));
    // The choice of decoder goes by the file name, so the PNG content reaches the JPEG decoder and
    // must fail with an exception.
    EXPECT_ANY_THROW(TImage::LoadPicture(fake));
}

}  // namespace

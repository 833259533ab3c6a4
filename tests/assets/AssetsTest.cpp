/*
 * Checks the pictures linked into the program and the desktop icons on disk. Each test loads its
 * own files and shares no state with the others, so order does not matter. JPEG structure is read
 * straight from the bytes, while sizes, palettes and pixels are checked on decoded images. Size
 * checks that guard later pixel reads use ASSERT, so a missing picture stops the test before its
 * pixels are touched.
 */
#include "platform/jpeg/JpegDecoder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>

namespace {

// The resources are registered by linking discplan_assets alone, without Q_INIT_RESOURCE.
TEST(Assets, EveryResourceIsLinkedIn) {
    for (const char *path : {":/background.jpg", ":/logo.jpg", ":/sign.bmp", ":/discplan-icon.png",
                             ":/discplan-icon-opaque.png"}) {
        EXPECT_TRUE(QFile::exists(QString::fromLatin1(path))) << path;
    }
}

// Baseline (SOF0) pictures: the kind every JPEG reader handles.
TEST(Assets, PicturesAreBaselineColourJpegs) {
    for (const char *path : {":/background.jpg", ":/logo.jpg"}) {
        QFile file(QString::fromLatin1(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        const QByteArray jpeg = file.readAll();
        // Skips the two-byte start-of-image marker, which has no length field.
        qsizetype at = 2;
        uchar frame = 0;
        // The bound of 10 bytes covers the furthest read, at + 9, where a frame header keeps its
        // component count.
        while (at + 10 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
            const uchar marker = uchar(jpeg[at + 1]);
            // C4, C8 and CC lie in the frame range but are not frame headers; C4, for example,
            // holds Huffman tables.
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                marker != 0xCC) {
                frame = marker;
                EXPECT_EQ(int(uchar(jpeg[at + 9])), 3) << path << ": colour components";
                break;
            }
            // A segment's length counts its own two bytes but not the marker: 00 10 means 16, so
            // the next marker is 18 bytes on.
            at += 2 + (uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]));
        }
        // Also fails when no frame header was found, since frame is then still 0.
        EXPECT_EQ(frame, 0xC0) << path;
    }
}

// The About window's aqua credit labels lie over the logo's bottom rows.
TEST(Assets, LogoIsDarkUnderTheCreditLabels) {
    QFile file(QStringLiteral(":/logo.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QImage logo = DecodeJpeg(file.readAll());
    ASSERT_EQ(logo.size(), QSize(537, 405));
    double sum = 0;
    for (int y = 388; y < 405; ++y) {
        for (int x = 0; x < logo.width(); ++x) {
            sum += qGray(logo.pixel(x, y));
        }
    }
    // Rows 388 to 404 are 17 rows, so this is the mean grey level on a 0 to 255 scale.
    EXPECT_LT(sum / (17.0 * logo.width()), 60);
}

// The window draws the colour of the bottom-left pixel transparent.
TEST(Assets, SignIsASmallSixteenColourBitmapWithAKeyBackground) {
    const QImage sign(QStringLiteral(":/sign.bmp"));
    ASSERT_EQ(sign.size(), QSize(15, 15));
    EXPECT_LE(sign.colorCount(), 16);
    // An image without a palette reports 0 colours and would pass the upper limit alone.
    EXPECT_GT(sign.colorCount(), 0) << "a palette bitmap";
    const QRgb key = sign.pixel(0, 14);
    EXPECT_EQ(key, qRgb(255, 0, 255));
    EXPECT_EQ(sign.pixel(14, 14), key);
    EXPECT_EQ(sign.pixel(0, 0), key);
    EXPECT_EQ(sign.pixel(14, 0), key);
    int drawn = 0;
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 15; ++x) {
            drawn += sign.pixel(x, y) != key;
        }
    }
    EXPECT_GT(drawn, 30);
}

TEST(Assets, IconsAreOnePictureWithAndWithoutTransparency) {
    const QImage clear(QStringLiteral(":/discplan-icon.png"));
    const QImage opaque(QStringLiteral(":/discplan-icon-opaque.png"));
    ASSERT_EQ(clear.size(), QSize(32, 32));
    ASSERT_EQ(opaque.size(), QSize(32, 32));
    EXPECT_LE(clear.colorCount(), 16);
    EXPECT_LE(opaque.colorCount(), 16);
    EXPECT_GT(opaque.colorCount(), 0);
    EXPECT_TRUE(clear.hasAlphaChannel());
    EXPECT_FALSE(opaque.hasAlphaChannel());
    EXPECT_EQ(qAlpha(clear.pixel(0, 0)), 0);
    int shown = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb p = clear.pixel(x, y);
            ASSERT_TRUE(qAlpha(p) == 0 || qAlpha(p) == 255);
            if (qAlpha(p) == 255) {
                ++shown;
                ASSERT_EQ(p, opaque.pixel(x, y)) << x << "," << y;
            }
        }
    }
    EXPECT_GT(shown, 300);
}

TEST(Assets, DesktopIconsHaveTheirSizes) {
    for (int size : {32, 48, 64, 128, 256}) {
        // arg() replaces both %1 marks, so 48 gives the folder 48x48.
        const QString path =
            QStringLiteral(DISCPLAN_ASSETS_DIR "/hicolor/%1x%1/apps/com.example.Discplan.png")
                .arg(size);
        const QImage icon(path);
        EXPECT_EQ(icon.size(), QSize(size, size)) << path.toStdString();
        EXPECT_TRUE(icon.hasAlphaChannel()) << path.toStdString();
    }
}

}  // namespace

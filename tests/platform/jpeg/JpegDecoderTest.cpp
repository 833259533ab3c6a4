/*
 * Exercises the JPEG decoder on whole pictures, on parts at several scales, and on broken data.
 * Small helpers load the pictures, average colours over a rectangle and patch single header bytes
 * at offsets found by walking the segments. Good pictures are judged by size, pixel format and
 * colour, and parts by comparison with the whole decode. Broken inputs come from a table that two
 * parameterized tests share, one for each decoding function, and a last test damages small
 * pictures at random. The random generators have fixed seeds, so a failure can be repeated.
 */
#include "platform/jpeg/JpegDecoder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <functional>
#include <random>
#include <string>

namespace {

// A file that cannot be opened is recorded as a failure but does not stop the test, which goes on
// with an empty array.
QByteArray ReadFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return {};
    }
    return file.readAll();
}

QByteArray Background() {
    return ReadFile(QStringLiteral(":/background.jpg"));
}

// DISCPLAN_JPEG_TEST_DATA must be defined as a string literal, because it is joined to the slash
// at compile time.
QByteArray TestPicture(const char *name) {
    return ReadFile(QStringLiteral(DISCPLAN_JPEG_TEST_DATA "/") + QLatin1String(name));
}

struct Rgb {
    double r, g, b;
};

// The area must be non-empty, or the division is by zero, and must lie inside the image. QRect's
// bottom() and right() are the last row and column themselves, hence the <= in both loops.
Rgb Average(const QImage &image, const QRect &area) {
    Rgb sum{0, 0, 0};
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum.r += qRed(p);
            sum.g += qGreen(p);
            sum.b += qBlue(p);
        }
    }
    const double n = double(area.width()) * area.height();
    return {sum.r / n, sum.g / n, sum.b / n};
}

// Offset of the first marker `code` in the file, found by walking the segments; -1 if none.
qsizetype FindMarker(const QByteArray &jpeg, uchar code) {
    // The first two bytes are the start-of-image marker, which has no length field and so cannot
    // be stepped over like a segment.
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const uchar marker = uchar(jpeg[at + 1]);
        if (marker == code) {
            return at;
        }
        // Tested after the comparison with `code`, so that a search for 0xDA itself still finds
        // the first scan.
        if (marker == 0xDA) {
            return -1;  // entropy-coded data follows
        }
        // The big-endian length counts its own two bytes but not the two of the marker. A length
        // of 16 therefore moves 18 bytes on.
        at += 2 + (uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]));
    }
    return -1;
}

// The frame header (SOF0 or SOF2) of a test picture, with its size fields replaced.
QByteArray WithFrameSize(QByteArray jpeg, int width, int height) {
    qsizetype sof = FindMarker(jpeg, 0xC0);
    if (sof < 0) {
        sof = FindMarker(jpeg, 0xC2);
    }
    EXPECT_GE(sof, 0);
    // The marker, the length and the sample precision take five bytes, then come height and width,
    // high byte first. A width of 20000 is 0x4E20 and is stored as 0x4E, 0x20.
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width);
    return jpeg;
}

TEST(DecodeJpeg, BackgroundIsAPaleBlueSkyAtFullSize) {
    const QImage image = DecodeJpeg(Background());
    EXPECT_EQ(image.size(), QSize(1500, 870));
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    const Rgb mean = Average(image, image.rect());
    EXPECT_GT(mean.b, mean.r + 20);
    EXPECT_GT(mean.b, mean.g);
    EXPECT_GT(mean.r, 120) << "a pale sky, not a deep blue";
}

TEST(DecodeJpeg, LogoHasItsStoredSize) {
    const QImage image = DecodeJpeg(ReadFile(QStringLiteral(":/logo.jpg")));
    EXPECT_EQ(image.size(), QSize(537, 405));
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
}

TEST(DecodeJpeg, GreyscaleComesOutAsRgb) {
    // A ramp from black on the left to white on the right.
    const QImage image = DecodeJpeg(TestPicture("grey.jpg"));
    ASSERT_EQ(image.size(), QSize(64, 48));
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x << "," << y;
        }
    }
    // The strips are the two outermost columns on each side. The limits leave room for the ramp's
    // own slope and for lossy compression.
    EXPECT_LT(Average(image, {0, 0, 2, 48}).r, 20);
    EXPECT_GT(Average(image, {62, 0, 2, 48}).r, 235);
}

TEST(DecodeJpeg, CmykComesOutAsRgb) {
    // Red on the left half, blue on the right half.
    const QImage image = DecodeJpeg(TestPicture("cmyk.jpg"));
    ASSERT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    // Both rectangles stay two columns clear of the colour boundary at column 16 (left covers 2 to
    // 13, right 18 to 29), so blurring there does not disturb the averages.
    const Rgb left = Average(image, {2, 2, 12, 28});
    const Rgb right = Average(image, {18, 2, 12, 28});
    EXPECT_GT(left.r, 220);
    EXPECT_LT(left.g, 35);
    EXPECT_LT(left.b, 35);
    EXPECT_LT(right.r, 35);
    EXPECT_LT(right.g, 35);
    EXPECT_GT(right.b, 220);
}

TEST(DecodeJpeg, ProgressiveMatchesTheCornerItWasCutFrom) {
    const QImage progressive = DecodeJpeg(TestPicture("progressive.jpg"));
    ASSERT_EQ(progressive.size(), QSize(96, 64));
    const QImage corner = DecodeJpeg(Background()).copy(0, 0, 96, 64);
    // Averages are compared, not pixels, since two separately compressed pictures need not agree
    // exactly.
    const Rgb a = Average(progressive, progressive.rect());
    const Rgb b = Average(corner, corner.rect());
    EXPECT_NEAR(a.r, b.r, 3);
    EXPECT_NEAR(a.g, b.g, 3);
    EXPECT_NEAR(a.b, b.b, 3);
}

TEST(DecodeJpeg, PictureThatEndsEarlyKeepsTheRowsThatArrived) {
    const QByteArray whole = Background();
    const QImage full = DecodeJpeg(whole);
    const QImage half = DecodeJpeg(whole.left(whole.size() / 2));
    ASSERT_EQ(half.size(), full.size());
    // Only the top 100 of 870 rows are compared, because half of the bytes need not hold half of
    // the rows. Those rows must be identical, not just similar.
    EXPECT_EQ(half.copy(0, 0, 1500, 100), full.copy(0, 0, 1500, 100));
}

// A part at full scale holds exactly the pixels of the whole picture there, as opaque RGB32,
// for every kind of picture the decoder takes; the rows below it are never needed.
TEST(DecodeJpegPart, FullScalePartEqualsTheWholePictureThere) {
    struct Case {
        const char *name;
        QByteArray data;
        QSize area;
    };
    const Case cases[] = {
        {"background, the About window's part", Background(), {537, 435}},
        {"background, a part not on block edges", Background(), {13, 7}},
        {"background, whole", Background(), {1500, 870}},
        {"background, larger than the picture", Background(), {2000, 1000}},
        {"grey", TestPicture("grey.jpg"), {21, 9}},
        {"cmyk", TestPicture("cmyk.jpg"), {30, 11}},
        {"progressive", TestPicture("progressive.jpg"), {50, 33}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage whole = DecodeJpeg(c.data);
        // The scale counts eighths, so 8 is full size.
        const QImage part = DecodeJpegPart(c.data, 8, c.area);
        ASSERT_EQ(part.format(), QImage::Format_RGB32);
        // An area larger than the picture is cut down to it: 2000 x 1000 gives 1500 x 870.
        ASSERT_EQ(part.size(), c.area.boundedTo(whole.size()));
        EXPECT_EQ(part, whole.copy(part.rect()).convertToFormat(QImage::Format_RGB32));
        // Comparing two RGB32 images ignores the alpha byte, so the equality above does not show
        // that the pixels are opaque.
        for (int y = 0; y < part.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(part.constScanLine(y));
            for (int x = 0; x < part.width(); ++x) {
                ASSERT_EQ(qAlpha(line[x]), 255) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(JpegSize(Background()), QSize(1500, 870));
    // An empty area gives a null image, not an exception.
    EXPECT_TRUE(DecodeJpegPart(Background(), 8, QSize(0, 10)).isNull());
}

// libjpeg's scalings: the sizes round up, and a scaled part is the same picture made smaller.
TEST(DecodeJpegPart, ScaledPartIsTheSamePictureSmaller) {
    EXPECT_EQ(JpegScaledSize(QSize(1500, 870), 4), QSize(750, 435));
    // 1500 / 8 is 187.5 and 870 / 8 is 108.75, which round up to 188 and 109.
    EXPECT_EQ(JpegScaledSize(QSize(1500, 870), 1), QSize(188, 109));
    EXPECT_EQ(JpegScaledSize(QSize(537, 405), 5), QSize(336, 254));
    const QImage whole = DecodeJpeg(Background());
    for (int scale : {1, 2, 4, 5}) {
        SCOPED_TRACE(scale);
        const QSize scaled = JpegScaledSize(whole.size(), scale);
        const QImage part = DecodeJpegPart(Background(), scale, scaled / 2);
        ASSERT_EQ(part.size(), scaled / 2);
        // The whole picture is scaled before the corner is cut out, so the reference covers the
        // same region as the part. The two scaling filters differ, so only averages are compared.
        const QImage reference =
            whole.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).copy(part.rect());
        const Rgb a = Average(part, part.rect());
        const Rgb b = Average(reference, reference.rect());
        EXPECT_NEAR(a.r, b.r, 1.5);
        EXPECT_NEAR(a.g, b.g, 1.5);
        EXPECT_NEAR(a.b, b.b, 1.5);
    }
    EXPECT_THROW(DecodeJpegPart(Background(), 0, QSize(10, 10)), JpegError);
    EXPECT_THROW(DecodeJpegPart(Background(), 17, QSize(10, 10)), JpegError);
}

// Either is for damage where both an error and a picture are acceptable.
enum class Outcome { Error, FullImage, Either };

struct BrokenCase {
    const char *name;
    // A function, not the bytes, so that the input is built inside the running test and a file
    // that cannot be read counts against that test.
    std::function<QByteArray()> make;
    Outcome expected;
    // An empty string is found in any message, so such a case leaves the wording open.
    const char *messagePart;  // expected in JpegError::what(), or empty
};

// GoogleTest finds this overload by argument type and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const BrokenCase &c, std::ostream *os) {
    *os << c.name;
}

class BrokenInput : public testing::TestWithParam<BrokenCase> {};

// Each branch rules out the one outcome that contradicts it, so Either passes through both. An
// exception of another type is not caught here and fails the test.
TEST_P(BrokenInput, GivesJpegErrorOrAnImageNeverACrash) {
    const BrokenCase &c = GetParam();
    const QByteArray data = c.make();
    try {
        const QImage image = DecodeJpeg(data);
        EXPECT_NE(c.expected, Outcome::Error)
            << "decoded to " << image.width() << " x " << image.height();
        EXPECT_FALSE(image.isNull());
        EXPECT_EQ(image.format(), QImage::Format_RGB888);
        if (c.expected == Outcome::FullImage) {
            // The FullImage cases are all cut from the background, hence its size.
            EXPECT_EQ(image.size(), QSize(1500, 870));
        }
    } catch (const JpegError &e) {
        EXPECT_NE(c.expected, Outcome::FullImage) << e.what();
        EXPECT_STRNE(e.what(), "");
        EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
    }
}

// The part decoder on the same inputs, scaled and not: an error or an opaque RGB32 part of the
// asked size, never a crash. (It may decode a part of a picture whose later data is broken.)
TEST_P(BrokenInput, PartsGiveJpegErrorOrAnImageNeverACrash) {
    const BrokenCase &c = GetParam();
    const QByteArray data = c.make();
    // One scaled decode, to a quarter of the size, and one at full scale.
    for (int scale : {2, 8}) {
        SCOPED_TRACE(scale);
        try {
            const QImage part = DecodeJpegPart(data, scale, QSize(100, 60));
            EXPECT_NE(c.expected, Outcome::Error) << "only for errors in the header";
            EXPECT_EQ(part.format(), QImage::Format_RGB32);
            // Upper bounds only, since a part ends where the scaled picture ends.
            EXPECT_LE(part.width(), 100);
            EXPECT_LE(part.height(), 60);
        } catch (const JpegError &e) {
            EXPECT_NE(c.expected, Outcome::FullImage) << e.what();
            EXPECT_STRNE(e.what(), "");
        }
    }
}

QByteArray RandomBytes() {
    std::mt19937 random(7);
    QByteArray bytes;
    for (int i = 0; i < 64; ++i) {
        bytes.append(char(random()));
    }
    return bytes;
}

// The count starts at the scan marker itself, so it includes the scan header. With three
// components that header takes 14 bytes, and a count of 20 leaves six bytes of picture data.
QByteArray BackgroundCut(qsizetype bytesAfterScanStart) {
    const QByteArray whole = Background();
    return whole.left(FindMarker(whole, 0xDA) + bytesAfterScanStart);
}

// The offset counts from the marker's 0xFF byte. In the frame header, offset 9 is the number of
// components; in a quantization table segment, offset 4 holds the table index, which may be 0 to
// 3.
QByteArray BackgroundWithByte(uchar marker, int offset, char value) {
    QByteArray jpeg = Background();
    const qsizetype at = FindMarker(jpeg, marker);
    EXPECT_GE(at, 0);
    jpeg[at + offset] = value;
    return jpeg;
}

// Breaks a later scan of the progressive picture, which libjpeg reads only once decoding starts.
QByteArray ProgressiveWithBadSecondScan() {
    QByteArray jpeg = TestPicture("progressive.jpg");
    const qsizetype first = jpeg.indexOf("\xFF\xDA");
    // FindMarker stops at the first scan, so the bytes are searched directly. This cannot hit
    // picture data, where a 0xFF byte is followed by a stuffed zero or a restart marker.
    const qsizetype second = jpeg.indexOf("\xFF\xDA", first + 2);
    EXPECT_GT(second, first);
    jpeg[second + 5] = 9;  // a component id the frame does not have
    return jpeg;
}

// Overwrites 400 bytes from a third of the way into the file. Random bytes may happen to form
// markers, so the outcome is left open.
QByteArray BackgroundWithScrambledScan() {
    QByteArray jpeg = Background();
    std::mt19937 random(11);
    for (qsizetype at = jpeg.size() / 3; at < jpeg.size() / 3 + 400; ++at) {
        jpeg[at] = char(random());
    }
    return jpeg;
}

// The two size cases reach different limits: 20000 x 10 is refused for its width though it needs
// little memory, while 16000 x 16000 needs 768,000,000 bytes at three bytes a pixel.
INSTANTIATE_TEST_SUITE_P(
    DecodeJpeg, BrokenInput,
    testing::Values(
        BrokenCase{"Empty", [] { return QByteArray(); }, Outcome::Error, "Empty input"},
        BrokenCase{"RandomBytes", RandomBytes, Outcome::Error, "Not a JPEG file"},
        BrokenCase{"OnlyStartOfImage", [] { return QByteArray("\xFF\xD8", 2); }, Outcome::Error,
                   ""},
        BrokenCase{"Png", [] { return ReadFile(":/discplan-icon.png"); }, Outcome::Error,
                   "Not a JPEG file"},
        BrokenCase{"CutInHeader", [] { return Background().left(100); }, Outcome::Error, ""},
        BrokenCase{"CutJustAfterScanStart", [] { return BackgroundCut(20); }, Outcome::FullImage,
                   ""},
        BrokenCase{"CutHalfway", [] { return Background().left(Background().size() / 2); },
                   Outcome::FullImage, ""},
        BrokenCase{"CutBeforeEndMarker", [] { return Background().chopped(2); }, Outcome::FullImage,
                   ""},
        BrokenCase{"NoComponentsInFrame", [] { return BackgroundWithByte(0xC0, 9, 0); },
                   Outcome::Error, ""},
        BrokenCase{"QuantTableIndexOutOfRange", [] { return BackgroundWithByte(0xDB, 4, 7); },
                   Outcome::Error, "DQT"},
        BrokenCase{"ProgressiveLaterScanBroken", ProgressiveWithBadSecondScan, Outcome::Error,
                   "component"},
        BrokenCase{"ScrambledScanData", BackgroundWithScrambledScan, Outcome::Either, ""},
        BrokenCase{"WiderThanAllowed",
                   [] { return WithFrameSize(TestPicture("grey.jpg"), 20000, 10); }, Outcome::Error,
                   "too large"},
        BrokenCase{"MoreBytesThanAllowed",
                   [] { return WithFrameSize(TestPicture("progressive.jpg"), 16000, 16000); },
                   Outcome::Error, "too large"}),
    [](const testing::TestParamInfo<BrokenCase> &info) { return std::string(info.param.name); });

// Random damage to small pictures of each kind: libjpeg may complain, the process must not die.
TEST(DecodeJpeg, SurvivesRandomDamage) {
    const QByteArray originals[] = {TestPicture("grey.jpg"), TestPicture("cmyk.jpg"),
                                    TestPicture("progressive.jpg")};
    // One generator runs through all the pictures, so changing their order or the number of rounds
    // changes the damage done later.
    std::mt19937 random(2024);
    for (const QByteArray &original : originals) {
        // An empty picture would also make the modulo by its size below a division by zero.
        ASSERT_FALSE(original.isEmpty());
        for (int round = 0; round < 200; ++round) {
            QByteArray damaged = original;
            // Gives 1 to 8 writes. Positions may repeat and a byte may receive its old value, so
            // fewer bytes may really change.
            const int flips = 1 + int(random() % 8);
            for (int i = 0; i < flips; ++i) {
                damaged[qsizetype(random() % damaged.size())] = char(random());
            }
            try {
                const QImage image = DecodeJpeg(damaged);
                ASSERT_FALSE(image.isNull());
                ASSERT_EQ(image.format(), QImage::Format_RGB888);
            } catch (const JpegError &) {
                // refused cleanly
            }
        }
    }
}

}  // namespace

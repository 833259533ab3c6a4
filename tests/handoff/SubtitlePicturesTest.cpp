// Subtitle pictures for a DVD: the frames ffmpeg draws read back, reduced to four colours and
// written as PNG; when styled lines change; the times of decoded picture subtitles; and the
// step that turns them into spumux's script.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "handoff/SubtitlePictureSteps.h"
#include "handoff/SubtitlePictures.h"
#include "handoff/SubtitleSpans.h"

namespace {

using handoff::Frame;
using handoff::Rgba;
using handoff::Span;
using Kind = handoff::SubtitleTrack::Kind;

// Alpha 0 is what the reduction expects to find at palette entry 0, the background.
constexpr Rgba kClear{0, 0, 0, 0};
// This and the next two are a little off the colours the reduction test expects back, 255,255,0
// and 0,0,0 and 128,128,128, so that test also covers the snapping to SubpictureColours().
constexpr Rgba kYellow{250, 250, 10, 255};
constexpr Rgba kBlack{5, 5, 5, 255};
// Alpha 200 still counts as visible, and the reduced picture shows it fully opaque.
constexpr Rgba kGrey{120, 120, 130, 200};
constexpr Rgba kRed{240, 20, 20, 255};

// Low byte first, as Targa stores its sizes: 720 is 0x02d0 and becomes d0 02. The value has to lie
// between 0 and 65535.
std::string Little16(int value) {
    return {static_cast<char>(value & 0xff), static_cast<char>(value >> 8 & 0xff)};
}

// A 32-bit Targa file as ffmpeg writes one: plain, or run-length (a run for each row's first
// pixel repeated, raw packets after), rows from the top or from the bottom.
std::string Targa(const Frame &frame, bool runLength, bool fromTop = true) {
    // Twelve bytes, with the image type at offset 2: 10 is run-length true colour, 2 is plain. The
    // width then lands at offset 12, the height at 14, the depth at 16 and the descriptor at 17,
    // offsets the refusal test overwrites.
    std::string out{0, 0, static_cast<char>(runLength ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    out += Little16(frame.width) + Little16(frame.height);
    // The low four bits of the descriptor give 8 bits of alpha; bit 0x20 says the first row stored
    // is the top one.
    out += {32, static_cast<char>(fromTop ? 0x28 : 0x08)};
    // Targa keeps 32-bit pixels as blue, green, red, alpha.
    const auto pixel = [&out](const Rgba &p) {
        out += {static_cast<char>(p.b), static_cast<char>(p.g), static_cast<char>(p.r),
                static_cast<char>(p.a)};
    };
    for (int row = 0; row < frame.height; ++row) {
        // Stored from the bottom, row 0 of the file is the last line of the picture.
        const int y = fromTop ? row : frame.height - 1 - row;
        const Rgba *line = &frame.pixels[static_cast<std::size_t>(y * frame.width)];
        if (!runLength) {
            std::for_each(line, line + frame.width, pixel);
            continue;
        }
        // The high bit marks a run and the low seven bits hold its length less one. The second
        // pixel of a row is therefore written as a copy of the first, so a run-length frame must
        // be at least two wide and have equal pixels in its first two columns.
        out += static_cast<char>(0x80 | 1);  // the first pixel twice
        pixel(line[0]);
        if (frame.width > 2) {
            // A raw packet also stores its count less one: the remaining width - 2 pixels give
            // width - 3, or 61 for a row of 64. One packet holds at most 128 pixels, which limits
            // this writer to rows of 130.
            out += static_cast<char>(frame.width - 3);
            std::for_each(line + 2, line + frame.width, pixel);
        }
    }
    return out;
}

// Rows lie one after another from the top, width pixels each; a size of 0 by 0 gives an empty
// list.
Frame Filled(int width, int height, Rgba colour = kClear) {
    return {width, height, std::vector<Rgba>(static_cast<std::size_t>(width) * height, colour)};
}

// There is no bounds check: an x beyond the width would land in the next row.
void Put(Frame &frame, int x, int y, Rgba colour) {
    frame.pixels[static_cast<std::size_t>(y * frame.width + x)] = colour;
}

// A picture as a subtitle renderer draws one: yellow letters with a black outline, a grey
// softened edge, a see-through shadow, and a few red pixels, the least used colour.
Frame Lettering() {
    // The drawing leaves the first two columns clear, which the run-length form of Targa() relies
    // on.
    Frame frame = Filled(64, 40);
    // The block covers columns 9 to 49 and rows 13 to 25: 104 outline pixels around 429 of fill.
    for (int y = 13; y < 26; ++y) {
        for (int x = 9; x < 50; ++x) {
            const bool edge = y == 13 || y == 25 || x == 9 || x == 49;
            Put(frame, x, y, edge ? kBlack : kYellow);
        }
    }
    // Twenty grey pixels make grey the third most used colour. The row below them must not widen
    // the visible box.
    for (int x = 10; x < 30; ++x) {
        Put(frame, x, 26, kGrey);
        Put(frame, x, 27, {0, 0, 0, 100});  // shadow: too faint to keep
    }
    // These two replace fill, leaving 427 yellow pixels, and rank red fourth behind yellow, black
    // and grey.
    Put(frame, 20, 20, kRed);
    Put(frame, 21, 20, kRed);
    return frame;
}

// What our PNG holds: the size, the palette (with alpha) and the indices, read back through the
// stored blocks, each chunk's CRC checked against the one in the file.
struct PngContent {
    int width = 0;
    int height = 0;
    // Colours start opaque when PLTE is read and take their alpha from tRNS afterwards.
    std::vector<Rgba> palette;
    // One entry per pixel, unpacked, row by row from the top.
    std::vector<std::uint8_t> indices;
};

// PNG numbers have the high byte first. The casts to unsigned bytes keep a byte above 0x7f from
// being sign-extended over the others; at least four bytes must remain from at.
std::uint32_t Big32(const std::string &bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at]) << 24 |
                                      static_cast<std::uint8_t>(bytes[at + 1]) << 16 |
                                      static_cast<std::uint8_t>(bytes[at + 2]) << 8 |
                                      static_cast<std::uint8_t>(bytes[at + 3]));
}

// The CRC-32 PNG prescribes, worked out bit by bit with the reflected polynomial: start from all
// ones, invert at the end. It covers a chunk's type and data but not its length.
std::uint32_t Crc(const std::string &bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= static_cast<std::uint8_t>(byte);
        for (int k = 0; k < 8; ++k) {
            crc = (crc & 1u) != 0 ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
        }
    }
    return crc ^ 0xffffffffu;
}

// A reader for just the kind of PNG written here: two-bit indices, and one IDAT whose zlib stream
// consists of stored blocks. Its EXPECTs record a mismatch and carry on, so one bad file can
// report several failures.
PngContent ReadPng(const std::string &png) {
    PngContent content;
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    std::string raw;
    // A chunk takes 12 bytes besides its data: four each for the length, the type and the CRC.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t size = Big32(png, at);
        const std::string type = png.substr(at + 4, 4);
        const std::string data = png.substr(at + 8, size);
        EXPECT_EQ(Big32(png, at + 8 + size), Crc(type + data)) << type;
        if (type == "IHDR") {
            content.width = static_cast<int>(Big32(data, 0));
            content.height = static_cast<int>(Big32(data, 4));
            EXPECT_EQ(data.substr(8, 2), std::string("\x02\x03", 2));  // 2 bits, palette
        } else if (type == "PLTE") {
            for (std::size_t i = 0; i + 2 < data.size(); i += 3) {
                content.palette.push_back({static_cast<std::uint8_t>(data[i]),
                                           static_cast<std::uint8_t>(data[i + 1]),
                                           static_cast<std::uint8_t>(data[i + 2]), 255});
            }
        } else if (type == "tRNS") {
            // tRNS may list fewer entries than the palette has, and those left over stay opaque.
            // The palette must have been read by then, which PNG's chunk order ensures.
            for (std::size_t i = 0; i < data.size() && i < content.palette.size(); ++i) {
                content.palette[i].a = static_cast<std::uint8_t>(data[i]);
            }
        } else if (type == "IDAT") {
            // The first two bytes are the zlib header. Each stored block then has five bytes of
            // its own: a flag byte, the length, and the length's complement. The four checksum
            // bytes at the end are too few for another block header, so they end the loop.
            for (std::size_t block = 2; block + 5 <= data.size();) {
                // The block length is low byte first, unlike the chunk numbers around it.
                const std::size_t n = static_cast<std::uint8_t>(data[block + 1]) |
                                      static_cast<std::uint8_t>(data[block + 2]) << 8;
                raw += data.substr(block + 5, n);
                block += 5 + n;
            }
        }
        at += 12 + size;
    }
    // Four pixels share a byte and the last byte of a row may be part full, so 41 pixels take 11
    // bytes. One filter byte comes before each row, making 12.
    const std::size_t rowBytes = (static_cast<std::size_t>(content.width) + 3) / 4;
    EXPECT_EQ(raw.size(), (rowBytes + 1) * static_cast<std::size_t>(content.height));
    for (int y = 0; y < content.height; ++y) {
        for (int x = 0; x < content.width; ++x) {
            // The added 1 steps over the row's filter byte.
            const auto byte =
                static_cast<std::uint8_t>(raw[static_cast<std::size_t>(y) * (rowBytes + 1) + 1 +
                                              static_cast<std::size_t>(x / 4)]);
            // The leftmost pixel sits in the highest two bits: x = 5 is in the row's second byte,
            // shifted down by 4.
            content.indices.push_back(static_cast<std::uint8_t>(byte >> (6 - 2 * (x % 4)) & 3u));
        }
    }
    return content;
}

// All four layouts must read back as the same top-down frame, clear pixels included.
TEST(ReadTarga, PlainAndRunLengthFromEitherEnd) {
    const Frame frame = Lettering();
    for (const bool runLength : {false, true}) {
        for (const bool fromTop : {true, false}) {
            const Frame read = handoff::ReadTarga(Targa(frame, runLength, fromTop));
            EXPECT_EQ(read.width, 64);
            EXPECT_EQ(read.height, 40);
            EXPECT_TRUE(read.pixels == frame.pixels) << runLength << fromTop;
        }
    }
}

TEST(ReadTarga, RefusesOtherKindsAndFilesCutShort) {
    const std::string good = Targa(Lettering(), true);
    std::string paletted = good;
    // Type 9 is run-length with a colour map.
    paletted[2] = 9;
    std::string shallow = good;
    shallow[16] = 24;
    // A header that promises far more pixels than the file holds.
    std::string huge = good;
    // Both sizes become 65535, over four billion pixels. The refusal has to come from comparing
    // the header with the file, since a failed allocation throws std::bad_alloc, which is no
    // std::runtime_error.
    huge[12] = huge[13] = huge[14] = huge[15] = '\xff';
    for (const std::string &bad : {good.substr(0, good.size() / 2), good.substr(0, 10), paletted,
                                   shallow, huge, std::string()}) {
        EXPECT_THROW(handoff::ReadTarga(bad), std::runtime_error) << bad.size();
    }
}

TEST(ReduceToFourColours, KeepsTheThreeMostUsedColoursInsideTheVisibleBox) {
    const handoff::Subpicture picture = handoff::ReduceToFourColours(Lettering());
    // Rows 13 to 26 visible: from 12, an even line, for 16 lines.
    EXPECT_EQ(picture.x, 9);
    EXPECT_EQ(picture.y, 12);
    EXPECT_EQ(picture.width, 41);
    // Rows 12 to 26 are 15 lines, and the height goes up to the next even number.
    EXPECT_EQ(picture.height, 16);
    const PngContent png = ReadPng(picture.png);
    EXPECT_EQ(png.width, 41);
    EXPECT_EQ(png.height, 16);
    const auto &colours = handoff::SubpictureColours();
    ASSERT_EQ(png.palette.size(), 4u);
    EXPECT_EQ(png.palette[0], kClear);
    EXPECT_EQ(png.palette[1], (Rgba{255, 255, 0, 255}));  // yellow, the most used
    EXPECT_EQ(png.palette[2], (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(png.palette[3], (Rgba{128, 128, 128, 255}));
    // Entry 0 is the clear background and is not looked up among the subpicture colours.
    for (std::size_t i = 1; i < png.palette.size(); ++i) {
        EXPECT_NE(std::find(colours.begin(), colours.end(), png.palette[i]), colours.end());
    }
    const auto at = [&png](int x, int y) {
        // Indices count from the corner of the cropped box, so frame coordinates are shifted
        // first: (20, 20) is entry 8 * 41 + 11 = 339.
        return png.indices[static_cast<std::size_t>((y - 12) * 41 + x - 9)];
    };
    EXPECT_EQ(at(9, 12), 0);   // above the letters
    EXPECT_EQ(at(9, 13), 2);   // outline
    EXPECT_EQ(at(15, 15), 1);  // fill
    EXPECT_EQ(at(15, 26), 3);  // softened edge
    EXPECT_EQ(at(15, 27), 0);  // the faint shadow is left out
    // In squared differences red is 35872 from grey, 55850 from yellow and 58400 from black.
    EXPECT_EQ(at(20, 20), 3);  // red, a fourth colour, becomes the nearest kept one: grey
}

// Alpha 127 still counts as invisible, and a frame without pixels is accepted. An empty png is how
// the caller learns there is nothing to show.
TEST(ReduceToFourColours, NothingVisibleGivesNoPicture) {
    Frame faint = Filled(32, 8);
    Put(faint, 3, 3, {255, 255, 255, 127});
    for (const Frame &frame : {Filled(32, 8), faint, Filled(0, 0)}) {
        EXPECT_TRUE(handoff::ReduceToFourColours(frame).png.empty());
    }
}

// A row is 256 bytes plus its filter byte, and 300 of them make 77100, so 11565 bytes spill into a
// second block. As 1023 is no multiple of four, the last byte of each row holds only three pixels.
TEST(IndexedPng, RowsPackFourPixelsAByteAcrossStoredBlocks) {
    // Wide enough for the raw rows to need two stored blocks of at most 65,535 bytes.
    const int width = 1023;
    const int height = 300;
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // The pattern runs 0, 3, 2, 1, using all four indices, and starts at a different point
        // from one row to the next, so swapped or shifted rows show up.
        indices[i] = static_cast<std::uint8_t>(i * 7 % 4);
    }
    const std::vector<Rgba> palette{kClear, kYellow, kBlack, kGrey};
    const PngContent png = ReadPng(handoff::IndexedPng(width, height, indices, palette));
    EXPECT_EQ(png.width, width);
    EXPECT_EQ(png.height, height);
    EXPECT_EQ(png.palette, palette);
    EXPECT_EQ(png.indices, indices);
    // Three indices cannot fill a 2 by 2 picture, and a fifth colour has no two-bit index.
    EXPECT_THROW(handoff::IndexedPng(2, 2, {0, 0, 0}, palette), std::invalid_argument);
    EXPECT_THROW(handoff::IndexedPng(1, 1, {0}, {kClear, kClear, kClear, kClear, kClear}),
                 std::invalid_argument);
}

// It ends right after the Format line of [Events], so Dialogue lines can simply be appended.
const std::string kScript =
    "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize\nStyle: Default,DejaVu Sans,20\n\n[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

// Ten fields in the order of the Format line in kScript, with Name and Effect empty. Text comes
// last, so it may contain commas.
std::string Dialogue(const std::string &start, const std::string &end, const std::string &text) {
    return "Dialogue: 0," + start + "," + end + ",Default,,0,0,0,," + text + "\n";
}

struct SpansCase {
    const char *what;
    std::string events;
    // A span is its number, then its start and end in milliseconds.
    std::vector<Span> spans;
    // Counts the lines that give no span at all. In the fourth case below these are the one after
    // the end, the backwards one, the unreadable time and the line broken off; the one cut at
    // 60000 still counts as shown.
    std::size_t outside;
};

class AssSpansTest : public testing::TestWithParam<SpansCase> {};

TEST_P(AssSpansTest, CutWhereLinesStartOrEnd) {
    // The picture is taken to last 60 seconds, which is where the late case gets cut.
    const handoff::AssSpans got = handoff::AssDialogueSpans(kScript + GetParam().events, 60000);
    EXPECT_EQ(got.spans, GetParam().spans);
    EXPECT_EQ(got.outside, GetParam().outside);
}

// The overlap has changes at 1, 2, 3 and 4.5 seconds and so gives three spans. Lines out of order
// are sorted, a gap gets no span, and numbers run on without holes. The 20 ms change extends the
// span before it to 2020. In the last case a later Format line replaces the one in kScript, and
// digits after the point are a fraction: .5 is 500 ms, .255 is 255 ms.
INSTANTIATE_TEST_SUITE_P(
    Scripts, AssSpansTest,
    testing::Values(SpansCase{"overlapping lines",
                              Dialogue("0:00:01.00", "0:00:03.00", "{\\an8}top, with a comma") +
                                  Dialogue("0:00:02.00", "0:00:04.50", "bottom"),
                              {{0, 1000, 2000}, {1, 2000, 3000}, {2, 3000, 4500}},
                              0},
                    SpansCase{"a gap between lines",
                              Dialogue("0:00:05.00", "0:00:06.00", "b") +
                                  Dialogue("0:00:01.00", "0:00:02.00", "a"),
                              {{0, 1000, 2000}, {1, 5000, 6000}},
                              0},
                    SpansCase{"a change shorter than a frame joins the one before",
                              Dialogue("0:00:01.00", "0:00:02.00", "a") +
                                  Dialogue("0:00:02.00", "0:00:02.02", "b"),
                              {{0, 1000, 2020}},
                              0},
                    SpansCase{"past the picture's end, before its start, unreadable",
                              Dialogue("0:00:59.00", "0:01:10.00", "cut") +
                                  Dialogue("0:01:01.00", "0:01:02.00", "after") +
                                  Dialogue("0:00:03.00", "0:00:02.00", "backwards") +
                                  Dialogue("x:00:01.00", "0:00:02.00", "bad") +
                                  "Dialogue: 0,0:00:01.00\n",
                              {{0, 59000, 60000}},
                              4},
                    SpansCase{"fields in another order; hundredths or more digits",
                              "Format: Start, End, Layer, Style, Text\n"
                              "Dialogue: 0:00:01.5,0:00:02.255,0,Default,text\n",
                              {{0, 1500, 2255}},
                              0}),
    [](const auto &info) {
        // googletest accepts only letters, digits and underscores in these names, and they must
        // differ from each other even after the replacement.
        std::string name = info.param.what;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

TEST(AssSpans, TwoThousandLongLinesWithControlCharacters) {
    std::string events;
    const std::string line = std::string(500, 'x') + "\x01\x1b[31m{\\b1}<i>&</i>";
    for (int i = 0; i < 2000; ++i) {
        // Each line shows for two seconds with one second free after it, so no two spans touch or
        // merge and the count stays at 2000.
        const int start = i * 3;  // seconds
        char from[32];
        char to[32];
        std::snprintf(from, sizeof from, "%d:%02d:%02d.00", start / 3600, start / 60 % 60,
                      start % 60);
        std::snprintf(to, sizeof to, "%d:%02d:%02d.00", (start + 2) / 3600, (start + 2) / 60 % 60,
                      (start + 2) % 60);
        events += Dialogue(from, to, line);
    }
    const handoff::AssSpans got = handoff::AssDialogueSpans(kScript + events, 7200000);
    EXPECT_EQ(got.lines, 2000u);
    EXPECT_EQ(got.outside, 0u);
    ASSERT_EQ(got.spans.size(), 2000u);
    // The last line starts at 1999 * 3 = 5997 seconds, inside the two hours given as the length.
    EXPECT_EQ(got.spans.back(), (Span{1999, 5997000, 5999000}));
}

TEST(CanvasTimes, TheCanvasAtZeroThenAtTheMiddleOfEachSpan) {
    // Each duration is the distance to the next time wanted: 1.5 s to the middle of the first
    // span, then 2.5005 - 1.5 = 1.0005 s to the middle of the second. The last entry has nothing
    // after it and gets 40 ms, one PAL frame.
    EXPECT_EQ(handoff::CanvasTimes({{0, 1000, 2000}, {1, 2000, 3001}}, "f/canvas.png"),
              "ffconcat version 1.0\n"
              "file f/canvas.png\nduration 1.500000\n"
              "file f/canvas.png\nduration 1.000500\n"
              "file f/canvas.png\nduration 0.040000\n");
}

// What ffmpeg 5.1 wrote for a DVB track of three pictures: an empty picture before each, the
// picture again when it ends, and an empty one long after.
const std::string kFramecrc =
    "#software: Lavf59.27.100\n#tb 0: 1/1000\n#media_type 0: video\n#codec_id 0: rawvideo\n"
    "#dimensions 0: 720x576\n#sar 0: 0/1\n"
    "0,       1000,       1000,       40,  1658880, 0x00000000\n"
    "0,       1000,       1000,       40,  1658880, 0x4d9c1610\n"
    "0,       2000,       2000,       40,  1658880, 0x4d9c1610\n"
    "0,       2001,       2001,       40,  1658880, 0x00000000\n"
    "0,       2001,       2001,       40,  1658880, 0x5bbf7eee\n"
    "0,       3000,       3000,       40,  1658880, 0x5bbf7eee\n"
    "0,       3001,       3001,       40,  1658880, 0x00000000\n"
    "0,       4999,       4999,       40,  1658880, 0x00000000\n"
    "0,       5000,       5000,       40,  1658880, 0xd777c7b6\n"
    "0,       6000,       6000,       40,  1658880, 0xd777c7b6\n"
    "0,       6001,       6001,       40,  1658880, 0x00000000\n"
    "0,      36001,      36001,       40,  1658880, 0x00000000\n";

// A span carries the frame's position in the list, counted from 0 with empty and repeated frames
// included, because the step later finds the image file by it. Checksum 0x00000000 means empty,
// and an unchanged checksum continues the span. A time that runs backwards is raised to the one
// before, so frame 0x2 below shrinks from 300 to 300 and vanishes. Lines that cannot be read, such
// as a time too large for 64 bits, take no number.
TEST(DecodedSpans, EachPictureFromItsTimeToTheNextChange) {
    EXPECT_EQ(handoff::DecodedSpans(kFramecrc, 10000),
              (std::vector<Span>{{1, 1000, 2001}, {4, 2001, 3001}, {8, 5000, 6001}}));
    // A picture still showing at the end stops with the picture; after it, nothing.
    EXPECT_EQ(handoff::DecodedSpans(kFramecrc, 5500),
              (std::vector<Span>{{1, 1000, 2001}, {4, 2001, 3001}, {8, 5000, 5500}}));
    // The first picture starts at 1000, after the end given here.
    EXPECT_EQ(handoff::DecodedSpans(kFramecrc, 900), std::vector<Span>{});
    EXPECT_EQ(handoff::DecodedSpans("#tb 0: 1/1000\n", 900), std::vector<Span>{});
    // Times are never before the last one nor below zero.
    EXPECT_EQ(handoff::DecodedSpans("0, -5, -5, 40, 1, 0x1\n0, 300, 300, 40, 1, 0x2\n"
                                    "0, 200, 200, 40, 1, 0x00000000\n",
                                    900),
              (std::vector<Span>{{0, 0, 300}}));
    // Lines that are no frame's are passed over.
    EXPECT_EQ(handoff::DecodedSpans("0, x, x, 40, 1, 0x1\n0, 1, 99999999999999999999, 40, 1, 0x1\n"
                                    "0, 500, 500, 40, 1, 0x1\n",
                                    900),
              (std::vector<Span>{{0, 500, 900}}));
}

// Halves round up, so 1005 ms becomes 1.01 while 1004 stays 1.00, and times below zero become
// zero.
TEST(SpumuxClock, HundredthsRounded) {
    EXPECT_EQ(handoff::SpumuxClock(0), "0:00:00.00");
    EXPECT_EQ(handoff::SpumuxClock(1004), "0:00:01.00");
    EXPECT_EQ(handoff::SpumuxClock(1005), "0:00:01.01");
    EXPECT_EQ(handoff::SpumuxClock(3723456), "1:02:03.46");
    EXPECT_EQ(handoff::SpumuxClock(-5), "0:00:00.00");
}

// The picture step as the runner does it, in a folder of its own.
class PictureStep : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so it needs this writable string, which afterwards
        // holds the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "pictures-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // The steps' work is called directly here, without the runner, so the frames folder has to
        // exist beforehand. The pictures folder is left to the step to create.
        std::filesystem::create_directories(m_dir / "disc1/title02-s0-frames");
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    void Write(const std::string &name, const std::string &bytes) const {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a step reads it.
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string &name) const { return handoff::ReadWholeFile(m_dir / name); }

    // Disc 1 and title 2 give the disc1/title02 in the file names below. pictureMs puts the end at
    // 10 seconds, the limit for the spans.
    handoff::DvdSubtitleTitle Title() const {
        handoff::DvdSubtitleTitle title;
        title.disc = 1;
        title.title = 2;
        title.titleName = "film.mkv";
        title.input = "/videos/film.mkv";
        title.mpeg = "disc1/title02.mpg";
        title.pictureMs = 10000;
        return title;
    }

    std::filesystem::path m_dir;
};

TEST_F(PictureStep, ForcedPicturesAtTheirTimesWithTheirPlaces) {
    // The fourth value marks the track as forced, which comes out as force="yes" on each picture.
    const handoff::DvdSubtitles out =
        handoff::DvdSubtitleSteps(Title(), {{0, Kind::Pgs, "de", true, false}});
    ASSERT_EQ(out.steps.size(), 3u);
    Frame second = Filled(64, 40);
    Put(second, 40, 31, kYellow);
    // Files are numbered from 1 but spans count frames from 0, so the spans 1, 4 and 8 of
    // kFramecrc read 00002, 00005 and 00009.tga.
    for (std::size_t frame = 1; frame <= 12; ++frame) {
        char name[64];
        std::snprintf(name, sizeof name, "disc1/title02-s0-frames/%05zu.tga", frame);
        Write(name, Targa(frame == 5 || frame == 6                                ? second
                          : frame == 2 || frame == 3 || frame == 9 || frame == 10 ? Lettering()
                                                                                  : Filled(64, 40),
                          true));
    }
    Write("disc1/title02-s0-frames/times.framecrc", kFramecrc);
    // An empty result means there is nothing to tell the user.
    EXPECT_TRUE(out.steps[1].work(m_dir).empty());
    // The first picture has no end because the next one starts at the very moment it stops, 2001
    // ms. The others are followed by a gap or by nothing and need one. The PNGs are numbered by
    // picture, not by frame.
    EXPECT_EQ(Read("disc1/title02-s0-spu.xml"),
              "<subpictures format=\"PAL\">\n  <stream>\n"
              "    <spu start=\"0:00:01.00\" image=\"disc1/title02-s0-pictures/00001.png\" "
              "xoffset=\"9\" yoffset=\"12\" force=\"yes\"/>\n"
              "    <spu start=\"0:00:02.00\" end=\"0:00:03.00\" "
              "image=\"disc1/title02-s0-pictures/00002.png\" xoffset=\"40\" yoffset=\"30\" "
              "force=\"yes\"/>\n"
              "    <spu start=\"0:00:05.00\" end=\"0:00:06.00\" "
              "image=\"disc1/title02-s0-pictures/00003.png\" xoffset=\"9\" yoffset=\"12\" "
              "force=\"yes\"/>\n"
              "  </stream>\n</subpictures>\n");
    EXPECT_EQ(ReadPng(Read("disc1/title02-s0-pictures/00002.png")).width, 1);
    EXPECT_EQ(out.steps[2].addsFrom, "disc1/title02-s0-spu.xml");
}

TEST_F(PictureStep, NothingToShowLeavesABlankScriptAndAMissingFrameIsAFailure) {
    const handoff::DvdSubtitles out =
        handoff::DvdSubtitleSteps(Title(), {{0, Kind::Dvb, "en", false, false}});
    Write("disc1/title02-s0-frames/times.framecrc",
          "0,       1000,       1000,       40,  1658880, 0x12345678\n");
    // The checksum in the list is not zero, so a span exists, but the image is fully clear and the
    // reduction drops it.
    Write("disc1/title02-s0-frames/00001.tga", Targa(Filled(8, 8), false));
    EXPECT_TRUE(out.steps[1].work(m_dir).empty());
    EXPECT_EQ(Read("disc1/title02-s0-spu.xml"), "\n");  // spumux passes the MPEG through

    // The results of the first run go first, so the second starts afresh and fails on the missing
    // frame alone.
    std::filesystem::remove_all(m_dir / "disc1/title02-s0-pictures");
    std::filesystem::remove(m_dir / "disc1/title02-s0-spu.xml");
    std::filesystem::remove(m_dir / "disc1/title02-s0-frames/00001.tga");
    EXPECT_THROW(out.steps[1].work(m_dir), std::exception);
}

TEST_F(PictureStep, AssTimesTellLinesOutsideThePicture) {
    // The stream index is 3, yet the files are still called s0, and the message counts from one
    // and says track 4.
    const handoff::DvdSubtitles out =
        handoff::DvdSubtitleSteps(Title(), {{3, Kind::Ass, "de", false, false}});
    ASSERT_EQ(out.steps.size(), 5u);
    // The second line starts at ten minutes, far beyond the 10 seconds of picture.
    Write("disc1/title02-s0.ass", kScript + Dialogue("0:00:01.00", "0:00:02.00", "in") +
                                      Dialogue("0:10:00.00", "0:10:01.00", "stray"));
    const std::vector<text::Message> told = out.steps[1].work(m_dir);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].English().find("subtitle track 4 (de): 1 subtitle was left out"),
              std::string::npos);
    EXPECT_EQ(Read("disc1/title02-s0.spans"), "0 1000 2000\n");
    // The canvas path lacks disc1/ because ffconcat resolves names from the folder of the list
    // itself.
    EXPECT_EQ(Read("disc1/title02-s0.ffconcat"),
              "ffconcat version 1.0\nfile title02-s0-frames/canvas.png\nduration 1.500000\n"
              "file title02-s0-frames/canvas.png\nduration 0.040000\n");
    // The drawing reads the list beside it and writes into the folder it gets from the runner.
    const handoff::Step &draw = out.steps[2];
    EXPECT_EQ(draw.outputs, std::vector<std::string>{"disc1/title02-s0-frames"});
    ASSERT_EQ(draw.writes.size(), 1u);
    EXPECT_EQ(draw.writes[0].name, "disc1/title02-s0-frames/canvas.png");
    // A canvas with one fully clear colour leaves only the drawn letters visible.
    EXPECT_EQ(ReadPng(draw.writes[0].text).palette, std::vector<Rgba>{kClear});
}

}  // namespace

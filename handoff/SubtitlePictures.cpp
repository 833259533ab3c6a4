/*
 * Turns the bytes of a 32-bit Targa picture into a Frame, and a Frame into a small indexed PNG
 * with its place in that frame. ReadTarga checks the header, unpacks the pixels and leaves the
 * rows running from the top, the order ReduceToFourColours counts in. That function crops to the
 * visible box and chooses colours in two rounds: visible pixels vote for their nearest entry of
 * SubpictureColours(), then the winners take over the rest. Until the palette is built, a colour
 * is an index into that table. File bytes are read through Byte, so a short file ends in an
 * exception.
 */
#include "handoff/SubtitlePictures.h"

#include <algorithm>
#include <stdexcept>

namespace handoff {

namespace {

std::uint8_t Byte(std::string_view bytes, std::size_t at) {
    if (at >= bytes.size()) {
        throw std::runtime_error("the picture file is cut short");
    }
    return static_cast<std::uint8_t>(bytes[at]);
}

// Low byte first: 208 then 2 gives 208 + 2 * 256 = 720.
int Little16(std::string_view bytes, std::size_t at) {
    return Byte(bytes, at) | Byte(bytes, at + 1) << 8;
}

Rgba Bgra(std::string_view bytes, std::size_t at) {
    return {Byte(bytes, at + 2), Byte(bytes, at + 1), Byte(bytes, at), Byte(bytes, at + 3)};
}

// The pixels in file order, run-length packets undone.
std::vector<Rgba> TargaPixels(std::string_view bytes, std::size_t at, std::size_t count,
                              bool runLength) {
    std::vector<Rgba> pixels;
    pixels.reserve(count);
    while (pixels.size() < count) {
        std::size_t n = 1;
        bool repeat = false;
        if (runLength) {
            // The top bit marks a run, the other seven hold the length less one: 0x83 is one
            // colour for four pixels, 0x03 four separate pixels.
            const std::uint8_t packet = Byte(bytes, at++);
            n = (packet & 0x7fu) + 1u;
            repeat = (packet & 0x80u) != 0;
        }
        // A packet may reach past the last pixel; the surplus is dropped so that exactly `count`
        // pixels come out.
        n = std::min(n, count - pixels.size());
        for (std::size_t i = 0; i < n; ++i) {
            pixels.push_back(Bgra(bytes, at));
            // In a run `at` stays on the one stored colour, which is stepped over after the loop.
            at += repeat ? 0 : 4;
        }
        at += repeat ? 4 : 0;
    }
    return pixels;
}

int Distance(const Rgba &a, const Rgba &b) {
    const int r = a.r - b.r;
    const int g = a.g - b.g;
    const int bl = a.b - b.b;
    return r * r + g * g + bl * bl;
}

// Gives an index into SubpictureColours(), not a position in `among`, which must not be empty. On
// a tie the colour listed first wins.
std::size_t Nearest(const Rgba &colour, const std::vector<std::size_t> &among) {
    const auto &colours = SubpictureColours();
    std::size_t best = among.front();
    for (const std::size_t i : among) {
        if (Distance(colour, colours[i]) < Distance(colour, colours[best])) {
            best = i;
        }
    }
    return best;
}

constexpr std::uint8_t kVisible = 128;  // softer edges and see-through shadows are left out

struct Box {
    int left = 0;
    int top = 0;
    int right = -1;  // inclusive; right < left: nothing visible
    int bottom = -1;
};

// The box starts inside out, so a frame with nothing visible keeps right = -1, below left; callers
// test for that before using the sizes.
Box VisibleBox(const Frame &frame) {
    Box box{frame.width, frame.height, -1, -1};
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (frame.pixels[static_cast<std::size_t>(y * frame.width + x)].a >= kVisible) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                       std::max(box.bottom, y)};
            }
        }
    }
    // Even lines and sizes: a subpicture is drawn as two fields.
    box.top -= box.top % 2;
    if ((box.bottom - box.top + 1) % 2 != 0 && box.bottom + 1 < frame.height) {
        ++box.bottom;
    }
    return box;
}

}  // namespace

Frame ReadTarga(std::string_view bytes) {
    const std::uint8_t type = Byte(bytes, 2);
    // Refused here: colour-mapped files, types other than plain (2) and run-length (10) true
    // colour, depths other than 32 bits, and rows stored from right to left.
    if (Byte(bytes, 1) != 0 || (type != 2 && type != 10) || Byte(bytes, 16) != 32 ||
        (Byte(bytes, 17) & 0x10u) != 0) {
        throw std::runtime_error("the picture is not a 32-bit Targa file");
    }
    Frame frame;
    frame.width = Little16(bytes, 12);
    frame.height = Little16(bytes, 14);
    const std::size_t count = static_cast<std::size_t>(frame.width) * frame.height;
    // The pixels follow the 18-byte header and an identification field whose length is byte 0.
    const std::size_t start = 18u + Byte(bytes, 0);
    // A run of 5 bytes gives at most 128 pixels: a header promising more than the file can hold
    // is refused before anything is set aside for it.
    const std::size_t most = bytes.size() < start ? 0
                             : type == 10         ? (bytes.size() - start) / 5 * 128 + 128
                                                  : (bytes.size() - start) / 4;
    // `most` is an upper bound, not a promise: a run-length file that passes can still end early,
    // and then Byte throws while the pixels are unpacked.
    if (count > most) {
        throw std::runtime_error("the picture file is cut short");
    }
    frame.pixels = TargaPixels(bytes, start, count, type == 10);
    if ((Byte(bytes, 17) & 0x20u) == 0) {  // rows from the bottom
        // Rows are swapped in pairs from the outside in; with an odd height the middle row is
        // already in place.
        for (int y = 0; y < frame.height / 2; ++y) {
            std::swap_ranges(frame.pixels.begin() + y * frame.width,
                             frame.pixels.begin() + (y + 1) * frame.width,
                             frame.pixels.begin() + (frame.height - 1 - y) * frame.width);
        }
    }
    return frame;
}

// The order matters: Nearest and the sort by use both settle ties in favour of the earlier entry.
const std::array<Rgba, 15> &SubpictureColours() {
    static const std::array<Rgba, 15> colours{{
        {255, 255, 255, 255},
        {0, 0, 0, 255},
        {64, 64, 64, 255},
        {128, 128, 128, 255},
        {192, 192, 192, 255},
        {255, 255, 0, 255},
        {255, 255, 128, 255},
        {0, 255, 255, 255},
        {255, 0, 255, 255},
        {255, 0, 0, 255},
        {0, 255, 0, 255},
        {0, 0, 255, 255},
        {255, 128, 0, 255},
        {128, 0, 0, 255},
        {0, 0, 128, 255},
    }};
    return colours;
}

Subpicture ReduceToFourColours(const Frame &frame) {
    Subpicture out;
    const Box box = VisibleBox(frame);
    if (box.right < box.left) {
        return out;
    }
    out = {box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1, {}};
    std::vector<std::size_t> all(SubpictureColours().size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = i;
    }
    // Each visible pixel's nearest colour; the three most used are the picture's.
    std::vector<int> nearest(static_cast<std::size_t>(out.width) * out.height, -1);
    std::vector<std::size_t> uses(all.size(), 0);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const Rgba &pixel =
                frame.pixels[static_cast<std::size_t>((out.y + y) * frame.width + out.x + x)];
            // The same threshold as in VisibleBox. Fainter pixels keep -1 and end transparent,
            // while the others end fully opaque whatever their alpha was.
            if (pixel.a >= kVisible) {
                const std::size_t colour = Nearest(pixel, all);
                nearest[static_cast<std::size_t>(y * out.width + x)] = static_cast<int>(colour);
                ++uses[colour];
            }
        }
    }
    std::vector<std::size_t> order = all;
    // Stable, so colours used equally often stay in table order and the same frame gives the same
    // picture.
    std::stable_sort(order.begin(), order.end(),
                     [&uses](std::size_t a, std::size_t b) { return uses[a] > uses[b]; });
    std::vector<std::size_t> kept;
    // The box holds at least one visible pixel, so `kept` is not empty and Nearest can search it.
    // Colours nobody used are not added.
    for (std::size_t i = 0; i < 3 && uses[order[i]] > 0; ++i) {
        kept.push_back(order[i]);
    }
    // Entry 0 is the transparent one, so the kept colours stand at 1 to 3 and every index fits in
    // two bits.
    std::vector<Rgba> palette{{0, 0, 0, 0}};
    for (const std::size_t colour : kept) {
        palette.push_back(SubpictureColours()[colour]);
    }
    std::vector<std::uint8_t> indices(nearest.size(), 0);
    for (std::size_t i = 0; i < nearest.size(); ++i) {
        if (nearest[i] >= 0) {
            // A kept colour finds itself at distance 0; another moves to the closest kept one.
            // With white, black and dark grey (64) kept, mid grey (128) is 12288 from dark grey
            // and over 48000 from the other two, so it gets index 3.
            const std::size_t colour =
                Nearest(SubpictureColours()[static_cast<std::size_t>(nearest[i])], kept);
            indices[i] = static_cast<std::uint8_t>(
                1 + (std::find(kept.begin(), kept.end(), colour) - kept.begin()));
        }
    }
    out.png = IndexedPng(out.width, out.height, indices, palette);
    return out;
}

}  // namespace handoff

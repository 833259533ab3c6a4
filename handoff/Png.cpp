// A PNG file of palette indices, as the subtitle pictures need: stored deflate blocks keep it
// free of a compression library, and spumux reads the file once, right after.

#include <array>
#include <stdexcept>

#include "handoff/SubtitlePictures.h"

namespace handoff {

namespace {

// Table-driven CRC-32 over one byte per step; the table is filled on the first call and kept for
// later ones.
std::uint32_t Crc32(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1u) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc = table[(crc ^ static_cast<std::uint8_t>(byte)) & 0xffu] ^ (crc >> 8);
    }
    return crc ^ 0xffffffffu;
}

// Reducing both sums at each byte keeps them below 65521, so they can't overflow. The cast matters
// where char is signed: 0xff must add 255, not -1. The single byte 0x01 gives a = 2, b = 2, hence
// 0x00020002.
std::uint32_t Adler32(std::string_view bytes) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char byte : bytes) {
        a = (a + static_cast<std::uint8_t>(byte)) % 65521u;
        b = (b + a) % 65521u;
    }
    return b << 16 | a;
}

// Most significant byte first, as PNG and the zlib trailer want it: 720 becomes 00 00 02 d0.
void Big32(std::string &out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>(value >> shift & 0xffu);
    }
}

// The length counts the data alone, while the CRC covers the type and the data.
void Chunk(std::string &out, const char *type, const std::string &data) {
    Big32(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = type + data;
    out += typed;
    Big32(out, Crc32(typed));
}

// A zlib stream of stored blocks.
std::string Stored(const std::string &raw) {
    std::string out("\x78\x01", 2);
    std::size_t at = 0;
    // The body runs once even for empty input, since the stream needs a final block.
    do {
        // A stored block's length field has 16 bits, so longer input is split: 70000 bytes make
        // blocks of 65535 and 4465.
        const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
        out += static_cast<char>(at + n == raw.size() ? 1 : 0);
        // Length, then its complement, both low byte first, unlike the checksum at the end: 5
        // gives 05 00 fa ff.
        out += static_cast<char>(n & 0xffu);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(~n & 0xffu);
        out += static_cast<char>(~n >> 8 & 0xffu);
        out.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    Big32(out, Adler32(raw));
    return out;
}

}  // namespace

std::string IndexedPng(int width, int height, const std::vector<std::uint8_t> &indices,
                       const std::vector<Rgba> &palette) {
    if (width <= 0 || height <= 0 || palette.empty() || palette.size() > 4 ||
        indices.size() != static_cast<std::size_t>(width) * height) {
        throw std::invalid_argument("IndexedPng: size or palette out of range");
    }
    std::string header;
    Big32(header, static_cast<std::uint32_t>(width));
    Big32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x02\x03\x00\x00\x00", 5);  // 2 bits, palette, no interlace
    std::string colours;
    std::string alpha;
    for (const Rgba &colour : palette) {
        colours +=
            {static_cast<char>(colour.r), static_cast<char>(colour.g), static_cast<char>(colour.b)};
        alpha += static_cast<char>(colour.a);
    }
    // Four pixels share a byte, rounded up: a width of 5 takes 2 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 3) / 4;
    std::string raw;
    raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // no filter
        std::string row(rowBytes, '\0');
        for (int x = 0; x < width; ++x) {
            const std::uint8_t index = indices[static_cast<std::size_t>(y * width + x)] & 3u;
            // The leftmost pixel takes the highest bits: x = 5 lands in byte 1, shifted by 4.
            row[static_cast<std::size_t>(x / 4)] |= static_cast<char>(index << (6 - 2 * (x % 4)));
        }
        raw += row;
    }
    std::string png("\x89PNG\r\n\x1a\n", 8);
    // The order is fixed by PNG: the palette before its alpha values, both before the image data.
    Chunk(png, "IHDR", header);
    Chunk(png, "PLTE", colours);
    Chunk(png, "tRNS", alpha);
    Chunk(png, "IDAT", Stored(raw));
    Chunk(png, "IEND", {});
    return png;
}

}  // namespace handoff

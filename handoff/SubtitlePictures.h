#pragma once

// Subtitle pictures on their way to a DVD: the full-colour frames ffmpeg draws (libass for
// styled text, its own decoders for picture subtitles) reduced to what a DVD subpicture holds,
// three colours and transparency, and written as the PNG files spumux reads.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace handoff {

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    bool operator==(const Rgba &) const = default;
};

// A frame as rows of pixels from the top.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
};

// A Targa file as ffmpeg's encoder writes it: 32-bit BGRA, plain or run-length, rows from
// either end. Throws std::runtime_error on any other kind and on a file cut short.
Frame ReadTarga(std::string_view bytes);

// The colours every subtitle picture is reduced to. A title's subpictures share one palette of
// 16 entries across all their streams, and spumux gives up on a stream of more: with these 15
// and transparency no stream can outgrow it.
const std::array<Rgba, 15> &SubpictureColours();

// A frame's visible part in at most three colours of SubpictureColours() and transparency,
// and where it lies in the frame (even lines, for the two fields). `png` is empty when nothing
// in the frame is visible.
struct Subpicture {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string png;
};
Subpicture ReduceToFourColours(const Frame &frame);

// A PNG of palette indices, two bits a pixel, with the palette's alpha (at most four entries).
// It is stored without compression: spumux reads it once, right after.
std::string IndexedPng(int width, int height, const std::vector<std::uint8_t> &indices,
                       const std::vector<Rgba> &palette);

}  // namespace handoff

#pragma once

// The picture's shape on a disc: which frame a source goes into (4:3 or 16:9, PAL or NTSC
// size) and the ffmpeg filters that get it there whole, with black bars where the shapes
// differ, so that nothing is stretched or cropped.

#include <string>
#include <vector>

#include "calc/Media.h"
#include "handoff/TvStandard.h"

namespace handoff {

// A source's picture as the file stores it: its coded size, its sample (pixel) aspect and the
// rotation its display matrix asks for, in degrees.
struct SourceShape {
    int width = 0;
    int height = 0;
    int sampleAspectNum = 1;  // 0 (unknown) counts as square pixels
    int sampleAspectDen = 1;
    int rotation = 0;  // any multiple of 90, either sign
};

// The two display aspects DVD-Video and MPEG-2 on a disc have.
enum class Aspect { FourThree, SixteenNine };

// The frame a source gets on a disc, and where its picture lies inside it.
struct FrameShape {
    Aspect aspect = Aspect::FourThree;
    int width = 720;  // the coded frame
    int height = 576;
    int pictureWidth = 720;  // the source's picture scaled into the frame, even sizes
    int pictureHeight = 576;
    int sampleAspectNum = 16;  // what the frame's pixels are: the frame's aspect over its size
    int sampleAspectDen = 15;

    bool Letterboxed() const { return pictureHeight < height; }
    bool Pillarboxed() const { return pictureWidth < width; }
};

// The width over height a viewer sees: after the pixels' aspect and the rotation; 0 when the
// size is unknown.
double DisplayAspect(const SourceShape &source);

// The frame of a source on `media`: 16:9 from about 14:9 up (wider pictures letterboxed), 4:3
// below (narrower ones, portrait included, pillarboxed); SVCD is 4:3 always. A source of
// unknown size fills a 4:3 frame.
FrameShape FrameFor(const SourceShape &source, calc::MediaId media, TvStandard tv);

// "4:3" or "16:9", as ffmpeg's -aspect and dvdauthor's aspect attribute take it.
const char *AspectName(Aspect aspect);

// The filter chain from the source (already turned upright: ffmpeg applies the display matrix
// by default) to the frame: "scale=720:428,setsar=64/45,pad=720:576:(ow-iw)/2:(oh-ih)/2".
std::string ShapeFilter(const FrameShape &frame);

// What an encode of the frame adds to ffmpeg's output options: the filter and the aspect flag.
std::vector<std::string> ShapeArguments(const FrameShape &frame);

}  // namespace handoff

/*
 * Fits a source's picture whole into a disc's frame and writes the ffmpeg arguments that do it.
 * DisplayAspect works out the shape a viewer sees, FrameFor picks the frame from it and shrinks
 * one side of the picture to keep that shape, and ShapeArguments turns the result into a filter
 * and an aspect flag. An aspect of 0 carries an unknown size from the first step to the second.
 */
#include "handoff/Shape.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace handoff {

namespace {

// Between 4:3 and 16:9 the frame whose scaling loses less: their geometric mean, about 1.54,
// so that 14:9 and wider get 16:9.
const double kWideFrom = std::sqrt((4.0 / 3) * (16.0 / 9));

int EvenRound(double value) {
    return 2 * static_cast<int>(std::lround(value / 2));
}

struct Ratio {
    int num;
    int den;
};

Ratio Reduced(int num, int den) {
    const int divisor = std::gcd(num, den);
    return {num / divisor, den / divisor};
}

}  // namespace

double DisplayAspect(const SourceShape &source) {
    if (source.width <= 0 || source.height <= 0) {
        return 0;
    }
    const bool squarePixels = source.sampleAspectNum <= 0 || source.sampleAspectDen <= 0;
    const double pixel =
        squarePixels ? 1.0 : static_cast<double>(source.sampleAspectNum) / source.sampleAspectDen;
    const double aspect = source.width * pixel / source.height;
    // A quarter turn either way stands the picture on its side.
    const int quarterTurns = static_cast<int>(std::lround(source.rotation / 90.0));
    // An odd number of quarter turns swaps width and height. A turn of -90 gives -1, whose
    // remainder is -1, so the test is against 0 and not 1.
    return quarterTurns % 2 != 0 ? 1 / aspect : aspect;
}

FrameShape FrameFor(const SourceShape &source, calc::MediaId media, TvStandard tv) {
    const double aspect = DisplayAspect(source);
    FrameShape frame;
    frame.width = media == calc::MediaId::SVCD ? 480 : 720;
    frame.height = tv == TvStandard::Ntsc ? 480 : 576;
    const bool wide = media != calc::MediaId::SVCD && aspect >= kWideFrom;
    frame.aspect = wide ? Aspect::SixteenNine : Aspect::FourThree;
    const int aspectNum = wide ? 16 : 4;
    const int aspectDen = wide ? 9 : 3;
    // For 16:9 at 720x576 this is 9216/6480, reduced to 64/45.
    const Ratio pixel = Reduced(aspectNum * frame.height, aspectDen * frame.width);
    frame.sampleAspectNum = pixel.num;
    frame.sampleAspectDen = pixel.den;
    const double frameAspect = static_cast<double>(aspectNum) / aspectDen;
    frame.pictureWidth = frame.width;
    frame.pictureHeight = frame.height;
    // Must come before the fitting: an aspect of 0 would take the narrower branch and leave a
    // picture 2 wide.
    if (aspect <= 0) {
        return frame;
    }
    // A 2.39 picture in a 16:9 frame 576 high gets 576 * 1.778 / 2.39 = 428.5 lines, rounded to
    // the even 428.
    if (aspect > frameAspect) {
        frame.pictureHeight =
            std::min(frame.height, EvenRound(frame.height * frameAspect / aspect));
    } else {
        frame.pictureWidth = std::min(frame.width, EvenRound(frame.width * aspect / frameAspect));
    }
    // A sliver of a picture is still a picture.
    frame.pictureWidth = std::max(frame.pictureWidth, 2);
    frame.pictureHeight = std::max(frame.pictureHeight, 2);
    return frame;
}

const char *AspectName(Aspect aspect) {
    return aspect == Aspect::SixteenNine ? "16:9" : "4:3";
}

// The order matters: scale adjusts the sample aspect to keep the old shape, so setsar has to
// follow it, and pad then centres the picture.
std::string ShapeFilter(const FrameShape &frame) {
    const auto number = [](int value) { return std::to_string(value); };
    return "scale=" + number(frame.pictureWidth) + ":" + number(frame.pictureHeight) +
           ",setsar=" + number(frame.sampleAspectNum) + "/" + number(frame.sampleAspectDen) +
           ",pad=" + number(frame.width) + ":" + number(frame.height) +
           ":(ow-iw)/2:(oh-ih)/2:black";
}

std::vector<std::string> ShapeArguments(const FrameShape &frame) {
    return {"-vf", ShapeFilter(frame), "-aspect", AspectName(frame.aspect)};
}

}  // namespace handoff

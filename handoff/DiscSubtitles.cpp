#include "handoff/DiscSubtitles.h"

#include <algorithm>

namespace handoff {

namespace {

// The shape's -vf value in the video options, or null.
std::string *ShapeFilterOf(EncodePlan &encode) {
    const auto vf = std::find(encode.videoOptions.begin(), encode.videoOptions.end(), "-vf");
    return vf == encode.videoOptions.end() || vf + 1 == encode.videoOptions.end() ? nullptr
                                                                                  : &*(vf + 1);
}

void AddBurn(const Burn &burn, EncodePlan &encode) {
    std::string *shape = ShapeFilterOf(encode);
    if (burn.arguments.size() == 2 && burn.arguments[0] == "-vf") {
        // Drawn at the source's size, then shaped: the lines keep their proportions.
        if (shape != nullptr) {
            *shape = burn.arguments[1] + "," + *shape;
        } else {
            encode.videoOptions.insert(encode.videoOptions.end(), burn.arguments.begin(),
                                       burn.arguments.end());
        }
        return;
    }
    // A picture track is laid over the video in a graph of its own, which then takes the shape:
    // a stream has either a simple or a complex graph.
    std::string graph = burn.arguments.size() > 1 ? burn.arguments[1] : std::string();
    if (shape != nullptr && graph.size() > 3 && graph.compare(graph.size() - 3, 3, "[v]") == 0) {
        graph.insert(graph.size() - 3, "," + *shape);
        const auto vf = std::find(encode.videoOptions.begin(), encode.videoOptions.end(), "-vf");
        encode.videoOptions.erase(vf, vf + 2);
    }
    encode.videoGraph = graph;
}

}  // namespace

SubtitleChoice SubtitlesOf(const TitleSubtitles &title) {
    return ChooseSubtitles(title.title.file, title.title.subtitles, title.keep, title.burn);
}

PassSubtitles AddPassSubtitles(const TitleSubtitles &title, EncodePlan &encode) {
    PassSubtitles out;
    const SubtitleChoice choice = SubtitlesOf(title);
    out.warnings = choice.warnings;
    if (choice.burned) {
        const Burn burn = BurnSteps(title.encode, *choice.burned);
        out.extract = burn.extract;
        AddBurn(burn, encode);
    }
    if (title.media == calc::MediaId::DVD || title.media == calc::MediaId::cDVD) {
        const std::vector<std::string> carried = Pass2SubtitleArguments(title.encode, choice.kept);
        encode.extraOptions.insert(encode.extraOptions.end(), carried.begin(), carried.end());
    } else if (title.media == calc::MediaId::DivX) {
        DataDiscSubtitles data =
            DataDiscSubtitleArguments(title.codec, title.title.file, choice.kept);
        encode.extraOptions.insert(encode.extraOptions.end(), data.arguments.begin(),
                                   data.arguments.end());
        out.warnings.insert(out.warnings.end(), data.warnings.begin(), data.warnings.end());
    }
    return out;
}

}  // namespace handoff

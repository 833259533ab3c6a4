#include "cli/HandOff.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "handoff/Ffmpeg.h"
#include "text/Translate.h"

namespace cli {

namespace {

using Json = nlohmann::ordered_json;
using text::Say;

// Whether two names reach the same file: the same text, or the same existing file.
bool SameFile(const std::string &a, const std::string &b) {
    std::error_code error;
    return a == b || std::filesystem::equivalent(a, b, error);
}

// Whether the run planned something to encode: a bitrate, room for video and its audio.
bool Encodable(const calc::Results &results) {
    const auto positive = [](const auto &value) { return value && *value > 0; };
    return results.failures.empty() && positive(results.bitrateBps) && positive(results.videoKb) &&
           results.tracks && *results.tracks >= 0 &&
           (*results.tracks == 0 || positive(results.audioKbps)) &&
           results.videoSpaceBytes.value_or(0) > 0 && results.seconds.value_or(0) > 0;
}

}  // namespace

std::optional<handoff::TvStandard> ReadTv(const std::optional<std::string> &tv) {
    if (!tv) {
        return std::nullopt;
    }
    if (*tv != "ntsc" && *tv != "pal") {
        // TRANSLATORS: pal and ntsc are the values --tv accepts, typed as they stand: keep them. %1
        // is the value typed.
        throw HandOffUsage{text::Substitute(text::Tr("--tv takes pal or ntsc, not '%1'"), {*tv})};
    }
    return *tv == "ntsc" ? handoff::TvStandard::Ntsc : handoff::TvStandard::Pal;
}

EncodeRequest ReadEncodeRequest(const std::optional<std::string> &input,
                                const std::optional<std::string> &output, bool overwrite,
                                const std::optional<std::string> &tv, calc::MediaId media,
                                handoff::Codec codec) {
    EncodeRequest request{input, output, overwrite, ReadTv(tv), codec};
    const std::string in = input.value_or(kInputPlaceholder);
    const std::string out =
        output.value_or(handoff::DefaultOutput(in, handoff::EncoderFor(media, codec)));
    if (out.empty()) {
        throw HandOffUsage{text::Tr("--output needs a file name")};
    }
    if (SameFile(out, in)) {
        // TRANSLATORS: %1 is the file name given to --output, which is the name of the input file.
        throw HandOffUsage{text::Substitute(text::Tr("--output '%1' is the input itself"), {out})};
    }
    request.output = out;
    return request;
}

HandOff FfmpegHandOff(const calc::Results &results, calc::MediaId media,
                      const EncodeRequest &request, std::optional<double> frameRate) {
    HandOff handOff;
    if (!Encodable(results)) {
        handOff.error = text::Fixed("--ffmpeg: %1", {Say("the plan leaves no room for video, so "
                                                         "there is nothing to encode")});
        return handOff;
    }
    handoff::EncodePlan plan;
    plan.media = media;
    plan.codec = request.codec;
    plan.videoBitsPerSecond = *results.bitrateBps;
    plan.maxBitsPerSecond = results.maxBitsPerSecond;
    plan.tracks = *results.tracks;
    plan.audioKbps = plan.tracks > 0 ? *results.audioKbps : 0;
    plan.tv = request.tv.value_or(handoff::IsNtscRate(frameRate) ? handoff::TvStandard::Ntsc
                                                                 : handoff::TvStandard::Pal);
    plan.input = request.input.value_or(kInputPlaceholder);
    plan.output = request.output.value_or("");
    plan.overwrite = request.overwrite;
    plan.passLogPrefix = handoff::DefaultPassLogPrefix(plan.output);

    handOff.ok = true;
    handOff.json = Json::array();
    for (const handoff::Arguments &pass : handoff::TwoPasses(plan)) {
        handOff.json.push_back(pass);
        handOff.lines += handoff::ShellLine(pass) + "\n";
    }
    return handOff;
}

}  // namespace cli

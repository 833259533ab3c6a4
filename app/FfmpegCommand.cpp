/*
 * Turns the values of a finished plan into two ffmpeg passes or into a report on whether encoded
 * files fit its discs. Both hand-offs read the JSON by key and test for numbers first, because a
 * figure the run could not supply is null. A request that no plan could satisfy is thrown as
 * HandOffUsage, while a plan or file that will not do comes back in `error` with `ok` left false.
 * Each result is built twice, as JSON and as lines of text, from the same figures.
 */
#include "app/FfmpegCommand.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/CheckFit.h"
#include "app/Ffmpeg.h"
#include "calc/Conversions.h"
#include "calc/Media.h"
#include "calc/Translate.h"

namespace discplan::calccmd {

namespace {

using calc::Substitute;
using calc::Tr;
using Json = nlohmann::ordered_json;

// Null counts as not positive, so a missing figure and a zero one are refused alike.
bool Positive(const Json &value) {
    return value.is_number() && value.get<double>() > 0;
}

// Whether two names reach the same file: the same text, or the same existing file.
bool SameFile(const std::string &a, const std::string &b) {
    // With the error code, a file that does not exist yet gives false instead of an exception,
    // which is the usual case for an output.
    std::error_code error;
    return a == b || std::filesystem::equivalent(a, b, error);
}

// Megabytes of 1024^2 bytes with one decimal, in the user's decimal symbol.
std::string Megabytes(std::int64_t bytes, const std::string &separator) {
    char text[32];
    // to_chars ignores the locale and writes a point, which is then replaced: 1572864 bytes give
    // "1.5 MB", or "1,5 MB" with a comma. The buffer has room for any 64-bit count.
    const auto result =
        std::to_chars(text, text + sizeof text, static_cast<double>(bytes) / 1048576.0,
                      std::chars_format::fixed, 1);
    return calc::WithDecimalSeparator(std::string(text, result.ptr), separator) + " MB";
}

// With a unit of 1048576 bytes, a size of 700 gives 734003200. The caller must have checked that
// "disc_size" is a number, as get throws on null.
double DiscBytes(const Json &values) {
    double unitBytes = 1;  // with no unit chosen the engine counts bytes
    for (const calc::SizeUnit &unit : calc::kSizeUnits) {
        if (values["disc_unit"] == unit.name) {
            unitBytes = static_cast<double>(unit.bytes);
        }
    }
    return values["disc_size"].get<double>() * unitBytes;
}

}  // namespace

bool IsNtscRate(std::optional<double> framesPerSecond) {
    if (!framesPerSecond) {
        return false;
    }
    for (const double ntsc : {24000.0 / 1001, 24.0, 30000.0 / 1001, 30.0, 60000.0 / 1001, 60.0}) {
        // The tolerance lets rounded rates through: 23.976 matches 24000/1001, while 25 is a full
        // 1 away from the nearest entry and counts as PAL.
        if (std::fabs(*framesPerSecond - ntsc) < 0.01) {
            return true;
        }
    }
    return false;
}

HandOff FfmpegHandOff(const Json &values, const EncodeRequest &request) {
    const ffmpeg::Encoder *encoder = ffmpeg::EncoderFor(request.media);
    if (encoder == nullptr) {
        throw HandOffUsage{Substitute(Tr("--ffmpeg knows no encoder for '%1'"), {request.media})};
    }
    ffmpeg::TvStandard tv =
        IsNtscRate(request.frameRate) ? ffmpeg::TvStandard::Ntsc : ffmpeg::TvStandard::Pal;
    // An explicit standard overrides the one from the frame rate. Only the lower-case names are
    // accepted.
    if (request.tv) {
        if (*request.tv == "ntsc") {
            tv = ffmpeg::TvStandard::Ntsc;
        } else if (*request.tv == "pal") {
            tv = ffmpeg::TvStandard::Pal;
        } else {
            throw HandOffUsage{Substitute(Tr("--tv takes pal or ntsc, not '%1'"), {*request.tv})};
        }
    }
    const std::string input = request.input.value_or(kInputPlaceholder);
    // Without an output the name is derived from the input, or from the placeholder when there is
    // no input either.
    const std::string output = request.output.value_or(ffmpeg::DefaultOutput(input, *encoder));
    if (output.empty()) {
        throw HandOffUsage{Tr("--output needs a file name")};
    }
    // Encoding onto the source would destroy it while it is being read. The check also catches
    // another spelling of the path or a link to the same file.
    if (SameFile(output, input)) {
        throw HandOffUsage{Substitute(Tr("--output '%1' is the input itself"), {output})};
    }

    HandOff handOff;
    // A missing "fits" key does not stop the encode, but null does, because only true passes the
    // comparison.
    const bool fits = !values.contains("fits") || values["fits"] == true;
    // These keys must be present, even if null, since operator[] on a const object cannot add
    // them. The audio rate matters only with tracks: 0 tracks pass without one, 2 tracks need a
    // rate above 0.
    if (!fits || !Positive(values["bitrate_bps"]) || !Positive(values["video_kb"]) ||
        !values["tracks"].is_number() || values["tracks"].get<int>() < 0 ||
        (values["tracks"].get<int>() > 0 && !Positive(values["audio_kbps"]))) {
        handOff.error =
            "--ffmpeg: " + Tr("the plan leaves no room for video, so there is nothing to encode");
        return handOff;
    }
    ffmpeg::EncodePlan plan;
    plan.media = request.media;
    plan.videoBitsPerSecond = values["bitrate_bps"].get<std::int64_t>();
    // A maximum of 9800 becomes 9800000 bits with 1000 to the kilobit and 10035200 with 1024. If
    // either value is null, the plan keeps its default.
    if (values["max_kbps"].is_number() && values["bits_per_kilobit"].is_number()) {
        plan.maxBitsPerSecond =
            values["max_kbps"].get<std::int64_t>() * values["bits_per_kilobit"].get<std::int64_t>();
    }
    plan.tracks = values["tracks"].get<int>();
    // Without tracks the audio rate may be null, and reading it would throw.
    plan.audioKbps = plan.tracks > 0 ? values["audio_kbps"].get<double>() : 0;
    plan.tv = tv;
    plan.input = input;
    plan.output = output;
    plan.overwrite = request.overwrite;
    // Both passes are built from this one plan and so share the prefix, which is how the second
    // finds the statistics the first wrote.
    plan.passLogPrefix = ffmpeg::DefaultPassLogPrefix(output);

    handOff.ok = true;
    handOff.json = Json::array();
    for (const ffmpeg::Arguments &pass : ffmpeg::TwoPasses(plan)) {
        handOff.json.push_back(pass);
        handOff.lines += ffmpeg::ShellLine(pass) + "\n";
    }
    return handOff;
}

// Measures the files, has them laid out in sectors, and reports the layout disc by disc before
// giving the verdict. The JSON is complete whether or not the files fit; when the plan lacks a
// figure or a file cannot be used, it stays empty and only `error` is set.
HandOff CheckFitHandOff(const Json &values, const std::string &media,
                        const std::vector<std::string> &paths, const std::string &separator) {
    HandOff handOff;
    // A disc count of 0 passes this test and ends as a fit that fails.
    if (!Positive(values["disc_size"]) || !values["discs"].is_number() ||
        !values["duration_min"].is_number()) {
        handOff.error =
            "--check-fit: " + Tr("the plan names no disc size, number of discs or running time");
        return handOff;
    }
    std::vector<checkfit::File> files;
    try {
        // The sizes come back in the order of the paths, so the indices in the fit apply to this
        // vector.
        files = checkfit::ReadSizes(paths);
    } catch (const std::runtime_error &failure) {
        handOff.error = std::string("--check-fit: ") + failure.what();
        return handOff;
    }
    const int discs = values["discs"].get<int>();
    // The plan counts minutes and the fit seconds, so 90 becomes 5400.
    const checkfit::Fit fit = checkfit::CheckFit(files, media, DiscBytes(values), discs,
                                                 values["duration_min"].get<double>() * 60);
    const std::int64_t sector = fit.sectorBytes;
    auto mb = [&separator](std::int64_t bytes) { return Megabytes(bytes, separator); };

    Json &json = handOff.json;
    json["fits"] = fit.fits;
    json["sector_bytes"] = sector;
    // Whole sectors only, so this can be slightly less than the size the plan names.
    json["disc_bytes"] = fit.discSectors * sector;
    json["allowance_bytes"] = fit.allowanceSectors * sector;
    json["discs"] = Json::array();
    for (std::size_t d = 0; d < fit.discs.size(); ++d) {
        const checkfit::Disc &disc = fit.discs[d];
        Json onDisc = Json::array();
        std::int64_t fileBytes = 0;
        for (std::size_t index : disc.files) {
            onDisc.push_back({{"path", files[index].path},
                              {"bytes", files[index].bytes},
                              {"sectors", fit.fileSectors[index]}});
            // Counts the sectors taken, not the file's length, so that files, allowance and
            // remainder add up to the disc. An SVCD track includes its 150 sectors of 2324 bytes,
            // 348600 bytes in all.
            fileBytes += fit.fileSectors[index] * sector;
        }
        json["discs"].push_back({{"files", onDisc},
                                 {"used_bytes", disc.usedSectors * sector},
                                 {"left_bytes", disc.leftSectors * sector}});
        handOff.lines +=
            Substitute(Tr("Disc %1 of %2: %3 of files, %4 for the file system and "
                          "authoring, %5 left"),
                       {std::to_string(d + 1), std::to_string(discs), mb(fileBytes),
                        mb(fit.allowanceSectors * sector), mb(disc.leftSectors * sector)}) +
            "\n";
        for (std::size_t index : disc.files) {
            handOff.lines +=
                "  " + mb(fit.fileSectors[index] * sector) + "  " + files[index].path + "\n";
        }
    }
    json["unplaced"] = Json::array();
    for (std::size_t index : fit.unplaced) {
        json["unplaced"].push_back({{"path", files[index].path}, {"bytes", files[index].bytes}});
    }
    json["needed_bytes"] = fit.neededSectors * sector;
    json["capacity_bytes"] = fit.capacitySectors * sector;
    // Negative when the files and allowances need more than the discs hold.
    json["left_bytes"] = (fit.capacitySectors - fit.neededSectors) * sector;

    const std::string needed = mb(fit.neededSectors * sector);
    const std::string capacity = mb(fit.capacitySectors * sector);
    const std::string count = std::to_string(discs);
    // The only place where `ok` is set; every other way out leaves an error sentence.
    if (fit.fits) {
        handOff.ok = true;
        handOff.lines +=
            Substitute(
                discs == 1 ? Tr("The files fit: they take %1 of the %2 on %3 disc, file "
                                "system and authoring included; %4 left.")
                           : Tr("The files fit: they take %1 of the %2 on %3 discs, file "
                                "system and authoring included; %4 left."),
                {needed, capacity, count, mb((fit.capacitySectors - fit.neededSectors) * sector)}) +
            "\n";
        return handOff;
    }
    std::string unplaced;
    for (std::size_t i = 0; i < fit.unplaced.size(); ++i) {
        const std::size_t index = fit.unplaced[i];
        unplaced += std::string(i == 0 ? "" : ", ") + "'" + files[index].path + "' (" +
                    mb(fit.fileSectors[index] * sector) + ")";
    }
    std::string taken;
    // Two failures need different words. Either the total is too large, or it is small enough but
    // cannot be split: with files of 70, 70 and 50 on two discs of 100, the 190 is within 200, yet
    // the 50 fits on neither.
    if (fit.neededSectors > fit.capacitySectors) {
        taken = Substitute(
            discs == 1 ? Tr("they take %1 of the %2 on %3 disc, file system and "
                            "authoring included (%4 over).")
                       : Tr("they take %1 of the %2 on %3 discs, file system and "
                            "authoring included (%4 over)."),
            {needed, capacity, count, mb((fit.neededSectors - fit.capacitySectors) * sector)});
    } else {
        taken = Substitute(discs == 1 ? Tr("they take %1 of the %2 on %3 disc, file system and "
                                           "authoring included, but whole files do not divide "
                                           "that way.")
                                      : Tr("they take %1 of the %2 on %3 discs, file system and "
                                           "authoring included, but whole files do not divide "
                                           "that way."),
                           {needed, capacity, count});
    }
    // The same sentence twice: a line for the reader, and the error after the option's name.
    const auto sentence = [&](bool line) {
        // The fit can fail with no file left over when no files were given and there is no disc,
        // or the allowance alone overfills one. There is then no name to list.
        if (unplaced.empty()) {
            return Substitute(
                line ? Tr("The files do not fit: %1") : Tr("the files do not fit: %1"), {taken});
        }
        return Substitute(line ? Tr("The files do not fit: no disc has room for %1; %2")
                               : Tr("the files do not fit: no disc has room for %1; %2"),
                          {unplaced, taken});
    };
    handOff.lines += sentence(true) + "\n";
    handOff.error = "--check-fit: " + sentence(false);
    return handOff;
}

}  // namespace discplan::calccmd

#include "cli/SetMode.h"

#include <algorithm>
#include <filesystem>

#include "calc/Conversions.h"
#include "calc/Engine.h"
#include "cli/Run.h"
#include "cli/SetTitles.h"
#include "cli/Sources.h"
#include "handoff/DiscSteps.h"
#include "text/Quantity.h"
#include "text/Translate.h"

namespace cli {

namespace {

using text::Fixed;
using text::Say;
using text::SayPlural;
using text::Verbatim;
using Milliseconds = std::chrono::milliseconds;

double Seconds(std::int64_t milliseconds) {
    return static_cast<double>(milliseconds) / 1000;
}

Json SecondsJson(std::int64_t milliseconds) {
    if (milliseconds % 1000 == 0) {
        return milliseconds / 1000;
    }
    return Seconds(milliseconds);
}

// The window's inputs for every disc, as the options set them.
handoff::SetInputs SetInputsOf(const Options &options, const Request &request, const Titles &titles,
                               const std::string &separator) {
    handoff::SetInputs inputs;
    inputs.media = request.media;
    inputs.controls = calc::TextControls(separator);
    Prepare(options, inputs.controls);
    inputs.separator = separator;
    inputs.tv =
        request.tv.value_or(handoff::IsNtscRate(titles.frameRate) ? handoff::TvStandard::Ntsc
                                                                  : handoff::TvStandard::Pal);
    inputs.menu = request.disc.menu;
    inputs.chapterMinutes = request.disc.chapterMinutes;
    inputs.subtitles = request.disc.subtitles;
    inputs.burn = request.disc.burn;
    // Only a count given by hand limits each title's own tracks; one the engine's checks refuse
    // fails the plan with the engine's sentence.
    if (options.tracks) {
        inputs.tracksAsked = calc::TryWholeFromText(*options.tracks);
    }
    return inputs;
}

// The plan: on the discs asked for, or on the fewest that reach --bitrate.
handoff::SetPlan PlanSet(const Titles &titles, const handoff::SetInputs &inputs,
                         const Request &request) {
    if (request.solve) {
        return handoff::PlanFewestDiscs(titles.titles, inputs, request.solve->kbps);
    }
    const std::optional<std::int32_t> discs =
        calc::TryWholeFromText(inputs.controls.Text(calc::Control::NumDisksEdit));
    if (!discs || *discs < 1) {
        throw handoff::SetError(Say("the number of discs must be a whole number above 0"));
    }
    return handoff::PlanOnDiscs(titles.titles, inputs, *discs);
}

// One disc (1-based) of the plan as JSON.
Json DiscJson(const handoff::DiscJob &job, int number) {
    const handoff::DiscPlan &disc = job.plan.discs[static_cast<std::size_t>(number - 1)];
    const std::vector<handoff::Title> &titles = job.titles;
    Json json;
    json["titles"] = Json::array();
    for (std::size_t index : disc.titles) {
        Json title = {{"file", titles[index].file},
                      {"seconds", SecondsJson(titles[index].milliseconds)}};
        AddTitleJson(job, index, title);
        json["titles"].push_back(std::move(title));
    }
    json["menu"] = MenuJson(job, number);
    json["seconds"] = SecondsJson(disc.milliseconds);
    json["bitrate_bps"] = disc.bitrateBps;
    json["bitrate_kbps"] = disc.bitrateKbps;
    json["engine_bitrate_bps"] = disc.engine.bitrateBps.value_or(0);
    json["lowered_by_bps"] = disc.loweredByBps;
    json["audio_bytes"] = disc.audioBytes;
    json["video_bytes"] = disc.videoBytes;
    json["multiplexing_and_authoring_bytes"] =
        disc.predictedImageBytes - disc.audioBytes - disc.videoBytes;
    json["predicted_image_bytes"] = disc.predictedImageBytes;
    json["disc_bytes"] = disc.discBytes;
    json["free_bytes"] = disc.discBytes - disc.predictedImageBytes;
    json["kept_free_bytes"] = disc.freeBytes;
    json["unused_below_maximum_bytes"] =
        disc.capRoomBytes ? Json(*disc.capRoomBytes) : Json(nullptr);
    return json;
}

// A disc's bitrate, what lowered it, and where its bytes go, as lines.
std::string DiscFigureLines(const handoff::DiscPlan &disc) {
    const auto mb = [](std::int64_t bytes) { return text::Megabytes(bytes); };
    std::string lines = "  " +
                        // TRANSLATORS: The video bitrate of a disc of --set: %1 in kilobits per
                        // second, %2 in bits per second.
                        Say("Bitrate: %1 kilobits/second (%2 bits/second)",
                            {Verbatim(calc::WholeToText(disc.bitrateKbps)),
                             Verbatim(calc::WholeToText(disc.bitrateBps))})
                            .Local() +
                        "\n";
    if (disc.loweredByBps > 0) {
        lines += "  " +
                 // TRANSLATORS: %1 is a number of bits per second by which the disc's bitrate is
                 // lower than the calculation's.
                 Say("Lowered by %1 bits/second from the plan's, so that the image fits.",
                     {Verbatim(calc::WholeToText(disc.loweredByBps))})
                     .Local() +
                 "\n";
    }
    if (disc.capRoomBytes) {
        lines += "  " +
                 // TRANSLATORS: %1 is a size with its unit.
                 Say("The media's maximum bitrate leaves %1 of the disc unused.",
                     {mb(*disc.capRoomBytes)})
                     .Local() +
                 "\n";
    }
    const std::int64_t muxing = disc.predictedImageBytes - disc.audioBytes - disc.videoBytes;
    lines += "  " +
             // TRANSLATORS: %1 to %4 are sizes with their units: what the audio, the video,
             // multiplexing and authoring take on the disc, and what is left free.
             Say("Audio %1, video %2, multiplexing and authoring %3, free %4",
                 {mb(disc.audioBytes), mb(disc.videoBytes), mb(muxing),
                  mb(disc.discBytes - disc.predictedImageBytes)})
                 .Local() +
             "\n";
    lines += "  " +
             // TRANSLATORS: %1 is the size the disc's image is expected to have, %2 the disc's
             // size, %3 a percentage.
             Say("Predicted image: %1 of %2 (%3)",
                 {mb(disc.predictedImageBytes), mb(disc.discBytes),
                  text::Percent(static_cast<double>(disc.predictedImageBytes) /
                                static_cast<double>(disc.discBytes))})
                 .Local() +
             "\n";
    return lines;
}

// One disc (1-based) of the plan as lines.
std::string DiscLines(const handoff::DiscJob &job, std::size_t number) {
    const handoff::DiscPlan &disc = job.plan.discs[number - 1];
    const std::vector<handoff::Title> &titles = job.titles;
    const std::size_t count = job.plan.discs.size();
    std::string lines =
        // TRANSLATORS: A line of --set: %1 is the disc's number, %2 the number of discs, %3 "%1
        // titles, %2" below.
        Say("Disc %1 of %2: %3",
            {Verbatim(std::to_string(number)), Verbatim(std::to_string(count)),
             // TRANSLATORS: %1 is the number of titles on a disc, %2 their
             // running time (hours:minutes:seconds).
             SayPlural("%1 title, %2", "%1 titles, %2", disc.titles.size(),
                       {Verbatim(std::to_string(disc.titles.size())),
                        text::ClockMilliseconds(Milliseconds(disc.milliseconds))})})
            .Local() +
        "\n";
    for (std::size_t index : disc.titles) {
        lines += "  " + std::to_string(index + 1) + ". " + titles[index].file + "  " +
                 text::ClockMilliseconds(Milliseconds(titles[index].milliseconds)).Local() + "\n";
        lines += TitleDetailLines(job, index);
    }
    return lines + MenuLine(job, static_cast<int>(number)) + DiscFigureLines(disc);
}

// Each disc's calculation step by step, as --explain shows a plain plan's.
void AddExplain(const handoff::SetPlan &plan, const handoff::SetInputs &inputs, Json &discs,
                std::string &lines, const std::string &separator) {
    for (std::size_t d = 0; d < plan.discs.size(); ++d) {
        Run run(separator);
        run.controls = inputs.controls;
        // The engine reads the running time with the user's decimal symbol.
        run.controls.SetText(
            calc::Control::DurationEdit,
            calc::WithDecimalSeparator(
                text::Minutes(Milliseconds(plan.discs[d].milliseconds)).English(), separator));
        run.controls.SetText(calc::Control::NumDisksEdit, "1");
        Calculate(run, separator, true);
        discs[d]["explain"] = Json::array();
        // TRANSLATORS: Heads the steps of --explain for one disc of --set; %1 is the disc's number.
        lines += Say("Steps of disc %1:", {Verbatim(std::to_string(d + 1))}).Local() + "\n";
        for (const Step &step : run.steps.steps) {
            discs[d]["explain"].push_back({{"step", step.step.English()},
                                           {"value", Number(step.value)},
                                           {"unit", step.unit.English()}});
            lines += StepLine(step, separator);
        }
    }
}

// A file the steps read: its text, or for bytes that are not text (an MPEG end code) their hex.
Json FileJson(const handoff::FileToWrite &file) {
    const bool controls = std::any_of(file.text.begin(), file.text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t';
    });
    if (!controls) {
        try {
            (void)Json(file.text).dump(-1, ' ', false, Json::error_handler_t::strict);
            return {{"name", file.name}, {"text", file.text}};
        } catch (const Json::exception &) {
            // not UTF-8: as bytes
        }
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : file.text) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return {{"name", file.name}, {"hex", hex}};
}

// What a command reads and writes beside its arguments: its standard input and output (files
// of the folder), and the file whose emptiness makes it a copy of its input; null for none.
Json IoJson(const handoff::Step &step) {
    if (step.standardInput.empty() && step.standardOutput.empty()) {
        return nullptr;
    }
    Json io = {{"stdin", step.standardInput}, {"stdout", step.standardOutput}};
    if (!step.addsFrom.empty()) {
        io["copy_if_blank"] = step.addsFrom;
    }
    return io;
}

// The steps that make the discs: a script for a shell, or argument lists in the JSON.
void AddMaking(const handoff::DiscJob &job, const std::string &folder, Outcome &outcome) {
    const std::vector<handoff::Step> steps = handoff::MakeSteps(job);
    outcome.lines = handoff::ShellScript(steps, job, folder);
    Json &set = outcome.json["set"];
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    set["folder"] = error ? folder : absolute.string();
    set["folders"] = Json::array({"passes"});
    for (std::size_t d = 0; d < job.plan.discs.size(); ++d) {
        set["folders"].push_back(handoff::DiscFolder(static_cast<int>(d + 1)));
        set["discs"][d]["image"] = handoff::ImageFiles(job.media, static_cast<int>(d + 1));
        set["discs"][d]["author"] = {
            {"files", Json::array()}, {"commands", Json::array()}, {"io", Json::array()}};
    }
    for (const handoff::Step &step : steps) {
        Json &disc = set["discs"][static_cast<std::size_t>(step.disc - 1)];
        // A title's passes, and the extraction of a subtitle track they draw in, before them.
        const bool beforeAuthoring =
            step.kind == handoff::StepKind::Pass1 || step.kind == handoff::StepKind::Pass2 ||
            (step.kind == handoff::StepKind::Subtitle && step.part == "burn");
        if (beforeAuthoring) {
            const std::vector<std::size_t> &onDisc =
                job.plan.discs[static_cast<std::size_t>(step.disc - 1)].titles;
            const auto slot = static_cast<std::size_t>(
                std::find(onDisc.begin(), onDisc.end(), static_cast<std::size_t>(step.title - 1)) -
                onDisc.begin());
            disc["titles"][slot]["ffmpeg"].push_back(step.arguments);
            if (step.kind == handoff::StepKind::Pass2) {
                disc["titles"][slot]["output"] = step.outputs.front();
            }
            continue;
        }
        for (const handoff::FileToWrite &file : step.writes) {
            disc["author"]["files"].push_back(FileJson(file));
        }
        disc["author"]["commands"].push_back(step.arguments);
        disc["author"]["io"].push_back(IoJson(step));
    }
}

}  // namespace

PlannedSet PlanFromOptions(const Options &options, const Request &request,
                           const std::string &separator) {
    PlannedSet set;
    set.titles = ReadTitles(options.files);
    set.inputs = SetInputsOf(options, request, set.titles, separator);
    set.plan = PlanSet(set.titles, set.inputs, request);
    return set;
}

handoff::DiscJob JobOf(const PlannedSet &set, const Request &request) {
    return handoff::JobOf(set.inputs, request.codec, set.titles.titles, set.plan);
}

Json SetJson(const PlannedSet &set, const Request &request) {
    Json json;
    json["media"] = calc::MediaTypeOf(request.media).name;
    json["tv"] = set.inputs.tv == handoff::TvStandard::Ntsc ? "ntsc" : "pal";
    json["discs"] = Json::array();
    const handoff::DiscJob job = JobOf(set, request);
    for (std::size_t d = 0; d < job.plan.discs.size(); ++d) {
        json["discs"].push_back(DiscJson(job, static_cast<int>(d + 1)));
    }
    return json;
}

Outcome SetCommand(const Options &options, const Request &request, const std::string &separator) {
    PlannedSet set;
    try {
        set = PlanFromOptions(options, request, separator);
    } catch (const SourceError &failure) {
        return Failed(Fixed("%1: %2", {Verbatim(failure.option), failure.sentence}));
    } catch (const handoff::SetError &failure) {
        return Failed(Fixed("--set: %1", {failure.Sentence()}));
    }
    const handoff::SetPlan &plan = set.plan;
    Outcome outcome;
    outcome.json["ok"] = true;
    outcome.json["set"] = SetJson(set, request);
    handoff::DiscJob job = JobOf(set, request);
    job.printed = options.mode == Mode::SetScript;
    for (std::size_t d = 0; d < plan.discs.size(); ++d) {
        outcome.lines += DiscLines(job, d + 1);
    }
    outcome.json["warnings"] = Json::array();
    for (const text::Message &warning : handoff::SubtitleWarnings(job)) {
        outcome.json["warnings"].push_back(warning.English());
    }
    for (const text::Message &warning : SubtitleWarningLines(job)) {
        outcome.errors.push_back(Said(warning));
    }
    if (request.solve) {
        outcome.json["solution"] = {{"discs", plan.discs.size()}};
        outcome.lines =
            text::Substitute(text::Tr("Fewest discs: %1"), {std::to_string(plan.discs.size())}) +
            "\n" + outcome.lines;
    }
    if (options.explain) {
        AddExplain(plan, set.inputs, outcome.json["set"]["discs"], outcome.lines, separator);
    }
    if (options.mode == Mode::SetScript) {
        AddMaking(job, *request.folder, outcome);
    }
    return outcome;
}

void CheckSet(const Options &options, Request &request) {
    if (!Asks(options, Mode::Set)) {
        return;
    }
    const auto refuse = [](const char *sentence) { throw UsageError{text::Tr(sentence)}; };
    if (options.files.empty()) {
        refuse(text::TrNoop("--set needs the titles' files after the options"));
    }
    if (Asks(options, Mode::CheckFit)) {
        refuse(text::TrNoop("--set and --check-fit go one at a time"));
    }
    if (!options.sources.empty() || options.sourceAudio) {
        refuse(
            text::TrNoop("--set reads its titles from the files after the options; --source "
                         "does not go with it"));
    }
    if (options.duration) {
        refuse(text::TrNoop("--set reads the running times; do not give --duration too"));
    }
    if (options.solve == "duration") {
        refuse(text::TrNoop("--solve duration does not go with --set"));
    }
    if (options.overwrite) {
        refuse(
            text::TrNoop("--set makes its discs in a folder of their own and never replaces a "
                         "file: --overwrite does not go with it"));
    }
    if (Asks(options, Mode::Ffmpeg)) {
        const std::optional<std::string> &folder = options.output;
        if (!folder || folder->empty()) {
            refuse(
                // TRANSLATORS: DIR is the placeholder of the option table: keep it.
                text::TrNoop("--set --ffmpeg needs --output DIR, the folder the discs are "
                             "made in"));
        }
        request.folder = folder;
    }
}

}  // namespace cli

#include "cli/RunCommand.h"

#include <cmath>
#include <optional>

#include "calc/Conversions.h"
#include "calc/Engine.h"
#include "calc/Exceptions.h"
#include "calc/Media.h"
#include "cli/CheckFitReport.h"
#include "cli/Run.h"
#include "cli/SetMode.h"
#include "cli/Solve.h"
#include "cli/Sources.h"
#include "handoff/SetPlan.h"
#include "text/Translate.h"

namespace cli {

namespace {

using text::Fixed;
using text::Say;
using text::Verbatim;

// The window's results as lines, made from the numbers the run handed out.
std::string PlainLines(const Run &run) {
    const calc::Results &results = run.results;
    std::string lines;
    const auto line = [&lines](const char *pattern, std::int64_t value) {
        lines += text::Substitute(text::Tr(pattern), {calc::WholeToText(value)}) + "\n";
    };
    const calc::MediaType *media = calc::MediaTypeAt(run.controls.ItemIndex(Control::TypeBox));
    if (media != nullptr && results.maxKbps) {
        // TRANSLATORS: A result line: %1 is the media type's name (DVD, SVCD, ...), %2 a number of
        // kilobits per second.
        lines += text::Substitute(text::Tr("Max bitrate (%1) = %2 kilobits/second"),
                                  {media->name, calc::WholeToText(*results.maxKbps)}) +
                 "\n";
    }
    if (results.overheadMb) {
        // TRANSLATORS: A result line: the megabytes that MPEG multiplexing and disc authoring take
        // beyond the video and audio. %1 is a number.
        line(text::TrNoop("MPEG/Author Overhead: %1 MB"), *results.overheadMb);
    }
    if (results.bitrateKbps) {
        // TRANSLATORS: A result line: the video bitrate that fills the discs. %1 is a number of
        // kilobits per second.
        line(text::TrNoop("Bitrate needs to be %1 kilobits/second."), *results.bitrateKbps);
    }
    if (results.bitrateBps) {
        // TRANSLATORS: A result line: the same bitrate in bits per second. %1 is a number.
        line(text::TrNoop("Bitrate needs to be %1 bits/second."), *results.bitrateBps);
    }
    if (results.audioKb) {
        lines += calc::AudioSizeText(*results.audioKb, *results.audioMb) + "\n";
    }
    if (results.videoKb) {
        lines += calc::VideoSizeText(*results.videoKb, *results.videoMb) + "\n";
    }
    if (results.totalIsoMb) {
        lines += calc::TotalIsoSizeText(*results.totalIsoMb) + "\n";
    }
    return lines;
}

// The run's failures, in the JSON result and as lines for standard error.
void AddFailures(const Run &run, Outcome &outcome) {
    outcome.json["reports"] = Json::array();
    for (const calc::Failure &failure : run.results.failures) {
        const std::optional<std::string> option = FailedOption(failure);
        outcome.json["reports"].push_back({{"message", failure.message},
                                           {"sentence", failure.sentence},
                                           {"option", option ? Json(*option) : Json(nullptr)}});
        const text::Message message = text::Sentence(failure.saidMessage);
        outcome.errors.push_back(message);
        outcome.errors.push_back(failure.saidSentence);
        if (option) {
            // A conversion message quotes the text (in the quotes of the user's language); an
            // overflow of the number itself does not.
            const std::string typed = run.controls.Text(*failure.control);
            outcome.errors.push_back(Said(Fixed(
                "%1: %2", {Verbatim(*option),
                           failure.message.find(typed) != std::string::npos
                               ? message
                               // TRANSLATORS: %1 is the text typed for an option; %2 says why its
                               // number cannot be used.
                               : Say("'%1' is out of range (%2)", {Verbatim(typed), message})})));
        }
    }
}

void AddSolution(const Solution &solution, const SolveFor &solve, Outcome &outcome) {
    outcome.json["solution"] = solution.answer ? *solution.answer : Json(nullptr);
    if (!solution.answer) {
        const text::Message error =
            Fixed("--solve %1: %2", {Verbatim(SolveName(solve.what)), solution.error});
        outcome.json["error"] = error.English();
        outcome.errors.push_back(Said(error));
        return;
    }
    const Json &answer = *solution.answer;
    if (answer.contains("discs")) {
        outcome.lines +=
            // TRANSLATORS: The answer of --solve discs: the smallest number of discs that gives the
            // bitrate asked for. %1 is that number.
            text::Substitute(text::Tr("Fewest discs: %1"), {answer["discs"].dump()}) + "\n";
    } else {
        outcome.lines +=
            // TRANSLATORS: The answer of --solve duration. %1 is a number of seconds, %2 the same
            // in minutes.
            text::Substitute(text::Tr("Longest running time: %1 seconds (%2 minutes)"),
                             {answer["duration_s"].dump(), *solution.at.duration}) +
            "\n";
    }
}

// --ffmpeg and --check-fit: what they print takes the place of the plan's lines, so that the
// commands can go straight to a shell. A run that is no plan has nothing to hand on.
void HandOffTo(const Options &options, const Request &request, const Run &run,
               const std::optional<SourceInputs> &source, const std::string &separator,
               Outcome &outcome) {
    const calc::Results &results = run.results;
    const bool ffmpeg = options.mode == Mode::Ffmpeg;
    HandOff handOff;
    if (ffmpeg) {
        handOff = FfmpegHandOff(results, request.media, *request.encode,
                                source ? source->frameRate : std::nullopt);
    } else {
        std::optional<double> discBytes = results.discBytes;
        if (!discBytes) {
            // The run stopped before the disc; its size is read the engine's way all the same.
            try {
                calc::TextControls controls = run.controls;
                discBytes = calc::Engine(controls, separator).DiscBytes();
            } catch (const calc::Exception &) {
            }
        }
        handOff = CheckFitHandOff(request.media, discBytes, results.discs, results.seconds,
                                  options.files);
    }
    const char *key = ffmpeg ? "ffmpeg" : "check_fit";
    if (outcome.code != 0) {
        outcome.json[key] = nullptr;
        outcome.lines.clear();
        return;
    }
    outcome.json[key] = handOff.json.is_null() ? Json(nullptr) : handOff.json;
    outcome.lines = handOff.lines;
    if (!handOff.ok) {
        outcome.json["ok"] = false;
        outcome.json["error"] = handOff.error.English();
        outcome.errors.push_back(Said(handOff.error));
        outcome.code = 1;
    }
}

// The files of --source read once; what they give takes the place of the options' own inputs
// in `effective`. Nothing without --source.
std::optional<SourceInputs> ReadSourceOptions(const Options &options, Options &effective,
                                              const std::string &separator) {
    if (options.sources.empty()) {
        return std::nullopt;
    }
    SourceInputs inputs =
        ReadSources(options.sources, options.sourceAudio, options.audio.has_value(), separator);
    effective.duration = inputs.duration;
    if (inputs.tracks) {
        effective.tracks = inputs.tracks;
    }
    if (inputs.audio) {
        effective.audio = inputs.audio;
    }
    return inputs;
}

// The JSON of a finished run: the outputs' texts, the failures, the values and the steps.
void Describe(const Run &run, const Options &options, const std::optional<SourceInputs> &source,
              const std::string &separator, Outcome &outcome) {
    Json &json = outcome.json;
    for (const calc::ControlInfo &control : calc::kControlNames) {
        if (control.output) {
            json[std::string(control.name)] = run.controls.Text(control.control);
        }
    }
    AddFailures(run, outcome);
    json["ok"] = run.results.failures.empty();
    json["values"] = Values(run, separator);
    if (source) {
        json["source"] = source->json;
        for (const std::string &note : source->notes) {
            outcome.lines += note + "\n";
        }
    }
    if (options.explain) {
        json["explain"] = Json::array();
        for (const Step &step : run.steps.steps) {
            json["explain"].push_back({{"step", step.step.English()},
                                       {"value", Number(step.value)},
                                       {"unit", step.unit.English()}});
        }
    }
}

// What each disc's image will come to, from the multiplexing model and the authoring
// allowances: in the values, and a warning (no failure: the window's numbers stand) when it
// would not fit.
void AddPrediction(const Run &run, const Request &request,
                   const std::optional<SourceInputs> &source, Outcome &outcome) {
    const calc::Results &results = run.results;
    const handoff::TvStandard tv = request.encode && request.encode->tv ? *request.encode->tv
                                   : handoff::IsNtscRate(source ? source->frameRate : std::nullopt)
                                       ? handoff::TvStandard::Ntsc
                                       : handoff::TvStandard::Pal;
    const std::optional<std::int64_t> image = handoff::PredictPlanImage(request.media, tv, results);
    outcome.json["values"]["predicted_image_bytes"] = image ? Json(*image) : Json(nullptr);
    if (!image) {
        return;
    }
    const double room = *results.discBytes - results.freeBytes.value_or(0) / *results.discs;
    if (static_cast<double>(*image) > room) {
        const auto mb = [](double bytes) {
            // TRANSLATORS: A size: %1 is a number, MB the unit symbol of megabytes (1 MB = 1024^2
            // bytes) in the language.
            return Say("%1 MB", {Verbatim(calc::WholeToText(
                                    static_cast<std::int64_t>(std::ceil(bytes / 1048576))))});
        };
        outcome.errors.push_back(Said(
            // TRANSLATORS: %1 and %2 are sizes in megabytes. Multiplexing: joining video and audio
            // into the disc's files. --set is an option name: keep it.
            Say("warning: each disc's image would come to about %1, more than the %2 the disc "
                "holds beyond the space kept free: multiplexing needs more than the plan keeps "
                "for it (--set lowers the bitrate until the image fits)",
                {mb(static_cast<double>(*image)), mb(room)})));
    }
}

// The plain lines of the plan, and its steps with --explain.
void AddLines(const Run &run, const Options &options, const std::string &separator,
              Outcome &outcome) {
    outcome.lines += PlainLines(run);
    if (options.explain) {
        // TRANSLATORS: Heads the list of steps of --explain: every number the calculation worked
        // out, with how.
        outcome.lines += text::Tr("Steps:") + "\n";
        for (const Step &step : run.steps.steps) {
            outcome.lines += StepLine(step, separator);
        }
    }
}

}  // namespace

Outcome RunCommand(const Options &given, const Request &request, const std::string &separator) {
    if (Asks(given, Mode::Set)) {
        return SetCommand(given, request, separator);
    }
    Options options = given;
    std::optional<SourceInputs> source;
    try {
        source = ReadSourceOptions(given, options, separator);
    } catch (const SourceError &failure) {
        return Failed(Fixed("%1: %2", {Verbatim(failure.option), failure.sentence}));
    }
    const std::optional<Solution> solution =
        !request.solve ? std::nullopt
        : request.solve->what == SolveFor::What::Discs
            ? std::optional(SolveDiscs(options, separator, request.solve->kbps))
            : std::optional(SolveDuration(options, separator, request.solve->kbps));

    Run run(separator);
    Prepare(solution ? solution->at : options, run.controls);
    Calculate(run, separator, options.explain);
    if (source) {
        run.steps.steps.insert(run.steps.steps.begin(), source->steps.begin(), source->steps.end());
    }
    Outcome outcome;
    Describe(run, options, source, separator, outcome);
    AddPrediction(run, request, source, outcome);
    // The files of --check-fit fit or not whatever room the plan leaves for video.
    const text::Message problem =
        Asks(options, Mode::CheckFit) ? text::Message() : FitProblem(run.results);
    Json &json = outcome.json;
    json["ok"] =
        json["ok"].get<bool>() && problem.Empty() && (!solution || solution->answer.has_value());
    if (solution) {
        AddSolution(*solution, *request.solve, outcome);
    }
    if (!problem.Empty()) {
        // TRANSLATORS: %1 says why the options give no plan.
        const text::Message error = Say("no plan: %1", {problem});
        if (!json.contains("error")) {
            json["error"] = error.English();
        }
        outcome.errors.push_back(Said(error));
    }
    AddLines(run, options, separator, outcome);
    outcome.code = json["ok"].get<bool>() ? 0 : 1;
    if (options.mode == Mode::Ffmpeg || options.mode == Mode::CheckFit) {
        HandOffTo(options, request, run, source, separator, outcome);
    }
    return outcome;
}

}  // namespace cli

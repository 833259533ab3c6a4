/*
 * Takes a command line from parsing to exit code, for a single command or for a batch of JSON
 * lines. RunCalcCommand parses the arguments and answers help and version itself; otherwise it
 * goes to RunBatch, JsonCommand or Command. Command does the work in a fixed order: check the
 * option combinations, read the source files, solve, calculate, fill an Outcome, and last let
 * HandOffTo replace the plain lines. Bad input travels as a UsageError, which RunBatch turns into
 * that line's result and RunCalcCommand into a message and exit code 2.
 */
#include "app/CalcCommand.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>

#include "app/CalcOptions.h"
#include "app/CalcRun.h"
#include "app/CalcSolve.h"
#include "app/CalcSource.h"
#include "app/CalcValues.h"
#include "app/FfmpegCommand.h"
#include "calc/Conversions.h"
#include "calc/Engine.h"
#include "calc/Exceptions.h"
#include "calc/Media.h"
#include "calc/Translate.h"
#include "version.h"

namespace discplan {

namespace calccmd {

namespace {

using calc::Substitute;
using calc::Tr;

// What one command (or one batch line) gives: the exit code, the JSON result and the lines.
struct Outcome {
    // Only 0 or 1 is stored here; a usage error is thrown instead and becomes 2 where it is
    // caught.
    int code = 0;
    Json json;
    std::string lines;   // plain output
    std::string errors;  // for standard error
};

// One step as a line, its number with the user's decimal symbol like every number typed.
std::string FormatStep(const Step &step, const std::string &separator) {
    // The value is dumped through Number() as in the JSON "explain" list, so both show the same
    // digits; only the decimal symbol differs.
    return "  " + step.step + ": " +
           calc::WithDecimalSeparator(Number(step.value).dump(), separator) + " " + step.unit +
           "\n";
}

// The window's results as lines, made from the numbers the run handed out.
std::string PlainLines(const Run &run) {
    const calc::Results &results = run.results;
    std::string lines;
    const calc::MediaType *media = calc::MediaTypeAt(run.controls.ItemIndex(Control::TypeBox));
    // The line names the media type, so a maximum without a known type prints nothing.
    if (media != nullptr && results.maxKbps) {
        lines += Substitute(Tr("Max bitrate (%1) = %2 kilobits/second"),
                            {media->name, calc::WholeToText(*results.maxKbps)}) +
                 "\n";
    }
    if (results.overheadMb) {
        lines += Substitute(Tr("MPEG/Author Overhead: %1 MB"),
                            {calc::WholeToText(*results.overheadMb)}) +
                 "\n";
    }
    if (results.bitrateKbps) {
        lines += Substitute(Tr("Bitrate needs to be %1 kilobits/second."),
                            {calc::WholeToText(*results.bitrateKbps)}) +
                 "\n";
    }
    if (results.bitrateBps) {
        lines += Substitute(Tr("Bitrate needs to be %1 bits/second."),
                            {calc::WholeToText(*results.bitrateBps)}) +
                 "\n";
    }
    // audioMb is read on the strength of audioKb alone, and videoMb below on that of videoKb, so
    // the run must set each pair together.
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

// --solve and --bitrate checked, then the search run; nothing without --solve.
std::optional<Solution> Solve(const Options &options, const std::string &separator) {
    const auto solve = Value(options, "solve");
    if (!solve) {
        if (Value(options, "bitrate")) {
            throw UsageError{Tr("--bitrate goes with --solve")};
        }
        return std::nullopt;
    }
    // The search needs a target, so --solve without --bitrate is refused just as --bitrate without
    // --solve is above.
    const auto bitrateText = Value(options, "bitrate");
    if (!bitrateText) {
        throw UsageError{Tr("--solve needs --bitrate KBPS")};
    }
    double kbps = 0;
    try {
        // The number is read with the user's decimal symbol; text that does not convert becomes a
        // usage error that names the option.
        kbps = calc::DecimalFromText(*bitrateText, separator);
    } catch (const calc::Exception &failure) {
        throw UsageError{"--bitrate: " + calc::ReportMessage(Tr(failure.Message))};
    }
    // Written as a negated test so that a NaN is refused too; "kbps <= 0" would let it through.
    if (!(kbps > 0)) {
        throw UsageError{Tr("--bitrate must be above 0")};
    }
    if (*solve != "discs" && *solve != "duration") {
        throw UsageError{Substitute(Tr("--solve takes discs or duration, not '%1'"), {*solve})};
    }
    // From here on *solve is "discs" or "duration", which are also option names, so the same text
    // serves as the lookup key.
    if (Value(options, *solve)) {
        throw UsageError{Substitute(Tr("--solve %1 finds --%1; do not give it"), {*solve})};
    }
    // These controls are thrown away. Filling them once makes Prepare raise its usage errors here;
    // Command fills its own set for the final run.
    calc::TextControls check(separator);
    Prepare(options, check);  // usage errors before any search
    return *solve == "discs" ? SolveDiscs(options, separator, kbps)
                             : SolveDuration(options, separator, kbps);
}

// The run's failures, in the JSON result and as lines for standard error.
void AddFailures(const Run &run, Outcome &outcome) {
    // The array is created even when nothing failed, so a script finds an empty list and not a
    // missing key.
    outcome.json["reports"] = Json::array();
    for (const calc::Failure &failure : run.results.failures) {
        const std::optional<std::string> option = FailedOption(failure);
        outcome.json["reports"].push_back({{"message", failure.message},
                                           {"sentence", failure.sentence},
                                           {"option", option ? Json(*option) : Json(nullptr)}});
        outcome.errors += failure.message + "\n" + failure.sentence + "\n";
        // failure.control is dereferenced only once an option was found for the failure, so
        // FailedOption must give none for a failure without a control.
        if (option) {
            // A conversion message quotes the text (in the quotes of the user's language); an
            // overflow of the number itself does not.
            const std::string text = run.controls.Text(*failure.control);
            // With the text "abc", a message that contains abc is printed as it is; one that does
            // not is wrapped as "'abc' is out of range (...)". An empty text is found at position
            // 0 of any message, so it also leaves the message as it is.
            outcome.errors +=
                "discplan-calc: " + *option + ": " +
                (failure.message.find(text) != std::string::npos
                     ? failure.message
                     : Substitute(Tr("'%1' is out of range (%2)"), {text, failure.message})) +
                "\n";
        }
    }
}

// Called only when Solve gave a Solution, which needs --solve; that is why Value(options, "solve")
// can be dereferenced without a check. The exit code is not touched here, since Command has
// already counted a missing answer in "ok".
void AddSolution(const Solution &solution, const Options &options, Outcome &outcome) {
    outcome.json["solution"] = solution.answer ? *solution.answer : Json(nullptr);
    if (!solution.answer) {
        outcome.json["error"] = "--solve " + *Value(options, "solve") + ": " + solution.error;
        outcome.errors += "discplan-calc: " + outcome.json["error"].get<std::string>() + "\n";
        return;
    }
    const Json &answer = *solution.answer;
    // The answer's own key tells which search ran: "discs" for the fewest discs, otherwise
    // "duration_s".
    if (answer.contains("discs")) {
        outcome.lines += Substitute(Tr("Fewest discs: %1"), {answer["discs"].dump()}) + "\n";
    } else {
        // The seconds come from the answer, while the minutes are the duration text of the options
        // the search ended with. at() throws if that entry is missing, so SolveDuration has to set
        // it.
        outcome.lines +=
            Substitute(Tr("Longest running time: %1 seconds (%2 minutes)"),
                       {answer["duration_s"].dump(), solution.at.values.at("duration")}) +
            "\n";
    }
}

// --ffmpeg, --output, --tv, --overwrite and --check-fit given together as they can be.
void CheckHandOff(const Options &options) {
    // Command calls this before reading sources or calculating, so a bad combination costs no
    // work.
    if (options.ffmpeg && options.checkFit) {
        throw UsageError{Tr("--ffmpeg and --check-fit go one at a time")};
    }
    if (options.checkFit && options.files.empty()) {
        throw UsageError{Tr("--check-fit needs the files to check")};
    }
    // These two options store a text, so Value() tells whether they were given; --overwrite is a
    // flag and gets its own test below.
    for (const char *option : {"output", "tv"}) {
        if (Value(options, option) && !options.ffmpeg) {
            throw UsageError{Substitute(Tr("--%1 goes with --ffmpeg"), {option})};
        }
    }
    if (options.overwrite && !options.ffmpeg) {
        throw UsageError{Substitute(Tr("--%1 goes with --ffmpeg"), {"overwrite"})};
    }
    if (options.ffmpeg && options.sources.size() > 1) {
        throw UsageError{Tr("--ffmpeg encodes one --source; join the parts into one file first")};
    }
}

// --ffmpeg and --check-fit: what they print takes the place of the plan's lines, so that the
// commands can go straight to a shell. A run that is no plan has nothing to hand on.
void HandOffTo(const Options &options, const Run &run, const std::optional<SourceInputs> &source,
               const std::string &separator, Outcome &outcome) {
    // An unknown media type is passed on as an empty name rather than refused here.
    const calc::MediaType *media = calc::MediaTypeAt(run.controls.ItemIndex(Control::TypeBox));
    const std::string mediaName = media != nullptr ? media->name : "";
    HandOff handOff;
    // The hand-off is built before the exit code is looked at, so a HandOffUsage still ends as a
    // usage error (2) even when the run itself failed (1). It reads outcome.json["values"], which
    // Command must have filled by then.
    try {
        if (options.ffmpeg) {
            handOff = FfmpegHandOff(
                outcome.json["values"],
                {mediaName,
                 options.sources.empty() ? std::nullopt
                                         : std::optional<std::string>(options.sources.front()),
                 Value(options, "output"), options.overwrite, Value(options, "tv"),
                 source ? source->frameRate : std::nullopt});
        } else {
            handOff = CheckFitHandOff(outcome.json["values"], mediaName, options.files, separator);
        }
    } catch (const HandOffUsage &usage) {
        throw UsageError{usage.what};
    }
    const char *key = options.ffmpeg ? "ffmpeg" : "check_fit";
    // After a failed run standard output stays empty, so a shell reading it gets no commands; the
    // reasons remain in outcome.errors.
    if (outcome.code != 0) {
        outcome.json[key] = nullptr;
        outcome.lines.clear();
        return;
    }
    outcome.json[key] = handOff.json.is_null() ? Json(nullptr) : handOff.json;
    outcome.lines = handOff.lines;
    // The run was fine but the hand-off was not: its lines are still printed, while "ok", "error"
    // and the exit code change together.
    if (!handOff.ok) {
        outcome.json["ok"] = false;
        outcome.json["error"] = handOff.error;
        outcome.errors += "discplan-calc: " + handOff.error + "\n";
        outcome.code = 1;
    }
}

// --source and --source-audio checked, then the files read; what they give takes the place of
// the options' own inputs in `effective`. Nothing without --source.
std::optional<SourceInputs> ReadSourceOptions(const Options &options, Options &effective,
                                              const std::string &separator) {
    // The checks look at `options`, what the user gave, and the results go into `effective`, a
    // separate copy. Reading both from one object would make the --duration check depend on when
    // the source values were written.
    if (options.sources.empty()) {
        if (options.sourceAudio) {
            throw UsageError{Tr("--source-audio goes with --source")};
        }
        return std::nullopt;
    }
    if (Value(options, "duration")) {
        throw UsageError{Tr("--source sets the running time; do not give --duration too")};
    }
    // An absent --solve is an empty optional, which never equals the text, so no separate test is
    // needed.
    if (Value(options, "solve") == "duration") {
        throw UsageError{
            Tr("--solve duration finds the running time; it does not go with --source")};
    }
    if (options.sourceAudio && Value(options, "tracks")) {
        throw UsageError{Tr("--source-audio sets --tracks; do not give it too")};
    }
    // An --audio of the user is not refused as --tracks is; ReadSources is told that it was given,
    // and a bitrate it returns replaces the text below.
    SourceInputs inputs = ReadSources(options.sources, options.sourceAudio,
                                      Value(options, "audio").has_value(), separator);
    effective.values["duration"] = inputs.duration;
    if (inputs.tracks) {
        effective.values["tracks"] = *inputs.tracks;
    }
    if (inputs.audio) {
        effective.values["audio"] = *inputs.audio;
    }
    return inputs;
}

// Runs one command from options to Outcome. `given` stays as typed, while the copy `options` takes
// the source's values and is what the later steps use.
Outcome Command(const Options &given, const std::string &separator) {
    CheckHandOff(given);
    Options options = given;
    std::optional<SourceInputs> source;
    // An unreadable source is a failed run (1), not a usage error. The result returned here holds
    // just "ok" and "error", with no "values" or "reports".
    try {
        source = ReadSourceOptions(given, options, separator);
    } catch (const SourceError &failure) {
        Outcome outcome;
        outcome.code = 1;
        outcome.json["ok"] = false;
        outcome.json["error"] = failure.what;
        outcome.errors = "discplan-calc: " + failure.what + "\n";
        return outcome;
    }
    // Solving comes after the sources are read, so --solve discs works with the running time they
    // gave.
    const std::optional<Solution> solution = Solve(options, separator);

    Run run(separator);
    // With --solve the final run uses the options the search ended with, so the printed results
    // belong to the solution and not to the options as typed. This holds for a search without an
    // answer too.
    Prepare(solution ? solution->at : options, run.controls);
    Calculate(run, separator, options.explain);

    Outcome outcome;
    Json &json = outcome.json;
    for (const calc::ControlInfo &control : calc::kControlNames) {
        if (control.output) {
            json[std::string(control.name)] = run.controls.Text(control.control);
        }
    }
    AddFailures(run, outcome);
    // The files of --check-fit fit or not whatever room the plan leaves for video.
    const std::string problem = options.checkFit ? std::string() : FitProblem(run.results);
    // Three things must hold: no reported failure, room for video, and an answer if one was
    // sought. The exit code is derived from this entry further down, so the two cannot disagree.
    json["ok"] = run.results.failures.empty() && problem.empty() &&
                 (!solution || solution->answer.has_value());
    json["values"] = Values(run, separator);
    if (source) {
        json["source"] = source->json;
        // The source's steps go in front, so reading the file is listed before the calculation
        // that uses it. This has to precede both loops over the steps.
        run.steps.steps.insert(run.steps.steps.begin(), source->steps.begin(), source->steps.end());
        for (const std::string &note : source->notes) {
            outcome.lines += note + "\n";
        }
    }
    if (options.explain) {
        json["explain"] = Json::array();
        for (const Step &step : run.steps.steps) {
            json["explain"].push_back(
                {{"step", step.step}, {"value", Number(step.value)}, {"unit", step.unit}});
        }
    }
    if (solution) {
        AddSolution(*solution, options, outcome);
    }
    // An error that AddSolution has already set is kept in the JSON; standard error gets both
    // messages.
    if (!problem.empty() && !json.contains("error")) {
        json["error"] = Substitute(Tr("no plan: %1"), {problem});
    }
    if (!problem.empty()) {
        outcome.errors += "discplan-calc: " + Substitute(Tr("no plan: %1"), {problem}) + "\n";
    }
    outcome.lines += PlainLines(run);
    if (options.explain) {
        outcome.lines += Tr("Steps:") + "\n";
        for (const Step &step : run.steps.steps) {
            outcome.lines += FormatStep(step, separator);
        }
    }
    // Must be set before HandOffTo, which reads the code to decide whether there is a plan to hand
    // on.
    outcome.code = json["ok"].get<bool>() ? 0 : 1;
    if (options.ffmpeg || options.checkFit) {
        HandOffTo(options, run, source, separator, outcome);
    }
    return outcome;
}

// JSON is read by scripts: its texts stay English whatever the user's language, while what goes
// to standard error, read by a person, speaks it.
Outcome JsonCommand(const Options &options, const std::string &separator) {
    // Runs the command in English for the JSON and, if there is something for standard error, once
    // more in the user's language. The second run repeats the whole of Command, source reading and
    // search included, and only its errors are kept.
    Outcome outcome;
    try {
        // The scope lasts until the end of the try block. When an error is thrown it ends before
        // the handler runs, which is why the handler's Command call is translated.
        const calc::UntranslatedScope english;
        outcome = Command(options, separator);
    } catch (const UsageError &) {
        return Command(options, separator);  // throws the same error in the user's language
    }
    if (!outcome.errors.empty()) {
        outcome.errors = Command(options, separator).errors;
    }
    return outcome;
}

// An indent of -1 puts the whole object on one line, as batch output needs; 2 spreads it out. The
// `false` leaves non-ASCII characters unescaped.
std::string Dump(const Json &json, int indent) {
    // Texts are the user's own bytes; a byte that is not UTF-8 must not stop the output.
    return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// The JSON object of a batch line; throws UsageError when the line is none.
Json BatchObject(const std::string &line) {
    // out_of_range derives from Json::exception, so its handler has to come first or the general
    // message would hide it.
    Json object;
    try {
        object = Json::parse(line);
    } catch (const Json::out_of_range &) {
        // nlohmann reads a number beyond a double's range as an error of its own.
        throw UsageError{Tr("a number is out of JSON's range")};
    } catch (const Json::exception &) {
        throw UsageError{Tr("not a JSON object")};
    }
    // Text such as 5 or [1] is valid JSON and parses, so the type needs its own check.
    if (!object.is_object()) {
        throw UsageError{Tr("not a JSON object")};
    }
    return object;
}

// One batch line: its options over those of the command line.
Outcome BatchLine(const std::string &line, const Options &defaults, const std::string &separator) {
    // Each line starts from a fresh copy of the command line's options, so nothing set by one line
    // reaches the next.
    Options options = defaults;
    const Json object = BatchObject(line);
    for (const auto &[key, value] : object.items()) {
        const OptionRow *row = FindOption(key);
        if (row != nullptr && !row->inBatch) {
            throw UsageError{Substitute(Tr("'%1' has no place in a batch line"), {key})};
        }
        // This branch must precede the TakesValue one, since a list option has no flag and so
        // counts as taking a value there.
        if (row != nullptr && row->list != nullptr) {
            // A text or a list replaces the command line's.
            const Json items = value.is_array() ? value : Json::array({value});
            (options.*(row->list)).clear();
            // The list was cleared first, so an empty array removes the command line's entries and
            // adds none.
            for (const Json &item : items) {
                if (!item.is_string()) {
                    throw UsageError{"'" + key + "' needs a text or a list of texts"};
                }
                SetValue(options, *row, item.get<std::string>());
            }
        } else if (TakesValue(key)) {
            if (value.is_string()) {
                options.values[key] = value.get<std::string>();
            } else if (value.is_number()) {
                // JSON numbers use a point, but option texts are read with the user's symbol: with
                // a comma, 7.5 is stored as "7,5". A JSON string is stored as it stands.
                options.values[key] = calc::WithDecimalSeparator(value.dump(), separator);
            } else {
                throw UsageError{Substitute(Tr("'%1' needs a text or a number"), {key})};
            }
        } else if (bool *flag = Flag(options, key)) {
            // An explicit false is accepted and switches off a flag that the command line had set.
            if (!value.is_boolean()) {
                throw UsageError{Substitute(Tr("'%1' needs true or false"), {key})};
            }
            *flag = value.get<bool>();
        } else {
            throw UsageError{Substitute(Tr("unknown option '%1'"), {key})};
        }
    }
    return Command(options, separator);
}

// Whether a batch line holds nothing but blanks; such a line is skipped.
bool Blank(const std::string &line) {
    // The carriage return counts as blank, so an empty line with a Windows line ending is skipped
    // too.
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

int RunBatch(const Options &defaults, const std::string &separator, std::istream &in,
             std::ostream &out) {
    int code = 0;
    std::string line;
    // The count goes up for skipped lines as well: with a blank second line, the results carry
    // "line" 1 and 3, matching the input.
    for (std::int64_t number = 1; std::getline(in, line); ++number) {
        if (Blank(line)) {
            continue;
        }
        Json result;
        result["line"] = number;
        // The error is caught per line, so one bad line gets a result of its own and the rest
        // still run.
        try {
            const Outcome outcome = BatchLine(line, defaults, separator);
            result.update(outcome.json);
            // The batch ends with the worst code of its lines: 1, 2, 0 gives 2, since 2 is the
            // highest and max never lowers it.
            code = std::max(code, outcome.code);
        } catch (const UsageError &usage) {
            result["ok"] = false;
            result["error"] = usage.what;
            code = 2;
        }
        out << Dump(result, -1) << '\n';
    }
    return code;
}

}  // namespace

}  // namespace calccmd

int RunCalcCommand(const std::vector<std::string> &args, const std::string &decimalSeparator,
                   std::istream &in, std::ostream &out, std::ostream &err) {
    using namespace calccmd;
    try {
        Options options;
        Parse(args, options);
        // Help wins over version, and both over batch and JSON; Parse has run by then, so a faulty
        // command line is reported even with --help.
        if (options.help) {
            out << Help();
            return 0;
        }
        if (options.version) {
            out << "discplan-calc " << DISCPLAN_VERSION << "\n";
            return 0;
        }
        if (options.batch) {
            // Covers the whole batch, usage messages included, because those go into the JSON
            // results too.
            const calc::UntranslatedScope english;
            return RunBatch(options, decimalSeparator, in, out);
        }
        const Outcome outcome = options.json ? JsonCommand(options, decimalSeparator)
                                             : Command(options, decimalSeparator);
        err << outcome.errors;
        out << (options.json ? Dump(outcome.json, 2) + "\n" : outcome.lines);
        return outcome.code;
    } catch (const UsageError &usage) {
        err << "discplan-calc: " << Substitute(Tr("%1 (see discplan-calc --help)"), {usage.what})
            << "\n";
        return 2;
    }
}

// Supplies standard input, which only --batch reads.
int RunCalcCommand(const std::vector<std::string> &args, const std::string &decimalSeparator,
                   std::ostream &out, std::ostream &err) {
    return RunCalcCommand(args, decimalSeparator, std::cin, out, err);
}

}  // namespace discplan

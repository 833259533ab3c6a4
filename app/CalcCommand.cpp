#include "app/CalcCommand.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>

#include "app/CalcOptions.h"
#include "app/CalcRun.h"
#include "app/CalcSolve.h"
#include "app/CalcValues.h"
#include "app/FfmpegCommand.h"
#include "calc/Conversions.h"
#include "calc/Exceptions.h"
#include "calc/Media.h"
#include "version.h"

namespace discplan {

namespace calccmd {

namespace {

// What one command (or one batch line) gives: the exit code, the JSON result and the lines.
struct Outcome {
    int code = 0;
    Json json;
    std::string lines;   // plain output
    std::string errors;  // for standard error
};

// One step as a line, its number with the user's decimal symbol like every number typed.
std::string FormatStep(const Step &step, const std::string &separator) {
    std::string value = Number(step.value).dump();
    const std::size_t point = value.find('.');
    if (point != std::string::npos) {
        value.replace(point, 1, separator);
    }
    return "  " + step.step + ": " + value + " " + step.unit + "\n";
}

std::string PlainLines(const RunControls &controls) {
    std::string lines;
    const calc::MediaType *media = calc::MediaTypeAt(controls.ItemIndex(Control::TypeBox));
    if (media != nullptr && media->maxLabel && controls.Written(*media->maxLabel)) {
        lines += std::string("Max bitrate (") + media->name +
                 ") = " + controls.Text(*media->maxLabel) + " kilobits/second\n";
    }
    if (controls.Written(Control::OverheadEdit)) {
        lines += "MPEG/Author Overhead: " + controls.Text(Control::OverheadEdit) + " MB\n";
    }
    if (controls.Written(Control::BitrateEdit)) {
        lines +=
            "Bitrate needs to be " + controls.Text(Control::BitrateEdit) + " kilobits/second.\n";
    }
    if (controls.Written(Control::BitrateBitsEdit)) {
        lines +=
            "Bitrate needs to be " + controls.Text(Control::BitrateBitsEdit) + " bits/second.\n";
    }
    for (Control line :
         {Control::AudioFileSizeLbl, Control::DiskSpaceLbl, Control::TotalISOSizeLbl}) {
        if (controls.Written(line)) {
            lines += controls.Text(line) + "\n";
        }
    }
    return lines;
}

// --ffmpeg and --check-fit: what they print takes the place of the plan's lines, so that the
// commands can go straight to a shell.
void HandOffTo(const Options &options, const RunControls &controls, const std::string &separator,
               Outcome &outcome) {
    const calc::MediaType *media = calc::MediaTypeAt(controls.ItemIndex(Control::TypeBox));
    const std::string mediaName = media != nullptr ? media->name : "";
    HandOff handOff;
    try {
        if (options.ffmpeg) {
            handOff = FfmpegHandOff(outcome.json["values"],
                                    {mediaName, std::nullopt, Value(options, "output"),
                                     options.overwrite, Value(options, "tv")});
        } else {
            handOff = CheckFitHandOff(outcome.json["values"], mediaName, options.files, separator);
        }
    } catch (const HandOffUsage &usage) {
        throw UsageError{usage.what};
    }
    const char *key = options.ffmpeg ? "ffmpeg" : "check_fit";
    outcome.json[key] = handOff.json.is_null() ? Json(nullptr) : handOff.json;
    outcome.lines = handOff.lines;
    if (outcome.code != 0) {
        outcome.json[key] = nullptr;
        outcome.lines.clear();  // a failed plan is no plan to encode or to check against
        return;
    }
    if (!handOff.ok) {
        outcome.json["ok"] = false;
        outcome.json["error"] = handOff.error;
        outcome.errors += "discplan-calc: " + handOff.error + "\n";
        outcome.code = 1;
    }
}

Outcome Command(const Options &options, const std::string &separator) {
    if (options.ffmpeg && options.checkFit) {
        throw UsageError{"--ffmpeg and --check-fit go one at a time"};
    }
    if (options.checkFit && options.files.empty()) {
        throw UsageError{"--check-fit needs the files to check"};
    }
    for (const char *option : {"output", "tv"}) {
        if (Value(options, option) && !options.ffmpeg) {
            throw UsageError{std::string("--") + option + " goes with --ffmpeg"};
        }
    }
    if (options.overwrite && !options.ffmpeg) {
        throw UsageError{"--overwrite goes with --ffmpeg"};
    }
    std::optional<Solution> solution;
    if (auto solve = Value(options, "solve")) {
        const auto bitrateText = Value(options, "bitrate");
        if (!bitrateText) {
            throw UsageError{"--solve needs --bitrate KBPS"};
        }
        double kbps = 0;
        try {
            kbps = calc::DecimalFromText(*bitrateText, separator);
        } catch (const calc::Exception &failure) {
            throw UsageError{"--bitrate: " + calc::ReportMessage(failure.Message)};
        }
        if (!(kbps > 0)) {
            throw UsageError{"--bitrate must be above 0"};
        }
        if (*solve != "discs" && *solve != "duration") {
            throw UsageError{"--solve takes discs or duration, not '" + *solve + "'"};
        }
        if (Value(options, *solve)) {
            throw UsageError{"--solve " + *solve + " finds --" + *solve + "; do not give it"};
        }
        RunControls check(separator);
        Prepare(options, check);  // usage errors before any search
        solution = *solve == "discs" ? SolveDiscs(options, separator, kbps)
                                     : SolveDuration(options, separator, kbps);
    } else if (Value(options, "bitrate")) {
        throw UsageError{"--bitrate goes with --solve"};
    }

    Run run(separator);
    Prepare(solution ? solution->at : options, run.controls);
    Calculate(run, separator, options.explain);
    const RunControls &controls = run.controls;

    Outcome outcome;
    Json &json = outcome.json;
    const std::pair<const char *, Control> outputs[] = {
        {"DVDMaxLbl", Control::DVDMaxLbl},
        {"cDVDMaxLbl", Control::cDVDMaxLbl},
        {"SVCDMaxLbl", Control::SVCDMaxLbl},
        {"OverheadEdit", Control::OverheadEdit},
        {"BitrateEdit", Control::BitrateEdit},
        {"BitrateBitsEdit", Control::BitrateBitsEdit},
        {"AudioFileSizeLbl", Control::AudioFileSizeLbl},
        {"DiskSpaceLbl", Control::DiskSpaceLbl},
        {"TotalISOSizeLbl", Control::TotalISOSizeLbl},
    };
    for (const auto &[key, control] : outputs) {
        json[key] = controls.Text(control);
    }
    json["reports"] = Json::array();
    for (const calc::Report &report : controls.reports) {
        const std::optional<std::string> option = FailedOption(controls, report, separator);
        json["reports"].push_back({{"message", report.message},
                                   {"sentence", report.sentence},
                                   {"option", option ? Json(*option) : Json(nullptr)}});
        outcome.errors += report.message + "\n" + report.sentence + "\n";
        if (option) {
            // A conversion message quotes the text; an overflow of the number itself does not.
            const std::string text = "'" + controls.Text(InputOf(*option)) + "'";
            outcome.errors += "discplan-calc: " + *option + ": " +
                              (report.message.find(text) != std::string::npos
                                   ? report.message
                                   : text + " is out of range (" + report.message + ")") +
                              "\n";
        }
    }
    const bool solved = !solution || solution->answer;
    json["ok"] = controls.reports.empty() && solved;
    json["values"] = Values(controls, separator);
    if (options.explain) {
        json["explain"] = Json::array();
        for (const Step &step : run.steps.steps) {
            json["explain"].push_back(
                {{"step", step.step}, {"value", Number(step.value)}, {"unit", step.unit}});
        }
    }
    if (solution) {
        json["solution"] = solution->answer ? *solution->answer : Json(nullptr);
        if (!solution->answer) {
            json["error"] = "--solve " + *Value(options, "solve") + ": " + solution->error;
            outcome.errors += "discplan-calc: " + json["error"].get<std::string>() + "\n";
        }
    }

    if (solution && solution->answer) {
        const Json &answer = *solution->answer;
        if (answer.contains("discs")) {
            outcome.lines += "Fewest discs: " + answer["discs"].dump() + "\n";
        } else {
            outcome.lines += "Longest running time: " + answer["duration_s"].dump() + " seconds (" +
                             solution->at.values["duration"] + " minutes)\n";
        }
    }
    outcome.lines += PlainLines(controls);
    if (options.explain) {
        outcome.lines += "Steps:\n";
        for (const Step &step : run.steps.steps) {
            outcome.lines += FormatStep(step, separator);
        }
    }
    outcome.code = json["ok"].get<bool>() ? 0 : 1;
    if (options.ffmpeg || options.checkFit) {
        HandOffTo(options, controls, separator, outcome);
    }
    return outcome;
}

std::string Dump(const Json &json, int indent) {
    // Texts are the user's own bytes; a byte that is not UTF-8 must not stop the output.
    return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// One batch line: its options over those of the command line.
Outcome BatchLine(const std::string &line, const Options &defaults, const std::string &separator) {
    Options options = defaults;
    const Json object = Json::parse(line, nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
        throw UsageError{"not a JSON object"};
    }
    for (const auto &[key, value] : object.items()) {
        if (key == "batch" || key == "json" || key == "help" || key == "version" ||
            key == "check-fit") {
            throw UsageError{"'" + key + "' has no place in a batch line"};
        }
        if (TakesValue(key)) {
            if (value.is_string()) {
                options.values[key] = value.get<std::string>();
            } else if (value.is_number()) {
                std::string text = value.dump();
                const std::size_t point = text.find('.');
                if (point != std::string::npos) {
                    text.replace(point, 1, separator);
                }
                options.values[key] = text;
            } else {
                throw UsageError{"'" + key + "' needs a text or a number"};
            }
        } else if (bool *flag = Flag(options, key)) {
            if (!value.is_boolean()) {
                throw UsageError{"'" + key + "' needs true or false"};
            }
            *flag = value.get<bool>();
        } else {
            throw UsageError{"unknown option '" + key + "'"};
        }
    }
    return Command(options, separator);
}

int RunBatch(const Options &defaults, const std::string &separator, std::istream &in,
             std::ostream &out) {
    int code = 0;
    std::string line;
    for (std::int64_t number = 1; std::getline(in, line); ++number) {
        Json result;
        result["line"] = number;
        try {
            const Outcome outcome = BatchLine(line, defaults, separator);
            result.update(outcome.json);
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
        if (options.help) {
            out << Help();
            return 0;
        }
        if (options.version) {
            out << "discplan-calc " << DISCPLAN_VERSION << "\n";
            return 0;
        }
        if (options.batch) {
            return RunBatch(options, decimalSeparator, in, out);
        }
        const Outcome outcome = Command(options, decimalSeparator);
        err << outcome.errors;
        out << (options.json ? Dump(outcome.json, 2) + "\n" : outcome.lines);
        return outcome.code;
    } catch (const UsageError &usage) {
        err << "discplan-calc: " << usage.what << " (see discplan-calc --help)\n";
        return 2;
    }
}

int RunCalcCommand(const std::vector<std::string> &args, const std::string &decimalSeparator,
                   std::ostream &out, std::ostream &err) {
    return RunCalcCommand(args, decimalSeparator, std::cin, out, err);
}

}  // namespace discplan

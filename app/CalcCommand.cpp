#include "app/CalcCommand.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "calc/Conversions.h"
#include "calc/Engine.h"
#include "calc/Media.h"
#include "calc/StepRecorder.h"
#include "calc/TextControls.h"
#include "version.h"

namespace discplan {

namespace {

using calc::Control;
using Json = nlohmann::ordered_json;

// The names of a table's rows joined with "|", for the help text.
template <typename Table, typename Name>
std::string Choices(const Table &table, Name name) {
    std::string joined;
    for (const auto &row : table) {
        joined += (joined.empty() ? "" : "|") + std::string(name(row));
    }
    return joined;
}

std::string Help() {
    const std::pair<std::string, std::string> options[] = {
        {"--media " + Choices(calc::kMediaTypes, [](const auto &m) { return m.name; }),
         std::string("media type; loads its preset first (default ") + calc::kMediaTypes[0].name +
             ")"},
        {"--duration TEXT", "running time in minutes"},
        {"--audio TEXT", "audio bitrate of one track, kilobits/second"},
        {"--tracks TEXT", "number of audio tracks"},
        {"--size TEXT", "size of one disc, in the unit of --unit"},
        {"--unit " + Choices(calc::kSizeUnits, [](const auto &u) { return u.name; }),
         "unit of the disc size"},
        {"--discs TEXT", "number of discs"},
        {"--kilobit " + Choices(calc::kBitsPerKilobit, [](const char *k) { return k; }),
         "bits per kilobit"},
        {"--free TEXT", "megabytes kept free on each disc"},
        {"--ignore-max", "do not cap the bitrate at the media's maximum"},
        {"--json", "print one JSON object instead of lines"},
        {"--explain", "also list every step of the calculation with its unit"},
        {"--solve discs|duration", "find the fewest discs or the longest running time"},
        {"--bitrate KBPS", "the video bitrate (kilobits/second) that --solve must reach"},
        {"--batch", "read JSON objects, one a line, from standard input; write one result a line"},
        {"-h, --help", "show this help"},
        {"--version", "show the version"},
    };
    std::string help =
        "Usage: discplan-calc [OPTION]...\n"
        "Works out the video bitrate that fills the discs, as Discplan's window does.\n"
        "\n";
    for (const auto &[name, what] : options) {
        help +=
            "  " + name + std::string(name.size() < 28 ? 28 - name.size() : 1, ' ') + what + "\n";
    }
    return help +
           "\n"
           "Every option also takes the --name=TEXT form, so that any text can be given, an empty\n"
           "one or one starting with \"-\" included; \"--\" ends the options. Texts are used\n"
           "exactly as typed; numbers use the decimal symbol of the current locale (LC_NUMERIC),\n"
           "the presets' numbers included; scripts that want a point set LC_ALL=C.\n"
           "\n"
           "--solve discs gives the fewest discs (1 to 99), --solve duration the longest running\n"
           "time in whole seconds, at which the calculation gives at least --bitrate KBPS.\n"
           "\n"
           "A --batch line is an object whose keys are the long option names, for example\n"
           "  {\"media\": \"SVCD\", \"duration\": \"45\", \"ignore-max\": true}\n"
           "\n"
           "Exit status: 0 when nothing was reported, 1 when the calculation reported a failure\n"
           "or a solve found no answer, 2 for a usage error.\n";
}

struct UsageError {
    std::string what;
};

bool SameName(const std::string &a, const char *b) {
    const std::string other(b);
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

template <typename Table>
int IndexOf(const Table &table, const std::string &value, const char *what) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (SameName(value, table[i].name)) {
            return static_cast<int>(i);
        }
    }
    throw UsageError{"unknown " + std::string(what) + " '" + value + "'"};
}

struct Options {
    std::map<std::string, std::string> values;  // options that take a text
    bool ignoreMax = false;
    bool json = false;
    bool explain = false;
    bool batch = false;
    bool help = false;
    bool version = false;
};

const std::vector<std::string> &ValueOptions() {
    static const std::vector<std::string> names{"media", "duration", "audio",  "tracks",
                                                "size",  "unit",     "discs",  "kilobit",
                                                "free",  "solve",    "bitrate"};
    return names;
}

bool TakesValue(const std::string &name) {
    return std::find(ValueOptions().begin(), ValueOptions().end(), name) != ValueOptions().end();
}

bool *Flag(Options &options, const std::string &name) {
    return name == "ignore-max" ? &options.ignoreMax
           : name == "json"     ? &options.json
           : name == "explain"  ? &options.explain
           : name == "batch"    ? &options.batch
           : name == "help"     ? &options.help
           : name == "version"  ? &options.version
                                : nullptr;
}

// A hand-written reader: every option is long and spelled out in full, "--name TEXT" and
// "--name=TEXT" take the text as it stands, and the only short option is -h.
void Parse(const std::vector<std::string> &args, Options &options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--") {
            if (i + 1 < args.size()) {
                throw UsageError{"unexpected argument '" + args[i + 1] + "'"};
            }
            break;
        }
        if (arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            throw UsageError{"unexpected argument '" + arg + "'"};
        }
        const std::size_t equals = arg.find('=');
        const std::string name =
            arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        if (TakesValue(name)) {
            if (equals != std::string::npos) {
                options.values[name] = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                options.values[name] = args[++i];
            } else {
                throw UsageError{"option '--" + name + "' needs a value"};
            }
            continue;
        }
        bool *flag = Flag(options, name);
        if (flag == nullptr) {
            throw UsageError{"unknown option '--" + name + "'"};
        }
        if (equals != std::string::npos) {
            throw UsageError{"option '--" + name + "' takes no value"};
        }
        *flag = true;
    }
}

std::optional<std::string> Value(const Options &options, const std::string &name) {
    const auto it = options.values.find(name);
    if (it == options.values.end())
        return std::nullopt;
    return it->second;
}

// The controls as texts, remembering which of them this run wrote.
class RunControls : public calc::TextControls {
  public:
    // The separator the engine reads with; the texts this run starts from are written with it.
    explicit RunControls(const std::string &decimalSeparator) : TextControls(decimalSeparator) {}

    void SetText(Control control, const std::string &text) override {
        m_written.insert(control);
        TextControls::SetText(control, text);
    }
    bool Written(Control control) const { return m_written.count(control) != 0; }
    void ForgetWrites() { m_written.clear(); }

  private:
    std::set<Control> m_written;
};

struct Step {
    std::string step;
    double value;
    std::string unit;
};

class StepList : public calc::StepRecorder {
  public:
    void Record(std::string_view step, double value, std::string_view unit) override {
        steps.push_back({std::string(step), value, std::string(unit)});
    }
    std::vector<Step> steps;
};

// One run of the engine over the inputs of the options, from the window's stored texts.
struct Run {
    explicit Run(const std::string &decimalSeparator) : controls(decimalSeparator) {}
    RunControls controls;
    StepList steps;
};

const std::pair<const char *, Control> kInputs[] = {
    {"duration", Control::DurationEdit}, {"audio", Control::AudioBox},
    {"tracks", Control::NumTracksEdit},  {"size", Control::SizeEdit},
    {"discs", Control::NumDisksEdit},    {"free", Control::FreeSpaceEdit},
};

// The controls set up as the options say; throws UsageError for a choice no list holds.
void Prepare(const Options &options, RunControls &controls) {
    controls.LoadPreset(IndexOf(calc::kMediaTypes,
                                Value(options, "media").value_or(calc::kMediaTypes[0].name),
                                "media type"));
    if (auto unit = Value(options, "unit")) {
        controls.SetItemIndex(Control::SizeBox, IndexOf(calc::kSizeUnits, *unit, "unit"));
    }
    if (auto kilobit = Value(options, "kilobit")) {
        const int index = *kilobit == "1000" ? 0 : *kilobit == "1024" ? 1 : -1;
        if (index < 0)
            throw UsageError{"bits per kilobit must be 1000 or 1024"};
        controls.SetItemIndex(Control::BitsPerKiloBox, index);
    }
    for (const auto &[name, control] : kInputs) {
        if (auto text = Value(options, name)) {
            controls.SetText(control, *text);
        }
    }
    controls.ignoreMax = options.ignoreMax;
    controls.ForgetWrites();
}

void Calculate(Run &run, const std::string &separator, bool explain) {
    calc::Engine engine(run.controls, separator);
    if (explain) {
        engine.SetRecorder(&run.steps);
    }
    engine.CalculateBitrate();
}

// --- What a run wrote, as numbers ---------------------------------------------------------

const char *OptionOf(Control control) {
    for (const auto &[name, input] : kInputs) {
        if (input == control) {
            return name;
        }
    }
    return "";
}

Control InputOf(const std::string &option) {
    for (const auto &[name, input] : kInputs) {
        if (option == std::string("--") + name) {
            return input;
        }
    }
    return Control::DurationEdit;
}

bool IsWholeInput(Control control) {
    return control == Control::NumTracksEdit || control == Control::NumDisksEdit;
}

// Which input's text a report is about: the first input, in the order the failing routine
// reads them, whose conversion fails with the reported message. Nothing for a failure of the
// arithmetic itself.
std::optional<std::string> FailedOption(const calc::TextControls &controls,
                                        const calc::Report &report, const std::string &separator) {
    std::vector<Control> order;
    if (report.sentence == calc::kMaxBitratesSentence) {
        order = {Control::AudioBox};
    } else if (report.sentence == calc::kOverheadSentence) {
        order = {Control::SizeEdit, Control::NumDisksEdit};
    } else if (report.sentence == calc::kVideoSizeSentence) {
        order = {Control::DurationEdit};
    } else if (report.sentence == calc::kBitrateSentence) {
        order = {Control::NumDisksEdit,  Control::DurationEdit, Control::AudioBox,
                 Control::NumTracksEdit, Control::SizeEdit,     Control::FreeSpaceEdit};
    }
    for (Control control : order) {
        const std::string text = controls.Text(control);
        try {
            if (IsWholeInput(control)) {
                calc::WholeFromText(text);
            } else {
                calc::DecimalFromText(text, separator);
            }
        } catch (const calc::Exception &failure) {
            if (calc::ReportMessage(failure.Message) == report.message) {
                return std::string("--") + OptionOf(control);
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The whole numbers in a text the engine wrote, such as "Audio size = 108000 KB (105 MB)".
std::vector<std::int64_t> NumbersIn(const std::string &text) {
    std::vector<std::int64_t> numbers;
    const char *p = text.data();
    const char *end = text.data() + text.size();
    while (p < end) {
        const bool starts =
            std::isdigit(static_cast<unsigned char>(*p)) ||
            (*p == '-' && p + 1 < end && std::isdigit(static_cast<unsigned char>(p[1])));
        if (!starts) {
            ++p;
            continue;
        }
        std::int64_t value = 0;
        const auto result = std::from_chars(p, end, value);
        if (result.ec != std::errc()) {
            break;
        }
        numbers.push_back(value);
        p = result.ptr;
    }
    return numbers;
}

Json WrittenNumber(const RunControls &controls, Control control, std::size_t which = 0) {
    if (!controls.Written(control)) {
        return nullptr;
    }
    const std::vector<std::int64_t> numbers = NumbersIn(controls.Text(control));
    return which < numbers.size() ? Json(numbers[which]) : Json(nullptr);
}

// A step value as JSON: a whole number when it is one, else the double itself.
Json Number(double value) {
    if (std::nearbyint(value) == value && std::fabs(value) < 9007199254740992.0) {
        return static_cast<std::int64_t>(value);
    }
    return value;
}

Json ReadDecimal(const calc::TextControls &controls, Control control, const std::string &sep) {
    try {
        return Number(calc::DecimalFromText(controls.Text(control), sep));
    } catch (const calc::Exception &) {
        return nullptr;
    }
}

Json ReadWhole(const calc::TextControls &controls, Control control) {
    const std::optional<std::int32_t> value = calc::TryWholeFromText(controls.Text(control));
    return value ? Json(*value) : Json(nullptr);
}

Json Values(const RunControls &controls, const std::string &separator) {
    const calc::MediaType *media = calc::MediaTypeAt(controls.ItemIndex(Control::TypeBox));
    Json values;
    values["bitrate_kbps"] = WrittenNumber(controls, Control::BitrateEdit);
    values["bitrate_bps"] = WrittenNumber(controls, Control::BitrateBitsEdit);
    values["audio_kb"] = WrittenNumber(controls, Control::AudioFileSizeLbl, 0);
    values["audio_mb"] = WrittenNumber(controls, Control::AudioFileSizeLbl, 1);
    values["video_kb"] = WrittenNumber(controls, Control::DiskSpaceLbl, 0);
    values["video_mb"] = WrittenNumber(controls, Control::DiskSpaceLbl, 1);
    values["total_iso_mb"] = WrittenNumber(controls, Control::TotalISOSizeLbl);
    values["overhead_mb"] = WrittenNumber(controls, Control::OverheadEdit);
    values["free_mb_per_disc"] = ReadDecimal(controls, Control::FreeSpaceEdit, separator);
    values["max_kbps"] = media != nullptr && media->maxLabel
                             ? WrittenNumber(controls, *media->maxLabel)
                             : Json(nullptr);
    values["duration_min"] = ReadDecimal(controls, Control::DurationEdit, separator);
    values["audio_kbps"] = ReadDecimal(controls, Control::AudioBox, separator);
    values["tracks"] = ReadWhole(controls, Control::NumTracksEdit);
    values["disc_size"] = ReadDecimal(controls, Control::SizeEdit, separator);
    values["disc_unit"] = controls.Text(Control::SizeBox);
    values["discs"] = ReadWhole(controls, Control::NumDisksEdit);
    values["bits_per_kilobit"] = ReadWhole(controls, Control::BitsPerKiloBox);
    return values;
}

// --- Solving ----------------------------------------------------------------------------------

constexpr int kMostDiscs = 99;
constexpr std::int64_t kLongestSeconds = std::int64_t{1} << 31;

struct Solution {
    std::optional<Json> answer;  // {"discs": N} or {"duration_s": S, "duration_min": M}
    std::string error;           // why there is none
    Options at;                  // the options of the plain run at the answer
};

// The shortest text that reads back as the same double, with the user's decimal symbol.
std::string DecimalText(double value, const std::string &separator) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string text(buffer.data(), result.ptr);
    const std::size_t point = text.find('.');
    if (point != std::string::npos) {
        text.replace(point, 1, separator);
    }
    return text;
}

std::string MinutesText(std::int64_t seconds, const std::string &separator) {
    return DecimalText(static_cast<double>(seconds) / 60.0, separator);
}

// Whether a plain run with these options succeeds and reaches the bitrate.
bool Reaches(const Options &options, const std::string &separator, double kbps) {
    Run run(separator);
    Prepare(options, run.controls);
    Calculate(run, separator, false);
    if (!run.controls.reports.empty() || !run.controls.Written(Control::BitrateEdit)) {
        return false;
    }
    return static_cast<double>(calc::Whole64FromText(run.controls.Text(Control::BitrateEdit))) >=
           kbps;
}

Solution SolveDiscs(const Options &options, const std::string &separator, double kbps) {
    Solution solution{std::nullopt, "", options};
    // Every count is tried in turn, so the answer is the fewest even where more discs give less.
    for (int discs = 1; discs <= kMostDiscs; ++discs) {
        solution.at.values["discs"] = std::to_string(discs);
        if (Reaches(solution.at, separator, kbps)) {
            solution.answer = Json{{"discs", discs}};
            return solution;
        }
    }
    solution.at = options;
    solution.error = "no number of discs from 1 to " + std::to_string(kMostDiscs) + " gives " +
                     DecimalText(kbps, ".") + " kilobits/second";
    return solution;
}

Solution SolveDuration(const Options &options, const std::string &separator, double kbps) {
    Solution solution{std::nullopt, "", options};
    const auto reaches = [&](std::int64_t seconds) {
        Options probe = options;
        probe.values["duration"] = MinutesText(seconds, separator);
        return Reaches(probe, separator, kbps);
    };
    if (!reaches(1)) {
        solution.error = "not even one second gives " + DecimalText(kbps, ".") + " kilobits/second";
        return solution;
    }
    // The bitrate falls as the running time grows: widen until it falls short, then halve.
    std::int64_t good = 1;
    std::int64_t bad = 2;
    while (reaches(bad)) {
        good = bad;
        if (bad >= kLongestSeconds) {
            solution.error = "every running time up to " + std::to_string(kLongestSeconds) +
                             " seconds gives at least " + DecimalText(kbps, ".") +
                             " kilobits/second";
            return solution;
        }
        bad *= 2;
    }
    while (bad - good > 1) {
        const std::int64_t middle = good + (bad - good) / 2;
        (reaches(middle) ? good : bad) = middle;
    }
    solution.at.values["duration"] = MinutesText(good, separator);
    solution.answer =
        Json{{"duration_s", good},
             {"duration_min", calc::DecimalFromText(solution.at.values["duration"], separator)}};
    return solution;
}

// --- One command --------------------------------------------------------------------------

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

Outcome Command(const Options &options, const std::string &separator) {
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
        if (key == "batch" || key == "json" || key == "help" || key == "version") {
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

int RunCalcCommand(const std::vector<std::string> &args, const std::string &decimalSeparator,
                   std::istream &in, std::ostream &out, std::ostream &err) {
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

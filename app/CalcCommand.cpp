#include "app/CalcCommand.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "calc/Engine.h"
#include "calc/Media.h"
#include "calc/TextControls.h"
#include "version.h"

namespace discplan {

namespace {

using calc::Control;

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
        {"--help", "show this help"},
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
           "one or one starting with \"-\" included. Texts are used exactly as typed; numbers use "
           "the\n"
           "decimal symbol of the current locale (LC_NUMERIC), the presets' numbers included;\n"
           "scripts that want a point set LC_ALL=C.\n"
           "\n"
           "Exit status: 0 when nothing was reported, 1 when the calculation reported a failure,\n"
           "2 for a usage error.\n";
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
    bool help = false;
    bool version = false;
};

const std::vector<std::string> &ValueOptions() {
    static const std::vector<std::string> names{"media", "duration", "audio",   "tracks", "size",
                                                "unit",  "discs",    "kilobit", "free"};
    return names;
}

Options Parse(const std::vector<std::string> &args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg.rfind("--", 0) != 0 || arg.size() == 2) {
            throw UsageError{"unexpected argument '" + arg + "'"};
        }
        const std::size_t equals = arg.find('=');
        const std::string name =
            arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const bool takesValue =
            std::find(ValueOptions().begin(), ValueOptions().end(), name) != ValueOptions().end();
        if (takesValue) {
            if (equals != std::string::npos) {
                options.values[name] = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                options.values[name] = args[++i];
            } else {
                throw UsageError{"option '--" + name + "' needs a value"};
            }
            continue;
        }
        bool *flag = name == "ignore-max" ? &options.ignoreMax
                     : name == "json"     ? &options.json
                     : name == "help"     ? &options.help
                     : name == "version"  ? &options.version
                                          : nullptr;
        if (flag == nullptr) {
            throw UsageError{"unknown option '--" + name + "'"};
        }
        if (equals != std::string::npos) {
            throw UsageError{"option '--" + name + "' takes no value"};
        }
        *flag = true;
    }
    return options;
}

std::optional<std::string> Value(const Options &options, const std::string &name) {
    const auto it = options.values.find(name);
    if (it == options.values.end())
        return std::nullopt;
    return it->second;
}

void PrintLines(const calc::TextControls &controls, std::ostream &out) {
    const calc::MediaType *media = calc::MediaTypeAt(controls.ItemIndex(Control::TypeBox));
    if (media != nullptr && media->maxLabel) {
        out << "Max bitrate (" << media->name << ") = " << controls.Text(*media->maxLabel)
            << " kilobits/second\n";
    }
    out << "MPEG/Author Overhead: " << controls.Text(Control::OverheadEdit) << " MB\n";
    out << "Bitrate needs to be " << controls.Text(Control::BitrateEdit) << " kilobits/second.\n";
    out << "Bitrate needs to be " << controls.Text(Control::BitrateBitsEdit) << " bits/second.\n";
    out << controls.Text(Control::AudioFileSizeLbl) << "\n";
    out << controls.Text(Control::DiskSpaceLbl) << "\n";
    out << controls.Text(Control::TotalISOSizeLbl) << "\n";
}

void PrintJson(const calc::TextControls &controls, std::ostream &out) {
    nlohmann::ordered_json result;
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
        result[key] = controls.Text(control);
    }
    result["reports"] = nlohmann::ordered_json::array();
    for (const calc::Report &report : controls.reports) {
        result["reports"].push_back({{"message", report.message}, {"sentence", report.sentence}});
    }
    // Texts are the user's own bytes; a byte that is not UTF-8 must not stop the output.
    out << result.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

}  // namespace

int RunCalcCommand(const std::vector<std::string> &args, const std::string &decimalSeparator,
                   std::ostream &out, std::ostream &err) {
    Options options;
    calc::TextControls controls(decimalSeparator);
    try {
        options = Parse(args);
        if (options.help) {
            out << Help();
            return 0;
        }
        if (options.version) {
            out << "discplan-calc " << DISCPLAN_VERSION << "\n";
            return 0;
        }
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
    } catch (const UsageError &usage) {
        err << "discplan-calc: " << usage.what << " (see discplan-calc --help)\n";
        return 2;
    }

    const std::pair<const char *, Control> inputs[] = {
        {"duration", Control::DurationEdit}, {"audio", Control::AudioBox},
        {"tracks", Control::NumTracksEdit},  {"size", Control::SizeEdit},
        {"discs", Control::NumDisksEdit},    {"free", Control::FreeSpaceEdit},
    };
    for (const auto &[name, control] : inputs) {
        if (auto text = Value(options, name)) {
            controls.SetText(control, *text);
        }
    }
    controls.ignoreMax = options.ignoreMax;

    calc::Engine engine(controls, decimalSeparator);
    engine.CalculateBitrate();

    for (const calc::Report &report : controls.reports) {
        err << report.message << "\n" << report.sentence << "\n";
    }
    if (options.json) {
        PrintJson(controls, out);
    } else {
        PrintLines(controls, out);
    }
    return controls.reports.empty() ? 0 : 1;
}

}  // namespace discplan

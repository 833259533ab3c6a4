#include "app/CalcOptions.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "calc/Media.h"

namespace discplan::calccmd {

namespace {

// The names of a table's rows joined with "|", for the help text.
template <typename Table, typename Name>
std::string Choices(const Table &table, Name name) {
    std::string joined;
    for (const auto &row : table) {
        joined += (joined.empty() ? "" : "|") + std::string(name(row));
    }
    return joined;
}

}  // namespace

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
        {"--ffmpeg", "print the two passes of an ffmpeg encode that meets the plan"},
        {"--output FILE", "the file --ffmpeg makes (default: the input's name, new extension)"},
        {"--overwrite", "let --ffmpeg's commands replace an existing file"},
        {"--tv pal|ntsc", "the TV standard of a DVD or SVCD encode (default pal)"},
        {"--check-fit FILE...", "whether the files fit on the planned discs, disc by disc"},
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
           "--ffmpeg prints only the two commands, pass 1 then pass 2, quoted for a POSIX shell;\n"
           "the input is INPUT. They never replace an existing file unless --overwrite is given.\n"
           "--check-fit takes the files after the options (a name starting with \"-\" after\n"
           "\"--\") and exits 1 when they do not fit.\n"
           "\n"
           "A --batch line is an object whose keys are the long option names, for example\n"
           "  {\"media\": \"SVCD\", \"duration\": \"45\", \"ignore-max\": true}\n"
           "\n"
           "Exit status: 0 when nothing was reported, 1 when the calculation reported a failure\n"
           "or a solve found no answer, 2 for a usage error.\n";
}

bool SameName(const std::string &a, const char *b) {
    const std::string other(b);
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

const std::vector<std::string> &ValueOptions() {
    static const std::vector<std::string> names{"media",   "duration", "audio",   "tracks", "size",
                                                "unit",    "discs",    "kilobit", "free",   "solve",
                                                "bitrate", "output",   "tv"};
    return names;
}

bool TakesValue(const std::string &name) {
    return std::find(ValueOptions().begin(), ValueOptions().end(), name) != ValueOptions().end();
}

bool *Flag(Options &options, const std::string &name) {
    return name == "ignore-max"  ? &options.ignoreMax
           : name == "json"      ? &options.json
           : name == "explain"   ? &options.explain
           : name == "batch"     ? &options.batch
           : name == "help"      ? &options.help
           : name == "version"   ? &options.version
           : name == "ffmpeg"    ? &options.ffmpeg
           : name == "overwrite" ? &options.overwrite
           : name == "check-fit" ? &options.checkFit
                                 : nullptr;
}

// A hand-written reader: every option is long and spelled out in full, "--name TEXT" and
// "--name=TEXT" take the text as it stands, and the only short option is -h.
void Parse(const std::vector<std::string> &args, Options &options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--") {
            options.files.insert(options.files.end(), args.begin() + static_cast<long>(i) + 1,
                                 args.end());
            break;
        }
        if (arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            // A name starting with "-" goes after "--".
            if (arg.size() > 1 && arg[0] == '-') {
                throw UsageError{"unexpected argument '" + arg + "'"};
            }
            options.files.push_back(arg);
            continue;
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
    if (!options.files.empty() && !options.checkFit) {
        throw UsageError{"unexpected argument '" + options.files.front() + "'"};
    }
}

std::optional<std::string> Value(const Options &options, const std::string &name) {
    const auto it = options.values.find(name);
    if (it == options.values.end())
        return std::nullopt;
    return it->second;
}

}  // namespace discplan::calccmd

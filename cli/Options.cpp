#include "cli/Options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

#include "calc/Media.h"
#include "text/Translate.h"

namespace cli {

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

std::string Text() {
    return "TEXT";
}

std::string Placeholder(const char *text) {
    return text;
}

const std::array kOptions{
    OptionRow{
        .name = "media",
        .argument = [] { return Choices(calc::kMediaTypes, [](const auto &m) { return m.name; }); },
        // TRANSLATORS: What --media does, in the help's option table. "DVD" is the media type's
        // name as typed after --media: keep it. A preset is the set of values a media type fills
        // in.
        .help = text::TrNoop("media type; loads its preset first (default DVD)")},
    OptionRow{.name = "duration",
              .argument = Text,
              .help = text::TrNoop("running time in minutes"),
              .input = Control::DurationEdit},
    OptionRow{.name = "source",
              .argument = [] { return Placeholder("FILE"); },
              .help = text::TrNoop(
                  "read the running time from a video file (again for more: their total)"),
              .list = &Options::sources},
    OptionRow{.name = "source-audio",
              .help = text::TrNoop("also take the tracks and the audio bitrate from them"),
              .flag = &Options::sourceAudio},
    OptionRow{.name = "audio",
              .argument = Text,
              // TRANSLATORS: The unit the value of --audio is in: kilobits per second.
              .help = text::TrNoop("audio bitrate of one track, kilobits/second"),
              .input = Control::AudioBox},
    OptionRow{.name = "tracks",
              .argument = Text,
              .help = text::TrNoop("number of audio tracks"),
              .input = Control::NumTracksEdit},
    OptionRow{.name = "size",
              .argument = Text,
              // TRANSLATORS: --unit is an option name: keep it.
              .help = text::TrNoop("size of one disc, in the unit of --unit"),
              .input = Control::SizeEdit},
    OptionRow{
        .name = "unit",
        .argument = [] { return Choices(calc::kSizeUnits, [](const auto &u) { return u.name; }); },
        .help = text::TrNoop("unit of the disc size")},
    OptionRow{.name = "discs",
              .argument = Text,
              .help = text::TrNoop("number of discs"),
              .input = Control::NumDisksEdit},
    OptionRow{
        .name = "kilobit",
        .argument = [] { return Choices(calc::kBitsPerKilobit, [](const char *k) { return k; }); },
        // TRANSLATORS: The value of --kilobit: how many bits one kilobit counts (1000 or 1024).
        .help = text::TrNoop("bits per kilobit")},
    OptionRow{.name = "free",
              .argument = Text,
              .help = text::TrNoop("megabytes kept free on each disc"),
              .input = Control::FreeSpaceEdit},
    OptionRow{.name = "ignore-max",
              // TRANSLATORS: To cap: to lower the bitrate to the highest one the media type allows.
              .help = text::TrNoop("do not cap the bitrate at the media's maximum"),
              .flag = &Options::ignoreMax},
    OptionRow{.name = "json",
              .help = text::TrNoop("print one JSON object instead of lines"),
              .flag = &Options::json,
              .inBatch = false},
    OptionRow{.name = "explain",
              .help = text::TrNoop("also list every step of the calculation with its unit"),
              .flag = &Options::explain},
    OptionRow{.name = "solve",
              .argument = [] { return Placeholder("discs|duration"); },
              // TRANSLATORS: What --solve does: it finds the smallest number of discs, or the
              // longest running time, that still gives the bitrate of --bitrate.
              .help = text::TrNoop("find the fewest discs or the longest running time")},
    OptionRow{.name = "bitrate",
              .argument = [] { return Placeholder("KBPS"); },
              // TRANSLATORS: --solve is an option name: keep it.
              .help = text::TrNoop("the video bitrate (kilobits/second) that --solve must reach")},
    OptionRow{.name = "ffmpeg",
              // TRANSLATORS: ffmpeg is the name of the encoding program. A pass: one run of a
              // two-pass encode.
              .help = text::TrNoop("print the two passes of an ffmpeg encode that meets the plan"),
              .flag = &Options::ffmpeg},
    OptionRow{
        .name = "output",
        .argument = [] { return Placeholder("FILE"); },
        // TRANSLATORS: What --output names: the file the --ffmpeg commands write. Without --output
        // it is the input file's name with another extension.
        .help = text::TrNoop("the file --ffmpeg makes (default: the input's name, new extension)")},
    OptionRow{.name = "overwrite",
              // TRANSLATORS: What --overwrite does. A permission, not a statement: with it the
              // commands may replace a file that exists; without it they never do.
              .help = text::TrNoop("let --ffmpeg's commands replace an existing file"),
              .flag = &Options::overwrite},
    OptionRow{
        .name = "tv",
        .argument = [] { return Placeholder("pal|ntsc"); },
        // TRANSLATORS: The value of --tv: the television standard (PAL or NTSC) of the encode; a
        // different thing from the default. Without --tv the source file's standard is taken.
        .help = text::TrNoop("the TV standard of a DVD or SVCD encode (default: the source's)")},
    OptionRow{
        .name = "check-fit",
        // TRANSLATORS: What --check-fit does: it checks whether the files given after the options
        // fit on the discs that the options plan.
        .help = text::TrNoop("whether the files named after the options fit on the planned discs"),
        .flag = &Options::checkFit,
        .inBatch = false},
    OptionRow{.name = "set",
              .help = text::TrNoop(
                  // TRANSLATORS: What --set does: it shares out the titles (video files) given
                  // after the options among discs, each title whole, in the order given.
                  "plan the titles named after the options onto discs, whole and in order"),
              .flag = &Options::set},
    OptionRow{
        .name = "make",
        .argument = [] { return Placeholder("DIR"); },
        // TRANSLATORS: DIR is the placeholder the option table shows: keep it. Encodes, authoring
        // and images are the steps that make a disc: encoding the video, authoring the disc's
        // structure, writing its image.
        .help = text::TrNoop("make the discs of --source or --set in DIR: encodes, authoring, "
                             "images"),
        .inBatch = false},
    OptionRow{.name = "codec",
              .argument = [] { return Placeholder("mpeg4|h264"); },
              // TRANSLATORS: What --codec chooses. MPEG-4, AVI, H.264 and Matroska are names of
              // formats: keep them.
              .help = text::TrNoop("the video of a DivX disc: MPEG-4 in AVI (default) or H.264 in "
                                   "Matroska")},
    OptionRow{.name = "batch",
              .help = text::TrNoop(
                  // TRANSLATORS: What --batch does: one JSON object on each line of standard input,
                  // one result on each line of standard output.
                  "read JSON objects, one a line, from standard input; write one result a line"),
              .flag = &Options::batch,
              .inBatch = false},
    OptionRow{.name = "help",
              .help = text::TrNoop("show this help"),
              .flag = &Options::help,
              .inBatch = false,
              .shortName = "-h"},
    OptionRow{.name = "version",
              .help = text::TrNoop("show the version"),
              .flag = &Options::version,
              .inBatch = false},
};

// The default media type the help names is the first row of the media table.
static_assert(std::string_view(calc::kMediaTypes[0].name) == "DVD");

}  // namespace

std::span<const OptionRow> OptionTable() {
    return kOptions;
}

const OptionRow *FindOption(const std::string &name) {
    const auto it = std::find_if(kOptions.begin(), kOptions.end(),
                                 [&](const OptionRow &row) { return name == row.name; });
    return it == kOptions.end() ? nullptr : &*it;
}

const OptionRow *OptionOf(Control input) {
    const auto it = std::find_if(kOptions.begin(), kOptions.end(),
                                 [&](const OptionRow &row) { return row.input == input; });
    return it == kOptions.end() ? nullptr : &*it;
}

namespace {

// The help is laid out for a terminal of 80 columns: no line is longer than this, so none
// wraps at the terminal's edge.
constexpr std::size_t kHelpWidth = 79;
// Where the option table's descriptions start, and their continuation lines.
constexpr std::size_t kDescriptionColumn = 30;

// The help's table: each option's names and argument, then what it does, wrapped within the
// description column. A name too wide for its column gets a line of its own.
std::string OptionLines() {
    const std::string indent(kDescriptionColumn, ' ');
    std::string lines;
    for (const OptionRow &row : kOptions) {
        std::string name = "  " + std::string(row.shortName != nullptr ? row.shortName : "") +
                           (row.shortName != nullptr ? ", --" : "--") + row.name;
        if (row.argument != nullptr) {
            name += " " + row.argument();
        }
        const std::vector<std::string> description =
            WrapText(text::Tr(row.help), kHelpWidth - kDescriptionColumn);
        const std::size_t width = Columns(name);
        const bool ownLine = width + 2 > kDescriptionColumn;
        lines += ownLine ? name + "\n" : name + std::string(kDescriptionColumn - width, ' ');
        for (std::size_t i = 0; i < description.size(); ++i) {
            lines += (i > 0 || ownLine ? indent : "") + description[i] + "\n";
        }
    }
    return lines;
}

// A paragraph of the help wrapped within the terminal's width.
std::string Paragraph(const std::string &text) {
    std::string lines;
    for (const std::string &line : WrapText(text, kHelpWidth)) {
        lines += line + "\n";
    }
    return lines;
}

}  // namespace

std::size_t Columns(std::string_view utf8) {
    // Every byte but a continuation byte (10xxxxxx) starts a character.
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::vector<std::string> WrapText(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    // A line break of the text stands; a final one ends the text.
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    std::size_t start = 0;
    do {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view paragraph = text.substr(start, end - start);
        std::string line;
        std::size_t lineWidth = 0;
        bool any = false;
        // Words are separated by spaces alone: a no-break space keeps its words together.
        for (std::size_t at = 0; at <= paragraph.size();) {
            const std::size_t space = std::min(paragraph.find(' ', at), paragraph.size());
            const std::string_view word = paragraph.substr(at, space - at);
            at = space + 1;
            if (word.empty()) {
                continue;
            }
            const std::size_t wordWidth = Columns(word);
            if (any && lineWidth + 1 + wordWidth > width) {
                lines.push_back(line);
                line.clear();
                lineWidth = 0;
                any = false;
            }
            if (any) {
                line += ' ';
                ++lineWidth;
            }
            line += word;
            lineWidth += wordWidth;
            any = true;
        }
        lines.push_back(line);
        start = end + 1;
    } while (start <= text.size());
    return lines;
}

std::string Help() {
    // TRANSLATORS: The first lines of --help. Keep the line break; the program wraps each line to
    // the terminal's width.
    const std::string help = Paragraph(text::Tr("Usage: discplan-calc [OPTION]...\n"
                                                "Works out the video bitrate that fills the discs, "
                                                "as Discplan's window does.\n")) +
                             "\n" + OptionLines();
    // Option names, arguments and examples are not translated: the completion reads them here.
    return help + "\n" +
           Paragraph(text::Tr(
               // TRANSLATORS: A paragraph of --help, written as one line: the program wraps it to
               // the terminal's width. Option names (--name), TEXT, LC_NUMERIC and LC_ALL=C are
               // typed as they stand: keep them.
               "Every option also takes the --name=TEXT form, so that any text can be given, an "
               "empty one or one starting with \"-\" included; \"--\" ends the options. Texts "
               "are used exactly as typed; numbers use the decimal symbol of the current locale "
               "(LC_NUMERIC), the presets' numbers included; scripts that want a point set "
               "LC_ALL=C.\n")) +
           "\n" +
           Paragraph(text::Tr(
               // TRANSLATORS: A paragraph of --help, written as one line: the program wraps it.
               // "--solve discs", "--solve duration" and "--bitrate KBPS" are typed as they stand:
               // keep them.
               "--solve discs gives the fewest discs (1 to 99), --solve duration the longest "
               "running time in whole seconds, at which the calculation gives at least "
               "--bitrate KBPS.\n")) +
           "\n" +
           Paragraph(text::Tr(
               // TRANSLATORS: A paragraph of --help, written as one line: the program wraps it.
               // Option names and INPUT (the word that stands for the input file in the commands)
               // stay as they are. "exits 1": ends with the exit status 1.
               "--ffmpeg prints only the two commands, pass 1 then pass 2, quoted for a POSIX "
               "shell; the input is the --source (INPUT without one). They never replace an "
               "existing file unless --overwrite is given. --check-fit takes the files after the "
               "options (a name starting with \"-\" after \"--\") and exits 1 when they do not "
               "fit.\n")) +
           "\n" +
           Paragraph(text::Tr(
               // TRANSLATORS: A paragraph of --help, written as one line: the program wraps it.
               // Option names stay as they are.
               "--source reads a video file's running time (from its container, or estimated "
               "from its bitrate); given more than once, the files' total. --source-audio also "
               "sets --tracks and --audio from their audio streams, every track at the highest "
               "bitrate found.\n")) +
           "\n" +
           Paragraph(
               // TRANSLATORS: Introduces an example line of JSON that follows on the next line and
               // is not translated.
               text::Tr("A --batch line is an object whose keys are the long option names, for "
                        "example\n")) +
           "  {\"media\": \"SVCD\", \"duration\": \"45\", \"ignore-max\": true}\n"
           "\n" +
           Paragraph(text::Tr(
               // TRANSLATORS: A paragraph of --help, written as one line: the program wraps it. 0,
               // 1 and 2 are the exit statuses of the program.
               "Exit status: 0 when nothing was reported, 1 when the calculation reported a "
               "failure, its plan leaves no room for video, a solve found no answer or a "
               "--source file could not be read, 2 for a usage error.\n"));
}

bool SameName(const std::string &a, const char *b) {
    const std::string other(b);
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool TakesValue(const std::string &name) {
    const OptionRow *row = FindOption(name);
    return row != nullptr && row->flag == nullptr;
}

bool *Flag(Options &options, const std::string &name) {
    const OptionRow *row = FindOption(name);
    return row != nullptr && row->flag != nullptr ? &(options.*(row->flag)) : nullptr;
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
        const auto shortRow = std::find_if(kOptions.begin(), kOptions.end(), [&](const auto &row) {
            return row.shortName != nullptr && arg == row.shortName;
        });
        if (shortRow != kOptions.end()) {
            options.*(shortRow->flag) = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            // A name starting with "-" goes after "--".
            if (arg.size() > 1 && arg[0] == '-') {
                // TRANSLATORS: %1 is a word of the command line that is no option and is not
                // expected there.
                throw UsageError{text::Substitute(text::Tr("unexpected argument '%1'"), {arg})};
            }
            options.files.push_back(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name =
            arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        if (TakesValue(name)) {
            if (equals != std::string::npos) {
                SetValue(options, *FindOption(name), arg.substr(equals + 1));
            } else if (i + 1 < args.size()) {
                SetValue(options, *FindOption(name), args[++i]);
            } else {
                // TRANSLATORS: %1 is an option's name as typed, without its "--".
                throw UsageError{text::Substitute(text::Tr("option '--%1' needs a value"), {name})};
            }
            continue;
        }
        bool *flag = Flag(options, name);
        if (flag == nullptr) {
            // TRANSLATORS: %1 is a word typed after "--" that is no option's name.
            throw UsageError{text::Substitute(text::Tr("unknown option '--%1'"), {name})};
        }
        if (equals != std::string::npos) {
            // TRANSLATORS: %1 is the name of an option that stands alone, without a value, but
            // "--name=value" was typed.
            throw UsageError{text::Substitute(text::Tr("option '--%1' takes no value"), {name})};
        }
        *flag = true;
    }
    if (!options.files.empty() && !options.checkFit && !options.set) {
        throw UsageError{
            // TRANSLATORS: %1 is a word of the command line that is no option and is not expected
            // there.
            text::Substitute(text::Tr("unexpected argument '%1'"), {options.files.front()})};
    }
}

void SetValue(Options &options, const OptionRow &row, std::string text) {
    if (row.list != nullptr) {
        (options.*(row.list)).push_back(std::move(text));
    } else {
        options.values[row.name] = std::move(text);
    }
}

std::optional<std::string> Value(const Options &options, const std::string &name) {
    const auto it = options.values.find(name);
    if (it == options.values.end())
        return std::nullopt;
    return it->second;
}

}  // namespace cli

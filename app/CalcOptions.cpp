/*
 * Describes the options in one table, kOptions, and derives the command-line reader, the help text
 * and the name lookups from it. Parse finds the row for an argument and either switches on its
 * flag or passes the text to SetValue, which stores it in the Options. The row alone decides
 * between the two, so a new option mostly means a new row plus the code that uses its value. Batch
 * lines go through the same lookups, which keeps both ways of giving options in step.
 */
#include "app/CalcOptions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "calc/Media.h"
#include "calc/Translate.h"

namespace discplan::calccmd {

namespace {

using calc::Control;

// The names of a table's rows joined with "|", for the help text.
template <typename Table, typename Name>
std::string Choices(const Table &table, Name name) {
    // The separator is added only once something is there, so rows a, b, c give "a|b|c" and an
    // empty table gives an empty string.
    std::string joined;
    for (const auto &row : table) {
        joined += (joined.empty() ? "" : "|") + std::string(name(row));
    }
    return joined;
}

// The argument's placeholder in the help, as a function because Help calls each row's argument;
// rows with a fixed list of choices build theirs the same way.
std::string Text() {
    return "TEXT";
}

// The row order is the order of the help text. A row with a flag takes no value; one without takes
// a text, stored by name or, if the row has a list, appended to it. The `false` after the control
// keeps an option out of batch lines. Help texts are only marked with TrNoop here and translated
// when Help prints them, because the table exists before main has chosen a language.
const std::array kOptions{
    OptionRow{"media",
              [] { return Choices(calc::kMediaTypes, [](const auto &m) { return m.name; }); },
              calc::TrNoop("media type; loads its preset first (default DVD)")},
    OptionRow{"duration", Text, calc::TrNoop("running time in minutes"), nullptr,
              Control::DurationEdit},
    OptionRow{"source",
              [] { return std::string("FILE"); },
              calc::TrNoop("read the running time from a video file (again for more: their total)"),
              nullptr,
              {},
              true,
              nullptr,
              &Options::sources},
    OptionRow{"source-audio", nullptr,
              calc::TrNoop("also take the tracks and the audio bitrate from them"),
              &Options::sourceAudio},
    OptionRow{"audio", Text, calc::TrNoop("audio bitrate of one track, kilobits/second"), nullptr,
              Control::AudioBox},
    OptionRow{"tracks", Text, calc::TrNoop("number of audio tracks"), nullptr,
              Control::NumTracksEdit},
    OptionRow{"size", Text, calc::TrNoop("size of one disc, in the unit of --unit"), nullptr,
              Control::SizeEdit},
    OptionRow{"unit",
              [] { return Choices(calc::kSizeUnits, [](const auto &u) { return u.name; }); },
              calc::TrNoop("unit of the disc size")},
    OptionRow{"discs", Text, calc::TrNoop("number of discs"), nullptr, Control::NumDisksEdit},
    OptionRow{"kilobit",
              [] { return Choices(calc::kBitsPerKilobit, [](const char *k) { return k; }); },
              calc::TrNoop("bits per kilobit")},
    OptionRow{"free", Text, calc::TrNoop("megabytes kept free on each disc"), nullptr,
              Control::FreeSpaceEdit},
    OptionRow{"ignore-max", nullptr, calc::TrNoop("do not cap the bitrate at the media's maximum"),
              &Options::ignoreMax},
    OptionRow{"json",
              nullptr,
              calc::TrNoop("print one JSON object instead of lines"),
              &Options::json,
              {},
              false},
    OptionRow{"explain", nullptr,
              calc::TrNoop("also list every step of the calculation with its unit"),
              &Options::explain},
    OptionRow{"solve", [] { return std::string("discs|duration"); },
              calc::TrNoop("find the fewest discs or the longest running time")},
    OptionRow{"bitrate", [] { return std::string("KBPS"); },
              calc::TrNoop("the video bitrate (kilobits/second) that --solve must reach")},
    OptionRow{"ffmpeg", nullptr,
              calc::TrNoop("print the two passes of an ffmpeg encode that meets the plan"),
              &Options::ffmpeg},
    OptionRow{"output", [] { return std::string("FILE"); },
              calc::TrNoop("the file --ffmpeg makes (default: the input's name, new extension)")},
    OptionRow{"overwrite", nullptr,
              calc::TrNoop("let --ffmpeg's commands replace an existing file"),
              &Options::overwrite},
    OptionRow{"tv", [] { return std::string("pal|ntsc"); },
              calc::TrNoop("the TV standard of a DVD or SVCD encode (default: the source's)")},
    OptionRow{"check-fit",
              nullptr,
              calc::TrNoop("whether the files named after the options fit on the planned discs"),
              &Options::checkFit,
              {},
              false},
    OptionRow{
        "batch",
        nullptr,
        calc::TrNoop("read JSON objects, one a line, from standard input; write one result a line"),
        &Options::batch,
        {},
        false},
    OptionRow{"help", nullptr, calc::TrNoop("show this help"), &Options::help, {}, false, "-h"},
    OptionRow{"version", nullptr, calc::TrNoop("show the version"), &Options::version, {}, false},
};

// The default media type the help names is the first row of the media table.
static_assert(std::string_view(calc::kMediaTypes[0].name) == "DVD");

}  // namespace

// The span points into the constant table, so it stays valid for the rest of the program.
std::span<const OptionRow> OptionTable() {
    return kOptions;
}

// Matches the full name exactly, case included and without the leading dashes: "size" is found,
// "Size" and "--size" are not. The pointer refers to the constant table and need not be freed;
// null means there is no such option.
const OptionRow *FindOption(const std::string &name) {
    const auto it = std::find_if(kOptions.begin(), kOptions.end(),
                                 [&](const OptionRow &row) { return name == row.name; });
    return it == kOptions.end() ? nullptr : &*it;
}

// The way back from an input control to its option: Control::SizeEdit gives the "size" row. Null
// when no row names the control, so callers have to check.
const OptionRow *OptionOf(Control input) {
    const auto it = std::find_if(kOptions.begin(), kOptions.end(),
                                 [&](const OptionRow &row) { return row.input == input; });
    return it == kOptions.end() ? nullptr : &*it;
}

std::string Help() {
    std::string help = calc::Tr(
                           "Usage: discplan-calc [OPTION]...\n"
                           "Works out the video bitrate that fills the discs, as Discplan's "
                           "window does.\n") +
                       "\n";
    for (const OptionRow &row : kOptions) {
        // Gives "-h, --help" for a row with a short name and "--media" for one without.
        std::string name = std::string(row.shortName != nullptr ? row.shortName : "") +
                           (row.shortName != nullptr ? ", --" : "--") + row.name;
        if (row.argument != nullptr) {
            name += " " + row.argument();
        }
        // Pads the name to 28 columns so that the descriptions line up: "--tracks TEXT" has 13
        // characters and gets 15 blanks. A name of 28 or more gets a single blank; without that
        // test the unsigned subtraction would wrap round to a huge count.
        help += "  " + name + std::string(name.size() < 28 ? 28 - name.size() : 1, ' ') +
                calc::Tr(row.help) + "\n";
    }
    // Option names, arguments and examples are not translated: the completion reads them here.
    return help + "\n" +
           calc::Tr(
               "Every option also takes the --name=TEXT form, so that any text can be given, "
               "an empty\n"
               "one or one starting with \"-\" included; \"--\" ends the options. Texts are "
               "used\n"
               "exactly as typed; numbers use the decimal symbol of the current locale "
               "(LC_NUMERIC),\n"
               "the presets' numbers included; scripts that want a point set LC_ALL=C.\n") +
           "\n" +
           calc::Tr(
               "--solve discs gives the fewest discs (1 to 99), --solve duration the longest "
               "running\n"
               "time in whole seconds, at which the calculation gives at least --bitrate "
               "KBPS.\n") +
           "\n" +
           calc::Tr(
               "--ffmpeg prints only the two commands, pass 1 then pass 2, quoted for a POSIX "
               "shell;\n"
               "the input is the --source (INPUT without one). They never replace an existing "
               "file\n"
               "unless --overwrite is given. --check-fit takes the files after the options (a "
               "name\n"
               "starting with \"-\" after \"--\") and exits 1 when they do not fit.\n") +
           "\n" +
           calc::Tr(
               "--source reads a video file's running time (from its container, or estimated "
               "from its\n"
               "bitrate); given more than once, the files' total. --source-audio also sets "
               "--tracks\n"
               "and --audio from their audio streams, every track at the highest bitrate "
               "found.\n") +
           "\n" +
           calc::Tr(
               "A --batch line is an object whose keys are the long option names, for "
               "example\n") +
           "  {\"media\": \"SVCD\", \"duration\": \"45\", \"ignore-max\": true}\n"
           "\n" +
           calc::Tr(
               "Exit status: 0 when nothing was reported, 1 when the calculation reported a "
               "failure,\n"
               "its plan leaves no room for video, a solve found no answer or a --source file "
               "could\n"
               "not be read, 2 for a usage error.\n");
}

// The sizes are compared first because std::equal reads as many characters from `other` as `a`
// has. The casts are needed since tolower is undefined for a negative char, which a byte above 127
// can be.
bool SameName(const std::string &a, const char *b) {
    const std::string other(b);
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// True for list options such as --source as well, as they have no flag. An unknown name gives
// false, just like a flag, so callers ask Flag next to tell the two apart.
bool TakesValue(const std::string &name) {
    const OptionRow *row = FindOption(name);
    return row != nullptr && row->flag == nullptr;
}

// The pointer leads into the `options` passed in, so it is good only as long as that object lives.
bool *Flag(Options &options, const std::string &name) {
    const OptionRow *row = FindOption(name);
    return row != nullptr && row->flag != nullptr ? &(options.*(row->flag)) : nullptr;
}

// A hand-written reader: every option is long and spelled out in full, "--name TEXT" and
// "--name=TEXT" take the text as it stands, and the only short option is -h.
void Parse(const std::vector<std::string> &args, Options &options) {
    // The index is also moved on inside the loop, when an option takes the following argument as
    // its text.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // What follows "--" is taken as file names unread, even if it looks like an option; the +
        // 1 leaves out the "--" itself.
        if (arg == "--") {
            options.files.insert(options.files.end(), args.begin() + static_cast<long>(i) + 1,
                                 args.end());
            break;
        }
        // Short names have to be tried before the test for "--", which would refuse "-h" as an
        // unexpected argument. The flag is used without a check, so a row with a short name must
        // have one.
        const auto shortRow = std::find_if(kOptions.begin(), kOptions.end(), [&](const auto &row) {
            return row.shortName != nullptr && arg == row.shortName;
        });
        if (shortRow != kOptions.end()) {
            options.*(shortRow->flag) = true;
            continue;
        }
        // rfind with position 0 looks only at the start, so this asks whether the argument begins
        // with "--". A lone "-" passes the next test and is kept as a file name.
        if (arg.rfind("--", 0) != 0) {
            // A name starting with "-" goes after "--".
            if (arg.size() > 1 && arg[0] == '-') {
                throw UsageError{calc::Substitute(calc::Tr("unexpected argument '%1'"), {arg})};
            }
            options.files.push_back(arg);
            continue;
        }
        // The first "=" splits the argument, so a text may contain more of them: "--output=a=b"
        // gives the name "output" and the text "a=b". Subtracting 2 accounts for the dashes: in
        // "--size=700" the sign is at 6, leaving the 4 letters of "size".
        const std::size_t equals = arg.find('=');
        const std::string name =
            arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        if (TakesValue(name)) {
            // Nothing after the sign is a valid, empty text: "--audio=" sets audio to "".
            if (equals != std::string::npos) {
                SetValue(options, *FindOption(name), arg.substr(equals + 1));
            } else if (i + 1 < args.size()) {
                // The next argument is taken whatever it looks like, so "--output --json" stores
                // "--json" as the output and sets no flag.
                SetValue(options, *FindOption(name), args[++i]);
            } else {
                throw UsageError{calc::Substitute(calc::Tr("option '--%1' needs a value"), {name})};
            }
            continue;
        }
        // The name takes no value, so it is either a flag or unknown; a null pointer means
        // unknown.
        bool *flag = Flag(options, name);
        if (flag == nullptr) {
            throw UsageError{calc::Substitute(calc::Tr("unknown option '--%1'"), {name})};
        }
        if (equals != std::string::npos) {
            throw UsageError{calc::Substitute(calc::Tr("option '--%1' takes no value"), {name})};
        }
        *flag = true;
    }
    // Checked after the loop because --check-fit may come later on the line than the files it
    // applies to.
    if (!options.files.empty() && !options.checkFit) {
        throw UsageError{
            calc::Substitute(calc::Tr("unexpected argument '%1'"), {options.files.front()})};
    }
}

// Repeating a list option adds to it, while repeating another one overwrites, so the last text
// given wins: "--discs 1 --discs 2" leaves "2".
void SetValue(Options &options, const OptionRow &row, std::string text) {
    if (row.list != nullptr) {
        (options.*(row.list)).push_back(std::move(text));
    } else {
        options.values[row.name] = std::move(text);
    }
}

// An option given as an empty text returns an empty string, not nullopt, so callers can tell it
// from one that was not given.
std::optional<std::string> Value(const Options &options, const std::string &name) {
    const auto it = options.values.find(name);
    if (it == options.values.end())
        return std::nullopt;
    return it->second;
}

}  // namespace discplan::calccmd

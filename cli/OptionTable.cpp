#include "cli/OptionTable.h"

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
        .help = text::TrNoop("media type; loads its preset first (default DVD)"),
        .text = &Options::media},
    OptionRow{.name = "duration",
              .argument = Text,
              .help = text::TrNoop("running time in minutes"),
              .input = Control::DurationEdit,
              .text = &Options::duration},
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
              .input = Control::AudioBox,
              .text = &Options::audio},
    OptionRow{.name = "tracks",
              .argument = Text,
              .help = text::TrNoop("number of audio tracks"),
              .input = Control::NumTracksEdit,
              .text = &Options::tracks},
    OptionRow{.name = "size",
              .argument = Text,
              // TRANSLATORS: --unit is an option name: keep it.
              .help = text::TrNoop("size of one disc, in the unit of --unit"),
              .input = Control::SizeEdit,
              .text = &Options::size},
    OptionRow{
        .name = "unit",
        .argument = [] { return Choices(calc::kSizeUnits, [](const auto &u) { return u.name; }); },
        .help = text::TrNoop("unit of the disc size"),
        .text = &Options::unit},
    OptionRow{.name = "discs",
              .argument = Text,
              .help = text::TrNoop("number of discs"),
              .input = Control::NumDisksEdit,
              .text = &Options::discs},
    OptionRow{
        .name = "kilobit",
        .argument = [] { return Choices(calc::kBitsPerKilobit, [](const char *k) { return k; }); },
        // TRANSLATORS: The value of --kilobit: how many bits one kilobit counts (1000 or 1024).
        .help = text::TrNoop("bits per kilobit"),
        .text = &Options::kilobit},
    OptionRow{.name = "free",
              .argument = Text,
              .help = text::TrNoop("megabytes kept free on each disc"),
              .input = Control::FreeSpaceEdit,
              .text = &Options::free},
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
              .help = text::TrNoop("find the fewest discs or the longest running time"),
              .text = &Options::solve},
    OptionRow{.name = "bitrate",
              .argument = [] { return Placeholder("KBPS"); },
              // TRANSLATORS: --solve is an option name: keep it.
              .help = text::TrNoop("the video bitrate (kilobits/second) that --solve must reach"),
              .text = &Options::bitrate},
    OptionRow{.name = "ffmpeg",
              // TRANSLATORS: ffmpeg is the name of the encoding program. A pass: one run of a
              // two-pass encode.
              .help = text::TrNoop("print the two passes of an ffmpeg encode that meets the plan"),
              .mode = Mode::Ffmpeg},
    OptionRow{
        .name = "output",
        .argument = [] { return Placeholder("FILE"); },
        // TRANSLATORS: What --output names: the file the --ffmpeg commands write. Without --output
        // it is the input file's name with another extension.
        .help = text::TrNoop("the file --ffmpeg makes (default: the input's name, new extension)"),
        .text = &Options::output},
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
        .help = text::TrNoop("the TV standard of a DVD or SVCD encode (default: the source's)"),
        .text = &Options::tv},
    OptionRow{
        .name = "check-fit",
        // TRANSLATORS: What --check-fit does: it checks whether the files given after the options
        // fit on the discs that the options plan.
        .help = text::TrNoop("whether the files named after the options fit on the planned discs"),
        .mode = Mode::CheckFit,
        .inBatch = false},
    OptionRow{.name = "set",
              .help = text::TrNoop(
                  // TRANSLATORS: What --set does: it shares out the titles (video files) given
                  // after the options among discs, each title whole, in the order given.
                  "plan the titles named after the options onto discs, whole and in order"),
              .mode = Mode::Set},
    OptionRow{
        .name = "make",
        .argument = [] { return Placeholder("DIR"); },
        // TRANSLATORS: DIR is the placeholder the option table shows: keep it. Encodes, authoring
        // and images are the steps that make a disc: encoding the video, authoring the disc's
        // structure, writing its image.
        .help = text::TrNoop("make the discs of --source or --set in DIR: encodes, authoring, "
                             "images"),
        .inBatch = false,
        .text = &Options::make},
    OptionRow{.name = "codec",
              .argument = [] { return Placeholder("mpeg4|h264"); },
              // TRANSLATORS: What --codec chooses. MPEG-4, AVI, H.264 and Matroska are names of
              // formats: keep them.
              .help = text::TrNoop("the video of a DivX disc: MPEG-4 in AVI (default) or H.264 in "
                                   "Matroska"),
              .text = &Options::codec},
    OptionRow{.name = "menu",
              // TRANSLATORS: What --menu does. A title menu: the still screen a DVD starts with,
              // a button for each title; a selection list: the same on an SVCD.
              .help = text::TrNoop("give each disc a title menu (SVCD: a selection list), even "
                                   "for one title"),
              .flag = &Options::menu},
    OptionRow{.name = "no-menu",
              // TRANSLATORS: What --no-menu does: the titles play one after another and the disc
              // stops after the last.
              .help = text::TrNoop("no title menu: the titles play one after another"),
              .flag = &Options::noMenu},
    OptionRow{.name = "chapters",
              .argument = [] { return Placeholder("MINUTES"); },
              // TRANSLATORS: What --chapters sets: the minutes between two chapter marks of a
              // title. MINUTES is the placeholder the option table shows.
              .help = text::TrNoop("a chapter mark every MINUTES, over the source's own; 0: "
                                   "none (default: the source's, else 5)"),
              .text = &Options::chapters},
    OptionRow{.name = "subtitles",
              .argument = [] { return Placeholder("all|none|LANG,..."); },
              // TRANSLATORS: What --subtitles chooses. LANG is the placeholder the option table
              // shows: a language's code of two or three letters (en, de, ger).
              .help = text::TrNoop("the sources' subtitle tracks the discs keep: all (default), "
                                   "none, or those of the languages LANG"),
              .text = &Options::subtitles},
    OptionRow{.name = "burn-subtitles",
              .argument = [] { return Placeholder("LANG"); },
              // TRANSLATORS: What --burn-subtitles does: the subtitles of that language are drawn
              // into the picture itself, for players without subtitles. LANG is the placeholder
              // the option table shows.
              .help = text::TrNoop("draw the subtitle track of the language LANG into the "
                                   "picture"),
              .text = &Options::burnSubtitles},
    OptionRow{.name = "batch",
              .help = text::TrNoop(
                  // TRANSLATORS: What --batch does: one JSON object on each line of standard input,
                  // one result on each line of standard output.
                  "read JSON objects, one a line, from standard input; write one result a line"),
              .mode = Mode::Batch,
              .inBatch = false},
    OptionRow{.name = "help",
              .help = text::TrNoop("show this help"),
              .mode = Mode::Help,
              .inBatch = false,
              .shortName = "-h"},
    OptionRow{.name = "version",
              .help = text::TrNoop("show the version"),
              .mode = Mode::Version,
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

bool TakesValue(const OptionRow &row) {
    return row.text != nullptr || row.list != nullptr;
}

void SetValue(Options &options, const OptionRow &row, std::string text) {
    if (row.list != nullptr) {
        (options.*(row.list)).push_back(std::move(text));
    } else {
        options.*(row.text) = std::move(text);
    }
}

}  // namespace cli

/*
 * Turns a planned set into an ordered list of commands with the files they need and make, and can
 * print that list as a shell script. MakeSteps walks the discs: each title gets an optional
 * subtitle extraction, two encoding passes and, on a DVD, its subtitle rendering, and then AddDisc
 * appends what builds the image. Steps pass nothing to one another directly. They agree because
 * each file name is computed again from the same job by DiscFolder, TitleFile and ImageFiles,
 * relative to the job's folder. Discs count from 1 and titles are 0-based indexes into the set,
 * but Step.title counts from 1.
 */
#include "handoff/DiscSteps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "handoff/Chapters.h"
#include "handoff/DiscSubtitles.h"
#include "handoff/Ffmpeg.h"
#include "handoff/Menu.h"
#include "handoff/Shape.h"
#include "handoff/SubtitleChoice.h"
#include "handoff/SvcdNavigation.h"

namespace handoff {

namespace {

// A name of ours from the user's: letters, digits, '.', '_' and '-' kept, the rest '_'; never
// starting with '-' or '.', and short.
std::string SafeStem(const std::string &path) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    std::string name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.rfind('.');
    // A dot in first place is no extension: ".hidden" keeps its name here and loses only the dot
    // below.
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    std::string stem;
    // Works on bytes, so a letter that UTF-8 stores in two bytes becomes two underscores.
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        stem += plain ? c : '_';
        if (stem.size() == 40) {
            break;
        }
    }
    // Runs after the cut at 40, so a stem can end up shorter. A name such as "..." is emptied here
    // and becomes "title".
    while (!stem.empty() && (stem.front() == '-' || stem.front() == '.')) {
        stem.erase(stem.begin());
    }
    return stem.empty() ? "title" : stem;
}

// Two digits are the minimum, not a limit: 7 gives "07" and 100 gives "100". The buffer holds the
// 20 digits of the largest 64-bit value.
std::string TwoDigits(std::size_t number) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%02zu", number);
    return digits;
}

const char *Extension(const DiscJob &job) {
    if (job.media != calc::MediaId::DivX) {
        return ".mpg";
    }
    return job.codec == Codec::H264 ? ".mkv" : ".avi";
}

bool IsDvd(calc::MediaId media) {
    return media == calc::MediaId::DVD || media == calc::MediaId::cDVD;
}

// Discs count from 1. Disc 0 wraps to a huge index, so at() throws for it just as for a disc past
// the end.
const DiscPlan &PlanOf(const DiscJob &job, int disc) {
    return job.plan.discs.at(static_cast<std::size_t>(disc - 1));
}

// The result refers to the job's title, language choice and burn option instead of copying them,
// so the job must outlive it.
TitleSubtitles SubtitleInputs(const DiscJob &job, int disc, std::size_t title) {
    DvdSubtitleTitle encode;
    encode.disc = disc;
    encode.title = static_cast<int>(title + 1);
    encode.titleName = job.titles[title].file;
    encode.input = job.inputs[title];
    encode.mpeg = TitleFile(job, disc, title);
    encode.standard = job.tv;
    encode.frame = FrameFor(job.titles[title].shape, job.media, job.tv);
    encode.wide = encode.frame.aspect == Aspect::SixteenNine;
    encode.drawPictures = !job.printed;
    encode.pictureMs = job.titles[title].milliseconds;
    return {job.titles[title], encode, job.media, job.codec, job.subtitles, job.burn};
}

// What the encode adds for the title's shape, languages and chapters.
void DescribeTitle(const DiscJob &job, std::size_t title, const std::vector<TitleAudio> &audio,
                   EncodePlan &encode, Step &second) {
    if (job.media != calc::MediaId::DivX) {
        // The shape's -vf has to be in videoOptions before AddPassSubtitles runs, since a burned
        // track's filter is joined to the one found there.
        encode.videoOptions = ShapeArguments(FrameFor(job.titles[title].shape, job.media, job.tv));
        return;
    }
    if (job.codec != Codec::H264) {
        return;  // AVI keeps neither languages nor chapters
    }
    // The number in "s:a:" counts the output's audio streams, so this loop relies on the encode
    // mapping them in KeptAudio's order. A language without a three-letter code is marked "und",
    // undetermined.
    for (std::size_t track = 0; track < audio.size(); ++track) {
        const std::optional<std::string> three = ThreeLetter(audio[track].language);
        encode.extraOptions.insert(
            encode.extraOptions.end(),
            {"-metadata:s:a:" + std::to_string(track), "language=" + three.value_or("und")});
    }
    const std::vector<Milliseconds> chapters = TitleChapters(job, title);
    // A single start only marks the title itself, so it takes two to make chapters worth writing.
    if (chapters.size() < 2) {
        // Not even the source's own: a title without marks has none.
        encode.extraOptions.insert(encode.extraOptions.end(), {"-map_chapters", "-1"});
        return;
    }
    const std::string file = "passes/" + TwoDigits(title + 1) + "-chapters.txt";
    // The text goes with pass 2's step as a file to write, and ShellScript puts a step's files
    // before its command.
    second.writes.push_back(
        {file, FfMetadataChapters(chapters, Milliseconds(job.titles[title].milliseconds))});
    encode.extraInputs = {"-f", "ffmetadata", "-i", AsFileUrl(file)};
    // ffmpeg counts inputs from 0, so 1 means the metadata file, which must come right after the
    // title's own input.
    encode.extraOptions.insert(encode.extraOptions.end(), {"-map_chapters", "1"});
}

// The two passes of one title at a video bitrate.
std::array<Step, 2> TitlePasses(const DiscJob &job, int disc, std::size_t title,
                                std::int64_t bitrateBps) {
    // The bitrate is a parameter while the peak rate and audio rate come from the disc's plan, so
    // PassAtBitrate can ask for another bitrate and leave the rest as planned.
    const DiscPlan &plan = PlanOf(job, disc);
    const std::vector<TitleAudio> audio = KeptAudio(job, title);
    EncodePlan encode;
    encode.media = job.media;
    encode.codec = job.codec;
    encode.videoBitsPerSecond = bitrateBps;
    encode.maxBitsPerSecond = plan.engine.maxBitsPerSecond;
    encode.tracks = static_cast<int>(audio.size());
    // A title that keeps no audio, or a plan that names no audio rate, gives 0.
    encode.audioKbps = encode.tracks > 0 ? plan.engine.audioKbps.value_or(0) : 0;
    encode.tv = job.tv;
    encode.input = job.inputs[title];
    encode.output = TitleFile(job, disc, title);
    // Beside the encodes the statistics would end up on a data disc.
    encode.passLogPrefix = "passes/" + TwoDigits(title + 1);
    Step step;
    step.disc = disc;
    step.title = static_cast<int>(title + 1);
    step.titleName = job.titles[title].file;
    step.seconds = static_cast<double>(job.titles[title].milliseconds) / 1000;
    step.progress = true;
    step.bitrateBps = bitrateBps;
    // What both passes have in common must be set before this copy; later changes reach one pass
    // only.
    std::array<Step, 2> passes{step, step};
    DescribeTitle(job, title, audio, encode, passes[1]);
    // Follows DescribeTitle so that the shape's filter is there to join. The returned extraction
    // step and warnings are dropped here: AddPasses takes the step and SubtitleWarnings the
    // messages.
    AddPassSubtitles(SubtitleInputs(job, disc, title), encode);
    const std::array<Arguments, 2> arguments = TwoPasses(encode);
    passes[0].kind = StepKind::Pass1;
    passes[0].arguments = arguments[0];
    // ffmpeg adds "-0.log" for the first video stream, so title 0 leaves "passes/01-0.log".
    passes[0].outputs = {encode.passLogPrefix + "-0.log"};
    passes[1].kind = StepKind::Pass2;
    passes[1].arguments = arguments[1];
    passes[1].outputs = {encode.output};
    return passes;
}

// A DVD title's text subtitles rendered into its MPEG after the passes; nothing elsewhere.
DvdSubtitles TextSubtitles(const DiscJob &job, int disc, std::size_t title) {
    // Other media still get the encode's name in mpeg, with no steps, streams or warnings, so
    // callers need no case of their own.
    if (!IsDvd(job.media)) {
        DvdSubtitles none;
        none.mpeg = TitleFile(job, disc, title);
        return none;
    }
    const TitleSubtitles inputs = SubtitleInputs(job, disc, title);
    return DvdSubtitleSteps(inputs.encode, SubtitlesOf(inputs).kept);
}

void AddPasses(const DiscJob &job, int disc, std::size_t title, std::vector<Step> &steps) {
    // The burned track's extraction, before the passes that draw it.
    EncodePlan unused;
    // TitlePasses makes the same call for the filter. Here only the extraction step is wanted, and
    // the changes to the encode go into a plan that is thrown away.
    if (std::optional<Step> extract =
            AddPassSubtitles(SubtitleInputs(job, disc, title), unused).extract) {
        steps.push_back(std::move(*extract));
    }
    const std::int64_t bitrate = job.plan.discs[static_cast<std::size_t>(disc - 1)].bitrateBps;
    const std::array<Step, 2> passes = TitlePasses(job, disc, title, bitrate);
    steps.insert(steps.end(), passes.begin(), passes.end());
    // These steps work on the MPEG that pass 2 makes, so they cannot come earlier.
    const DvdSubtitles subtitles = TextSubtitles(job, disc, title);
    steps.insert(steps.end(), subtitles.steps.begin(), subtitles.steps.end());
}

// A DVD's menu, authoring and image.
void AddDvd(const DiscJob &job, int disc, std::vector<Step> &steps) {
    const std::string folder = DiscFolder(disc);
    // DvdDiscOf works out the subtitles again from the job, so the XML names the file that the
    // last subtitle step leaves, not always the plain encode.
    const DvdDisc dvd = DvdDiscOf(job, disc);
    // The menu's page files are named in the XML and have to exist before dvdauthor reads it.
    if (dvd.menu) {
        const std::vector<Step> menu = MenuSteps(*dvd.menu, disc, folder);
        steps.insert(steps.end(), menu.begin(), menu.end());
    }
    Step author;
    author.kind = StepKind::Author;
    author.disc = disc;
    const std::string xml = folder + "/dvdauthor.xml";
    author.writes = {{xml, DvdNavigationXml(dvd)}};
    author.arguments = {"dvdauthor", "-x", xml};
    author.outputs = {dvd.dest};
    Step make = author;
    // The copy would write the XML a second time, and under the script's set -C that redirection
    // fails and ends the run.
    make.writes.clear();
    make.kind = StepKind::Image;
    make.outputs = ImageFiles(job.media, disc);
    // Only the authored tree goes into the image. The XML, the encodes and the menu files lie
    // beside it in the disc's folder and stay out.
    make.arguments = {
        "genisoimage", "-quiet",        "-dvd-video", "-V", "DISC_" + std::to_string(disc),
        "-o",          make.outputs[0], dvd.dest};
    steps.push_back(author);
    steps.push_back(make);
}

// An SVCD's image: with a selection list, authored from its description; without, the tracks
// in order.
void AddSvcd(const DiscJob &job, int disc, std::vector<Step> &steps) {
    const std::string folder = DiscFolder(disc);
    const std::vector<std::string> image = ImageFiles(job.media, disc);
    std::vector<SvcdTrack> tracks;
    for (std::size_t title : PlanOf(job, disc).titles) {
        SvcdTrack track;
        track.file = TitleFile(job, disc, title);
        track.name = MenuName(job.titles[title]);
        // Chapter starts become seconds as fractions: 90500 ms is 90.5.
        for (const Milliseconds start : TitleChapters(job, title)) {
            track.entries.push_back(static_cast<double>(start.count()) / 1000);
        }
        track.seconds = static_cast<double>(job.titles[title].milliseconds) / 1000;
        tracks.push_back(std::move(track));
    }
    // A selection list needs its still made first, and the image step then takes its tracks from
    // the navigation, so the plain command below is skipped.
    if (DiscHasMenu(job, disc)) {
        const SvcdNavigation navigation = SvcdNavigationOf(disc, folder, tracks, job.tv);
        steps.insert(steps.end(), navigation.still.begin(), navigation.still.end());
        steps.push_back(SvcdImageStep(disc, navigation, image[0], image[1]));
        return;
    }
    Step make;
    make.kind = StepKind::Image;
    make.disc = disc;
    make.outputs = image;
    // vcdimager takes its description on the command line: the tracks in order.
    make.arguments = {"vcdimager", "-t", "svcd", "-c", image[1], "-b", image[0], "--"};
    for (const SvcdTrack &track : tracks) {
        make.arguments.push_back(track.file);
    }
    steps.push_back(make);
}

// A data disc's image: the disc's folder holds its encodes and nothing else.
void AddDataDisc(const DiscJob &job, int disc, std::vector<Step> &steps) {
    Step make;
    make.kind = StepKind::Image;
    make.disc = disc;
    // The image lies next to the disc's folder, not in it, so it cannot become part of its own
    // contents.
    make.outputs = ImageFiles(job.media, disc);
    // Joliet (-J) and Rock Ridge (-r) keep the long file names, which plain ISO 9660 would
    // shorten.
    make.arguments = {"xorriso",
                      "-as",
                      "mkisofs",
                      "-quiet",
                      "-J",
                      "-r",
                      "-V",
                      "DISC_" + std::to_string(disc),
                      "-o",
                      make.outputs[0],
                      DiscFolder(disc)};
    steps.push_back(make);
}

void AddDisc(const DiscJob &job, int disc, std::vector<Step> &steps) {
    // Both DVD kinds share one path, and whatever is neither DVD nor SVCD is made as a data disc.
    if (IsDvd(job.media)) {
        AddDvd(job, disc, steps);
    } else if (job.media == calc::MediaId::SVCD) {
        AddSvcd(job, disc, steps);
    } else {
        AddDataDisc(job, disc, steps);
    }
}

}  // namespace

DiscJob JobOf(const SetInputs &inputs, Codec codec, std::vector<Title> titles, SetPlan plan) {
    // The field printed keeps its default, false; a caller that wants steps for a script sets it
    // afterwards.
    DiscJob job;
    job.media = inputs.media;
    job.tv = inputs.tv;
    job.codec = codec;
    job.titles = std::move(titles);
    job.plan = std::move(plan);
    job.menu = inputs.menu;
    job.chapterMinutes = inputs.chapterMinutes;
    job.tracksAsked = inputs.tracksAsked;
    job.subtitles = inputs.subtitles;
    job.burn = inputs.burn;
    // Reads job.titles because the parameter has been moved from. One input is added per title,
    // failure or not, since inputs and titles are used with the same index.
    for (const Title &title : job.titles) {
        std::error_code error;
        // With an error code the call does not throw when the current directory cannot be told;
        // the name is then used as given.
        const std::filesystem::path absolute = std::filesystem::absolute(title.file, error);
        job.inputs.push_back(error ? title.file : absolute.lexically_normal().string());
    }
    return job;
}

bool DiscHasMenu(const DiscJob &job, int disc) {
    // A data disc has no menu even when one is asked for.
    if (job.media == calc::MediaId::DivX) {
        return false;
    }
    return WantsMenu(PlanOf(job, disc).titles.size(), job.menu);
}

std::vector<Milliseconds> TitleChapters(const DiscJob &job, std::size_t title) {
    // Calls the overload that takes a title and both chapter lengths, not itself. An index outside
    // the set throws.
    return TitleChapters(job.titles.at(title), job.chapterMinutes, kDefaultChapterMinutes);
}

std::vector<TitleAudio> KeptAudio(const DiscJob &job, std::size_t title) {
    // The fallback is the track count planned for the disc that holds the title. It stays 0 when
    // no disc lists the title or the plan gives no count; if several discs list it, the last one
    // counts.
    int fallback = 0;
    for (const DiscPlan &disc : job.plan.discs) {
        if (std::find(disc.titles.begin(), disc.titles.end(), title) != disc.titles.end()) {
            fallback = disc.engine.tracks.value_or(0);
        }
    }
    return KeptAudio(job.titles.at(title), job.media, job.tracksAsked, fallback);
}

std::vector<text::Message> SubtitleWarnings(const DiscJob &job) {
    std::vector<text::Message> warnings;
    for (std::size_t d = 0; d < job.plan.discs.size(); ++d) {
        for (std::size_t title : job.plan.discs[d].titles) {
            EncodePlan unused;
            const int disc = static_cast<int>(d + 1);
            // Goes through the same choices as the real steps and keeps only the messages, so what
            // is shown beforehand matches what the steps do.
            const PassSubtitles pass = AddPassSubtitles(SubtitleInputs(job, disc, title), unused);
            warnings.insert(warnings.end(), pass.warnings.begin(), pass.warnings.end());
            // What a DVD cannot carry as a stream (picture subtitles of another kind, more
            // than 32 streams) and what text loses on the way (ASS styling).
            const DvdSubtitles streams = TextSubtitles(job, disc, title);
            warnings.insert(warnings.end(), streams.warnings.begin(), streams.warnings.end());
        }
    }
    return warnings;
}

DvdDisc DvdDiscOf(const DiscJob &job, int disc) {
    DvdDisc dvd;
    dvd.dest = DiscFolder(disc) + "/dvd";
    dvd.tv = job.tv;
    std::vector<std::string> names;
    for (std::size_t title : PlanOf(job, disc).titles) {
        DvdTitle made;
        const DvdSubtitles subtitles = TextSubtitles(job, disc, title);
        made.file = subtitles.mpeg;
        // The order must stay that of the streams in the file, because the navigation selects a
        // subtitle by its position. A stream without a language gets an empty one, which leaves
        // out its lang attribute.
        for (const SubtitleTrack &stream : subtitles.streams) {
            made.subpictures.push_back({stream.language.value_or(""), stream.forced});
        }
        // Aspect, audio and subpictures together decide which titles share a title set, so they
        // have to describe the finished file.
        made.aspect = FrameFor(job.titles[title].shape, job.media, job.tv).aspect;
        for (const TitleAudio &audio : KeptAudio(job, title)) {
            made.audio.push_back({"ac3", audio.language});
        }
        made.chapters = TitleChapters(job, title);
        dvd.titles.push_back(std::move(made));
        names.push_back(MenuName(job.titles[title]));
    }
    if (DiscHasMenu(job, disc)) {
        // The names are in the disc's title order, and a button's title number is an index into
        // that order. One file is listed per page because DvdNavigationXml throws when the counts
        // differ.
        dvd.menu = LayOutMenu(names, job.tv);
        for (std::size_t page = 0; page < dvd.menu->pages.size(); ++page) {
            dvd.menuFiles.push_back(MenuPageFile(DiscFolder(disc), page));
        }
    }
    return dvd;
}

std::string DiscFolder(int disc) {
    return "disc-" + std::to_string(disc);
}

std::string TitleFile(const DiscJob &job, int disc, std::size_t title) {
    // The set-wide number keeps names apart even when two stems come out alike. Title 0 from
    // "/v/Episode One.avi" on disc 1 of a DVD set gives "disc-1/01-Episode_One.mpg".
    return DiscFolder(disc) + "/" + TwoDigits(title + 1) + "-" + SafeStem(job.titles[title].file) +
           Extension(job);
}

std::vector<std::string> ImageFiles(calc::MediaId media, int disc) {
    if (media == calc::MediaId::SVCD) {
        return {"disc-" + std::to_string(disc) + ".bin", "disc-" + std::to_string(disc) + ".cue"};
    }
    return {"disc-" + std::to_string(disc) + ".iso"};
}

Step PassAtBitrate(const DiscJob &job, const Step &pass, std::int64_t bitrateBps) {
    // The check on the title also protects the subtraction below, where 0 would wrap to a huge
    // index.
    if ((pass.kind != StepKind::Pass1 && pass.kind != StepKind::Pass2) || pass.title < 1) {
        throw std::invalid_argument("only a title's pass has a bitrate: " + pass.Key());
    }
    // Only the kind, disc and title of the given step are used. Everything else is built anew from
    // the job, so other changes made to that step are lost.
    const std::array<Step, 2> passes =
        TitlePasses(job, pass.disc, static_cast<std::size_t>(pass.title - 1), bitrateBps);
    return passes[pass.kind == StepKind::Pass1 ? 0 : 1];
}

std::vector<Step> MakeSteps(const DiscJob &job) {
    std::vector<Step> steps;
    for (std::size_t d = 0; d < job.plan.discs.size(); ++d) {
        const int disc = static_cast<int>(d + 1);
        // All titles of a disc are encoded before AddDisc, whose commands read their files.
        for (std::size_t title : job.plan.discs[d].titles) {
            AddPasses(job, disc, title, steps);
        }
        AddDisc(job, disc, steps);
    }
    return steps;
}

namespace {

// A here-document's end marker that no line of the text is.
std::string EndMarker(const std::string &text) {
    std::string marker = "DISCPLAN_END";
    // The newline put in front lets the first line match too, and only whole lines count. Text
    // with a line "DISCPLAN_END" gets "DISCPLAN_END_". The loop ends because the marker outgrows
    // every line.
    while (("\n" + text).find("\n" + marker + "\n") != std::string::npos) {
        marker += "_";
    }
    return marker;
}

// A step as the script runs it: with its standard input and output, and a filter that has
// nothing to add (a subtitle track left empty) as a copy, as the runner does.
std::string ScriptLine(const Step &step) {
    std::string line = ShellLine(step.arguments);
    if (!step.standardInput.empty()) {
        line += " < " + ShellQuote(step.standardInput);
    }
    if (!step.standardOutput.empty()) {
        line += " > " + ShellQuote(step.standardOutput);
    }
    // The copy needs a source and a target, so a step lacking either runs its command
    // unconditionally.
    if (step.addsFrom.empty() || step.standardInput.empty() || step.standardOutput.empty()) {
        return line;
    }
    // Any character that is not white space makes grep succeed, so a file of blank lines counts as
    // empty. Being an if condition, a failing grep does not end the script under set -e.
    return "if grep -q '[^[:space:]]' " + ShellQuote(step.addsFrom) + "; then " + line +
           "; else cp -- " + ShellQuote(step.standardInput) + " " +
           ShellQuote(step.standardOutput) + "; fi";
}

// Text without control characters (a shell drops NUL bytes, and a terminal reads others).
bool PlainText(const std::string &text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 text, would
        // be negative and pass for control characters.
        return c != '\n' && c != '\t' && static_cast<unsigned char>(c) < 0x20;
    });
}

// The command that writes a file of the plan byte for byte: lines of text as a quoted
// here-document (which always ends with a newline), other text quoted, and anything else with
// printf, every byte but letters and digits as an octal escape.
std::string WriteCommand(const FileToWrite &file) {
    // The final newline is required because the end marker must start a line of its own. The
    // quotes around the marker keep the shell from expanding $ and backquotes in the text.
    if (PlainText(file.text) && !file.text.empty() && file.text.back() == '\n') {
        const std::string marker = EndMarker(file.text);
        return "cat > " + ShellQuote(file.name) + " <<'" + marker + "'\n" + file.text + marker +
               "\n";
    }
    // Takes text without a final newline, which '%s' prints without adding one, and empty text,
    // which gives an empty file.
    if (PlainText(file.text)) {
        return "printf '%s' " + ShellQuote(file.text) + " > " + ShellQuote(file.name) + "\n";
    }
    std::string format;
    for (const char c : file.text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
            (byte >= 'A' && byte <= 'Z')) {
            format += c;
        } else {
            char octal[8];
            // Always three digits, so a digit that follows is not read as part of the escape: a
            // newline before "7" gives "\0127". A single quote becomes "\047" and cannot end the
            // quoted format.
            std::snprintf(octal, sizeof octal, "\\%03o", byte);
            format += octal;
        }
    }
    return "printf '" + format + "' > " + ShellQuote(file.name) + "\n";
}

}  // namespace

std::string ShellScript(const std::vector<Step> &steps, const DiscJob &job,
                        const std::string &folder) {
    // An existing outer folder is accepted, but mkdir fails if "passes" or a disc's folder is
    // already there, and set -e then stops a second run before any step. The cd makes the steps'
    // relative names work.
    std::string script =
        "#!/bin/sh\n"
        "# Made by discplan-calc: run with sh. Everything is made inside the folder below, and\n"
        "# nothing that exists is replaced (set -C, ffmpeg -n, mkdir without -p).\n"
        "set -eu\nset -C\n[ -d " +
        ShellQuote(folder) + " ] || mkdir -- " + ShellQuote(folder) + "\ncd -- " +
        ShellQuote(folder) + "\nmkdir passes";
    // The job serves only to count the discs, so it has to be the one the steps were made from.
    // The names all join the one mkdir command begun above.
    for (std::size_t d = 0; d < job.plan.discs.size(); ++d) {
        script += " " + DiscFolder(static_cast<int>(d + 1));
    }
    script += "\n";
    for (const Step &step : steps) {
        // A step's files come before its command, which may read them.
        for (const FileToWrite &file : step.writes) {
            script += WriteCommand(file);
        }
        script += ScriptLine(step) + "\n";
    }
    return script;
}

}  // namespace handoff

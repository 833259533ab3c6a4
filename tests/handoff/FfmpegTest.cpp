// The ffmpeg commands of a plan: the encoder table against the media table, the arguments of
// each media type, the shell quoting (read back by a real shell) and the default output name.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "calc/Media.h"
#include "handoff/CheckFit.h"
#include "handoff/Ffmpeg.h"
#include "tests/support/Programs.h"

namespace {

using handoff::Arguments;
using handoff::EncodePlan;
using handoff::TvStandard;

// The word after `flag` in the list, or "" when the flag is missing.
std::string After(const Arguments &arguments, const std::string &flag) {
    // The first match decides, so a lookup of "-map" gives the video stream even where audio is
    // mapped too. A flag that ends the list also gives "", which keeps the return from reading
    // past the end.
    const auto it = std::find(arguments.begin(), arguments.end(), flag);
    return it == arguments.end() || it + 1 == arguments.end() ? "" : *(it + 1);
}

// Compares whole words, so a search for "-n" does not count "-an".
std::size_t Count(const Arguments &arguments, const std::string &word) {
    return static_cast<std::size_t>(std::count(arguments.begin(), arguments.end(), word));
}

calc::MediaId Id(const char *name) {
    for (const calc::MediaType &media : calc::kMediaTypes) {
        if (std::string_view(media.name) == name) {
            return media.id;
        }
    }
    throw std::invalid_argument(name);
}

// The maximum lies above the bitrate (9570000 over 4853887), so it reaches the command unchanged.
// tv and overwrite keep their defaults, and FollowThePlan relies on overwrite being off.
EncodePlan Plan(const char *media) {
    EncodePlan plan;
    plan.media = Id(media);
    plan.videoBitsPerSecond = 4853887;
    plan.maxBitsPerSecond = 9570000;
    plan.audioKbps = 224;
    plan.tracks = 2;
    plan.input = "film.mkv";
    plan.output = "film.dvd.mpg";
    plan.passLogPrefix = "film.dvd.mpg.pass";
    return plan;
}

// What a media type is made of beyond its row of calc::kMediaTypes: its encoder and its disc
// layout, each one row of a table indexed by the type's id (a row left out does not build), and
// for a type with a maximum, the label that shows it and the player's buffer its encode obeys.
TEST(MediaTables, EveryMediaTypeHasItsRowInEveryTable) {
    for (const calc::MediaType &media : calc::kMediaTypes) {
        // The row is fetched by id and must carry that same id. This catches swapped rows: the
        // table would still build, but one medium would get another's encoder.
        EXPECT_EQ(handoff::EncoderFor(media.id).media, media.id) << media.name;
        EXPECT_EQ(handoff::LayoutFor(media.id).media, media.id) << media.name;
        EXPECT_EQ(media.budget.has_value(), media.maxLabel.has_value()) << media.name;
        EXPECT_EQ(media.budget.has_value(), handoff::EncoderFor(media.id).bufferBits != nullptr)
            << media.name;
        // Both TV standards have a target or neither has.
        EXPECT_EQ(handoff::EncoderFor(media.id).palTarget == nullptr,
                  handoff::EncoderFor(media.id).ntscTarget == nullptr)
            << media.name;
    }
}

// One row of expected words. An empty videoCodec means that no -c:v is given, since After returns
// "" for a missing flag; the codec then comes from ffmpeg's -target preset.
struct MediaCase {
    const char *media;
    TvStandard tv;
    const char *target;  // "" when none
    const char *videoCodec;
    const char *audioCodec;
    const char *format;
};

class FfmpegPasses : public testing::TestWithParam<MediaCase> {};

TEST_P(FfmpegPasses, FollowThePlan) {
    const MediaCase &c = GetParam();
    EncodePlan plan = Plan(c.media);
    plan.tv = c.tv;
    // The row that covers a plan without a maximum: -maxrate:v and -bufsize:v must then be missing
    // together.
    if (std::string(c.media) == "DivX") {
        plan.maxBitsPerSecond.reset();
    }
    const auto [first, second] = handoff::TwoPasses(plan);
    for (const Arguments &pass : {first, second}) {
        SCOPED_TRACE(handoff::ShellLine(pass));
        EXPECT_EQ(pass.front(), "ffmpeg");
        EXPECT_EQ(After(pass, "-i"), "file:film.mkv");
        EXPECT_EQ(After(pass, "-target"), c.target);
        EXPECT_EQ(After(pass, "-c:v"), c.videoCodec);
        EXPECT_EQ(After(pass, "-b:v"), "4853887");
        EXPECT_EQ(After(pass, "-maxrate:v"), plan.maxBitsPerSecond ? "9570000" : "");
        EXPECT_EQ(After(pass, "-bufsize:v"), plan.maxBitsPerSecond ? "1835008" : "");
        EXPECT_EQ(After(pass, "-vtag"), std::string(c.media) == "DivX" ? "XVID" : "");
        // The second pass finds the first one's statistics by this prefix, so both must carry the
        // same one.
        EXPECT_EQ(After(pass, "-passlogfile"), "film.dvd.mpg.pass");
        EXPECT_EQ(After(pass, "-map"), "0:v:0");
        EXPECT_EQ(After(pass, "-fps_mode"), "cfr");
        // What the target sets must come before what overrides it.
        if (*c.target != '\0') {
            const auto target = std::find(pass.begin(), pass.end(), "-target");
            // find gives end() for a missing word, so this comparison alone would pass without a
            // -b:v; the value checked above rules that out.
            EXPECT_LT(target, std::find(pass.begin(), pass.end(), "-b:v"));
        }
    }
    // Pass 1: statistics only, nothing written, no audio.
    EXPECT_EQ(After(first, "-pass"), "1");
    EXPECT_EQ(Count(first, "-an"), 1U);
    EXPECT_EQ(After(first, "-f"), "null");
    EXPECT_EQ(first.back(), "-");
    // The null format discards the picture, so the output's name has no place in pass 1, and a
    // file of that name stays untouched until pass 2.
    EXPECT_EQ(Count(first, "file:film.dvd.mpg"), 0U);
    // Pass 2: every planned track, the result last, never over an existing file.
    EXPECT_EQ(After(second, "-pass"), "2");
    // -n makes ffmpeg stop when the output exists, where -y would replace it. With neither, ffmpeg
    // would ask on the terminal.
    EXPECT_EQ(Count(second, "-n"), 1U);
    EXPECT_EQ(Count(second, "-y"), 0U);
    EXPECT_EQ(Count(second, "0:a:0"), 1U);
    EXPECT_EQ(Count(second, "0:a:1"), 1U);
    EXPECT_EQ(Count(second, "0:a:2"), 0U);
    EXPECT_EQ(After(second, "-c:a"), c.audioCodec);
    EXPECT_EQ(After(second, "-b:a"), "224k");
    EXPECT_EQ(After(second, "-f"), c.format);
    EXPECT_EQ(second.back(), "file:film.dvd.mpg");
}

// cDVD expects the same words as a PAL DVD. DivX has no target, so it must name its video codec
// itself.
INSTANTIATE_TEST_SUITE_P(
    MediaTypes, FfmpegPasses,
    testing::Values(MediaCase{"DVD", TvStandard::Pal, "pal-dvd", "", "ac3", "dvd"},
                    MediaCase{"DVD", TvStandard::Ntsc, "ntsc-dvd", "", "ac3", "dvd"},
                    MediaCase{"cDVD", TvStandard::Pal, "pal-dvd", "", "ac3", "dvd"},
                    MediaCase{"SVCD", TvStandard::Pal, "pal-svcd", "", "mp2", "svcd"},
                    MediaCase{"SVCD", TvStandard::Ntsc, "ntsc-svcd", "", "mp2", "svcd"},
                    MediaCase{"DivX", TvStandard::Ntsc, "", "mpeg4", "libmp3lame", "avi"}));

TEST(FfmpegPasses, OverwriteNoAudioFractionalAudioAndAnIgnoredMaximum) {
    EncodePlan plan = Plan("SVCD");
    plan.overwrite = true;
    plan.tracks = 0;
    plan.videoBitsPerSecond = 3000000;
    // Put below the bitrate on purpose: of 2591000 and 3000000 the command must carry the larger.
    plan.maxBitsPerSecond = 2591000;
    Arguments second = handoff::TwoPasses(plan)[1];
    EXPECT_EQ(Count(second, "-y"), 1U);
    EXPECT_EQ(Count(second, "-n"), 0U);
    EXPECT_EQ(Count(second, "-an"), 1U);
    EXPECT_EQ(Count(second, "-c:a"), 0U);
    // The rate control refuses a maximum below the bitrate.
    EXPECT_EQ(After(second, "-maxrate:v"), "3000000");

    plan.tracks = 1;
    // The fraction must arrive as it is, neither rounded to a whole number nor padded with zeros.
    plan.audioKbps = 112.5;
    second = handoff::TwoPasses(plan)[1];
    EXPECT_EQ(After(second, "-b:a"), "112.5k");
}

TEST(FfmpegPasses, NoPathIsNoCommand) {
    EncodePlan plan = Plan("DVD");
    plan.output.clear();
    EXPECT_THROW(handoff::TwoPasses(plan), std::invalid_argument);
}

TEST(FfmpegPaths, AreAlwaysLocalFiles) {
    EncodePlan plan = Plan("DVD");
    // Bare, these mean something else to ffmpeg: an option, a standard stream, a network address,
    // or a protocol that joins or slices files. Behind the file: prefix the rest is a plain file
    // name, for input and output alike.
    for (const char *path : {"-y", "-", "http://example.com/a.mkv", "concat:a.mpg|b.mpg",
                             "subfile,,start,0,end,1,,:x.mkv", "pipe:1"}) {
        plan.input = path;
        plan.output = path;
        const Arguments second = handoff::TwoPasses(plan)[1];
        EXPECT_EQ(After(second, "-i"), std::string("file:") + path);
        EXPECT_EQ(second.back(), std::string("file:") + path);
    }
}

struct QuoteCase {
    const char *word;
    const char *quoted;
};

TEST(ShellQuote, QuotesWhatAShellWouldRead) {
    // Words of letters, digits and : / . - _ stay bare; the others get single quotes. A single
    // quote cannot stand inside these, so it's closes them, adds an escaped quote and opens them
    // again. The empty word needs a pair of quotes, or the shell would drop it.
    const QuoteCase cases[] = {
        {"ffmpeg", "ffmpeg"},
        {"file:my/film-1_2.mkv", "file:my/film-1_2.mkv"},
        {"", "''"},
        {"a b", "'a b'"},
        {"it's", "'it'\\''s'"},
        {"$HOME", "'$HOME'"},
        {"a\\b", "'a\\b'"},
        {"line\nbreak", "'line\nbreak'"},
        {"~user", "'~user'"},
        {"*.mkv", "'*.mkv'"},
        {"a;rm -rf x", "'a;rm -rf x'"},
        {"`id`", "'`id`'"},
        {"\"q\"", "'\"q\"'"},
    };
    for (const QuoteCase &c : cases) {
        EXPECT_EQ(handoff::ShellQuote(c.word), c.quoted) << c.word;
    }
}

// The quoted words, given to a real shell, come back byte for byte.
TEST(ShellQuote, ARealShellReadsBackEveryWord) {
    const Arguments words{"plain", "",        "two  blanks", "it's",      "\"dq\"",
                          "$HOME", "${x:-y}", "back\\slash", "new\nline", "-n",
                          "*",     "a|b&c;d", "`id`",        "$(id)",     "tab\there",
                          "'",     "~",       "#hash",       "é ü"};
    // printf repeats its format for each argument, so each word comes back followed by a zero
    // byte. No argument can contain that byte, so blanks and newlines in the words cannot be
    // mistaken for the separator.
    std::string line = "printf '%s\\0'";
    for (const std::string &word : words) {
        line += " " + handoff::ShellQuote(word);
    }
    const testsupport::Ran shell = testsupport::RunShell(line);
    ASSERT_EQ(shell.code, 0) << shell.err;
    const std::string &output = shell.out;
    Arguments back;
    // Each turn takes the text up to the next zero byte. After "plain" (start 0, end 5) the next
    // turn has start 6 and end 6, so the empty word survives as an empty piece.
    for (std::size_t start = 0, end; (end = output.find('\0', start)) != std::string::npos;
         start = end + 1) {
        back.push_back(output.substr(start, end - start));
    }
    EXPECT_EQ(back, words);
}

struct OutputCase {
    const char *input;
    const char *media;
    const char *output;
};

TEST(DefaultOutput, ReplacesTheExtensionNeverTheInput) {
    // A dot begins an extension only inside the last part of the path and not at its start, so
    // dir.v2/film and .hidden keep their names whole. Just the last extension goes: film.part1.vob
    // keeps .part1. An input that already ends in .dvd.mpg gains a second .dvd and so stays
    // different from its output.
    const OutputCase cases[] = {
        {"film.mkv", "DVD", "film.dvd.mpg"},
        {"film.mkv", "cDVD", "film.dvd.mpg"},
        {"film.mkv", "SVCD", "film.svcd.mpg"},
        {"film.mkv", "DivX", "film.divx.avi"},
        {"film", "DVD", "film.dvd.mpg"},
        {"dir.v2/film", "DVD", "dir.v2/film.dvd.mpg"},
        {".hidden", "DVD", ".hidden.dvd.mpg"},
        {"a/.hidden", "DVD", "a/.hidden.dvd.mpg"},
        {"film.part1.vob", "DVD", "film.part1.dvd.mpg"},
        {"film.dvd.mpg", "DVD", "film.dvd.dvd.mpg"},
        {"film.divx.avi", "DivX", "film.divx.divx.avi"},
        {"my film's $1.mkv", "SVCD", "my film's $1.svcd.mpg"},
        {"INPUT", "DVD", "INPUT.dvd.mpg"},
    };
    for (const OutputCase &c : cases) {
        const std::string output =
            handoff::DefaultOutput(c.input, handoff::EncoderFor(Id(c.media)));
        EXPECT_EQ(output, c.output) << c.input;
        // Checked apart from the table because a plan may overwrite: with equal names, pass 2
        // would destroy the film it is reading.
        EXPECT_NE(output, c.input);
    }
    EXPECT_EQ(handoff::DefaultPassLogPrefix("film.dvd.mpg"), "film.dvd.mpg.pass");
}

}  // namespace

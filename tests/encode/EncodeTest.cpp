// The plan against real encodes: for each media type a noisy clip, the two passes that
// discplan-calc --ffmpeg prints run as printed (through sh -c) or as its JSON argument lists
// (no shell), and the result measured with ffprobe: the video stream within 1 % of the plan, the
// audio within the plan's audio, and --check-fit against the file and, for DVD, against the
// image of the authored disc.

#include <gtest/gtest.h>

#include "tests/encode/Programs.h"

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <nlohmann/json.hpp>

namespace {

using encodetest::Ran;
using encodetest::ReadAll;

// A program run in `dir`, what it prints kept there too.
Ran RunProgram(const encodetest::Arguments &arguments, const std::filesystem::path &dir,
               const encodetest::Environment &environment = {}) {
    return encodetest::RunProgram(arguments, dir, dir, environment);
}

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Arguments = std::vector<std::string>;

Ran Shell(const std::string &line, const fs::path &dir) {
    return RunProgram({"sh", "-c", line}, dir);
}

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

struct EncodeCase {
    const char *media;
    Arguments plan;     // discplan-calc's options of the plan
    int tracks;         // audio tracks of the clip (and of the plan)
    const char *size;   // the clip's picture size
    bool throughShell;  // run the printed lines; else the JSON lists, no shell
    bool author;        // author a DVD and compare its image with --check-fit
    const char *videoCodec;
    const char *audioCodec;
};

// Each stream's packets summed, by the stream's codec type and index.
struct Measured {
    std::int64_t video = 0;
    std::vector<std::int64_t> audio;  // per track
    std::string videoCodec, videoTag, audioCodec;
};

Measured Measure(const std::string &file, const fs::path &dir) {
    Measured measured;
    const Ran streams = RunProgram(
        {"ffprobe", "-v", "error", "-show_entries",
         "stream=index,codec_type,codec_name,codec_tag_string", "-of", "json", "file:" + file},
        dir);
    EXPECT_EQ(streams.code, 0) << streams.err;
    std::map<int, std::string> types;
    const Json probed = Json::parse(streams.out);
    for (const Json &stream : probed["streams"]) {
        const int index = stream["index"];
        types[index] = stream["codec_type"];
        if (types[index] == "video") {
            measured.videoCodec = stream["codec_name"];
            measured.videoTag = stream["codec_tag_string"];
        } else if (types[index] == "audio") {
            measured.audioCodec = stream["codec_name"];
        }
    }
    std::map<int, std::int64_t> sums;
    const Ran packets = RunProgram({"ffprobe", "-v", "error", "-show_entries",
                                    "packet=stream_index,size", "-of", "csv=p=0", "file:" + file},
                                   dir);
    EXPECT_EQ(packets.code, 0) << packets.err;
    for (const std::string &line : Lines(packets.out)) {
        const std::size_t comma = line.find(',');
        sums[std::stoi(line.substr(0, comma))] += std::stoll(line.substr(comma + 1));
    }
    for (const auto &[index, type] : types) {
        if (type == "video") {
            measured.video += sums[index];
        } else if (type == "audio") {
            measured.audio.push_back(sums[index]);
        }
    }
    return measured;
}

void PrintTo(const EncodeCase &c, std::ostream *out) {
    *out << c.media;
}

class Encode : public testing::TestWithParam<EncodeCase> {
  protected:
    void SetUp() override {
        m_dir = fs::path(DISCPLAN_ENCODE_WORK) / GetParam().media;
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }

    Ran Calc(Arguments arguments) {
        arguments.insert(arguments.begin(), DISCPLAN_CALC_EXE);
        return RunProgram(arguments, m_dir, {{"LC_ALL", "C"}});
    }

    fs::path m_dir;
};

TEST_P(Encode, TwoPassesMeetThePlanAndCheckFitKnowsTheDisc) {
    const EncodeCase &c = GetParam();
    // A hard clip: noise over a test pattern, a tone a track.
    Arguments make{
        "ffmpeg",
        "-nostdin",
        "-v",
        "error",
        "-f",
        "lavfi",
        "-i",
        std::string("testsrc2=size=") + c.size + ":rate=25:duration=60,noise=alls=30:allf=t+u"};
    for (int track = 0; track < c.tracks; ++track) {
        make.insert(make.end(), {"-f", "lavfi", "-i",
                                 "sine=frequency=" + std::to_string(440 + 220 * track) +
                                     ":sample_rate=48000:duration=60"});
    }
    for (int input = 0; input <= c.tracks; ++input) {
        make.insert(make.end(), {"-map", std::to_string(input)});
    }
    // The source's name, like the output's, means something else to a shell and to ffmpeg.
    const std::string source = std::string("-in 'put' $x ") + c.media + ".mkv";
    make.insert(make.end(), {"-c:v", "mpeg4", "-q:v", "3", "-c:a", "pcm_s16le", "file:" + source});
    const Ran made = RunProgram(make, m_dir);
    ASSERT_EQ(made.code, 0) << made.err;

    // A name that a shell and ffmpeg would both misread unless quoted and marked as a file.
    const std::string output = std::string("-my 'cut' $HOME \"") + c.media + "\".mpg";
    Arguments plan = c.plan;
    plan.insert(plan.end(), {"--source", source});
    plan.insert(plan.end(), {"--tracks", std::to_string(c.tracks), "--ffmpeg", "--output", output});
    const Ran printed = Calc(plan);
    ASSERT_EQ(printed.code, 0) << printed.err;
    plan.push_back("--json");
    const Ran asJson = Calc(plan);
    ASSERT_EQ(asJson.code, 0) << asJson.err;
    const Json result = Json::parse(asJson.out);
    const Json &values = result["values"];
    const std::vector<Arguments> passes = result["ffmpeg"];
    const std::vector<std::string> lines = Lines(printed.out);
    ASSERT_EQ(lines.size(), 2U) << printed.out;
    ASSERT_EQ(passes.size(), 2U);

    // The printed lines are the JSON lists, word for word, as a shell reads them.
    for (std::size_t pass = 0; pass < 2; ++pass) {
        const Ran words =
            Shell("ffmpeg() { printf '%s\\0' ffmpeg \"$@\"; }; " + lines[pass], m_dir);
        ASSERT_EQ(words.code, 0) << words.err;
        Arguments read;
        for (std::size_t start = 0, end; (end = words.out.find('\0', start)) != std::string::npos;
             start = end + 1) {
            read.push_back(words.out.substr(start, end - start));
        }
        EXPECT_EQ(read, passes[pass]) << lines[pass];
    }

    for (std::size_t pass = 0; pass < 2; ++pass) {
        const Ran ran =
            c.throughShell ? Shell(lines[pass], m_dir) : RunProgram(passes[pass], m_dir);
        ASSERT_EQ(ran.code, 0) << (c.throughShell ? lines[pass] : "the JSON list") << "\n"
                               << ran.err;
    }
    ASSERT_TRUE(fs::is_regular_file(m_dir / output));
    const std::int64_t fileBytes = static_cast<std::int64_t>(fs::file_size(m_dir / output));
    // Pass 2 again must leave the result alone.
    EXPECT_NE(RunProgram(passes[1], m_dir).code, 0);
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(m_dir / output)), fileBytes);

    const double seconds = values["duration_min"].get<double>() * 60;
    const double plannedVideo = values["bitrate_bps"].get<double>() * seconds / 8;
    const double plannedAudio = values["audio_kb"].get<double>() * 1024;
    const Measured measured = Measure(output, m_dir);
    EXPECT_EQ(measured.videoCodec, c.videoCodec);
    if (std::string(c.media) == "DivX") {
        EXPECT_EQ(measured.videoTag, "XVID");
    }
    EXPECT_NEAR(static_cast<double>(measured.video), plannedVideo, plannedVideo * 0.01);
    ASSERT_EQ(measured.audio.size(), static_cast<std::size_t>(c.tracks));
    EXPECT_EQ(measured.audioCodec, c.audioCodec);
    std::int64_t audio = 0;
    for (std::int64_t track : measured.audio) {
        EXPECT_GT(track, plannedAudio / c.tracks * 0.9);
        audio += track;
    }
    EXPECT_LE(static_cast<double>(audio), plannedAudio);

    // --check-fit on the result: the file's own size, in the disc's sectors.
    Arguments check = c.plan;
    check.insert(check.end(), {"--source", source, "--tracks", std::to_string(c.tracks), "--json",
                               "--check-fit", "--", output});
    const Ran checked = Calc(check);
    const Json fit = Json::parse(checked.out)["check_fit"];
    ASSERT_TRUE(fit.is_object()) << checked.out << checked.err;
    EXPECT_EQ(checked.code, fit["fits"] == true ? 0 : 1) << checked.err;
    const std::int64_t sector = fit["sector_bytes"];
    // On its disc, or on none when it does not fit: either way with its own size.
    const Json &placed = fit["fits"] == true ? fit["discs"][0]["files"] : fit["unplaced"];
    ASSERT_EQ(placed.size(), 1U) << fit;
    EXPECT_EQ(placed[0]["bytes"], fileBytes);
    // One file on one disc: what the disc takes with it, whether or not that fits.
    const std::int64_t used = fit["needed_bytes"];
    EXPECT_EQ(used, fit["allowance_bytes"].get<std::int64_t>() +
                        (fileBytes + sector - 1) / sector * sector +
                        (std::string(c.media) == "SVCD" ? 150 * sector : 0));

    std::int64_t image = 0;
    if (c.author) {
        const Ran authored = RunProgram({"dvdauthor", "-o", "dvd", "-t", "./" + output}, m_dir,
                                        {{"VIDEO_FORMAT", "PAL"}});
        ASSERT_EQ(authored.code, 0) << authored.err;
        const Ran table =
            RunProgram({"dvdauthor", "-o", "dvd", "-T"}, m_dir, {{"VIDEO_FORMAT", "PAL"}});
        ASSERT_EQ(table.code, 0) << table.err;
        const Ran iso = RunProgram(
            {"genisoimage", "-quiet", "-dvd-video", "-V", "PROOF", "-o", "dvd.iso", "dvd"}, m_dir);
        ASSERT_EQ(iso.code, 0) << iso.err;
        image = static_cast<std::int64_t>(fs::file_size(m_dir / "dvd.iso"));
        EXPECT_NEAR(static_cast<double>(image), static_cast<double>(used), 4.0 * sector);
        EXPECT_EQ(fit["fits"] == true, image <= fit["disc_bytes"].get<std::int64_t>());
    }

    std::cout << "[figures] " << c.media << ": bitrate " << values["bitrate_bps"]
              << " bit/s; video planned " << static_cast<std::int64_t>(plannedVideo)
              << " B, produced " << measured.video << " B ("
              << (static_cast<double>(measured.video) / plannedVideo - 1) * 100
              << " %); audio planned " << static_cast<std::int64_t>(plannedAudio) << " B, produced "
              << audio << " B; file " << fileBytes << " B, multiplexing "
              << static_cast<double>(fileBytes - measured.video - audio) /
                     static_cast<double>(measured.video + audio) * 100
              << " %; overhead kept " << values["overhead_mb"] << " MB; check-fit "
              << (fit["fits"] == true ? "fits" : "does not fit") << ", disc " << used
              << " B predicted, " << fit["disc_bytes"] << " B on the disc";
    if (image != 0) {
        std::cout << ", image " << image << " B (" << (image - used) / sector << " sectors off)";
    }
    std::cout << "\n";
    if (!HasFailure()) {
        fs::remove_all(m_dir);  // the clip and the result take a few hundred MB
    }
}

INSTANTIATE_TEST_SUITE_P(
    MediaTypes, Encode,
    testing::Values(
        // A disc kept whole (no free space): the whole-megabyte overhead keeps nothing here.
        EncodeCase{"DVD",
                   {"--media", "DVD", "--size", "30", "--unit", "MB", "--free", "0"},
                   2,
                   "352x288",
                   true,
                   true,
                   "mpeg2video",
                   "ac3"},
        EncodeCase{"cDVD",
                   {"--media", "cDVD", "--size", "20", "--unit", "MB"},
                   1,
                   "352x288",
                   false,
                   true,
                   "mpeg2video",
                   "ac3"},
        EncodeCase{"SVCD",
                   {"--media", "SVCD", "--size", "15", "--unit", "MB", "--discs", "1"},
                   1,
                   "352x288",
                   true,
                   false,
                   "mpeg2video",
                   "mp2"},
        EncodeCase{"DivX",
                   {"--media", "DivX", "--size", "15", "--unit", "MB"},
                   1,
                   "320x240",
                   false,
                   false,
                   "mpeg4",
                   "mp3"}),
    [](const testing::TestParamInfo<EncodeCase> &info) { return std::string(info.param.media); });

}  // namespace

namespace {

struct CappedCase {
    const char *media;
    const char *tv;
    const char *picture;  // width,height,frame rate as ffprobe writes them
};

void PrintTo(const CappedCase &c, std::ostream *out) {
    *out << c.media << " " << c.tv;
}

class CappedEncode : public testing::TestWithParam<CappedCase> {};

// A plan at the media's maximum, in both TV standards: the encoder must take the maximum (it
// refuses a bitrate above the maximum it was given), and the target its picture.
TEST_P(CappedEncode, RunsAtTheMaximum) {
    const CappedCase &c = GetParam();
    const fs::path dir = fs::path(DISCPLAN_ENCODE_WORK) / (std::string("capped-") + c.media + c.tv);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const Ran made =
        RunProgram({"ffmpeg", "-nostdin",
                    "-v",     "error",
                    "-f",     "lavfi",
                    "-i",     "testsrc2=size=320x240:rate=25:duration=2,noise=alls=30:allf=t+u",
                    "-f",     "lavfi",
                    "-i",     "sine=duration=2",
                    "-c:v",   "mpeg4",
                    "-q:v",   "3",
                    "-c:a",   "pcm_s16le",
                    "-f",     "matroska",
                    "INPUT"},
                   dir);
    ASSERT_EQ(made.code, 0) << made.err;
    const Ran printed = RunProgram(
        {DISCPLAN_CALC_EXE, "--media", c.media, "--duration", "0.05", "--tv", c.tv, "--ffmpeg"},
        dir, {{"LC_ALL", "C"}});
    ASSERT_EQ(printed.code, 0) << printed.err;
    const std::vector<std::string> lines = Lines(printed.out);
    ASSERT_EQ(lines.size(), 2U);
    for (const std::string &line : lines) {
        const Ran ran = Shell(line, dir);
        ASSERT_EQ(ran.code, 0) << line << "\n" << ran.err;
    }
    const Ran probed =
        RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                    "stream=codec_name,width,height,r_frame_rate", "-of", "json",
                    "file:" + lines[1].substr(lines[1].rfind(':') + 1)},
                   dir);
    ASSERT_EQ(probed.code, 0) << probed.err;
    const Json stream = Json::parse(probed.out)["streams"][0];
    EXPECT_EQ(stream["codec_name"].get<std::string>() + "," + stream["width"].dump() + "," +
                  stream["height"].dump() + "," + stream["r_frame_rate"].get<std::string>(),
              std::string("mpeg2video,") + c.picture);
    if (!HasFailure()) {
        fs::remove_all(dir);
    }
}

INSTANTIATE_TEST_SUITE_P(MediaTypes, CappedEncode,
                         testing::Values(CappedCase{"DVD", "pal", "720,576,25/1"},
                                         CappedCase{"DVD", "ntsc", "720,480,30000/1001"},
                                         CappedCase{"SVCD", "pal", "480,576,25/1"},
                                         CappedCase{"SVCD", "ntsc", "480,480,30000/1001"}),
                         [](const testing::TestParamInfo<CappedCase> &info) {
                             return std::string(info.param.media) + "_" + info.param.tv;
                         });

}  // namespace

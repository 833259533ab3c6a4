// The muxers' cost model against fresh encodes at bitrates, audio bitrates and track counts it
// was not fitted on: the two passes as discplan-calc prints them, the streams measured with
// ffprobe, and the file the model predicts from them within 0.3 % above the real one.

#include <gtest/gtest.h>

#include "tests/encode/Programs.h"

#include <sys/wait.h>
#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>

#include "handoff/MuxModel.h"

namespace {

using encodetest::Ran;
using encodetest::ReadAll;

// A program run in `dir`, what it prints kept there too.
Ran RunProgram(const encodetest::Arguments &arguments, const std::filesystem::path &dir) {
    return encodetest::RunProgram(arguments, dir, dir);
}

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;
using calc::MediaId;
using handoff::TvStandard;

// The first value of ffprobe's "index,value[,...]" csv lines, by index (a video stream's line
// may end in a comma).
std::map<int, std::string> Fields(const std::string &text) {
    // A line without a comma is skipped, and a later line with the same index replaces the earlier
    // one. For "0,video," the commas sit at 1 and 7, so the value is the 7 - 1 - 1 = 5 characters
    // "video"; with no second comma, npos as the length takes the rest of the line.
    std::map<int, std::string> fields;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::size_t comma = line.find(',');
        if (comma != std::string::npos) {
            const std::size_t end = line.find(',', comma + 1);
            fields[std::stoi(line.substr(0, comma))] =
                line.substr(comma + 1, end == std::string::npos ? end : end - comma - 1);
        }
    }
    return fields;
}

// One encode to predict. The video rate is in bits a second, the audio rate in kilobits for each
// track. The name becomes both a folder and part of the test's name, so it must be unique and hold
// only letters, digits and underscores.
struct MuxCase {
    const char *name;
    MediaId media;
    TvStandard tv;
    std::int64_t videoBitsPerSecond;
    int audioKbps;
    int tracks;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const MuxCase &c, std::ostream *out) {
    *out << c.name;
}

// The length of the generated clip and also the duration handed to the model, so the two can't
// drift apart.
constexpr int kSeconds = 16;

class MuxModelEncode : public testing::TestWithParam<MuxCase> {};

// Makes a source clip, encodes it in two passes, sums the packets of the finished file by stream
// type and asks the model for a file size from those sums. The model thus gets the sizes the
// encoder really reached, not the bitrates asked for, and only the muxer's overhead is under test.
TEST_P(MuxModelEncode, PredictsTheFileWithin0_3Percent) {
    const MuxCase &c = GetParam();
    const fs::path dir = fs::path(DISCPLAN_ENCODE_WORK) / (std::string("mux-") + c.name);
    // The second pass runs with -n, which makes ffmpeg refuse to overwrite, so an output left by
    // an earlier run would fail the test.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const bool ntsc = c.tv == TvStandard::Ntsc;
    const std::string rate = ntsc ? "30000/1001" : "25";
    const std::string seconds = std::to_string(kSeconds);

    // A hard clip in the TV standard's frame rate, a tone a track.
    Arguments make{
        "ffmpeg",
        "-nostdin",
        "-v",
        "error",
        "-f",
        "lavfi",
        "-i",
        "testsrc2=size=352x288:rate=" + rate + ":duration=" + seconds + ",noise=alls=30:allf=t+u"};
    // Track 0 sounds at 440 Hz, track 1 at 660 Hz.
    for (int track = 0; track < c.tracks; ++track) {
        make.insert(make.end(), {"-f", "lavfi", "-i",
                                 "sine=frequency=" + std::to_string(440 + 220 * track) +
                                     ":sample_rate=48000:duration=" + seconds});
    }
    // Input 0 is the picture and inputs 1 to c.tracks are the tones, hence the <=. Without
    // explicit maps ffmpeg would keep only one audio stream.
    for (int input = 0; input <= c.tracks; ++input) {
        make.insert(make.end(), {"-map", std::to_string(input)});
    }
    make.insert(make.end(), {"-c:v", "mpeg4", "-q:v", "3", "-c:a", "pcm_s16le", "file:in.mkv"});
    const Ran made = RunProgram(make, dir);
    ASSERT_EQ(made.code, 0) << made.err;

    // The passes as handoff::TwoPasses makes them.
    const bool divx = c.media == MediaId::DivX;
    const bool svcd = c.media == MediaId::SVCD;
    // Both passes share these arguments, since the second relies on statistics the first gathered
    // under the same settings.
    Arguments video{"-map", "0:v:0"};
    if (divx) {
        video.insert(video.end(), {"-c:v", "mpeg4", "-vtag", "XVID"});
    } else {
        // The target presets its own bitrate, maximum and buffer, so it has to come before the
        // options below that replace them.
        video.insert(video.end(),
                     {"-target", std::string(ntsc ? "ntsc" : "pal") + (svcd ? "-svcd" : "-dvd")});
    }
    video.insert(video.end(), {"-b:v", std::to_string(c.videoBitsPerSecond)});
    if (!divx) {
        // The media's budget less the audio, as the plan's maximum.
        const std::int64_t budget = svcd ? 2788000 : 9800000;
        // For DVD_pal this is 9800000 - 2 * 256 * 1024 = 9275712 bits a second. Widening the track
        // count first keeps the product in 64 bits.
        video.insert(
            video.end(),
            {"-maxrate:v", std::to_string(budget - std::int64_t{c.tracks} * c.audioKbps * 1024),
             "-bufsize:v", "1835008"});
    }
    video.insert(video.end(), {"-fps_mode", "cfr"});
    Arguments first{"ffmpeg", "-nostdin", "-v", "error", "-i", "file:in.mkv"};
    first.insert(first.end(), video.begin(), video.end());
    // Only the statistics file matters here, so the sound is dropped and the encoded picture goes
    // to the null muxer.
    first.insert(first.end(), {"-an", "-pass", "1", "-passlogfile", "pass", "-f", "null", "-"});
    Arguments second{"ffmpeg", "-nostdin", "-v", "error", "-n", "-i", "file:in.mkv"};
    second.insert(second.end(), video.begin(), video.end());
    for (int track = 0; track < c.tracks; ++track) {
        second.insert(second.end(), {"-map", "0:a:" + std::to_string(track)});
    }
    if (c.tracks > 0) {
        second.insert(second.end(), {"-c:a",
                                     divx   ? "libmp3lame"
                                     : svcd ? "mp2"
                                            : "ac3",
                                     "-b:a", std::to_string(c.audioKbps) + "k"});
    } else {
        second.push_back("-an");
    }
    const std::string output = divx ? "out.avi" : "out.mpg";
    second.insert(second.end(), {"-pass", "2", "-passlogfile", "pass", "-f",
                                 divx   ? "avi"
                                 : svcd ? "svcd"
                                        : "dvd",
                                 "file:" + output});
    // The order counts: the second pass reads the "pass" log that the first one writes, and a
    // failed first pass ends the test before it.
    for (const Arguments &pass : {first, second}) {
        const Ran ran = RunProgram(pass, dir);
        ASSERT_EQ(ran.code, 0) << ran.err;
    }
    const auto fileBytes = static_cast<std::int64_t>(fs::file_size(dir / output));

    // The elementary streams: each stream's packets summed, by the stream's type.
    const Ran types = RunProgram({"ffprobe", "-v", "error", "-show_entries",
                                  "stream=index,codec_type", "-of", "csv=p=0", "file:" + output},
                                 dir);
    ASSERT_EQ(types.code, 0) << types.err;
    const Ran packets = RunProgram({"ffprobe", "-v", "error", "-show_entries",
                                    "packet=stream_index,size", "-of", "csv=p=0", "file:" + output},
                                   dir);
    ASSERT_EQ(packets.code, 0) << packets.err;
    const std::map<int, std::string> type = Fields(types.out);
    handoff::Streams streams{kSeconds, 0, 0, 0};
    for (const auto &[index, name] : type) {
        streams.audioTracks += name == "audio" ? 1 : 0;
    }
    std::istringstream lines(packets.out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t comma = line.find(',');
        // Each line must begin with "index,size"; stoll stops at the first character that is no
        // digit, so a trailing comma does no harm. Packets of a stream that is neither video nor
        // audio go into neither sum.
        const auto found = type.find(std::stoi(line.substr(0, comma)));
        const std::int64_t size = std::stoll(line.substr(comma + 1));
        if (found != type.end() && found->second == "video") {
            streams.videoBytes += size;
        } else if (found != type.end() && found->second == "audio") {
            streams.audioBytes += size;
        }
    }
    // Guards the comparison: a lost track or an unread packet list would otherwise give the model
    // the wrong input.
    ASSERT_EQ(streams.audioTracks, c.tracks);
    ASSERT_GT(streams.videoBytes, 0);

    const std::int64_t predicted = handoff::PredictMuxedBytes(c.media, c.tv, streams);
    const double error =
        static_cast<double>(predicted - fileBytes) / static_cast<double>(fileBytes) * 100;
    // The margin is one-sided. For a file of 10000000 bytes the prediction may lie from 10000000
    // to 10030000; one byte too few fails here, as a negative error would pass the check below.
    EXPECT_GE(predicted, fileBytes);
    EXPECT_LE(error, 0.3);
    std::cout << "[figures] " << c.name << ": video " << streams.videoBytes << " B, audio "
              << streams.audioBytes << " B, file " << fileBytes << " B, predicted " << predicted
              << " B (" << error << " %)\n";
    // After a failure the folder stays, with the clip, the encode and the programs' output to look
    // into; a failed ASSERT returns before this point and keeps it too.
    if (!HasFailure()) {
        fs::remove_all(dir);
    }
}

// Bitrates, audio bitrates and track counts that scripts/measure-mux.sh does not use.
INSTANTIATE_TEST_SUITE_P(
    Held, MuxModelEncode,
    testing::Values(MuxCase{"DVD_pal", MediaId::DVD, TvStandard::Pal, 2200000, 256, 2},
                    MuxCase{"cDVD_ntsc", MediaId::cDVD, TvStandard::Ntsc, 1100000, 192, 1},
                    MuxCase{"DVD_ntsc", MediaId::DVD, TvStandard::Ntsc, 6500000, 320, 1},
                    MuxCase{"SVCD_pal", MediaId::SVCD, TvStandard::Pal, 1800000, 160, 1},
                    MuxCase{"SVCD_ntsc", MediaId::SVCD, TvStandard::Ntsc, 1000000, 192, 2},
                    MuxCase{"DivX_pal", MediaId::DivX, TvStandard::Pal, 900000, 224, 1}),
    [](const testing::TestParamInfo<MuxCase> &info) { return std::string(info.param.name); });

}  // namespace

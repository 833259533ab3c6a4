// An SVCD set's selection list made for real: three short tracks, the list's still and the
// disc authored by the runner from the navigation's steps, then the disc read back with
// vcd-info as a player reads its playback control. Also measures what the list adds to the
// image against the same tracks authored without it.

#include <gtest/gtest.h>

#include "tests/encode/Programs.h"

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "handoff/SvcdNavigation.h"
#include "handoff/run/Runner.h"

namespace {

namespace fs = std::filesystem;
using handoff::Step;
using handoff::StepKind;
using handoff::SvcdTrack;
using handoff::TvStandard;

constexpr int kSeconds = 3;
constexpr std::int64_t kSectorBytes = 2352;  // a bin image's raw sectors

struct SvcdCase {
    const char *name;
    TvStandard tv;
};

void PrintTo(const SvcdCase &c, std::ostream *out) {
    *out << c.name;
}

// A few seconds of test picture and tone, encoded for the disc.
Step TrackStep(int title, TvStandard tv, const std::string &file) {
    const bool ntsc = tv == TvStandard::Ntsc;
    Step step;
    step.kind = StepKind::Pass2;
    step.disc = 1;
    step.title = title;
    step.arguments = {"ffmpeg",
                      "-nostdin",
                      "-n",
                      "-f",
                      "lavfi",
                      "-i",
                      "testsrc=d=" + std::to_string(kSeconds) + ":s=480x" +
                          (ntsc ? "480:r=30000/1001" : "576:r=25"),
                      "-f",
                      "lavfi",
                      "-i",
                      "sine=d=" + std::to_string(kSeconds),
                      "-target",
                      ntsc ? "ntsc-svcd" : "pal-svcd",
                      file};
    step.outputs = {file};
    return step;
}

std::size_t Count(const std::string &text, const std::string &what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// vcd-info's PSD section cut into its descriptors, in the order of their list numbers.
std::vector<std::string> Descriptors(const std::string &psd) {
    std::vector<std::string> descriptors;
    for (std::size_t at = psd.find("PSD["); at != std::string::npos;) {
        const std::size_t next = psd.find("PSD[", at + 1);
        descriptors.push_back(psd.substr(at, next == std::string::npos ? next : next - at));
        at = next;
    }
    return descriptors;
}

class SvcdEncode : public testing::TestWithParam<SvcdCase> {};

TEST_P(SvcdEncode, SelectionListReadsBackAsAPlayerSeesIt) {
    const SvcdCase &c = GetParam();
    const fs::path dir = fs::path(DISCPLAN_ENCODE_WORK) / (std::string("svcd-") + c.name);
    fs::remove_all(dir);

    // Names a shell or ffmpeg's text expansion would act on, drawn as they stand.
    const std::vector<std::string> names = {"Episode \"one\" & <two>", "%{pts} $(touch x)\nnext",
                                            std::string(300, 'w')};
    std::vector<Step> steps;
    std::vector<SvcdTrack> tracks;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string file = "disc-1/0" + std::to_string(i + 1) + "-track.mpg";
        steps.push_back(TrackStep(static_cast<int>(i + 1), c.tv, file));
        tracks.push_back({file, names[i], {}, kSeconds});
    }
    tracks[0].entries = {1.0, 2.0};
    const handoff::SvcdNavigation navigation = handoff::SvcdNavigationOf(1, "disc-1", tracks, c.tv);
    steps.insert(steps.end(), navigation.still.begin(), navigation.still.end());
    steps.push_back(handoff::SvcdImageStep(1, navigation, "disc-1.bin", "disc-1.cue"));
    {
        handoff::Runner runner(dir);
        handoff::ProgressSink quiet;
        ASSERT_NO_THROW(runner.RunAll(steps, quiet));
    }
    EXPECT_FALSE(fs::exists(dir / "x"));

    const fs::path logs = dir / ".discplan-make";
    const encodetest::Ran psd =
        encodetest::RunProgram({"vcd-info", "-B", "-b", "disc-1.bin", "-p"}, dir, logs);
    ASSERT_EQ(psd.code, 0) << psd.err;
    const std::vector<std::string> lists = Descriptors(psd.out);
    ASSERT_EQ(lists.size(), 5u) << psd.out;
    // The disc starts at the list: four numbers from 1, on the still.
    EXPECT_NE(lists[0].find("selection list descriptor"), std::string::npos) << lists[0];
    EXPECT_NE(lists[0].find("NOS: 4 | BSN: 1 | LID: 1"), std::string::npos) << lists[0];
    EXPECT_NE(lists[0].find("default: LID[2]"), std::string::npos) << lists[0];
    EXPECT_NE(lists[0].find("play-item: SEGMENT[0]"), std::string::npos) << lists[0];
    for (int n = 0; n < 4; ++n) {
        EXPECT_NE(lists[0].find("ofs[" + std::to_string(n) + "]: LID[" + std::to_string(n + 2)),
                  std::string::npos)
            << lists[0];
    }
    // 1 plays all three in order, 2 ... 4 one each; every list ends back at the selection.
    const std::vector<std::vector<int>> plays = {{0, 1, 2}, {0}, {1}, {2}};
    for (std::size_t l = 1; l < lists.size(); ++l) {
        const std::string &list = lists[l];
        EXPECT_NE(list.find("play list descriptor"), std::string::npos) << list;
        EXPECT_NE(list.find("NOI: " + std::to_string(plays[l - 1].size())), std::string::npos)
            << list;
        EXPECT_NE(list.find("next: LID[1] @0x0000 | return: LID[1] @0x0000"), std::string::npos)
            << list;
        EXPECT_EQ(Count(list, "SEQUENCE["), plays[l - 1].size()) << list;
        for (std::size_t i = 0; i < plays[l - 1].size(); ++i) {
            EXPECT_NE(list.find("play-item[" + std::to_string(i) + "]: SEQUENCE[" +
                                std::to_string(plays[l - 1][i]) + "]"),
                      std::string::npos)
                << list;
        }
    }

    const encodetest::Ran info =
        encodetest::RunProgram({"vcd-info", "-B", "-b", "disc-1.bin", "-I", "-E", "-f"}, dir, logs);
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("SVCD"), std::string::npos) << info.out;
    // A true still, not a motion clip filed as a segment.
    EXPECT_NE(info.out.find(std::string("video: ") + (c.tv == TvStandard::Ntsc ? "NTSC" : "PAL") +
                            " still"),
              std::string::npos)
        << info.out;
    // The three starts and the two points inside the first track.
    EXPECT_NE(info.out.find("entries: 5"), std::string::npos) << info.out;
    EXPECT_EQ(Count(info.out, "(SEQUENCE[0])"), 3u) << info.out;

    // The same tracks without the list, as the plain command line authors them.
    std::vector<std::string> plain = {"vcdimager", "-t", "svcd",      "-c",
                                      "plain.cue", "-b", "plain.bin", "--"};
    for (const SvcdTrack &track : tracks) {
        plain.push_back(track.file);
    }
    const encodetest::Ran ran = encodetest::RunProgram(plain, dir, logs);
    ASSERT_EQ(ran.code, 0) << ran.err;
    const auto with = static_cast<std::int64_t>(fs::file_size(dir / "disc-1.bin"));
    const auto without = static_cast<std::int64_t>(fs::file_size(dir / "plain.bin"));
    std::cout << c.name << ": image with the selection list " << with / kSectorBytes
              << " sectors, without " << without / kSectorBytes << ", the list's cost "
              << (with - without) / kSectorBytes << " sectors, the still "
              << fs::file_size(dir / navigation.stillFile) << " bytes\n";
    EXPECT_GT(with, without);
}

const SvcdCase kCases[] = {{"Pal", TvStandard::Pal}, {"Ntsc", TvStandard::Ntsc}};
INSTANTIATE_TEST_SUITE_P(Standards, SvcdEncode, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SvcdCase> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace

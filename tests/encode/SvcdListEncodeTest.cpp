// An SVCD of two tracks made by the hand-off's own steps (what --make runs) with no choice of
// menu: it gets its selection list, which vcd-info reads back as a player reads the playback
// control, with the chapter marks as entry points; and the image is the size the plan said.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/encode/Clips.h"

namespace {

namespace fs = std::filesystem;
using encodetest::Clip;

const fs::path kWork = fs::path(DISCPLAN_ENCODE_WORK) / "svcd-list";

const std::vector<Clip> kClips = {{"wide.mkv", "320x180", "1:1", {"eng", "ger"}},
                                  {"standard.mkv", "320x240", "1:1", {""}}};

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

TEST(SvcdListEncode, TwoTracksGetASelectionListThatReadsBack) {
    fs::remove_all(kWork);
    fs::create_directories(kWork);
    for (const Clip &clip : kClips) {
        std::string error;
        ASSERT_TRUE(encodetest::MakeClip(kWork, clip, error)) << clip.file << ": " << error;
    }
    const handoff::SetInputs inputs = encodetest::PlayInputs(calc::MediaId::SVCD, std::nullopt);
    const fs::path dir = kWork / "disc";
    handoff::DiscJob job;
    ASSERT_NO_THROW(
        job = encodetest::MakeOneDisc(dir, inputs, encodetest::TitlesOf(kWork, kClips), true));
    EXPECT_TRUE(handoff::DiscHasMenu(job, 1));

    const encodetest::Ran psd =
        encodetest::RunProgram({"vcd-info", "-B", "--bin-file", "disc-1.bin", "-p"}, dir, dir);
    ASSERT_EQ(psd.code, 0) << psd.err;
    const std::vector<std::string> lists = Descriptors(psd.out);
    ASSERT_EQ(lists.size(), 4u) << psd.out;
    // The disc starts at the list: three numbers from 1 (all, then each track), on the still.
    EXPECT_NE(lists[0].find("selection list descriptor"), std::string::npos) << lists[0];
    EXPECT_NE(lists[0].find("NOS: 3 | BSN: 1 | LID: 1"), std::string::npos) << lists[0];
    EXPECT_NE(lists[0].find("play-item: SEGMENT[0]"), std::string::npos) << lists[0];
    const std::vector<std::vector<int>> plays = {{0, 1}, {0}, {1}};
    for (std::size_t l = 1; l < lists.size(); ++l) {
        SCOPED_TRACE(l);
        const std::string &list = lists[l];
        EXPECT_NE(list.find("play list descriptor"), std::string::npos) << list;
        EXPECT_NE(list.find("return: LID[1]"), std::string::npos) << list;
        EXPECT_EQ(Count(list, "SEQUENCE["), plays[l - 1].size()) << list;
        for (std::size_t i = 0; i < plays[l - 1].size(); ++i) {
            EXPECT_NE(list.find("play-item[" + std::to_string(i) + "]: SEQUENCE[" +
                                std::to_string(plays[l - 1][i]) + "]"),
                      std::string::npos)
                << list;
        }
    }

    // Each track's start and its chapter marks as entry points.
    std::size_t marks = 0;
    for (std::size_t title = 0; title < job.titles.size(); ++title) {
        marks += handoff::TitleChapters(job, title).size();
    }
    EXPECT_GT(marks, job.titles.size());
    const encodetest::Ran info =
        encodetest::RunProgram({"vcd-info", "-B", "--bin-file", "disc-1.bin", "-E"}, dir, dir);
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("entries: " + std::to_string(marks)), std::string::npos) << info.out;

    // The plan counted the list: the image made is within its prediction.
    const handoff::MadeImage image = handoff::MeasureImage(job, dir, 1);
    EXPECT_TRUE(image.fits);
    EXPECT_LE(image.bytes, job.plan.discs[0].predictedImageBytes);
}

}  // namespace

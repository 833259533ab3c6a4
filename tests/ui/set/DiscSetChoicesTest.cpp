// What the discs hold besides the pictures, as the "Disc set" window offers it: the titles'
// languages as read, the menu, chapter and subtitle choices reaching the planner, the menu's
// preview drawn by ffmpeg, the menu's steps in the copied commands, and the DVD images read back.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/Windows.h"
#include "tests/support/UiTest.h"
#include "tests/ui/set/SetControls.h"
#include "ui/main/Main.h"
#include "ui/set/DiscSet.h"
#include "ui/set/MakingPanel.h"
#include "ui/set/MenuPreview.h"
#include "ui/set/ReadBack.h"

namespace {

using discplan::DiscSetWindow;
using settest::Get;

// The path is only put together here, not checked. A misspelt name shows up later, as a title the
// window could not read.
std::string File(const char *name) {
    return std::string(DISCPLAN_MEDIA_FILES) + "/" + name;
}

// New windows are created for each test and destroyed after it, so a box changed in one test
// cannot affect the next. The set window is not part of the setup: it comes into being with Open,
// or a test's own call, once the main window it follows is there.
class SetChoicesTest : public ::testing::Test {
  protected:
    // MainForm is touched only after CreateWindows, which also takes the decimal symbol the
    // windows write numbers with; a test that needs a comma has to build them again.
    void SetUp() override {
        discplan::CreateWindows(".");
        uitest::ShowAndActivate(MainForm);
    }
    // GoogleTest runs this even when an ASSERT has left the test early, so a failing test does not
    // hand its windows on to the next.
    void TearDown() override { discplan::DestroyWindows(); }

    // The tests read Titles() and Plan() straight after this without waiting, so SetFiles has to
    // have read and planned everything by the time it returns. The reference dies with
    // DestroyWindows and must not be kept beyond it.
    DiscSetWindow &Open(const std::vector<std::string> &files) {
        DiscSetWindow *window = discplan::EnsureDiscSetWindow();
        window->SetFiles(files);
        window->show();
        return *window;
    }

    // Gives null when no entry has exactly this text. The callers use the result without a check,
    // so ask only for a code that the titles opened are known to bring.
    static QListWidgetItem *Language(DiscSetWindow &window, const char *code) {
        const QList<QListWidgetItem *> found =
            Get<QListWidget>(window, "subtitleList")->findItems(code, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    }
};

TEST_F(SetChoicesTest, TheListShowsEachTitlesLanguagesAndATrackPastThePicture) {
    // The order given here is the order of the rows: the expected table and the indices into
    // Titles() below both count on it.
    DiscSetWindow &window =
        Open({File("languages.mkv"), File("chapters.mkv"), File("stray-cue.mkv")});
    QTreeWidget *list = Get<QTreeWidget>(window, "titleList");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    struct Row {
        const char *audio;
        const char *subtitles;
    };
    // The track tagged "deu" has to appear as "de", like the other German one. "unknown" stands
    // for a track without a language, while "none" says that there is no such track at all.
    const Row rows[] = {
        // German and English audio; SubRip English, ASS German forced, WebVTT "deu", untagged.
        {"de, en", "en, de (forced), de, unknown"},
        {"none", "none"},  // a silent title without subtitles
        {"unknown", "unknown"},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->topLevelItem(i)->text(2), rows[i].audio) << i;
        EXPECT_EQ(list->topLevelItem(i)->text(3), rows[i].subtitles) << i;
    }
    // The stray cue at ten minutes is said, and the picture's 3 seconds are planned.
    EXPECT_FALSE(list->topLevelItem(2)->toolTip(1).isEmpty());
    // The counterpart of the check above: a tooltip set on every row would satisfy that one, but
    // not this one.
    EXPECT_TRUE(list->topLevelItem(0)->toolTip(1).isEmpty());
    QLabel *note = Get<QLabel>(window, "titleNote");
    // isHidden asks about the label's own state, so the answer does not depend on whether the
    // window around it is on the screen yet.
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(note->text().startsWith("stray-cue.mkv: a track runs on to 0:10:01"))
        << note->text().toStdString();
    // Ten seconds lies far from both possible answers, about 3,000 ms for the picture and over
    // 600,000 ms for the stray cue. The bound therefore tells which length was taken without
    // fixing the clip's exact duration.
    EXPECT_LT(window.Titles()[2].milliseconds, 10'000);
    // The planner gets the titles as read.
    const handoff::Title &read = window.Titles()[0].title;
    // An ASSERT, because the next line reads through the optional.
    ASSERT_TRUE(read.audio.has_value());
    EXPECT_EQ(read.audio->size(), 2u);
    // Tracks are counted here, not languages: the two German ones count separately and the
    // untagged one counts too, as in the first row of the table.
    EXPECT_EQ(read.subtitles.size(), 4u);
    EXPECT_EQ(window.Titles()[1].title.chapterMs.size(), 2u);
}

// One change of the user's, and what the planner's inputs say after it.
struct ChoiceCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits only.
    const char *name;
    std::vector<const char *> files;
    // Runs on the open window once the untouched files are known to give a plan.
    std::function<void(DiscSetWindow &)> choose;
    // Sees the planner's inputs as they stand after the choice, and is reached only if the set
    // still has a plan then.
    std::function<void(const handoff::SetInputs &)> expect;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// ChoiceCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const ChoiceCase &choice, std::ostream *out) {
    *out << choice.name;
}

class ChoiceTest : public SetChoicesTest, public ::testing::WithParamInterface<ChoiceCase> {};

// The plan is asserted on both sides of the choice. The first check shows that the files can be
// planned at all, the second that the choice did not make them unplannable; either failure prints
// the window's own sentence about the problem.
TEST_P(ChoiceTest, ReachesThePlannersInputs) {
    std::vector<std::string> files;
    for (const char *file : GetParam().files) {
        files.push_back(File(file));
    }
    DiscSetWindow &window = Open(files);
    ASSERT_TRUE(window.Plan().has_value()) << window.Problem().toStdString();
    GetParam().choose(window);
    ASSERT_TRUE(window.Plan().has_value()) << window.Problem().toStdString();
    GetParam().expect(window.PlannerInputs());
}

// Changes the item as a click on its box would, so the list's own change signal carries the choice
// to the window. The ASSERT leaves only this function: after a missing code the calling test goes
// on, already marked as failed.
void Check(DiscSetWindow &window, const char *code, bool on) {
    // value(0, nullptr) turns an empty result into null, where front() on an empty list would be
    // undefined.
    QListWidgetItem *item = Get<QListWidget>(window, "subtitleList")
                                ->findItems(code, Qt::MatchExactly)
                                .value(0, nullptr);
    ASSERT_NE(item, nullptr) << code;
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// An empty optional means that the user has not touched the control, which is not the same as
// choosing its present value. An untouched menu is nullopt, a ticked one true and an unticked one
// false. Comparing an empty optional with false gives unequal, so MenuOff cannot pass on a choice
// that never arrived; NoChapters tells 0.0 from nullopt in the same way.
const ChoiceCase kChoices[] = {
    {"UntouchedTwoTitles",
     {"languages.mkv", "chapters.mkv"},
     [](DiscSetWindow &) {},
     [](const handoff::SetInputs &in) {
         // The menu as the command line gives it: on a disc of more than one title.
         EXPECT_EQ(in.menu, std::nullopt);
         EXPECT_EQ(in.chapterMinutes, std::nullopt);  // the sources' own chapters win
         // "All" is a flag of its own and not a list that happens to name every language; the
         // untouched set must give the flag.
         EXPECT_TRUE(in.subtitles.all);
         EXPECT_EQ(in.burn, std::nullopt);
     }},
    {"UntouchedOneTitle",
     {"languages.mkv"},
     [](DiscSetWindow &) {},
     [](const handoff::SetInputs &in) { EXPECT_EQ(in.menu, std::nullopt); }},
    {"MenuOff",
     {"languages.mkv", "chapters.mkv"},
     [](DiscSetWindow &w) { Get<QCheckBox>(w, "menuCheck")->setChecked(false); },
     [](const handoff::SetInputs &in) { EXPECT_EQ(in.menu, false); }},
    {"MenuOnForOneTitle",
     {"languages.mkv"},
     [](DiscSetWindow &w) { Get<QCheckBox>(w, "menuCheck")->setChecked(true); },
     [](const handoff::SetInputs &in) { EXPECT_EQ(in.menu, true); }},
    {"NoChapters",
     {"languages.mkv"},
     [](DiscSetWindow &w) { Get<QDoubleSpinBox>(w, "chapterBox")->setValue(0); },
     [](const handoff::SetInputs &in) { EXPECT_EQ(in.chapterMinutes, 0.0); }},
    {"ChaptersEveryTwoAndAHalf",
     {"languages.mkv"},
     [](DiscSetWindow &w) { Get<QDoubleSpinBox>(w, "chapterBox")->setValue(2.5); },
     [](const handoff::SetInputs &in) { EXPECT_EQ(in.chapterMinutes, 2.5); }},
    {"OneLanguageLeftOut",
     {"languages.mkv", "mov-text.mp4"},
     [](DiscSetWindow &w) { Check(w, "de", false); },
     [](const handoff::SetInputs &in) {
         // The first file brings de and en and the second brings fr, so leaving out de must leave
         // exactly en and fr. The first file's untagged track adds no code to the list.
         EXPECT_FALSE(in.subtitles.all);
         EXPECT_EQ(in.subtitles.languages, (std::vector<std::string>{"en", "fr"}));
     }},
    {"NoLanguage",
     {"languages.mkv"},
     [](DiscSetWindow &w) {
         Check(w, "de", false);
         Check(w, "en", false);
     },
     [](const handoff::SetInputs &in) {
         // Both checks are needed: the empty list means "no subtitles" only while the flag for all
         // of them is off.
         EXPECT_FALSE(in.subtitles.all);
         EXPECT_TRUE(in.subtitles.languages.empty());
     }},
    {"LeftOutThenBackIsAllAgain",
     {"languages.mkv"},
     [](DiscSetWindow &w) {
         Check(w, "de", false);
         // Ticking the only language left out has to bring back the flag itself, as if nothing had
         // been touched.
         Check(w, "de", true);
     },
     [](const handoff::SetInputs &in) { EXPECT_TRUE(in.subtitles.all); }},
    {"BurnEnglish",
     {"languages.mkv"},
     [](DiscSetWindow &w) {
         // If "en" were not offered, findText would give -1 and the box would be left without a
         // choice, so the expectation would fail instead of passing on some other entry.
         QComboBox *burn = Get<QComboBox>(w, "burnBox");
         burn->setCurrentIndex(burn->findText("en"));
     },
     [](const handoff::SetInputs &in) { EXPECT_EQ(in.burn, "en"); }},
};

// Each row runs as a test of its own, such as Choices/ChoiceTest.ReachesThePlannersInputs/MenuOff,
// and can be picked by that name.
INSTANTIATE_TEST_SUITE_P(Choices, ChoiceTest, ::testing::ValuesIn(kChoices),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SetChoicesTest, ChoicesReplanAndHoldWhileTitlesChange) {
    DiscSetWindow &window = Open({File("languages.mkv")});
    // The box shows what the discs get until the user chooses.
    EXPECT_FALSE(Get<QCheckBox>(window, "menuCheck")->isChecked());
    window.AddFiles({File("chapters.mkv")});
    // The second title gives the set a menu, so the tick appears without the user. Such a change
    // must not count as a choice: UntouchedTwoTitles in the table expects the planner to see
    // nullopt in this state.
    EXPECT_TRUE(Get<QCheckBox>(window, "menuCheck")->isChecked());
    // Copied out now, because the next change of the box puts another plan in place of this one.
    const std::int64_t withMenu = window.Plan()->discs.front().predictedImageBytes;
    Get<QCheckBox>(window, "menuCheck")->setChecked(false);
    ASSERT_TRUE(window.Plan().has_value());
    // Strictly less: if the prediction stayed the same, the choice would not have reached the size
    // calculation.
    EXPECT_LT(window.Plan()->discs.front().predictedImageBytes, withMenu);
    // The user's choice holds when titles come and go; a language left out stays out, a new
    // one comes in checked, and the burn-in choice offers the set's languages.
    Check(window, "de", false);
    // This title brings a language that the set did not have, so the list must grow without losing
    // the user's untick on de.
    window.AddFiles({File("mov-text.mp4")});
    EXPECT_FALSE(Get<QCheckBox>(window, "menuCheck")->isChecked());
    EXPECT_EQ(Language(window, "de")->checkState(), Qt::Unchecked);
    EXPECT_EQ(Language(window, "fr")->checkState(), Qt::Checked);
    QComboBox *burn = Get<QComboBox>(window, "burnBox");
    // de is still offered for burning in although its subtitle box is unticked; the two choices do
    // not depend on each other.
    EXPECT_EQ(burn->count(), 4);  // None, de, en, fr
    EXPECT_EQ(burn->itemText(0), "None");
}

// The new choices follow the split's in the keyboard's order, each named for screen readers and
// reached by its label's mnemonic.
TEST_F(SetChoicesTest, TheChoicesFollowOneAnotherOnTheKeyboard) {
    DiscSetWindow &window = Open({File("languages.mkv"), File("chapters.mkv")});
    // Keyboard focus moves only in an active window, so showing the set window alone would not be
    // enough for the Tab keys below.
    uitest::ShowAndActivate(&window);
    Get<QWidget>(window, "ownBitrateCheck")->setFocus(Qt::TabFocusReason);
    // Each Tab goes to whichever widget has the focus at that moment. One stop too many or too few
    // therefore shifts every later comparison, and the printed object names show where the order
    // broke.
    for (const char *next : {"menuCheck", "chapterBox", "burnBox", "subtitleList"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), next);
    }
    // The menu's check box is in neither this list nor the one of labels: a check box carries its
    // own text and mnemonic, while these three controls depend on a label beside them.
    const std::pair<const char *, const char *> named[] = {
        {"chapterBox", "Chapter every"}, {"burnBox", "Burn in"}, {"subtitleList", "Subtitles"}};
    for (const auto &[name, accessible] : named) {
        EXPECT_EQ(Get<QWidget>(window, name)->accessibleName(), accessible) << name;
    }
    std::set<QWidget *> buddies;
    // A QLabel passes its mnemonic on to its buddy, so a control that is no label's buddy cannot
    // be reached by Alt and a letter. Collecting all the buddies first lets the loop below ask by
    // control instead of by label.
    for (QLabel *label : window.findChildren<QLabel *>()) {
        if (label->buddy() != nullptr) {
            buddies.insert(label->buddy());
        }
    }
    for (const char *name : {"chapterBox", "burnBox", "subtitleList"}) {
        EXPECT_EQ(buddies.count(Get<QWidget>(window, name)), 1u) << name;
    }
}

TEST_F(SetChoicesTest, ChapterMinutesShowTheUsersDecimalSymbol) {
    // The setup has already made windows with a point, and the symbol is given at creation, so
    // they are replaced here by a pair made with a comma. The usual teardown then destroys the new
    // pair.
    discplan::DestroyWindows();
    discplan::CreateWindows(",");
    uitest::ShowAndActivate(MainForm);
    DiscSetWindow &window = Open({File("languages.mkv")});
    QDoubleSpinBox *chapters = Get<QDoubleSpinBox>(window, "chapterBox");
    // Only the beginning is compared, which leaves room for a unit after the number. The 5,0 is
    // what the box shows before anyone has touched it.
    EXPECT_TRUE(chapters->text().startsWith("5,0")) << chapters->text().toStdString();
    chapters->setValue(2.5);
    EXPECT_TRUE(chapters->text().startsWith("2,5")) << chapters->text().toStdString();
    // The comma belongs to the display alone: the planner gets the number 2.5, which a double
    // holds exactly.
    EXPECT_EQ(window.PlannerInputs().chapterMinutes, 2.5);
}

TEST_F(SetChoicesTest, TheMenuPreviewIsDrawnForADvdOfTwoTitles) {
    DiscSetWindow &window = Open({File("languages.mkv"), File("chapters.mkv")});
    auto *preview = Get<discplan::MenuPreview>(window, "menuPreview");
    EXPECT_FALSE(preview->isHidden());
    // Drawing runs beside the window, so the picture is waited for, up to 30 seconds. If it never
    // comes, the label's text is printed, since that is where the window says why. A PAL frame is
    // 576 lines high, and 576 × 4 / 3 gives the width of 768 expected next.
    ASSERT_TRUE(uitest::WaitFor([&] { return !preview->Picture().isNull(); }, 30'000))
        << Get<QLabel>(window, "menuPreviewPicture")->text().toStdString();
    // A PAL menu as a television shows it: 4:3 at the frame's height.
    EXPECT_EQ(preview->Picture().size(), QSize(768, 576));
    // Its buttons are named for screen readers: Play all, then the titles.
    const QString described = Get<QLabel>(window, "menuPreviewPicture")->accessibleDescription();
    EXPECT_TRUE(described.startsWith("Play all, ")) << described.toStdString();
    EXPECT_TRUE(described.contains("A Film: Part One")) << described.toStdString();
    // No menu: said, not drawn.
    Get<QCheckBox>(window, "menuCheck")->setChecked(false);
    // A drawing may still be under way when the box is unticked. It is waited out first, so that
    // the next check would also catch a picture arriving late.
    ASSERT_TRUE(uitest::WaitFor([&] { return !preview->Drawing(); }, 30'000));
    EXPECT_TRUE(preview->Picture().isNull());
    EXPECT_TRUE(Get<QLabel>(window, "menuPreviewPicture")->text().startsWith("No menu"));
}

TEST_F(SetChoicesTest, APreviewThatCannotBeDrawnSaysSoAndTheWindowGoesOn) {
    // Kept so that it can be put back: the variable belongs to the whole process, and later tests
    // need to find the tools again.
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    // An empty folder is used because an unset PATH can make the system fall back on a default
    // search path and still find the tools. It has to be in place before Open, which starts the
    // drawing.
    qputenv("PATH", empty.path().toUtf8());
    DiscSetWindow &window = Open({File("languages.mkv"), File("chapters.mkv")});
    auto *preview = Get<discplan::MenuPreview>(window, "menuPreview");
    // The result is kept instead of asserted at once, because an ASSERT here could leave the test
    // before PATH is restored.
    const bool ended = uitest::WaitFor([&] { return !preview->Drawing(); }, 30'000);
    qputenv("PATH", path);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(preview->Picture().isNull());
    const QString said = Get<QLabel>(window, "menuPreviewPicture")->text();
    EXPECT_TRUE(said.startsWith("The menu's preview could not be drawn: ")) << said.toStdString();
    // The preview is an extra: losing it must not cost the user the plan.
    EXPECT_TRUE(window.Plan().has_value());
}

TEST_F(SetChoicesTest, NoPreviewOnADataDisc) {
    DiscSetWindow &window = Open({File("languages.mkv"), File("chapters.mkv")});
    // Relies on the rows of the box standing in the order of MediaId. The change handler and
    // Replan are then called by hand, so the test does not depend on a signal being sent for an
    // index set from code.
    MainForm->TypeBox->setItemIndex(static_cast<int>(calc::MediaId::DivX));
    MainForm->TypeBoxChange();
    window.Replan();
    // Makes sure that the switch took effect before the hidden preview is credited to the data
    // disc.
    ASSERT_EQ(window.PlannerInputs().media, calc::MediaId::DivX);
    ASSERT_TRUE(window.Plan().has_value()) << window.Problem().toStdString();
    EXPECT_TRUE(Get<discplan::MenuPreview>(window, "menuPreview")->isHidden());
}

TEST_F(SetChoicesTest, CopiedCommandsDrawTheMenu) {
    DiscSetWindow &window = Open({File("languages.mkv"), File("chapters.mkv")});
    const QString script = window.Commands();
    // With expansion=none, drawtext takes a percent sign in a title as plain text instead of the
    // start of an expression. The two menu-1 names are the still picture and the button highlights
    // that spumux works from.
    for (const char *part : {"drawtext=", "expansion=none", "menu-1-still.mpg", "spumux",
                             "menu-1-highlight.png", "A Film: Part One"}) {
        EXPECT_TRUE(script.contains(part)) << part;
    }
    // Unticked, no menu is drawn (spumux may still draw a title's subtitles).
    Get<QCheckBox>(window, "menuCheck")->setChecked(false);
    EXPECT_FALSE(window.Commands().contains("menu-1-"));
}

// The kernel lists every file mapped into the process here, shared libraries by their paths. The
// text is read to its end through iterators because files under /proc do not report their size. If
// the file cannot be opened the result is empty.
std::string Maps() {
    std::ifstream maps("/proc/self/maps");
    return {std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
}

// The DVD reading libraries come in only to read a made image back, not with the window, its
// titles or its menu's preview.
TEST_F(SetChoicesTest, ThePlannedSetMapsNoDvdReader) {
    // A loaded library normally stays mapped, so after a test that read an image the question can
    // no longer be answered in this process; the test then steps aside.
    if (Maps().find("libdvdread") != std::string::npos) {
        GTEST_SKIP() << "a disc was read earlier in this process";
    }
    DiscSetWindow &window = Open({File("languages.mkv"), File("chapters.mkv")});
    auto *preview = Get<discplan::MenuPreview>(window, "menuPreview");
    // The map is taken only when the drawing has ended, so anything the preview loads along the
    // way is counted as well.
    ASSERT_TRUE(uitest::WaitFor([&] { return !preview->Drawing(); }, 30'000));
    const std::string maps = Maps();
    EXPECT_EQ(maps.find("libdvdread"), std::string::npos);
    EXPECT_EQ(maps.find("libdvdnav"), std::string::npos);
}

// A run whose images cannot be read back fails with the image's name, never a success.
TEST_F(SetChoicesTest, AnImageThatCannotBeReadBackIsAFailure) {
    DiscSetWindow &window = Open({File("languages.mkv"), File("chapters.mkv")});
    // Stays empty, so the job below describes images that do not exist.
    QTemporaryDir folder;
    const handoff::SetInputs inputs = window.PlannerInputs();
    std::vector<handoff::Title> titles;
    for (const discplan::SetTitle &title : window.Titles()) {
        titles.push_back(title.title);
    }
    // Built from the window's own inputs, titles and plan, so the job is sound and the missing
    // images are the only reason for the read-back to fail.
    const handoff::DiscJob job =
        handoff::JobOf(inputs, handoff::Codec::Mpeg4, titles, *window.Plan());
    const discplan::ReadBack read = discplan::ReadBackDiscs(job, folder.path().toStdString());
    EXPECT_TRUE(read.lines.isEmpty());
    EXPECT_TRUE(read.failure.contains("disc-1.iso")) << read.failure.toStdString();

    // What was read back is shown after the images' fits.
    discplan::MakingPanel panel;
    // The panel stands alone and is told of a successful end by hand, so no disc has to be made.
    // The last argument holds the read-back lines, and the empty ones before it leave those lines
    // alone in the result.
    panel.ShowEnd(discplan::DiscMaker::Outcome::Made, {}, {},
                  {"disc-1.iso: menu with Play all and 2 titles; 2 titles, 3 chapters"});
    EXPECT_TRUE(Get<QLabel>(panel, "resultLabel")->text().contains("menu with Play all"));
    EXPECT_EQ(Get<QLabel>(panel, "stepLabel")->text(), "The disc images are made.");
}

}  // namespace

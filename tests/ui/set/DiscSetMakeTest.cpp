// Making the discs from the "Disc set" window: the same steps as discplan-calc --make, run in
// the background with progress, cancelled with what finished kept, and started again.

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Windows.h"
#include "tests/support/UiTest.h"
#include "tests/ui/set/SetControls.h"
#include "ui/main/Main.h"
#include "ui/set/DiscSet.h"
#include "ui/set/ReadBack.h"

namespace {

namespace fs = std::filesystem;
using discplan::DiscSetWindow;
using settest::Get;

// The unnamed namespace around it lets each test file have a function of this name without a clash
// when they are linked together.
std::string File(const char *name) {
    return std::string(DISCPLAN_MEDIA_FILES) + "/" + name;
}

// Each test starts from the same set, three short titles on two discs of 20 MB, and from an empty
// folder of its own. The tests run the real tools, so they wait for ends and steps instead of
// expecting answers at once.
class DiscSetMakeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        discplan::CreateWindows(".");
        uitest::ShowAndActivate(MainForm);
        // Small discs: the clips fill them at the media's maximum.
        MainForm->SizeBox->setItemIndex(1);
        MainForm->FreeSpaceEdit->setText("0");
        // 20 MB is 20 × 1048576 = 20,971,520 bytes, the limit that the finished images are
        // measured against. The free space is set to 0 before it so that nothing is taken off that
        // size.
        MainForm->SizeEdit->setText("20");
        window = discplan::EnsureDiscSetWindow();
        window->SetFiles({File("dvd.mpg"), File("part2.mpg"), File("ac3.mkv")});
        // Three titles on two discs leave one disc with two titles and the other with one, so a
        // single run gives both a disc with a menu and a disc without.
        Get<QSpinBox>(*window, "discsBox")->setValue(2);
        window->show();
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Named after the running test, so tests do not find each other's files.
        folder = fs::path(DISCPLAN_ENCODE_WORK) / test->name();
        // What an earlier run left must go: making discs goes on from whatever is already finished
        // in the folder, so old encodes would be taken over and the test would hardly make
        // anything.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Records every value the bar takes from here on. The lambda holds this fixture's address,
        // which is fine because the window is destroyed in TearDown, before the fixture itself
        // goes.
        QObject::connect(Get<QProgressBar>(*window, "progressBar"), &QProgressBar::valueChanged,
                         [this](int value) { progress.push_back(value); });
    }
    void TearDown() override { discplan::DestroyWindows(); }

    // False means that the time ran out with the run still going. The limit is given in seconds
    // and turned into the milliseconds WaitFor takes: 300 becomes 300,000.
    bool WaitForEnd(int seconds = 300) {
        return uitest::WaitFor([this] { return !window->Making(); }, seconds * 1000);
    }

    // Belongs to the application's windows, not to the fixture; it points to nothing valid after
    // TearDown.
    DiscSetWindow *window = nullptr;
    fs::path folder;
    std::vector<int> progress;
};

TEST_F(DiscSetMakeTest, MakesImagesThatFitWithProgress) {
    ASSERT_TRUE(Get<QPushButton>(*window, "makeButton")->isEnabled());
    // Comes back while the run is still to be done, which is why Making() can be checked on the
    // next line.
    window->MakeIn(QString::fromStdString(folder.string()));
    EXPECT_TRUE(window->Making());
    EXPECT_TRUE(Get<QPushButton>(*window, "cancelButton")->isEnabled());
    EXPECT_FALSE(Get<QPushButton>(*window, "makeButton")->isEnabled());
    // The titles must not change under a run that has already taken its plan from them.
    EXPECT_FALSE(Get<QPushButton>(*window, "addButton")->isEnabled());
    // The window answers while the tools run.
    QStringList steps;
    ASSERT_TRUE(uitest::WaitFor(
        [&] {
            // The waiting condition doubles as a recorder: each time it is asked, it notes the
            // step's text if that has changed. A step shorter than the gap between two questions
            // can be missed, so the list may lack short ones.
            if (steps.isEmpty() || steps.back() != Get<QLabel>(*window, "stepLabel")->text()) {
                steps << Get<QLabel>(*window, "stepLabel")->text();
            }
            return !window->Making();
        },
        300'000));
    EXPECT_EQ(Get<QLabel>(*window, "stepLabel")->text(), "The disc images are made.");
    // Titles are numbered through the whole set and not per disc: the second disc holds one title,
    // and it is still the third of three.
    EXPECT_TRUE(steps.join('\n').contains("Disc 2 of 2, title 3 of 3 ("))
        << steps.join('\n').toStdString();
    EXPECT_EQ(Get<QProgressBar>(*window, "progressBar")->value(),
              Get<QProgressBar>(*window, "progressBar")->maximum());
    // The bar may stand still but must never go back, even where one title or disc ends and the
    // next begins.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.size(), 3u);
    for (const char *image : {"disc-1.iso", "disc-2.iso"}) {
        ASSERT_TRUE(fs::exists(folder / image)) << image;
        // Measures the real file, so it also tests the prediction behind the plan: an image one
        // byte over the 20 MB fails.
        EXPECT_LE(fs::file_size(folder / image), 20u * 1048576);
        EXPECT_TRUE(Get<QLabel>(*window, "resultLabel")->text().contains(QString(image) + ": "));
    }
    EXPECT_EQ(Get<QLabel>(*window, "resultLabel")->text().count(", fits"), 2)
        << Get<QLabel>(*window, "resultLabel")->text().toStdString();
    // Each image read back as a player reads it: the disc of two titles starts in its menu,
    // the other plays its title.
    const QString result = Get<QLabel>(*window, "resultLabel")->text();
    EXPECT_TRUE(result.contains("disc-1.iso: menu with Play all and 2 titles; 2 titles"))
        << result.toStdString();
    EXPECT_TRUE(result.contains("disc-2.iso: no menu")) << result.toStdString();
    // Against a plan the images do not follow (no menu at all), the read-back is a failure
    // that names the image.
    handoff::SetInputs noMenu = window->PlannerInputs();
    // Only this copy of the inputs changes. The plan and the images stay as they are, so the menu
    // on the first disc becomes the contradiction to be found.
    noMenu.menu = false;
    std::vector<handoff::Title> titles;
    for (const discplan::SetTitle &title : window->Titles()) {
        titles.push_back(title.title);
    }
    const discplan::ReadBack wrong = discplan::ReadBackDiscs(
        handoff::JobOf(noMenu, handoff::Codec::Mpeg4, titles, *window->Plan()), folder);
    // Two lines although the first image already fails: the read-back goes on to the remaining
    // image instead of stopping there.
    EXPECT_EQ(wrong.lines.size(), 2);
    EXPECT_TRUE(wrong.failure.startsWith("'disc-1.iso' does not play as planned: "))
        << wrong.failure.toStdString();
    EXPECT_TRUE(Get<QPushButton>(*window, "openButton")->isEnabled());
    EXPECT_FALSE(Get<QPushButton>(*window, "cancelButton")->isEnabled());
    EXPECT_TRUE(Get<QPushButton>(*window, "makeButton")->isEnabled());
}

TEST_F(DiscSetMakeTest, CancelKeepsTheFinishedTitlesAndAgainGoesOn) {
    window->MakeIn(QString::fromStdString(folder.string()));
    // The step naming the second title appears once the first is done, so a cancel from here on
    // has exactly one finished encode to keep.
    ASSERT_TRUE(uitest::WaitFor(
        [&] { return Get<QLabel>(*window, "stepLabel")->text().contains("title 2 of 3"); },
        300'000));
    QTest::mouseClick(Get<QPushButton>(*window, "cancelButton"), Qt::LeftButton);
    ASSERT_TRUE(WaitForEnd());
    // Said once, in the window's own words: its user gave no command to run again.
    EXPECT_EQ(Get<QLabel>(*window, "stepLabel")->text(),
              "Cancelled. What was finished is kept; making the discs in the same folder again "
              "goes on from there.");
    EXPECT_FALSE(Get<QLabel>(*window, "resultLabel")->text().contains("Cancelled"))
        << Get<QLabel>(*window, "resultLabel")->text().toStdString();
    EXPECT_FALSE(Get<QLabel>(*window, "resultLabel")->text().contains("command"));
    // The first title's encode is kept, nothing of the second looks finished, and no image.
    EXPECT_TRUE(fs::exists(folder / "disc-1" / "01-dvd.mpg"));
    EXPECT_FALSE(fs::exists(folder / "disc-1.iso"));
    // A file for the second title may be left half written. It would look finished only together
    // with the mark of its second pass, so the two must not both be there.
    EXPECT_FALSE(fs::exists(folder / "disc-1" / "02-part2.mpg") &&
                 fs::exists(folder / ".discplan-make" / "disc1-title2-pass2"));
    // The second run is judged by this time: if it encoded the first title again, the file would
    // have a newer one.
    const auto kept = fs::last_write_time(folder / "disc-1" / "01-dvd.mpg");

    // The same folder on purpose, since this is what lets the run pick up the finished title.
    window->MakeIn(QString::fromStdString(folder.string()));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Get<QLabel>(*window, "stepLabel")->text(), "The disc images are made.");
    EXPECT_EQ(fs::last_write_time(folder / "disc-1" / "01-dvd.mpg"), kept);
    EXPECT_TRUE(fs::exists(folder / "disc-1.iso"));
    EXPECT_TRUE(fs::exists(folder / "disc-2.iso"));
}

TEST_F(DiscSetMakeTest, ClosingWhileMakingAsksFirst) {
    window->MakeIn(QString::fromStdString(folder.string()));
    int asked = 0;
    // Takes the place of the question put to the user. False means "do not stop", so the close
    // must be turned down and the run left alone.
    window->confirmStop = [&] {
        ++asked;
        return false;
    };
    window->close();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Making());

    window->confirmStop = [&] {
        ++asked;
        return true;
    };
    window->close();
    // The counter runs through both attempts: once for the refused close and once for this one.
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(WaitForEnd());
    // Waited for separately, because the window closes as a result of the run's end and may still
    // be visible when Making() first turns false.
    EXPECT_TRUE(uitest::WaitFor([&] { return !window->isVisible(); }));
    // The last image of the set must be missing, which shows that the run was stopped and not
    // simply waited out.
    EXPECT_FALSE(fs::exists(folder / "disc-2.iso"));
}

// A title whose name a shell or a tool would read as something else is only ever a file.
TEST_F(DiscSetMakeTest, AHostileNameIsOnlyAFile) {
    // Beside the work folder and not in it, so that anything the tools drop next to a source can
    // be told from what they make on purpose.
    const fs::path sources = folder.parent_path() / "hostile-sources";
    fs::remove_all(sources);
    fs::create_directories(sources);
    // Puts several traps into one name: text like an option, both kinds of quotes, a command
    // substitution, a backtick, an ampersand and angle brackets as in XML, and a line break.
    const fs::path odd = sources / "-i x '$(touch pwned)` & <y>\n\"z\".mpg";
    fs::copy_file(File("part2.mpg"), odd);
    window->SetFiles({odd.string(), File("dvd.mpg")});
    Get<QSpinBox>(*window, "discsBox")->setValue(1);
    // Both titles must have been read, or the run would succeed without the odd name ever reaching
    // a tool.
    ASSERT_EQ(window->Titles().size(), 2u);
    window->MakeIn(QString::fromStdString(folder.string()));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Get<QLabel>(*window, "stepLabel")->text(), "The disc images are made.")
        << Get<QLabel>(*window, "resultLabel")->text().toStdString();
    EXPECT_TRUE(fs::exists(folder / "disc-1.iso"));
    // If a shell had run the text in the name, touch would have left this file in the directory it
    // worked in; the two likely ones are looked at.
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(folder / "pwned"));
    // Nothing was made beside the sources.
    EXPECT_EQ(std::distance(fs::directory_iterator(sources), fs::directory_iterator()), 1);
}

TEST_F(DiscSetMakeTest, AFolderWithSomethingElseInItIsRefused) {
    fs::create_directories(folder);
    { std::ofstream(folder / "holiday.txt") << "mine\n"; }
    window->MakeIn(QString::fromStdString(folder.string()));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(Get<QLabel>(*window, "stepLabel")->text().startsWith("The disc images could not"));
    EXPECT_FALSE(Get<QLabel>(*window, "resultLabel")->text().isEmpty());
    // One entry is the stranger's file itself. The refusal has to come before anything is written,
    // so the folder must be left as it was found.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace

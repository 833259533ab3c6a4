// The "Disc set" window as a user meets it: files dropped on the main window, titles moved,
// each disc's picture and its words, a disc that overflows, the window following the main
// window, and every control reachable from the keyboard.

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>
#include <QUrl>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Windows.h"
#include "handoff/SetPlan.h"
#include "handoff/run/Runner.h"
#include "locale/CatalogueTranslator.h"
#include "locale/Messages.h"
#include "media/Reader.h"
#include "tests/support/Programs.h"
#include "tests/support/UiTest.h"
#include "tests/ui/set/SetControls.h"
#include "text/Translate.h"
#include "ui/main/Main.h"
#include "ui/set/DiscPicture.h"
#include "ui/set/DiscSet.h"
#include "ui/set/Failure.h"

namespace {

using discplan::DiscSetWindow;
using settest::Get;

const QString kFiles = QStringLiteral(DISCPLAN_MEDIA_FILES);

std::string File(const char *name) {
    return (kFiles + "/" + name).toStdString();
}

// Acts out a drag in its two steps. A target that refuses the enter event never gets the drop, as
// with a real drag, and the result is then false; otherwise it tells whether the drop itself was
// accepted.
bool Drop(QWidget *target, const std::vector<const char *> &names, QPoint at = {250, 200}) {
    QList<QUrl> urls;
    for (const char *name : names) {
        urls.append(QUrl::fromLocalFile(QString::fromStdString(File(name))));
    }
    // The events only point to this object. It may live on the stack because sendEvent returns
    // after the event has been handled.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Megabytes as the window writes them, worked out here on their own.
std::string Mb(std::int64_t bytes, char separator) {
    // Ample room: the largest 64-bit count of bytes comes to 13 digits of megabytes, with a point
    // and one decimal after them.
    char digits[48];
    // to_chars writes a point whatever the locale, so the user's symbol can be put in afterwards
    // in one place. For example, 5,242,880 bytes become "5.0", and with a comma as separator "5,0
    // MB".
    const auto end =
        std::to_chars(digits, digits + sizeof digits, static_cast<double>(bytes) / 1048576.0,
                      std::chars_format::fixed, 1)
            .ptr;
    std::string text(digits, end);
    std::replace(text.begin(), text.end(), '.', separator);
    return text + " MB";
}

// Reduces a plan to the title indices on each disc, so that a whole split can be compared in one
// line. {{0}, {1, 2}} means the first title alone and the other two together.
std::vector<std::vector<std::size_t>> Split(const handoff::SetPlan &plan) {
    std::vector<std::vector<std::size_t>> split;
    for (const handoff::DiscPlan &disc : plan.discs) {
        split.push_back(disc.titles);
    }
    return split;
}

std::vector<std::string> Names(const DiscSetWindow &window) {
    std::vector<std::string> names;
    for (const discplan::SetTitle &title : window.Titles()) {
        // Cuts the folder off. Without a slash rfind gives npos, and adding 1 wraps round to 0, so
        // a bare name comes through whole.
        names.push_back(title.path.substr(title.path.rfind('/') + 1));
    }
    return names;
}

// No window is made in the setup. Each test calls Open itself, so it can first choose the decimal
// symbol or put a language in place that the windows should be built with.
class DiscSetTest : public ::testing::Test {
  protected:
    void Open(const char *separator = ".") {
        discplan::CreateWindows(separator);
        uitest::ShowAndActivate(MainForm);
    }
    void TearDown() override { discplan::DestroyWindows(); }

    // The set window exists only after a drop of several files or a call of EnsureDiscSetWindow;
    // before that, this would dereference null.
    DiscSetWindow &Set() { return *discplan::ExistingDiscSetWindow(); }

    // Writes a main window field as typing would, its change handler included.
    static void Enter(TEdit *field, const char *text) { field->setText(QString::fromUtf8(text)); }
};

TEST_F(DiscSetTest, DroppingSeveralFilesOpensTheSetInOrderAndOneFileDoesNot) {
    Open();
    // Collects the message boxes shown while it lives; the last line of the test expects that
    // there were none.
    uitest::DialogRecorder boxes;
    ASSERT_TRUE(Drop(MainForm->BckGrndImage, {"dvd.mpg"}));
    EXPECT_EQ(discplan::ExistingDiscSetWindow(), nullptr);

    // The names are neither in alphabetical order nor in the order of the earlier drop, so a
    // window that sorted them would be caught.
    ASSERT_TRUE(Drop(MainForm->BckGrndImage, {"part2.mpg", "dvd.mpg", "ac3.mkv"}));
    ASSERT_NE(discplan::ExistingDiscSetWindow(), nullptr);
    EXPECT_TRUE(Set().isVisible());
    EXPECT_EQ(Names(Set()), (std::vector<std::string>{"part2.mpg", "dvd.mpg", "ac3.mkv"}));
    ASSERT_EQ(Get<QTreeWidget>(Set(), "titleList")->topLevelItemCount(), 3);
    EXPECT_EQ(Get<QTreeWidget>(Set(), "titleList")->topLevelItem(0)->text(0), "part2.mpg");
    EXPECT_EQ(Get<QTreeWidget>(Set(), "titleList")->topLevelItem(0)->text(1), "0:00:02");
    EXPECT_EQ(Get<QTreeWidget>(Set(), "titleList")->topLevelItem(0)->text(2), "unknown");
    // The main window still gets the total running time.
    EXPECT_EQ(MainForm->StatusBar1->PanelText(), "3 files, 0:00:08");
    ASSERT_TRUE(Set().Plan().has_value());
    EXPECT_EQ(Set().Pictures().size(), 1u);
    EXPECT_EQ(boxes.Dialogs(), std::vector<uitest::RecordedDialog>{});
}

TEST_F(DiscSetTest, MovingATitleChangesTheSplit) {
    Open();
    discplan::EnsureDiscSetWindow()->SetFiles(
        {File("dvd.mpg"), File("ac3.mkv"), File("part2.mpg")});
    Get<QSpinBox>(Set(), "discsBox")->setValue(2);
    // The titles keep their order, so there are only two ways to cut them. Splitting after the
    // first makes the longest disc 5 s; splitting after the second makes it 6 s.
    ASSERT_TRUE(Set().Plan().has_value()) << Set().Problem().toStdString();
    // 3 s, 3 s, 2 s on two discs: the longest disc is shortest with the first alone.
    EXPECT_EQ(Split(*Set().Plan()), (std::vector<std::vector<std::size_t>>{{0}, {1, 2}}));

    // Cleared first so that exactly one row is chosen; the buttons below act on the selection.
    Get<QTreeWidget>(Set(), "titleList")->clearSelection();
    Get<QTreeWidget>(Set(), "titleList")->topLevelItem(2)->setSelected(true);
    // The chosen title is the last one and cannot go further down.
    EXPECT_FALSE(Get<QPushButton>(Set(), "downButton")->isEnabled());
    QTest::mouseClick(Get<QPushButton>(Set(), "upButton"), Qt::LeftButton);
    // The second click works only if the selection has followed the title to its new row. Together
    // they take it from index 2 to index 0.
    QTest::mouseClick(Get<QPushButton>(Set(), "upButton"), Qt::LeftButton);
    // With 2, 3 and 3 seconds the better cut moves: the first two together make 5 s, while the
    // last two would make 6 s.
    EXPECT_EQ(Names(Set()), (std::vector<std::string>{"part2.mpg", "dvd.mpg", "ac3.mkv"}));
    EXPECT_FALSE(Get<QPushButton>(Set(), "upButton")
                     ->isEnabled());  // the moved title stays chosen, now first
    // 2 s, 3 s, 3 s: now the last is alone.
    EXPECT_EQ(Split(*Set().Plan()), (std::vector<std::vector<std::size_t>>{{0, 1}, {2}}));

    // Still acts on the title that was moved, since the selection stayed with it. Two titles are
    // then left for two discs, one each.
    QTest::mouseClick(Get<QPushButton>(Set(), "removeButton"), Qt::LeftButton);
    EXPECT_EQ(Names(Set()), (std::vector<std::string>{"dvd.mpg", "ac3.mkv"}));
    EXPECT_EQ(Split(*Set().Plan()), (std::vector<std::vector<std::size_t>>{{0}, {1}}));
}

// The picture's words are the planner's own figures, in the user's decimal symbol.
class DescriptionTest : public DiscSetTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(DescriptionTest, SaysThePlannersFigures) {
    const char separator = GetParam()[0];
    // The plan further down is made by the test itself and not by the window, so the symbol has to
    // hold for the engine as well as for the windows. It is put back when the test ends.
    const text::DecimalSymbolScope symbol(GetParam());
    Open(GetParam());
    const std::vector<std::string> files{File("dvd.mpg"), File("part2.mpg"), File("ac3.mkv")};
    discplan::EnsureDiscSetWindow()->SetFiles(files);
    Get<QSpinBox>(Set(), "discsBox")->setValue(2);

    std::vector<handoff::Title> titles;
    for (const std::string &file : files) {
        // Rounds to the nearest millisecond: 2,002,600 µs plus 500 gives 2,003,100, which divides
        // down to 2003. A different rounding here could shift the planned bytes away from the
        // window's.
        titles.push_back({file, (media::ReadFile(file).microseconds + 500) / 1000});
    }
    // Asks the planner directly, with the main window's inputs and the same two discs, so the
    // window's words are compared with figures that did not pass through the window.
    const handoff::SetPlan plan = handoff::PlanOnDiscs(
        titles, {calc::MediaId::DVD, MainForm->Inputs(), GetParam(), handoff::TvStandard::Pal}, 2);
    ASSERT_EQ(Set().Pictures().size(), plan.discs.size());
    for (std::size_t d = 0; d < plan.discs.size(); ++d) {
        const handoff::DiscBudget b = handoff::BudgetOf(plan.discs[d]);
        // The four parts must make up the image to the byte; otherwise the picture would show a
        // gap or an overlap that no word explains.
        EXPECT_EQ(b.videoBytes + b.audioBytes + b.multiplexingBytes + b.authoringBytes,
                  b.imageBytes);
        const std::string expected =
            "Disc " + std::to_string(d + 1) + ": video " + Mb(b.videoBytes, separator) +
            ", audio " + Mb(b.audioBytes, separator) + ", multiplexing " +
            Mb(b.multiplexingBytes, separator) + ", authoring " + Mb(b.authoringBytes, separator) +
            ", " + Mb(b.discBytes - b.imageBytes, separator) + " free";
        discplan::DiscPicture *picture = Set().Pictures()[d];
        // Goes the way a screen reader would, through the accessibility interface, and not through
        // the widget's own property.
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(picture);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->text(QAccessible::Description).toStdString(), expected);
        // Discs are counted from 0 in the plan and from 1 in everything the user reads.
        EXPECT_EQ(reader->text(QAccessible::Name).toStdString(), "Disc " + std::to_string(d + 1));
        EXPECT_FALSE(picture->Overflows());
    }
    EXPECT_TRUE(Get<QPushButton>(Set(), "makeButton")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Separators, DescriptionTest, ::testing::Values(".", ","));

// The window and discplan-calc --set plan the same files alike, to the byte.
TEST_F(DiscSetTest, AgreesWithTheCommandsSetPlan) {
    Open();
    const std::vector<std::string> files{File("dvd.mpg"), File("part2.mpg"), File("ac3.mkv")};
    discplan::EnsureDiscSetWindow()->SetFiles(files);
    Get<QSpinBox>(Set(), "discsBox")->setValue(2);
    // --set comes last because the files that are appended next are its values. The media and the
    // number of discs repeat what the window is set to.
    testsupport::Arguments arguments{DISCPLAN_CALC_EXE, "--media", "DVD", "--discs", "2",
                                     "--json",          "--set"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    testsupport::RunOptions bounded;
    // Keeps a program that hangs from holding up the whole run; the check of endedByItself then
    // tells this apart from a wrong answer.
    bounded.bound = std::chrono::seconds(60);
    const testsupport::Ran calc = testsupport::RunProgram(arguments, bounded);
    ASSERT_TRUE(calc.endedByItself);
    const nlohmann::json result = nlohmann::json::parse(calc.out);
    ASSERT_TRUE(result["ok"].get<bool>()) << result.dump();
    const nlohmann::json &discs = result["set"]["discs"];
    // An ASSERT, because the loop uses one index for both lists.
    ASSERT_EQ(discs.size(), Set().Pictures().size());
    for (std::size_t d = 0; d < discs.size(); ++d) {
        const handoff::DiscBudget &b = Set().Pictures()[d]->Budget();
        const nlohmann::json &disc = discs[d];
        EXPECT_EQ(b.videoBytes, disc["video_bytes"].get<std::int64_t>());
        EXPECT_EQ(b.audioBytes, disc["audio_bytes"].get<std::int64_t>());
        // The command reports multiplexing and authoring as one figure while the window keeps them
        // apart, so only their sum can be compared.
        EXPECT_EQ(b.multiplexingBytes + b.authoringBytes,
                  disc["multiplexing_and_authoring_bytes"].get<std::int64_t>());
        EXPECT_EQ(b.imageBytes, disc["predicted_image_bytes"].get<std::int64_t>());
        EXPECT_EQ(b.discBytes, disc["disc_bytes"].get<std::int64_t>());
        EXPECT_EQ(b.LeftBytes(), disc["free_bytes"].get<std::int64_t>());
        EXPECT_EQ(Set().Plan()->discs[d].bitrateBps, disc["bitrate_bps"].get<std::int64_t>());
        EXPECT_EQ(Set().Plan()->discs[d].titles.size(), disc["titles"].size());
    }
}

// Red pixels in the right tenth of the picture's bar.
int RedAtTheEnd(discplan::DiscPicture *picture) {
    // grab paints the widget into a picture of its own, so the result does not depend on what
    // covers the window on the screen.
    const QImage image = picture->grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Covers the last tenth without the two outermost columns. At a width of 700 that is
        // columns 630 to 697.
        for (int x = image.width() * 9 / 10; x < image.width() - 2; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts only a strong red with little green and blue. A colour of 200, 60, 50 counts,
            // while a light grey of 230, 230, 230 fails on green and blue although its red is high
            // enough.
            red += c.red() > 180 && c.green() < 140 && c.blue() < 140 ? 1 : 0;
        }
    }
    return red;
}

TEST_F(DiscSetTest, ABitrateThatOverflowsShowsRedAndTheOverflow) {
    Open();
    MainForm->SizeBox->setItemIndex(1);  // MB
    Enter(MainForm->FreeSpaceEdit, "0");
    // 5 MB is room enough for a clip of three seconds at the usual rates but too little at the
    // 20000 kbit/s set below, so the same disc serves both halves of the test.
    Enter(MainForm->SizeEdit, "5");
    discplan::EnsureDiscSetWindow()->SetFiles({File("dvd.mpg")});
    // A fixed size gives the bar a known scale; the count of more than 100 red pixels further down
    // depends on it.
    Set().resize(700, 700);
    ASSERT_EQ(Set().Pictures().size(), 1u);
    discplan::DiscPicture *fits = Set().Pictures()[0];
    EXPECT_FALSE(fits->Overflows());
    EXPECT_EQ(RedAtTheEnd(fits), 0);

    Get<QCheckBox>(Set(), "ownBitrateCheck")->setChecked(true);
    Get<QSpinBox>(Set(), "ownBitrateBox")->setValue(20000);
    ASSERT_EQ(Set().Pictures().size(), 1u);
    // Fetched again and not reused: the change of bitrate planned anew, and the earlier pointer
    // may belong to a picture that is gone.
    discplan::DiscPicture *over = Set().Pictures()[0];
    ASSERT_TRUE(over->Overflows());
    const handoff::DiscBudget &b = over->Budget();
    EXPECT_EQ(b.discBytes, 5 * 1048576);
    // 3 s at 20000 kbit/s is some 7.5 MB of video alone.
    EXPECT_GT(b.imageBytes, b.videoBytes);
    // 20,000,000 bits a second for 3 seconds, divided by 8, is 7,500,000 bytes. The bound is a
    // little lower to allow for the clip's exact length, and still well above the 5,242,880 bytes
    // of the disc.
    EXPECT_GE(b.videoBytes, 7'000'000);
    const std::string overflow = Mb(b.imageBytes - b.discBytes, '.') + " over the disc";
    // The overflow has to be the last thing said, in the place where a disc that fits tells its
    // free space.
    EXPECT_TRUE(over->accessibleDescription().toStdString().ends_with(", " + overflow))
        << over->accessibleDescription().toStdString();
    EXPECT_GT(RedAtTheEnd(over), 100);
    // Discs that would not fit are not made.
    EXPECT_FALSE(Get<QPushButton>(Set(), "makeButton")->isEnabled());
    // Only making is blocked. The commands can still be copied, since copying writes no disc.
    EXPECT_TRUE(Get<QPushButton>(Set(), "copyButton")->isEnabled());
}

TEST_F(DiscSetTest, FollowsTheMainWindow) {
    Open();
    discplan::EnsureDiscSetWindow()->SetFiles({File("dvd.mpg"), File("ac3.mkv")});
    // Copied before the main window changes, because the plan it comes from is replaced then.
    const std::int64_t before = Set().Plan()->discs.front().discBytes;
    MainForm->SizeBox->setItemIndex(1);
    Enter(MainForm->SizeEdit, "700");
    // Nobody calls Replan here: the set window has to notice the change in the main window by
    // itself.
    ASSERT_TRUE(Set().Plan().has_value());
    EXPECT_NE(Set().Plan()->discs.front().discBytes, before);
    EXPECT_EQ(Set().Plan()->discs.front().discBytes, 700 * 1048576);
    EXPECT_TRUE(Get<QLabel>(Set(), "inputsLabel")->text().contains("discs of 700 MB"));

    // Discs too small for the titles: a sentence naming the title, and no plan.
    Enter(MainForm->SizeEdit, "0.5");
    EXPECT_FALSE(Set().Plan().has_value());
    // The sentence must say which title is in the way and not merely that something does not fit.
    EXPECT_TRUE(Set().Problem().contains("dvd.mpg")) << Set().Problem().toStdString();
    EXPECT_FALSE(Get<QLabel>(Set(), "problemLabel")->isHidden());
    EXPECT_FALSE(Get<QPushButton>(Set(), "makeButton")->isEnabled());

    // Discs beyond counting: the main window says so in its own boxes; the set window has a
    // sentence too, and nothing planned.
    {
        // Has to exist before the text is entered, since the boxes appear while the field's change
        // handler is still running.
        uitest::DialogRecorder boxes;
        Enter(MainForm->SizeEdit, "99999999999999999999999");
        EXPECT_FALSE(boxes.Dialogs().empty());
    }
    EXPECT_FALSE(Set().Plan().has_value());
    EXPECT_FALSE(Set().Problem().isEmpty()) << Set().Problem().toStdString();

    // The fewest discs for a bitrate.
    Enter(MainForm->SizeEdit, "700");
    // The size was put back to 700 just before. Without that, the plan would fail for the size and
    // say nothing about this choice.
    Get<QRadioButton>(Set(), "fewestChoice")->setChecked(true);
    Get<QSpinBox>(Set(), "fewestBox")->setValue(9000);
    ASSERT_TRUE(Set().Plan().has_value()) << Set().Problem().toStdString();
    for (const handoff::DiscPlan &disc : Set().Plan()->discs) {
        // The bitrate asked for is a lower limit: a number of discs that reaches it may well leave
        // room for more.
        EXPECT_GE(disc.bitrateKbps, 9000);
    }
}

TEST_F(DiscSetTest, EveryButtonHasItsOwnMnemonic) {
    Open();
    DiscSetWindow *window = discplan::EnsureDiscSetWindow();
    std::set<QChar> letters;
    // Asking for the common base class takes in push buttons, check boxes and radio buttons alike,
    // since they all share the window's Alt keys.
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        const QString text = button->text();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        // An ASSERT, because a missing ampersand gives -1 and the next line would then judge the
        // first letter of the text.
        ASSERT_GE(amp, 0) << text.toStdString();
        // insert reports false in second when the letter was there already. Letters are folded
        // first because Alt with S or s is the same key.
        EXPECT_TRUE(letters.insert(text.at(amp + 1).toCaseFolded()).second) << text.toStdString();
    }
}

TEST_F(DiscSetTest, TheBackgroundMenuOpensTheSetFromTheKeyboardOrTheMouse) {
    Open();
    std::vector<std::vector<std::string>> opened;
    // Replaces what the menu entry would normally do by a note of the files it was given, so no
    // set window opens and asks for files during the test.
    MainForm->SetDiscSetOpener(
        [&](const std::vector<std::string> &files) { opened.push_back(files); });
    QStringList offered;
    for (QContextMenuEvent::Reason reason :
         {QContextMenuEvent::Keyboard, QContextMenuEvent::Mouse}) {
        // Set up before the event is sent, because the open menu holds the call in an event loop
        // of its own. The timer fires inside that loop, where the menu can be found as the active
        // popup.
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // Leaves only the lambda and not the test.
            ASSERT_NE(menu, nullptr);
            for (QAction *action : menu->actions()) {
                offered << action->text();
            }
            menu->setActiveAction(menu->actions().front());
            // Choosing the entry also closes the menu, which lets the sendEvent below return.
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QContextMenuEvent event(reason, QPoint(300, 30), MainForm->mapToGlobal(QPoint(300, 30)));
        QApplication::sendEvent(MainForm, &event);
    }
    // One entry for each of the two ways of opening the menu; a second entry in it would show up
    // here as well.
    EXPECT_EQ(offered, QStringList({"Plan a disc set…", "Plan a disc set…"}));
    // No files yet: the set window asks for them itself.
    EXPECT_EQ(opened, (std::vector<std::vector<std::string>>{{}, {}}));
}

TEST_F(DiscSetTest, CopyCommandsPutsTheWholeSetOnTheClipboard) {
    Open();
    discplan::EnsureDiscSetWindow()->SetFiles({File("dvd.mpg"), File("part2.mpg")});
    Get<QSpinBox>(Set(), "discsBox")->setValue(2);
    QTest::mouseClick(Get<QPushButton>(Set(), "copyButton"), Qt::LeftButton);
    const QString script = QApplication::clipboard()->text();
    // The clipboard must hold the very text that Commands() gives, so what other tests check there
    // holds for the copy too.
    EXPECT_EQ(script, Set().Commands());
    EXPECT_TRUE(script.startsWith("#!/bin/sh")) << script.left(40).toStdString();
    EXPECT_TRUE(script.contains("dvdauthor"));
    for (const char *made : {"disc-1.iso", "disc-2.iso", "01-dvd.mpg", "02-part2.mpg"}) {
        EXPECT_TRUE(script.contains(made)) << made;
    }
    // The file: prefix makes ffmpeg take the rest as a path, even where a colon in it would
    // otherwise look like a protocol.
    EXPECT_TRUE(script.contains("file:" + QString::fromStdString(File("dvd.mpg"))));
}

TEST_F(DiscSetTest, UnreadableFilesAreNamedAndLeftOut) {
    Open();
    // Stands by before the files are read, as the box about the unreadable one comes up during
    // SetFiles.
    uitest::DialogRecorder boxes;
    discplan::EnsureDiscSetWindow()->SetFiles({File("dvd.mpg"), File("text.mkv")});
    EXPECT_EQ(Names(Set()), std::vector<std::string>{"dvd.mpg"});
    // Exactly one box, for the one bad file; the good one beside it is taken without a word.
    ASSERT_EQ(boxes.Dialogs().size(), 1u);
    EXPECT_TRUE(boxes.Dialogs()[0].text.contains("text.mkv"));
}

// The catalogue of `language`, with the engine and Qt answered from it, for the life of the
// object.
class Language {
  public:
    // Answers the question for LANG itself, with "de.UTF-8" for "de", and gives null for every
    // other variable. The locale settings of the machine the test runs on therefore cannot
    // override the language asked for.
    explicit Language(const std::string &language) {
        const std::string lang = language + ".UTF-8";
        discplan::UseCatalogue(discplan::LoadUserCatalogue(
            DISCPLAN_BUILT_LOCALEDIR, [&lang](const char *name) -> const char * {
                return std::string_view(name) == "LANG" ? lang.c_str() : nullptr;
            }));
        // The engine has no catalogue of its own. Through these hooks its sentences are answered
        // from the one just put in place.
        text::SetTranslateHooks(discplan::Translate, discplan::TranslatePlural);
        m_translators = discplan::InstallTranslators();
    }
    // Undoes the constructor step by step: each translator is taken out of the application before
    // it is deleted, and the hooks are cleared before the catalogue they answer from is emptied.
    ~Language() {
        for (QTranslator *translator : m_translators) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        text::SetTranslateHooks(nullptr, nullptr);
        discplan::UseCatalogue({});
    }
    // A copy would delete the same translators a second time.
    Language(const Language &) = delete;
    Language &operator=(const Language &) = delete;

  private:
    QList<QTranslator *> m_translators;
};

// A run that fails before any tool runs: its folder would lie inside a file.
class DiscSetRunTest : public DiscSetTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        // A plain file stands where the path needs a folder. Making anything below it fails at
        // once with "not a directory", whatever rights the user running the tests has.
        file = std::filesystem::path(scratch.path().toStdString()) / "a-file";
        std::ofstream(file) << "not a folder\n";
        folder = file / "discs";
    }
    // A minute is plenty, because these runs end before a tool is started.
    bool WaitForEnd() {
        return uitest::WaitFor([this] { return !Set().Making(); }, 60'000);
    }
    QLabel *Step() { return Get<QLabel>(Set(), "stepLabel"); }
    QLabel *Result() { return Get<QLabel>(Set(), "resultLabel"); }

    // Removes itself and the file in it when the test object goes.
    QTemporaryDir scratch;
    std::filesystem::path file;
    std::filesystem::path folder;
};

// The runner's sentence in the user's language, with the system's detail after it.
TEST_F(DiscSetRunTest, AFolderThatCannotBeMadeIsSaidInTheUsersLanguage) {
    // Comes before Open so that the windows are built with their German texts.
    const Language german("de");
    Open();
    discplan::EnsureDiscSetWindow()->SetFiles({File("dvd.mpg")});
    Set().MakeIn(QString::fromStdString(folder.string()));
    ASSERT_TRUE(WaitForEnd());
    const QString sentence = QString::fromStdString(text::Tr("Could not make the folder '%1': %2"));
    // With no catalogue the lookup gives back the English sentence, and the comparison below would
    // then pass without any translation having taken place.
    ASSERT_NE(sentence, "Could not make the folder '%1': %2") << "no German catalogue";
    // The first placeholder is the folder asked for, the second the system's own message. That
    // message is built here from the same error code, since its wording depends on the platform.
    EXPECT_EQ(Result()->text(),
              sentence.arg(QString::fromStdString(folder.string()),
                           QString::fromStdString(
                               std::make_error_code(std::errc::not_a_directory).message())));
    EXPECT_EQ(Step()->text(),
              QCoreApplication::translate("discplan::MakingPanel",
                                          "The disc images could not all be made."));
    // Guards the check above in the same way: it would hold for an untranslated text too.
    EXPECT_NE(Step()->text(), "The disc images could not all be made.");
    EXPECT_TRUE(Get<QPushButton>(Set(), "makeButton")->isEnabled());
}

// What happens to the main window's changes during a run waits for its end, cancelled or not,
// and closing during a run closes the window once the run has ended.
struct RunEnd {
    const char *name;
    // Whether the cancel button is clicked while the run is going.
    bool cancel;
    // Whether the window is closed while the run is going; it then has to disappear, but only
    // after the end.
    bool close;
};

void PrintTo(const RunEnd &end, std::ostream *out) {
    *out << end.name;
}

class DiscSetRunEndTest : public DiscSetRunTest, public ::testing::WithParamInterface<RunEnd> {};

TEST_P(DiscSetRunEndTest, ThePlanFollowsTheMainWindowOnceTheRunHasEnded) {
    Open();
    MainForm->SizeBox->setItemIndex(1);  // MB
    Enter(MainForm->SizeEdit, "700");
    discplan::EnsureDiscSetWindow()->SetFiles({File("dvd.mpg"), File("ac3.mkv")});
    Set().show();
    // Answers "yes, stop" at once. The real question would wait for a user who is not there.
    Set().confirmStop = [] { return true; };
    int ended = 0;
    // Counts the signal, which has to come exactly once even where a cancel and a close both asked
    // for the end.
    QObject::connect(&Set(), &DiscSetWindow::MakingEnded, [&] { ++ended; });
    Set().MakeIn(QString::fromStdString(folder.string()));
    // The run is bound to fail, as its folder cannot be made, but the end must not be reported
    // from within MakeIn. The checks below need the state of a run that is still going.
    ASSERT_TRUE(Set().Making());
    EXPECT_FALSE(Get<QPushButton>(Set(), "addButton")->isEnabled());
    EXPECT_FALSE(Get<QSpinBox>(Set(), "discsBox")->isEnabled());
    if (GetParam().cancel) {
        QTest::mouseClick(Get<QPushButton>(Set(), "cancelButton"), Qt::LeftButton);
        // One request is enough, so the button is switched off as soon as it has been used.
        EXPECT_FALSE(Get<QPushButton>(Set(), "cancelButton")->isEnabled());
    }
    // This change arrives during the run. It must neither disturb the plan being made nor be
    // forgotten: the disc stays at 700 MB until the end and has 650 MB after it.
    Enter(MainForm->SizeEdit, "650");
    EXPECT_EQ(Set().Plan()->discs.front().discBytes, 700 * 1048576);  // not while making
    if (GetParam().close) {
        Set().close();
        // Closing asks the run to stop and leaves the window open until it has.
        EXPECT_EQ(Step()->text(), "Stopping…");
        EXPECT_TRUE(Set().isVisible());
    }
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ended, 1);
    ASSERT_TRUE(Set().Plan().has_value()) << Set().Problem().toStdString();
    // The change held back has now been taken up, without anything more being entered.
    EXPECT_EQ(Set().Plan()->discs.front().discBytes, 650 * 1048576);
    EXPECT_TRUE(Get<QLabel>(Set(), "inputsLabel")->text().contains("discs of 650 MB"));
    // Visible in the two cases without a close and gone in the two with one.
    EXPECT_EQ(Set().isVisible(), !GetParam().close);
    EXPECT_TRUE(Get<QPushButton>(Set(), "addButton")->isEnabled());
    EXPECT_TRUE(Get<QSpinBox>(Set(), "discsBox")->isEnabled());
    // A failed or cancelled run must leave the window ready for another try.
    EXPECT_TRUE(Get<QPushButton>(Set(), "makeButton")->isEnabled());
    EXPECT_FALSE(Get<QPushButton>(Set(), "cancelButton")->isEnabled());
}

// All four combinations of the two flags, so that a cancel followed by a close is covered as well.
INSTANTIATE_TEST_SUITE_P(Ends, DiscSetRunEndTest,
                         ::testing::Values(RunEnd{"Ended", false, false},
                                           RunEnd{"Cancelled", true, false},
                                           RunEnd{"Closed", false, true},
                                           RunEnd{"CancelledThenClosed", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A failure that is not the runner's own gets a sentence of the window's with the system's
// detail; the runner's own sentences are shown as they are.
TEST(RunFailures, SayTheSystemsDetailAfterASentenceOfTheirOwn) {
    // The wording comes from the system's library, so the expected text is built from the same
    // code and not written out.
    const std::string denied = std::make_error_code(std::errc::permission_denied).message();
    // Carries a path, and the sentence expected for it names that path; the error after it has
    // none and gets the general sentence.
    const std::filesystem::filesystem_error renamed(
        "cannot rename", "/x/passes/title-1.bitrate",
        std::make_error_code(std::errc::permission_denied));
    const std::filesystem::filesystem_error pathless("cannot read",
                                                     std::make_error_code(std::errc::io_error));
    const std::system_error system(std::make_error_code(std::errc::no_space_on_device));
    // The runner's own error is meant for the user already, so nothing may be put before it or
    // after it.
    const handoff::RunError own(text::Verbatim("Could not run ffmpeg: it ended with status 1."));
    const std::runtime_error other("basic_string::_M_create");
    // Holds every failure through the common base class, so FailureText has to find the real type
    // itself. A filesystem_error is also a system_error: if the general kind were recognised
    // first, the path would be lost from the first row.
    struct Case {
        const std::exception *failure;
        std::string shown;
    } cases[] = {
        {&renamed, "Could not use '/x/passes/title-1.bitrate': " + denied},
        {&pathless,
         "The discs could not be made: " + std::make_error_code(std::errc::io_error).message()},
        {&system, "The discs could not be made: " +
                      std::make_error_code(std::errc::no_space_on_device).message()},
        {&own, "Could not run ffmpeg: it ended with status 1."},
        {&other, "The discs could not be made: basic_string::_M_create"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(discplan::FailureText(*c.failure).toStdString(), c.shown);
    }
}

}  // namespace

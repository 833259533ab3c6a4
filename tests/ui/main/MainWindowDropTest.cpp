// Video files dropped on the main window, or named at start, set its running time.

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <vector>

#include "app/Startup.h"
#include "tests/ui/main/MainWindowFixture.h"
#include "ui/main/MainDrop.h"

namespace {

const QString kFiles = QStringLiteral(DISCPLAN_MEDIA_FILES);

QString File(const char *name) {
    return kFiles + "/" + name;
}

// Drags the files over `target` at `at` and drops them, as the window system would deliver it.
// Returns whether the drop was taken.
bool Drop(QWidget *target, const QList<QUrl> &urls, QPoint at = {10, 10}) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QList<QUrl> Files(const std::vector<const char *> &names) {
    QList<QUrl> urls;
    for (const char *name : names) {
        urls.append(QUrl::fromLocalFile(File(name)));
    }
    return urls;
}

struct DropCase {
    const char *name;
    const char *separator;
    std::vector<const char *> files;
    QString duration;  // DurationEdit afterwards
    QString status;
};

void PrintTo(const DropCase &c, std::ostream *os) {
    *os << c.name;
}

class DropTest : public MainWindowTest, public ::testing::WithParamInterface<DropCase> {
  protected:
    void SetUp() override {
        discplan::CreateWindows(GetParam().separator);
        uitest::ShowAndActivate(MainForm);
    }
};

TEST_P(DropTest, SetsTheTotalRunningTimeAndRecalculatesOnce) {
    const DropCase &c = GetParam();
    uitest::DialogRecorder boxes;
    const int runs = w().RecalculationCount();
    const QStringList before = Outputs();
    ASSERT_TRUE(Drop(w().BckGrndImage, Files(c.files), {250, 200}));
    EXPECT_EQ(boxes.Dialogs(), std::vector<uitest::RecordedDialog>{});
    EXPECT_EQ(w().DurationEdit->Text(), c.duration);
    EXPECT_EQ(w().RecalculationCount(), runs + 1);
    EXPECT_NE(Outputs(), before);
    EXPECT_EQ(w().StatusBar1->PanelText(), c.status);

    // Moving on the control the files were dropped on keeps the report, though it has a hint.
    QTest::mouseMove(w().BckGrndImage, {250, 30});
    QTest::mouseMove(w().BckGrndImage, {255, 35});
    EXPECT_EQ(w().StatusBar1->PanelText(), c.status);
    // Another control with no hint of its own: the report goes.
    QTest::mouseMove(w().DurationEdit, {10, 10});
    EXPECT_EQ(w().StatusBar1->PanelText(), "");
    // From then on the hints are as ever.
    QTest::mouseMove(w().GoBtn, {20, 10});
    EXPECT_EQ(w().StatusBar1->PanelText(), "Calculate!");
    EXPECT_EQ(w().RecalculationCount(), runs + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DropTest,
    ::testing::Values(
        // 2.976 s + 2.005 s = 5 s: 0.08 minutes reads back as 4.8 s, which rounds to 5.
        DropCase{"two_parts", ".", {"dvd.mpg", "part2.mpg"}, "0.08", "2 files, 0:00:05"},
        DropCase{"comma", ",", {"dvd.mpg", "part2.mpg"}, "0,08", "2 files, 0:00:05"},
        DropCase{"estimated", ".", {"bare.ac3"}, "0.07", "bare.ac3, 0:00:04 (estimated)"},
        DropCase{"three", ".", {"ac3.mkv", "mp3.avi", "aac.mp4"}, "0.15", "3 files, 0:00:09"}),
    [](const ::testing::TestParamInfo<DropCase> &info) { return std::string(info.param.name); });

// A field takes the files too, rather than their names as text.
TEST_F(MainWindowTest, DropOnAFieldSetsTheRunningTime) {
    const int runs = w().RecalculationCount();
    ASSERT_TRUE(Drop(w().DurationEdit, Files({"ac3.mkv"})));
    EXPECT_EQ(w().DurationEdit->Text(), "0.05");
    EXPECT_EQ(w().RecalculationCount(), runs + 1);
    EXPECT_EQ(w().StatusBar1->PanelText(), "ac3.mkv, 0:00:03");
    ASSERT_TRUE(Drop(w().SizeEdit, Files({"dvd.mpg", "part2.mpg"})));
    EXPECT_EQ(w().DurationEdit->Text(), "0.08");
    EXPECT_EQ(w().SizeEdit->Text(), "4.375");
}

TEST_F(MainWindowTest, UnreadableFileShowsTheSentenceAndChangesNothing) {
    struct Case {
        QList<QUrl> urls;
        QString sentence;
    };
    const Case cases[] = {
        {Files({"empty.mkv"}), "\"" + File("empty.mkv") + "\" is empty."},
        // One bad file among good ones: nothing is taken from the good ones either.
        {Files({"dvd.mpg", "text.mkv"}),
         "\"" + File("text.mkv") + "\" is not a media file this program can read."},
        {Files({"playlist.m3u8"}),
         "\"" + File("playlist.m3u8") +
             "\" is a playlist or refers to other files, which this program does not open."},
        {{QUrl::fromLocalFile(kFiles)}, "\"" + kFiles + "\" is not a regular file."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sentence.toStdString());
        uitest::DialogRecorder boxes;
        const QString status = w().StatusBar1->PanelText();
        const QStringList before = Outputs();
        const int runs = w().RecalculationCount();
        EXPECT_TRUE(Drop(w().BckGrndImage, c.urls, {300, 200}));
        EXPECT_EQ(boxes.Dialogs(),
                  (std::vector<uitest::RecordedDialog>{
                      {uitest::RecordedDialog::ErrorDialog, "Error", c.sentence}}));
        EXPECT_EQ(w().DurationEdit->Text(), "90");
        EXPECT_EQ(w().RecalculationCount(), runs);
        EXPECT_EQ(Outputs(), before);
        EXPECT_EQ(w().StatusBar1->PanelText(), status);
    }
}

// Only local files are taken: a web address is not even accepted as a drag.
TEST_F(MainWindowTest, RemoteAddressIsNotTaken) {
    uitest::DialogRecorder boxes;
    const int runs = w().RecalculationCount();
    EXPECT_FALSE(Drop(w().BckGrndImage, {QUrl("http://example.com/film.mkv")}, {300, 200}));
    EXPECT_FALSE(Drop(w().BckGrndImage,
                      {QUrl::fromLocalFile(File("dvd.mpg")), QUrl("http://example.com/film.mkv")}));
    EXPECT_TRUE(boxes.Dialogs().empty());
    EXPECT_EQ(w().DurationEdit->Text(), "90");
    EXPECT_EQ(w().RecalculationCount(), runs);
}

// What start-up does with the files named on the command line, after its own recalculation.
TEST_F(MainWindowTest, FilesNamedAtStart) {
    const int runs = w().RecalculationCount();
    EXPECT_TRUE(discplan::SetRunningTimeFromFiles(
        w(), {File("dvd.mpg").toStdString(), File("part2.mpg").toStdString()}));
    EXPECT_EQ(w().DurationEdit->Text(), "0.08");
    EXPECT_EQ(w().RecalculationCount(), runs + 1);
    EXPECT_EQ(w().StatusBar1->PanelText(), "2 files, 0:00:05");
}

// `discplan FILE...`: the entry routine reads the files after the window's own first
// recalculation, then runs as ever.
TEST(StartWithFiles, TotalRunningTimeAfterTheStartUpRecalculation) {
    struct Case {
        std::vector<std::string> files;
        QString duration;
        int runs;
        QString status;
        std::size_t boxes;
    };
    const Case cases[] = {
        {{File("dvd.mpg").toStdString(), File("part2.mpg").toStdString()},
         "0.08",
         2,
         "2 files, 0:00:05",
         0},
        // An unreadable file is reported and the window keeps its preset.
        {{File("missing.mkv").toStdString()}, "90", 1, "", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.files[0]);
        uitest::DialogRecorder boxes;
        QString duration, status;
        int runs = 0;
        QTimer::singleShot(0, [&] {
            duration = MainForm->DurationEdit->Text();
            runs = MainForm->RecalculationCount();
            status = MainForm->StatusBar1->PanelText();
            QCoreApplication::exit(0);
        });
        EXPECT_EQ(discplan::RunDiscplan(c.files), 0);
        EXPECT_EQ(duration, c.duration);
        EXPECT_EQ(runs, c.runs);
        if (c.boxes == 0) {
            EXPECT_EQ(status, c.status);
        }
        EXPECT_EQ(boxes.Dialogs().size(), c.boxes);
    }
}

}  // namespace

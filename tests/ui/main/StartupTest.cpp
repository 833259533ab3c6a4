// The entry routine's handler: what escapes start-up is shown in a message box, and the routine
// still returns 0.

#include "app/Startup.h"
#include "platform/ApplicationTitle.h"
#include "platform/Image.h"
#include "tests/support/UiTest.h"
#include "ui/about/About.h"
#include "ui/main/Main.h"

namespace {

TEST(StartupTest, ADamagedPictureIsShownInAMessageBoxAndTheRoutineReturnsZero) {
    // The picture starts as a JPEG does and then holds nothing the decoder can read.
    TImage::SetPictureDataFilter([](const QString &path, const QByteArray &data) {
        return path.endsWith(QLatin1String(".jpg")) ? QByteArray("\xFF\xD8\xFF\xE0\x00\x02", 6)
                                                    : data;
    });
    uitest::DialogRecorder boxes;
    const int result = discplan::RunDiscplan();
    TImage::SetPictureDataFilter({});

    EXPECT_EQ(result, 0);
    ASSERT_EQ(boxes.Dialogs().size(), 1u);
    const uitest::RecordedDialog &shown = boxes.Dialogs()[0];
    EXPECT_EQ(shown.kind, uitest::RecordedDialog::MessageBox);
    EXPECT_EQ(shown.caption, platform::ApplicationTitle());
    EXPECT_FALSE(shown.text.isEmpty());
    EXPECT_TRUE(shown.text.endsWith('.')) << shown.text.toStdString();
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_EQ(AboutForm, nullptr);
}

}  // namespace

// Both windows keep their stored look on a dark desktop: light faces, light fields, the stored
// caption colours.

#include <QImage>
#include <QPalette>

#include "tests/support/DarkPalette.h"

#include "tests/ui/main/MainWindowFixture.h"

namespace {

// The colour drawn inside a control's frame, right of any caption or text, as on screen.
QColor FacePixel(QWidget *control) {
    const QImage drawn = control->grab().toImage();
    return drawn.pixelColor(drawn.width() - 5, drawn.height() / 2);
}

bool Light(const QColor &colour) {
    return colour.lightness() >= 200;
}

struct DarkCase {
    const char *name;
    bool darkBeforeTheWindows;  // else the desktop turns dark while they are open
};

void PrintTo(const DarkCase &c, std::ostream *os) {
    *os << c.name;
}

class DarkDesktopTest : public MainWindowTest, public ::testing::WithParamInterface<DarkCase> {
  protected:
    void SetUp() override {
        m_saved = QApplication::palette();
        if (GetParam().darkBeforeTheWindows) {
            QApplication::setPalette(uitest::DarkPalette());
        }
        MainWindowTest::SetUp();
        if (!GetParam().darkBeforeTheWindows) {
            QApplication::setPalette(uitest::DarkPalette());
        }
    }

    void TearDown() override {
        MainWindowTest::TearDown();
        QApplication::setPalette(m_saved);
    }

  private:
    QPalette m_saved;
};

TEST_P(DarkDesktopTest, ButtonsAndFieldsKeepTheirStoredLook) {
    const QColor navy(0, 0, 128);
    for (TButtonBase *button :
         std::initializer_list<TButtonBase *>{w().GoBtn, w().AboutBtn, w().ExitBtn}) {
        EXPECT_EQ(button->palette().color(QPalette::ButtonText), navy)
            << button->objectName().toStdString();
        EXPECT_TRUE(Light(button->palette().color(QPalette::Button)));
        EXPECT_TRUE(Light(FacePixel(button))) << button->objectName().toStdString();
    }
    for (QWidget *field :
         std::initializer_list<QWidget *>{w().DurationEdit, w().SizeEdit, w().FreeSpaceEdit,
                                          w().TypeBox, w().AudioBox, w().NumTracksEdit->Editor()}) {
        EXPECT_TRUE(Light(field->palette().color(QPalette::Base)))
            << field->objectName().toStdString();
        EXPECT_TRUE(Light(FacePixel(field)))
            << field->objectName().toStdString() << " " << FacePixel(field).name().toStdString();
        EXPECT_EQ(field->palette().color(QPalette::Text), QColor(Qt::black));
    }
    EXPECT_TRUE(Light(w().IgnoreMaxChkBox->palette().color(QPalette::Base)));
    // Stored colours stay: the blue result field and the navy captions.
    EXPECT_EQ(w().BitrateEdit->Color(), QColor(0, 0, 255));
    EXPECT_EQ(w().Label1->FontColor(), navy);
    ASSERT_NE(discplan::EnsureAboutForm(), nullptr);  // as its first opening builds it
    EXPECT_EQ(AboutForm->Button1->palette().color(QPalette::Button),
              w().GoBtn->palette().color(QPalette::Button));
    EXPECT_TRUE(Light(AboutForm->palette().color(QPalette::Window)));
}

INSTANTIATE_TEST_SUITE_P(Desktops, DarkDesktopTest,
                         ::testing::Values(DarkCase{"DarkAtStartUp", true},
                                           DarkCase{"TurnsDarkLater", false}));

}  // namespace

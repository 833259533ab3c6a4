#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QFile>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/Windows.h"
#include "platform/jpeg/JpegDecoder.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/UiTest.h"
#include "ui/about/About.h"
#include "ui/main/Main.h"

namespace {

const QColor kBlue(0, 0, 255);

// The offscreen platform cannot raise a window and says so whenever a window is raised (on
// showing); that message is expected, any other still fails the test.
class RaiseWarningAllowed {
  public:
    ~RaiseWarningAllowed() {
        for (const QString &message : m_warnings.Messages()) {
            if (message != QLatin1String("This plugin does not support raise()")) {
                ADD_FAILURE() << "Qt warning: " << message.toStdString();
            }
        }
    }

  private:
    uitest::ExpectQtWarnings m_warnings;
};

void ShowAndActivate(QWidget *window) {
    RaiseWarningAllowed raising;
    uitest::ShowAndActivate(window);
}
const QColor kGreen(0, 128, 0);

// The About window needs the main window first; it is built as its first opening builds it.
class AboutFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        discplan::CreateWindows();
        ASSERT_NE(discplan::EnsureAboutForm(), nullptr);
    }

    void TearDown() override { discplan::DestroyWindows(); }

    // Shows the window modally, runs `inside` from within the modal loop, and returns what
    // ShowModal returned. A window still open after `inside` is a failure and is closed, so a
    // broken OK button cannot hang the test.
    static int ShowModalAndRun(const std::function<void()> &inside) {
        QTimer::singleShot(0, AboutForm, [inside] {
            // The offscreen platform does not activate a window shown again (a desktop does),
            // so the test activates it as the desktop would.
            uitest::ShowAndActivate(AboutForm);
            inside();
            // The loop ends once a modal result is set; the window hides after it.
            if (AboutForm->ModalResult() == 0) {
                ADD_FAILURE() << "the About window is still open";
                AboutForm->setModalResult(TForm::mrCancel);
            }
        });
        RaiseWarningAllowed raising;
        return AboutForm->ShowModal();
    }

    static void CloseWithOk() { QTest::mouseClick(AboutForm->Button1, Qt::LeftButton); }

    static std::vector<QColor> LinkColours() {
        return {AboutForm->WebsiteLbl->FontColor(), AboutForm->EmailLbl->FontColor(),
                AboutForm->QuenbyLbl->FontColor()};
    }

    static QWidget *Control(const char *name) { return AboutForm->findChild<QWidget *>(name); }

    // Moves the pointer to `at` on `widget` (its middle when null). Qt drops a move to where the
    // pointer already is, so it first passes over the version line, which reacts to nothing.
    static void MoveTo(QWidget *widget, QPoint at = {}) {
        if (at.isNull()) {
            at = widget->rect().center();
        }
        const QPoint hop =
            widget == AboutForm->Label3 && at == QPoint(1, 1) ? QPoint(2, 2) : QPoint(1, 1);
        QTest::mouseMove(AboutForm->Label3, hop);
        QTest::mouseMove(widget, at);
    }
};

std::string Describe(const std::vector<QColor> &colours) {
    std::string text;
    for (const QColor &colour : colours) {
        text += colour.name().toStdString() + " ";
    }
    return text;
}

// One step of the pointer's walk over the window, or one handler run directly, and the colours
// of WebsiteLbl, EmailLbl and QuenbyLbl afterwards.
struct HoverStep {
    const char *control;            // the pointer moves to the middle of this control
    void (TAboutForm::*handler)();  // or, when set, this handler runs directly
    QPoint at;                      // where on the control (the middle when null)
    QColor website, email, quenby;
};

TEST_F(AboutFormTest, HoverColoursFollowThePointerAndStayWhenItLeaves) {
    const QColor B = kBlue, G = kGreen;
    const HoverStep steps[] = {
        // The strip of sky below the logo is the bare window.
        {"BackImage", nullptr, {300, 395}, B, B, B},
        {"EmailLbl", nullptr, {}, B, G, B},
        {"QuenbyLbl", nullptr, {}, B, B, G},
        {"Button1", nullptr, {}, B, B, B},
        {"WebsiteLbl", nullptr, {}, G, B, B},
        // The version line has no handler: the last colours stay.
        {"Label3", nullptr, {}, G, B, B},
        {"Image3", nullptr, {}, B, B, B},
        {"EmailLbl", nullptr, {}, B, G, B},
        {"Image2", nullptr, {}, B, B, B},
        {"QuenbyLbl", nullptr, {}, B, B, G},
        {"Image1", nullptr, {5, 5}, B, B, B},
        {"WebsiteLbl", nullptr, {}, G, B, B},
        {"Label6", nullptr, {}, B, B, B},
        {"EmailLbl", nullptr, {}, B, G, B},
        {"Label1", nullptr, {}, B, B, B},
        {"QuenbyLbl", nullptr, {}, B, B, G},
        {"Image4", nullptr, {}, B, B, B},
        {"WebsiteLbl", nullptr, {}, G, B, B},
        {"Label5", nullptr, {}, B, B, B},
        {"EmailLbl", nullptr, {}, B, G, B},
        {"Label2", nullptr, {}, B, B, B},
        {"QuenbyLbl", nullptr, {}, B, B, G},
        {"Label3", nullptr, {}, B, B, G},
        // The handlers themselves, each setting all three links whatever came before.
        {nullptr, &TAboutForm::WebsiteLblMouseMove, {}, G, B, B},
        {nullptr, &TAboutForm::WebsiteLblMouseMove, {}, G, B, B},
        {nullptr, &TAboutForm::EmailLblMouseMove, {}, B, G, B},
        {nullptr, &TAboutForm::QuenbyLblMouseMove, {}, B, B, G},
        {nullptr, &TAboutForm::FormMouseMove, {}, B, B, B},
        {nullptr, &TAboutForm::EmailLblMouseMove, {}, B, G, B},
        {nullptr, &TAboutForm::EmailLblMouseMove, {}, B, G, B},
        {nullptr, &TAboutForm::FormMouseMove, {}, B, B, B},
        {nullptr, &TAboutForm::FormMouseMove, {}, B, B, B},
    };

    ShowAndActivate(AboutForm);
    EXPECT_EQ(LinkColours(), (std::vector<QColor>{B, B, B})) << "links start blue";
    int index = 0;
    for (const HoverStep &step : steps) {
        SCOPED_TRACE(testing::Message()
                     << "step " << index++ << ": " << (step.control ? step.control : "handler"));
        if (step.handler != nullptr) {
            (AboutForm->*step.handler)();
        } else {
            QWidget *control = Control(step.control);
            ASSERT_NE(control, nullptr);
            const QPoint at = step.at.isNull() ? control->rect().center() : step.at;
            // The pointer must land on that control, not on something above it.
            ASSERT_EQ(AboutForm->childAt(control->mapTo(AboutForm, at)), control);
            MoveTo(control, at);
        }
        const std::vector<QColor> expected{step.website, step.email, step.quenby};
        EXPECT_EQ(LinkColours(), expected)
            << "got " << Describe(LinkColours()) << "want " << Describe(expected);
    }
}

TEST_F(AboutFormTest, MovesOverTheWindowItselfColourAllLinksBlue) {
    ShowAndActivate(AboutForm);
    AboutForm->EmailLblMouseMove();
    // Where no control covers the window (none does in use), the window's own handler runs.
    AboutForm->BackImage->hide();
    MoveTo(AboutForm, QPoint(300, 395));
    EXPECT_EQ(LinkColours(), (std::vector<QColor>{kBlue, kBlue, kBlue}));
}

struct LinkCase {
    const char *label;
    const char *caption;
    const char *hint;
    const char *target;
};

TEST_F(AboutFormTest, LinksHandTheirExactTargetsToTheDesktopAndTheWindowStaysOpen) {
    const LinkCase links[] = {
        {"WebsiteLbl", "Website: Tollmere Software",
         "http://www.example.com//zi2/tollmere/programs/progindex.html",
         "http://www.example.com//zi2/tollmere/programs/progindex.html"},
        {"EmailLbl", "E-mail: tollmere@example.com", "tollmere@example.com",
         "mailto:tollmere@example.com"},
        {"QuenbyLbl", "Contact Quenby", "quenby@example.org", "mailto:quenby@example.org"},
    };

    uitest::UrlRecorder recorder;
    QStringList expected;
    const int result = ShowModalAndRun([&] {
        for (const LinkCase &link : links) {
            SCOPED_TRACE(link.label);
            auto *label = qobject_cast<TLabel *>(Control(link.label));
            if (label == nullptr) {
                ADD_FAILURE() << "no link label";
                continue;
            }
            EXPECT_EQ(label->Caption(), link.caption);
            EXPECT_EQ(label->toolTip(), link.hint);
            EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
            EXPECT_TRUE(label->font().underline());

            MoveTo(label);
            QTest::mouseClick(label, Qt::LeftButton);
            expected.append(QString::fromLatin1(link.target));
            EXPECT_EQ(recorder.Texts(), expected);
            EXPECT_TRUE(AboutForm->isVisible());
            EXPECT_EQ(label->FontColor(), kGreen) << "the clicked link stays green";
        }
        CloseWithOk();
    });
    EXPECT_EQ(result, 1);
    // Nothing else was handed over, and the addresses arrived exactly as written.
    ASSERT_EQ(recorder.Urls().size(), 3);
    EXPECT_EQ(recorder.Urls().at(0).path(), "//zi2/tollmere/programs/progindex.html");
    EXPECT_EQ(recorder.Urls().at(0).host(), "www.example.com");
}

TEST_F(AboutFormTest, PressingOnlyPartOfAClickOpensNothing) {
    uitest::UrlRecorder recorder;
    ShowModalAndRun([] {
        // Pressed on the link but released elsewhere: no click.
        QTest::mousePress(AboutForm->WebsiteLbl, Qt::LeftButton);
        QTest::mouseRelease(AboutForm, Qt::LeftButton, {}, QPoint(300, 395));
        CloseWithOk();
    });
    EXPECT_TRUE(recorder.Urls().isEmpty());
}

struct OkCase {
    const char *how;
    std::function<void()> press;
};

TEST_F(AboutFormTest, OkClosesTheWindowAndShowModalReturnsOne) {
    const OkCase cases[] = {
        {"mouse click", [] { QTest::mouseClick(AboutForm->Button1, Qt::LeftButton); }},
        {"Enter", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
        {"keypad Enter",
         [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier); }},
        {"Space", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); }},
    };
    for (const OkCase &ok : cases) {
        SCOPED_TRACE(ok.how);
        const int result = ShowModalAndRun([&] {
            // OK has the keyboard focus from the start: the keys reach it.
            EXPECT_EQ(QApplication::focusWidget(), AboutForm->Button1);
            if (QApplication::focusWidget() != nullptr) {
                ok.press();
            }
        });
        EXPECT_EQ(result, 1);
        EXPECT_FALSE(AboutForm->isVisible());
    }
}

TEST_F(AboutFormTest, EscapeAndTabDoNotCloseTheWindow) {
    const int result = ShowModalAndRun([] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(AboutForm->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), AboutForm->Button1) << "OK keeps the focus";
        CloseWithOk();
    });
    EXPECT_EQ(result, 1);
}

TEST_F(AboutFormTest, ColoursAndPictureStayFromOneShowingToTheNext) {
    QImage firstStrip;
    EXPECT_EQ(ShowModalAndRun([&] {
                  MoveTo(AboutForm->EmailLbl);
                  firstStrip = AboutForm->grab(QRect(0, 369, 537, 66)).toImage();
                  // OK by keyboard, so the pointer never leaves the link.
                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
              }),
              1);

    EXPECT_EQ(ShowModalAndRun([&] {
                  EXPECT_EQ(LinkColours(), (std::vector<QColor>{kBlue, kGreen, kBlue}))
                      << "still green from the first showing";
                  EXPECT_EQ(AboutForm->BackImage->Picture().size(), QSize(1500, 870));
                  MoveTo(AboutForm->BackImage, QPoint(300, 395));
                  EXPECT_EQ(LinkColours(), (std::vector<QColor>{kBlue, kBlue, kBlue}));
                  MoveTo(AboutForm->EmailLbl);
                  EXPECT_EQ(AboutForm->grab(QRect(0, 369, 537, 66)).toImage(), firstStrip)
                      << "the same strip as the first time";
                  CloseWithOk();
              }),
              1);
}

TEST_F(AboutFormTest, BackgroundIsAnIndependentCopyDrawnAtNaturalSize) {
    const QImage mainPicture = MainForm->BckGrndImage->Picture();
    ASSERT_FALSE(mainPicture.isNull());
    const QImage copy = AboutForm->BackImage->Picture();
    EXPECT_EQ(copy, mainPicture);
    EXPECT_NE(copy.constBits(), mainPicture.constBits()) << "no pixels shared";

    // A later change to the main window's picture does not reach the About window.
    QImage other(64, 64, QImage::Format_RGB32);
    other.fill(Qt::red);
    MainForm->BckGrndImage->setPicture(other);
    EXPECT_EQ(AboutForm->BackImage->Picture(), mainPicture);

    // The strip between the links and the OK button shows the picture's own pixels at the same
    // place: neither stretched nor centred.
    ShowAndActivate(AboutForm);
    const QRect strip(160, 384, 240, 51);
    const QImage shown = AboutForm->grab(strip).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, mainPicture.copy(strip).convertToFormat(QImage::Format_RGB32));
}

// The logo is decoded only when the window is first painted; it shows the whole logo decoded
// at full size and stretched to its control, up to resampling noise.
TEST_F(AboutFormTest, LogoShowsTheWholePictureStretched) {
    QFile file(QStringLiteral(":/logo.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QImage reference = DecodeJpeg(file.readAll())
                                 .scaled(537, 369, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ShowAndActivate(AboutForm);
    const QImage shown = AboutForm->Image1->grab().toImage();
    EXPECT_GE(uitest::Psnr(shown, reference), 40.0);
}

TEST_F(AboutFormTest, WithoutABackgroundPictureTheStripShowsTheWindowColour) {
    delete AboutForm;
    MainForm->BckGrndImage->setPicture(QImage());
    AboutForm = new TAboutForm(*MainForm->BckGrndImage);
    EXPECT_TRUE(AboutForm->BackImage->Picture().isNull());

    ShowAndActivate(AboutForm);
    const QImage shown = AboutForm->grab(QRect(300, 395, 1, 1)).toImage();
    EXPECT_EQ(shown.pixelColor(0, 0), AboutForm->palette().color(QPalette::Window));
}

TEST_F(AboutFormTest, FixedDialogWithoutTitleBarButtonsAboveOtherWindows) {
    EXPECT_EQ(AboutForm->windowTitle(), "About");
    EXPECT_FALSE(AboutForm->isVisible()) << "created hidden";
    EXPECT_EQ(AboutForm->minimumSize(), QSize(537, 435));
    EXPECT_EQ(AboutForm->maximumSize(), QSize(537, 435));

    const Qt::WindowFlags flags = AboutForm->windowFlags();
    EXPECT_EQ(AboutForm->windowType(), Qt::Dialog);
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // Without CustomizeWindowHint the desktop would add its own buttons.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    for (Qt::WindowType button :
         {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
          Qt::WindowCloseButtonHint, Qt::WindowContextHelpButtonHint}) {
        EXPECT_FALSE(flags.testFlag(button)) << "title-bar button flag " << button;
    }

    ShowAndActivate(AboutForm);
    EXPECT_EQ(AboutForm->size(), QSize(537, 435));
    // Centred on the desktop, give or take the frame's width.
    const QPoint offset = AboutForm->frameGeometry().center() -
                          QGuiApplication::primaryScreen()->virtualGeometry().center();
    EXPECT_LE(std::abs(offset.x()), 2);
    EXPECT_LE(std::abs(offset.y()), 2);
}

TEST_F(AboutFormTest, OnlyOkTakesTheFocusAndOnlyTheHintAreasAndLinksHaveHints) {
    struct Hint {
        const char *control;
        const char *text;
    };
    const Hint hints[] = {
        {"Label1", "Copyright 2003"},
        {"Image3",
         "Millions of people died for the American flag. What have WE done to show our "
         "patriotism?"},
        {"Image2", "Varnold Software"},
        {"WebsiteLbl", "http://www.example.com//zi2/tollmere/programs/progindex.html"},
        {"EmailLbl", "tollmere@example.com"},
        {"QuenbyLbl", "quenby@example.org"},
    };
    for (const Hint &hint : hints) {
        QWidget *control = Control(hint.control);
        ASSERT_NE(control, nullptr) << hint.control;
        EXPECT_EQ(control->toolTip(), hint.text) << hint.control;
    }
    // The notice's hint is its word followed by a year.
    EXPECT_TRUE(AboutForm->Label1->toolTip().startsWith(AboutForm->Label1->Caption() + " "));
    EXPECT_EQ(AboutForm->Label5->Caption(), AboutForm->Label1->toolTip().section(' ', -1));

    int withHints = 0;
    for (QWidget *child : AboutForm->findChildren<QWidget *>()) {
        withHints += child->toolTip().isEmpty() ? 0 : 1;
        if (child != AboutForm->Button1) {
            EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->objectName().toStdString();
        }
        if (qobject_cast<TLabel *>(child) != nullptr && child != AboutForm->WebsiteLbl &&
            child != AboutForm->EmailLbl && child != AboutForm->QuenbyLbl) {
            EXPECT_NE(child->cursor().shape(), Qt::PointingHandCursor)
                << child->objectName().toStdString();
        }
    }
    EXPECT_EQ(withHints, 6);
    EXPECT_TRUE(AboutForm->toolTip().isEmpty());
    EXPECT_TRUE(AboutForm->Button1->isDefault());
    EXPECT_EQ(AboutForm->Button1->text(), "OK");
}

TEST_F(AboutFormTest, EveryTextShowsWhole) {
    ShowAndActivate(AboutForm);
    for (TLabel *label : AboutForm->findChildren<TLabel *>()) {
        EXPECT_TRUE(AboutForm->rect().contains(label->geometry()))
            << label->objectName().toStdString() << " reaches outside the window";
        if (label->AutoSize()) {
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->ShownText()))
                << label->objectName().toStdString();
        }
    }
    // The notice reads word, sign, year without one covering the other.
    EXPECT_LE(AboutForm->Label1->geometry().right(), AboutForm->Image4->geometry().left());
    EXPECT_LE(AboutForm->Image4->geometry().right(), AboutForm->Label5->geometry().left());
    // The links on one row do not run into each other.
    EXPECT_LT(AboutForm->EmailLbl->geometry().right(), AboutForm->QuenbyLbl->geometry().left());
    EXPECT_LT(AboutForm->QuenbyLbl->geometry().right(), AboutForm->WebsiteLbl->geometry().left());
}

TEST_F(AboutFormTest, ControlsLieInTheirCreationOrder) {
    // Later controls lie above earlier ones: the pointer reaches the topmost one.
    struct Spot {
        QPoint at;
        const char *topmost;
    };
    const Spot spots[] = {
        {{10, 10}, "Image1"},      {{150, 20}, "Image3"},      {{200, 200}, "Image2"},
        {{20, 360}, "Label6"},     {{300, 395}, "BackImage"},  {{479, 362}, "Image4"},
        {{500, 420}, "Button1"},   {{420, 374}, "WebsiteLbl"}, {{12, 374}, "EmailLbl"},
        {{215, 374}, "QuenbyLbl"}, {{200, 360}, "Label2"},     {{12, 418}, "Label3"},
    };
    for (const Spot &spot : spots) {
        QWidget *found = AboutForm->childAt(spot.at);
        EXPECT_EQ(found != nullptr ? found->objectName() : QString(), spot.topmost)
            << "at " << spot.at.x() << "," << spot.at.y();
    }
    // The credit and the year keep their own sizes; the credit is centred in its width.
    EXPECT_EQ(AboutForm->Label6->size(), QSize(137, 13));
    EXPECT_EQ(AboutForm->Label6->Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(AboutForm->Label5->size(), QSize(49, 12));
    EXPECT_EQ(AboutForm->Label3->Caption(), "Version 1.0.0.2");
    EXPECT_EQ(AboutForm->Image1->Picture().size(), QSize(537, 405));
    EXPECT_EQ(AboutForm->Image4->Picture().size(), QSize(15, 15));
    EXPECT_FALSE(AboutForm->WebsiteLbl->Transparent()) << "the web link is opaque";
    EXPECT_TRUE(AboutForm->EmailLbl->Transparent());
    EXPECT_TRUE(AboutForm->QuenbyLbl->Transparent());
}

}  // namespace

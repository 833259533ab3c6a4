#include "ui/about/About.h"

#include <QColor>
#include <QString>

#include "platform/Shell.h"
#include "ui/main/Main.h"
#include "version.h"

TAboutForm *AboutForm = nullptr;

namespace {

// The addresses of the links. Each is written here once: the captions, the hints and the
// targets handed to the desktop are all made from these.
const QString kMakerHost = QStringLiteral("www.example.com");
const QString kProgramsPath = QStringLiteral("//zi2/tollmere/programs/progindex.html");
const QString kMakerEmail = QStringLiteral("tollmere@example.com");
const QString kLogoFirmEmail = QStringLiteral("quenby@example.org");

QString WebsiteAddress() {
    return QStringLiteral("http://") + kMakerHost + kProgramsPath;
}

QString MailTo(const QString &address) {
    return QStringLiteral("mailto:") + address;
}

const QColor kLinkColor(0, 0, 255);   // clBlue
const QColor kHoverColor(0, 128, 0);  // clGreen

}  // namespace

TAboutForm::TAboutForm(QWidget *parent) : TForm(parent) {
    setupUi(this);

    WebsiteLbl->setToolTip(WebsiteAddress());
    EmailLbl->setCaption(QStringLiteral("E-mail: ") + kMakerEmail);
    EmailLbl->setToolTip(kMakerEmail);
    QuenbyLbl->setToolTip(kLogoFirmEmail);
    Label3->setCaption(QStringLiteral("Version " DISCPLAN_VERSION));

    // The window keeps its own copy of the background, taken once: later changes to the main
    // window's picture do not reach it.
    if (MainForm != nullptr) {
        BackImage->Assign(*MainForm->BckGrndImage);
    }
}

void TAboutForm::WebsiteLblMouseMove() {
    WebsiteLbl->setFontColor(kHoverColor);
    EmailLbl->setFontColor(kLinkColor);
    QuenbyLbl->setFontColor(kLinkColor);
}

void TAboutForm::FormMouseMove() {
    WebsiteLbl->setFontColor(kLinkColor);
    EmailLbl->setFontColor(kLinkColor);
    QuenbyLbl->setFontColor(kLinkColor);
}

void TAboutForm::EmailLblMouseMove() {
    WebsiteLbl->setFontColor(kLinkColor);
    EmailLbl->setFontColor(kHoverColor);
    QuenbyLbl->setFontColor(kLinkColor);
}

void TAboutForm::QuenbyLblMouseMove() {
    WebsiteLbl->setFontColor(kLinkColor);
    EmailLbl->setFontColor(kLinkColor);
    QuenbyLbl->setFontColor(kHoverColor);
}

// A link that cannot be opened is not reported; the window stays as it is.
void TAboutForm::WebsiteLblClick() {
    platform::OpenUrl(WebsiteAddress());
}

void TAboutForm::EmailLblClick() {
    platform::OpenUrl(MailTo(kMakerEmail));
}

void TAboutForm::QuenbyLblClick() {
    platform::OpenUrl(MailTo(kLogoFirmEmail));
}

#include "ui/about/About.h"

#include <QColor>
#include <QString>

#include "platform/Shell.h"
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

TAboutForm::TAboutForm(const TImage &background, QWidget *parent) : TForm(parent) {
    setupUi(this);

    WebsiteLbl->setToolTip(WebsiteAddress());
    // TRANSLATORS: %1 is an e-mail address.
    EmailLbl->setCaption(tr("E-mail: %1").arg(kMakerEmail));
    EmailLbl->setToolTip(kMakerEmail);
    QuenbyLbl->setToolTip(kLogoFirmEmail);
    WebsiteLbl->setLinkTarget(WebsiteAddress());
    EmailLbl->setLinkTarget(MailTo(kMakerEmail));
    QuenbyLbl->setLinkTarget(MailTo(kLogoFirmEmail));
    // TRANSLATORS: %1 is the program's version number.
    Label3->setCaption(tr("Version %1").arg(QStringLiteral(DISCPLAN_VERSION)));
    BackImage->Assign(background);
}

void TAboutForm::HighlightLink(const TLabel *hovered) {
    for (TLabel *link : {WebsiteLbl, EmailLbl, QuenbyLbl}) {
        link->setFontColor(link == hovered ? kHoverColor : kLinkColor);
    }
}

void TAboutForm::WebsiteLblMouseMove() {
    HighlightLink(WebsiteLbl);
}

void TAboutForm::FormMouseMove() {
    HighlightLink(nullptr);
}

void TAboutForm::EmailLblMouseMove() {
    HighlightLink(EmailLbl);
}

void TAboutForm::QuenbyLblMouseMove() {
    HighlightLink(QuenbyLbl);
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

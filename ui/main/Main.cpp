#include "ui/main/Main.h"

#include "calc/Conversions.h"
#include "calc/Presets.h"
#include "locale/DecimalSeparator.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "ui/about/About.h"

TMainForm *MainForm = nullptr;

namespace {

const QString kNoteHint = QStringLiteral(
    "Note: Some encoders use 1024 bits in a kilobit. File sizes may vary slightly from these "
    "calculations.");
const QString kTableHint = QStringLiteral("A higher bitrate should not be used per item.");
const QString kFreeSpaceHint = QStringLiteral("5MB suggested for SVCD and 25MB suggested for DVD.");
const QString kGoHint = QStringLiteral("Calculate!");
const QString kKilobitHint = QStringLiteral("Most encoders use 1000 bits per kbit.");

std::string Std(const QString &text) {
    return text.toStdString();
}

}  // namespace

TMainForm::TMainForm(QWidget *parent)
    : TForm(parent), engine_(*this, discplan::UserDecimalSeparator()) {
    setupUi(this);
    // Choices made by program raise no event, so no preset runs here.
    TypeBox->setItemIndex(0);
    SizeBox->setItemIndex(0);
    BitsPerKiloBox->setItemIndex(0);
    CalculateBitrate();
    platform::SetHintHidePause(8500);
}

std::string TMainForm::Text(calc::Control control) const {
    using calc::Control;
    switch (control) {
        case Control::TypeBox:
            return Std(TypeBox->Text());
        case Control::DurationEdit:
            return Std(DurationEdit->Text());
        case Control::AudioBox:
            return Std(AudioBox->Text());
        case Control::NumTracksEdit:
            return Std(NumTracksEdit->Text());
        case Control::SizeEdit:
            return Std(SizeEdit->Text());
        case Control::SizeBox:
            return Std(SizeBox->Text());
        case Control::NumDisksEdit:
            return Std(NumDisksEdit->Text());
        case Control::BitsPerKiloBox:
            return Std(BitsPerKiloBox->Text());
        case Control::FreeSpaceEdit:
            return Std(FreeSpaceEdit->Text());
        case Control::DVDMaxLbl:
            return Std(DVDMaxLbl->Caption());
        case Control::cDVDMaxLbl:
            return Std(cDVDMaxLbl->Caption());
        case Control::SVCDMaxLbl:
            return Std(SVCDMaxLbl->Caption());
        case Control::OverheadEdit:
            return Std(OverheadEdit->Text());
        case Control::BitrateEdit:
            return Std(BitrateEdit->Text());
        case Control::BitrateBitsEdit:
            return Std(BitrateBitsEdit->Text());
        case Control::AudioFileSizeLbl:
            return Std(AudioFileSizeLbl->Caption());
        case Control::DiskSpaceLbl:
            return Std(DiskSpaceLbl->Caption());
        case Control::TotalISOSizeLbl:
            return Std(TotalISOSizeLbl->Caption());
    }
    return {};
}

int TMainForm::ItemIndex(calc::Control control) const {
    switch (control) {
        case calc::Control::TypeBox:
            return TypeBox->ItemIndex();
        case calc::Control::SizeBox:
            return SizeBox->ItemIndex();
        case calc::Control::BitsPerKiloBox:
            return BitsPerKiloBox->ItemIndex();
        default:
            return -1;
    }
}

bool TMainForm::IgnoreMaxChecked() const {
    return IgnoreMaxChkBox->Checked();
}

void TMainForm::SetText(calc::Control control, const std::string &text) {
    using calc::Control;
    const QString value = QString::fromStdString(text);
    switch (control) {
        case Control::DVDMaxLbl:
            DVDMaxLbl->setCaption(value);
            break;
        case Control::cDVDMaxLbl:
            cDVDMaxLbl->setCaption(value);
            break;
        case Control::SVCDMaxLbl:
            SVCDMaxLbl->setCaption(value);
            break;
        case Control::AudioFileSizeLbl:
            AudioFileSizeLbl->setCaption(value);
            break;
        case Control::DiskSpaceLbl:
            DiskSpaceLbl->setCaption(value);
            break;
        case Control::TotalISOSizeLbl:
            TotalISOSizeLbl->setCaption(value);
            break;
        case Control::OverheadEdit:
            OverheadEdit->setText(value);
            break;
        case Control::BitrateEdit:
            BitrateEdit->setText(value);
            break;
        case Control::BitrateBitsEdit:
            BitrateBitsEdit->setText(value);
            break;
        default:  // the calculation writes only its outputs
            break;
    }
}

void TMainForm::ShowErrorMessageBox(const std::string &message) {
    platform::ShowErrorMessageBox(QString::fromStdString(message));
}

void TMainForm::ShowErrorDialog(const std::string &sentence) {
    platform::ShowErrorDialog(QString::fromStdString(sentence));
}

double TMainForm::Decimal(const QString &text) const {
    return calc::DecimalFromText(Std(text), engine_.DecimalSeparator());
}

void TMainForm::ShowHint(const QString &hint) {
    // Compared first, so moving over one control does not redraw the bar.
    if (StatusBar1->PanelText() != hint) {
        StatusBar1->setPanelText(hint);
    }
}

void TMainForm::ExitBtnClick() {
    platform::TerminateApplication();
}

void TMainForm::FormClose() {
    ExitBtn->Click();
}

void TMainForm::AboutBtnClick() {
    if (AboutForm != nullptr) {
        AboutForm->ShowModal();
    }
}

void TMainForm::BckGrndImageMouseMove() {
    ShowHint(kNoteHint);
}

void TMainForm::Label15MouseMove() {
    ShowHint(kTableHint);
}

void TMainForm::FreeSpaceEditMouseMove() {
    ShowHint(kFreeSpaceHint);
}

void TMainForm::FreeSpaceEditEnter() {
    ShowHint(kFreeSpaceHint);
}

void TMainForm::GoBtnMouseMove() {
    ShowHint(kGoHint);
}

void TMainForm::BitsPerKiloBoxEnter() {
    ShowHint(kKilobitHint);
    try {
        CalculateMaxBitrates();
        GoBtn->Click();
    } catch (...) {
        // Both report their own failures; nothing else is shown here.
    }
}

void TMainForm::GoBtnClick() {
    CalculateBitrate();
}

void TMainForm::TypeBoxChange() {
    const int index = TypeBox->ItemIndex();
    if (index >= 0 && index < static_cast<int>(calc::kMediaPresets.size())) {
        // Each write runs its field's change handler before the next one.
        const calc::MediaPreset &preset = calc::kMediaPresets[index];
        DurationEdit->setText(QString::fromUtf8(preset.duration));
        AudioBox->setText(QString::fromUtf8(preset.audio));
        NumTracksEdit->setText(QString::fromUtf8(preset.tracks));
        SizeBox->setItemIndex(preset.sizeUnit);
        SizeEdit->setText(QString::fromUtf8(preset.size));
        NumDisksEdit->setText(QString::fromUtf8(preset.discs));
        BitsPerKiloBox->setItemIndex(preset.bitsPerKilobit);
        FreeSpaceEdit->setText(QString::fromUtf8(preset.freeSpace));
    }
    GoBtn->Click();
}

// The guarded change handlers: a text that is not a number ends them silently.

void TMainForm::DurationEditChange() {
    try {
        if (Decimal(DurationEdit->Text()) > 0) {
            GoBtn->Click();
        }
    } catch (const calc::Exception &) {
    }
}

void TMainForm::AudioBoxChange() {
    try {
        if (Decimal(AudioBox->Text()) >= 0) {
            GoBtn->Click();
        }
    } catch (const calc::Exception &) {
    }
}

void TMainForm::SizeEditChange() {
    try {
        if (Decimal(SizeEdit->Text()) >= 0) {
            GoBtn->Click();
        }
    } catch (const calc::Exception &) {
    }
}

void TMainForm::NumTracksEditChange() {
    try {
        if (NumTracksEdit->Value() > 0) {
            GoBtn->Click();
        }
    } catch (const calc::Exception &) {
    }
}

void TMainForm::NumDisksEditChange() {
    try {
        if (NumDisksEdit->Value() > 0) {
            GoBtn->Click();
        }
    } catch (const calc::Exception &) {
    }
}

void TMainForm::IgnoreMaxLblClick() {
    IgnoreMaxChkBox->setChecked(!IgnoreMaxChkBox->Checked());
}

void TMainForm::IgnoreMaxChkBoxClick() {
    try {
        GoBtn->Click();
    } catch (...) {
    }
}

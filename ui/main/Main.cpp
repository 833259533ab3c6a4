#include "ui/main/Main.h"

#include <QContextMenuEvent>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QPixmap>
#include <QSignalBlocker>

#include "calc/Conversions.h"
#include "calc/Media.h"
#include "locale/DecimalSeparator.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "version.h"

TMainForm *MainForm = nullptr;

namespace {

const char *const kTableHint =
    // TRANSLATORS: A hint in the status bar over the table of maximum bitrates: no media type
    // should be given a higher bitrate than its row shows.
    QT_TRANSLATE_NOOP("TMainForm", "A higher bitrate should not be used per item.");
const char *const kFreeSpaceHint =
    // TRANSLATORS: A hint in the status bar over the field of the megabytes kept free on each disc.
    // MB: the unit symbol of megabytes.
    QT_TRANSLATE_NOOP("TMainForm", "5MB suggested for SVCD and 25MB suggested for DVD.");
// TRANSLATORS: A hint in the status bar over the button "&Calculate!": use the same words as the
// button.
const char *const kGoHint = QT_TRANSLATE_NOOP("TMainForm", "Calculate!");
const char *const kKilobitHint =
    // TRANSLATORS: A hint in the status bar over the list of bits per kilobit.
    QT_TRANSLATE_NOOP("TMainForm", "Most encoders use 1000 bits per kbit.");

const char *const kPlanSet = QT_TRANSLATE_NOOP("TMainForm", "Plan a disc set…");
std::string Std(const QString &text) {
    return text.toStdString();
}

}  // namespace

TMainForm::TMainForm(QWidget *parent, const std::string &decimalSeparator)
    : TForm(parent), m_engine(*this, decimalSeparator) {
    setupUi(this);
    // Read by Qt's own PNG reader, named: an icon set in the stored layout is read by probing
    // every image plugin there is, which loads them all at start-up.
    QImageReader icon(QStringLiteral(":/discplan-icon-opaque.png"), "png");
    icon.setAutoDetectImageFormat(false);
    icon.setDecideFormatFromContent(false);
    setWindowIcon(QIcon(QPixmap::fromImage(icon.read())));
    setWindowTitle(Caption());
    for (TCSpinEdit *spin : {NumTracksEdit, NumDisksEdit}) {
        spin->SetDecimalSeparator(QString::fromStdString(decimalSeparator));
    }
    m_noteHint = StatusBar1->PanelText();
    // The stored numbers are written with a point; they are shown with the user's separator.
    // Nothing is calculated yet, so their change handlers are kept quiet.
    for (TEdit *field : {DurationEdit, SizeEdit, FreeSpaceEdit}) {
        const QSignalBlocker quiet(field);
        field->setText(QString::fromStdString(
            calc::WithDecimalSeparator(Std(field->Text()), m_engine.DecimalSeparator())));
    }
    // The calculation names its controls; each name is a widget of the stored layout, whose
    // text is its caption (labels) or its text (fields and lists).
    for (const calc::ControlInfo &info : calc::kControlNames) {
        const std::string_view name = info.name;
        QWidget *widget = findChild<QWidget *>(QString::fromLatin1(name.data(), name.size()));
        Q_ASSERT(widget != nullptr);
        const QMetaObject *meta = widget->metaObject();
        int property = meta->indexOfProperty("caption");
        if (property < 0) {
            property = meta->indexOfProperty("text");
        }
        m_controls[static_cast<std::size_t>(info.control)] = {widget, meta->property(property)};
    }
    // Choices made by program raise no event, so no preset runs here.
    TypeBox->setItemIndex(0);
    SizeBox->setItemIndex(0);
    BitsPerKiloBox->setItemIndex(0);
    // The window opens with the focus on the first control of the tab order, so that Return or
    // Space right after start presses no button.
    TypeBox->setFocus(Qt::OtherFocusReason);
    CalculateBitrate();
    platform::SetHintHidePause(8500);
}

QString TMainForm::Caption() {
    return QStringLiteral(DISCPLAN_PRODUCT_NAME " - Version " DISCPLAN_VERSION
                                                "      " DISCPLAN_COMPANY);
}

std::string TMainForm::Text(calc::Control control) const {
    const ControlWidget &c = m_controls[static_cast<std::size_t>(control)];
    return Std(c.text.read(c.widget).toString());
}

int TMainForm::ItemIndex(calc::Control control) const {
    auto *list = qobject_cast<TComboBox *>(m_controls[static_cast<std::size_t>(control)].widget);
    return list != nullptr ? list->ItemIndex() : -1;
}

bool TMainForm::IgnoreMaxChecked() const {
    return IgnoreMaxChkBox->Checked();
}

void TMainForm::SetText(calc::Control control, const std::string &text) {
    const ControlWidget &c = m_controls[static_cast<std::size_t>(control)];
    c.text.write(c.widget, QString::fromStdString(text));
}

void TMainForm::SetItemIndex(calc::Control control, int index) {
    if (auto *list =
            qobject_cast<TComboBox *>(m_controls[static_cast<std::size_t>(control)].widget)) {
        list->setItemIndex(index);
    }
}

void TMainForm::ShowErrorMessageBox(const std::string &message) {
    platform::ShowErrorMessageBox(QString::fromStdString(message));
}

void TMainForm::ShowErrorDialog(const std::string &sentence) {
    platform::ShowErrorDialog(QString::fromStdString(sentence));
}

double TMainForm::Decimal(const QString &text) const {
    return calc::DecimalFromText(Std(text), m_engine.DecimalSeparator());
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
    if (m_openAbout) {
        m_openAbout();
    }
}

void TMainForm::BckGrndImageMouseMove() {
    ShowHint(m_noteHint);
}

void TMainForm::Label15MouseMove() {
    ShowHint(tr(kTableHint));
}

void TMainForm::FreeSpaceEditMouseMove() {
    ShowHint(tr(kFreeSpaceHint));
}

void TMainForm::FreeSpaceEditEnter() {
    ShowHint(tr(kFreeSpaceHint));
}

void TMainForm::GoBtnMouseMove() {
    ShowHint(tr(kGoHint));
}

void TMainForm::BitsPerKiloBoxEnter() {
    ShowHint(tr(kKilobitHint));
    // Both report their own failures.
    CalculateMaxBitrates();
    GoBtn->Click();
}

void TMainForm::GoBtnClick() {
    CalculateBitrate();
    emit Calculated();
}

calc::TextControls TMainForm::Inputs() const {
    calc::TextControls inputs(m_engine.DecimalSeparator());
    for (const calc::ControlInfo &info : calc::kControlNames) {
        if (info.output) {
            continue;
        }
        // The index first: choosing an item also sets its text, which may since have been
        // typed over.
        const int index = ItemIndex(info.control);
        if (index >= 0) {
            inputs.SetItemIndex(info.control, index);
        }
        inputs.SetText(info.control, Text(info.control));
    }
    inputs.ignoreMax = IgnoreMaxChecked();
    return inputs;
}

void TMainForm::contextMenuEvent(QContextMenuEvent *event) {
    QMenu menu(this);
    const QAction *plan = menu.addAction(tr(kPlanSet));
    if (menu.exec(event->globalPos()) == plan) {
        // No files yet: the disc set window asks for them.
        OpenDiscSet({});
    }
}

void TMainForm::TypeBoxChange() {
    if (const calc::MediaType *media = calc::MediaTypeAt(TypeBox->ItemIndex())) {
        // Each write runs its field's change handler before the next one.
        calc::LoadPreset(*this, *media, m_engine.DecimalSeparator());
    }
    GoBtn->Click();
}

void TMainForm::PressGoIf(const std::function<bool()> &accept) {
    try {
        if (accept()) {
            GoBtn->Click();
        }
    } catch (const calc::Exception &) {
    }
}

// The guarded change handlers: a text that is not a number ends them silently.

void TMainForm::DurationEditChange() {
    PressGoIf([this] { return Decimal(DurationEdit->Text()) > 0; });
}

void TMainForm::AudioBoxChange() {
    PressGoIf([this] { return Decimal(AudioBox->Text()) >= 0; });
}

void TMainForm::SizeEditChange() {
    PressGoIf([this] { return Decimal(SizeEdit->Text()) >= 0; });
}

void TMainForm::NumTracksEditChange() {
    PressGoIf([this] { return NumTracksEdit->Value() > 0; });
}

void TMainForm::NumDisksEditChange() {
    PressGoIf([this] { return NumDisksEdit->Value() > 0; });
}

void TMainForm::IgnoreMaxLblClick() {
    IgnoreMaxChkBox->setChecked(!IgnoreMaxChkBox->Checked());
}

void TMainForm::IgnoreMaxChkBoxClick() {
    PressGoIf([] { return true; });
}

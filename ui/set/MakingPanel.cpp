/*
 * Lays out a progress bar, two labels and a row of buttons, turns presses into signals and writes
 * what its owner reports into the widgets. A run is shown by ShowStarted, then ShowStep and
 * ShowTold as it goes, then ShowEnd. No Show method starts or stops any work. ShowStarted stores
 * the folder that OpenFolder later opens, so choosing a folder alone does not change it.
 */
#include "ui/set/MakingPanel.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/Shell.h"
#include "text/Quantity.h"

namespace discplan {

namespace {

// The bar counts in whole numbers, so a share of the run is scaled to thousandths: 0.4567 is shown
// as 456.
constexpr int kSteps = 1000;

QPushButton *Button(const QString &text, const char *name, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QLabel *Label(const char *name, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

}  // namespace

MakingPanel::MakingPanel(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("making"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setRange(0, kSteps);
    m_progress->setValue(0);
    m_progress->setAccessibleName(tr("Making the discs"));
    m_progress->setVisible(false);
    m_step = Label("stepLabel", this);
    m_result = Label("resultLabel", this);
    // Lets the user select a failure's text and copy it.
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_progress);
    layout->addWidget(m_step);
    layout->addWidget(m_result);
    m_make = Button(tr("&Make disc images…"), "makeButton", this);
    m_cancel = Button(tr("&Cancel"), "cancelButton", this);
    m_open = Button(tr("&Open folder"), "openButton", this);
    m_copy = Button(tr("Co&py commands"), "copyButton", this);
    auto *close = Button(tr("C&lose"), "closeButton", this);
    // Before the first run there is nothing to cancel and no folder to open; Make and Copy start
    // enabled until Enable says otherwise.
    m_cancel->setEnabled(false);
    m_open->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_make, m_cancel, m_open, m_copy}) {
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(m_make, &QPushButton::clicked, this, &MakingPanel::ChooseFolder);
    connect(m_cancel, &QPushButton::clicked, this, &MakingPanel::CancelAsked);
    connect(m_open, &QPushButton::clicked, this, &MakingPanel::OpenFolder);
    connect(m_copy, &QPushButton::clicked, this, &MakingPanel::CopyAsked);
    connect(close, &QPushButton::clicked, this, &MakingPanel::CloseAsked);
}

// Open folder is left out on purpose of the caller's choice: it depends only on whether a run has
// set m_folder, and ShowStarted switches it on.
void MakingPanel::Enable(bool make, bool cancel, bool copy) {
    m_make->setEnabled(make);
    m_cancel->setEnabled(cancel);
    m_copy->setEnabled(copy);
}

void MakingPanel::ShowStarted(const QString &folder) {
    m_folder = folder;
    m_progress->setValue(0);
    m_progress->setVisible(true);
    m_result->clear();
    m_step->setText(tr("Starting…"));
    m_open->setEnabled(true);
    // Qt gives no focus to a disabled widget, so Enable must have switched Cancel on before
    // ShowStarted is called.
    m_cancel->setFocus();
}

void MakingPanel::ShowStep(const QString &words, double done) {
    m_step->setText(words);
    // The cast cuts off the fraction, so 0.9999 gives 999 and the bar is full only at 1.
    // QProgressBar ignores a value outside its range.
    m_progress->setValue(static_cast<int>(done * kSteps));
}

void MakingPanel::ShowTold(const QString &sentence) {
    // Replaces the sentence before it; ShowEnd in turn replaces this one.
    m_result->setText(sentence);
}

void MakingPanel::ShowStopping() {
    m_step->setText(tr("Stopping…"));
}

// Builds the result in a fixed order: the failure, a line for each image with its size, then the
// lines read back. With none of these the result label ends up empty.
void MakingPanel::ShowEnd(DiscMaker::Outcome outcome, const QString &failure,
                          const std::vector<handoff::MadeImage> &images,
                          const QStringList &readBack) {
    QStringList lines;
    // A cancel is said once, by the window's own sentence below.
    if (outcome == DiscMaker::Outcome::Failed && !failure.isEmpty()) {
        lines << failure;
    }
    for (const handoff::MadeImage &image : images) {
        // An image of 0 bytes gets no line. One with bytes must name at least one file, since
        // front() of an empty list is undefined.
        if (image.bytes > 0) {
            lines << QString::fromStdString(text::ImageAgainstDisc(image.files.front(), image.bytes,
                                                                   image.discBytes, image.fits)
                                                .Local());
        }
    }
    lines << readBack;
    m_step->setText(outcome == DiscMaker::Outcome::Made ? tr("The disc images are made.")
                    : outcome == DiscMaker::Outcome::Cancelled
                        ? tr("Cancelled. What was finished is kept; making the discs in the "
                             "same folder again goes on from there.")
                        : tr("The disc images could not all be made."));
    m_result->setText(lines.join(QLatin1Char('\n')));
    // After a failure or a cancel the bar stays where the run stopped.
    if (outcome == DiscMaker::Outcome::Made) {
        m_progress->setValue(m_progress->maximum());
    }
}

void MakingPanel::ShowCopied() {
    m_step->setText(
        // TRANSLATORS: 'discplan-discs' is a folder name and stays as it is.
        tr("The commands are on the clipboard. Run with sh, they make the discs in a folder "
           "'discplan-discs' (made if missing) in the folder they are run in."));
}

void MakingPanel::ChooseFolder() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("An empty folder for the disc images"), QString(), QFileDialog::ShowDirsOnly);
    // The dialog returns an empty string when the user dismisses it; then nothing is asked for.
    if (!folder.isEmpty()) {
        emit MakeAsked(folder);
    }
}

void MakingPanel::OpenFolder() {
    if (!m_folder.isEmpty()) {
        platform::OpenUrl(QUrl::fromLocalFile(m_folder).toString());
    }
}

}  // namespace discplan

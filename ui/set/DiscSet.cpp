#include "ui/set/DiscSet.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>

#include "calc/Conversions.h"
#include "calc/Media.h"
#include "handoff/Make.h"
#include "handoff/TvStandard.h"
#include "media/Reader.h"
#include "platform/Dialogs.h"
#include "platform/Drops.h"
#include "platform/Shell.h"
#include "ui/set/DiscMaker.h"
#include "ui/set/DiscPicture.h"

namespace discplan {

namespace {

QString Shown(const std::string &path) {
    return QFileInfo(QFile::decodeName(path.c_str())).fileName();
}

QString Clock(std::int64_t milliseconds) {
    const std::int64_t seconds = (milliseconds + 500) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// A whole number of kbit/s, with the figure the plan gave.
QString Kbps(std::int64_t kbps) {
    // TRANSLATORS: %1 is a whole number of kilobits per second; kbit/s is the unit symbol.
    return DiscSetWindow::tr("%1 kbit/s").arg(kbps);
}

// A made image against its disc: "disc-1.iso: 26.0 MB of 26.2 MB (99.4 %), fits".
QString ImageLine(const handoff::MadeImage &image, const std::string &separator) {
    const QString percent = QString::fromStdString(calc::WithDecimalSeparator(
        QString::number(
            100.0 * static_cast<double>(image.bytes) / static_cast<double>(image.discBytes), 'f', 1)
            .toStdString(),
        separator));
    const QString name = QString::fromStdString(image.files.front());
    const QString size = MegabytesText(image.bytes, separator);
    const QString disc = MegabytesText(image.discBytes, separator);
    // TRANSLATORS: %1 is an image file's name, %2 and %3 sizes such as "4012.3 MB" (the
    // image's and the disc's), %4 a percentage.
    return (image.fits ? DiscSetWindow::tr("%1: %2 of %3 (%4 %), fits")
                       : DiscSetWindow::tr("%1: %2 of %3 (%4 %), does not fit"))
        .arg(name, size, disc, percent);
}

}  // namespace

DiscSetWindow::DiscSetWindow(std::function<std::optional<SetContext>()> context, QWidget *parent)
    : QWidget(parent, Qt::Window), m_context(std::move(context)) {
    confirmStop = [this] {
        return QMessageBox::question(this, windowTitle(),
                                     tr("The discs are still being made. Stop making them and "
                                        "close the window? What was finished is kept."),
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    setWindowTitle(tr("Disc set"));
    setObjectName(QStringLiteral("DiscSetWindow"));
    setAcceptDrops(true);
    Build();
    Replan();
}

DiscSetWindow::~DiscSetWindow() = default;

void DiscSetWindow::Build() {
    auto *layout = new QVBoxLayout(this);
    inputsLabel = new QLabel(this);
    inputsLabel->setWordWrap(true);
    layout->addWidget(inputsLabel);
    layout->addWidget(BuildTitles(), 1);
    layout->addWidget(BuildDiscs(), 4);
    layout->addWidget(BuildMaking());
    resize(sizeHint().expandedTo(
        QSize(fontMetrics().averageCharWidth() * 110, fontMetrics().height() * 56)));
}

QWidget *DiscSetWindow::BuildTitles() {
    auto *box = new QGroupBox(tr("Titles"), this);
    auto *grid = new QGridLayout(box);
    titleList = new QTreeWidget(box);
    titleList->setObjectName(QStringLiteral("titleList"));
    titleList->setHeaderLabels({tr("Title"), tr("Running time"), tr("Audio tracks")});
    titleList->setRootIsDecorated(false);
    titleList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    titleList->setAccessibleName(tr("Titles"));
    titleList->setAcceptDrops(true);
    titleList->viewport()->setAcceptDrops(true);
    titleList->viewport()->installEventFilter(this);
    titleList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    titleList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    titleList->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    grid->addWidget(titleList, 0, 0, 5, 1);
    addButton = new QPushButton(tr("&Add…"), box);
    removeButton = new QPushButton(tr("&Remove"), box);
    upButton = new QPushButton(tr("Move &up"), box);
    downButton = new QPushButton(tr("Move &down"), box);
    int row = 0;
    for (QPushButton *button : {addButton, removeButton, upButton, downButton}) {
        grid->addWidget(button, row++, 1);
    }
    grid->setRowStretch(4, 1);
    connect(addButton, &QPushButton::clicked, this, &DiscSetWindow::AskForFiles);
    connect(removeButton, &QPushButton::clicked, this, &DiscSetWindow::RemoveSelected);
    connect(upButton, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(downButton, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(titleList, &QTreeWidget::itemSelectionChanged, this, &DiscSetWindow::UpdateButtons);
    return box;
}

QLayout *DiscSetWindow::BuildChoices(QWidget *box) {
    auto *choices = new QGridLayout;
    discsChoice = new QRadioButton(tr("&Number of discs:"), box);
    discsBox = new QSpinBox(box);
    discsBox->setRange(1, 999);
    discsBox->setValue(1);
    fewestChoice = new QRadioButton(tr("&Fewest discs for at least:"), box);
    fewestBox = new QSpinBox(box);
    fewestBox->setRange(1, 100000);
    fewestBox->setValue(4000);
    // TRANSLATORS: the unit after a number in a field, with its leading space.
    fewestBox->setSuffix(tr(" kbit/s"));
    // TRANSLATORS: a choice: every disc gets the video bitrate typed beside it, not the plan's.
    ownBitrateCheck = new QCheckBox(tr("&Video bitrate of my own:"), box);
    ownBitrateBox = new QSpinBox(box);
    ownBitrateBox->setRange(1, 100000);
    ownBitrateBox->setValue(5000);
    ownBitrateBox->setSuffix(tr(" kbit/s"));
    ownBitrateBox->setEnabled(false);
    discsChoice->setChecked(true);
    fewestBox->setEnabled(false);
    auto *group = new QButtonGroup(box);
    group->addButton(discsChoice);
    group->addButton(fewestChoice);
    choices->addWidget(discsChoice, 0, 0);
    choices->addWidget(discsBox, 0, 1);
    choices->addWidget(fewestChoice, 1, 0);
    choices->addWidget(fewestBox, 1, 1);
    choices->addWidget(ownBitrateCheck, 2, 0);
    choices->addWidget(ownBitrateBox, 2, 1);
    choices->setColumnStretch(2, 1);
    for (auto [label, field] : {std::pair<QWidget *, QSpinBox *>{discsChoice, discsBox},
                                {fewestChoice, fewestBox},
                                {ownBitrateCheck, ownBitrateBox}}) {
        field->setAccessibleName(
            qobject_cast<QAbstractButton *>(label)->text().remove(QLatin1Char('&')));
    }
    const auto replan = [this] { Replan(); };
    connect(discsChoice, &QRadioButton::toggled, this, [this, replan](bool on) {
        discsBox->setEnabled(on);
        fewestBox->setEnabled(!on);
        replan();
    });
    connect(ownBitrateCheck, &QCheckBox::toggled, this, [this, replan](bool on) {
        ownBitrateBox->setEnabled(on);
        replan();
    });
    for (QSpinBox *field : {discsBox, fewestBox, ownBitrateBox}) {
        connect(field, &QSpinBox::valueChanged, this, replan);
    }
    return choices;
}

QWidget *DiscSetWindow::BuildDiscs() {
    auto *box = new QGroupBox(tr("Discs"), this);
    auto *layout = new QVBoxLayout(box);
    layout->addLayout(BuildChoices(box));
    problemLabel = new QLabel(box);
    problemLabel->setWordWrap(true);
    problemLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(problemLabel);
    layout->addWidget(new DiscLegend(box));
    auto *scroll = new QScrollArea(box);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_discs = new QWidget(scroll);
    m_discsLayout = new QVBoxLayout(m_discs);
    m_discsLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_discs);
    layout->addWidget(scroll, 1);
    return box;
}

QWidget *DiscSetWindow::BuildMaking() {
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    progressBar = new QProgressBar(box);
    progressBar->setRange(0, 1000);
    progressBar->setValue(0);
    progressBar->setAccessibleName(tr("Making the discs"));
    progressBar->setVisible(false);
    stepLabel = new QLabel(box);
    stepLabel->setWordWrap(true);
    resultLabel = new QLabel(box);
    resultLabel->setWordWrap(true);
    resultLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(progressBar);
    layout->addWidget(stepLabel);
    layout->addWidget(resultLabel);
    auto *buttons = new QHBoxLayout;
    makeButton = new QPushButton(tr("&Make disc images…"), box);
    cancelButton = new QPushButton(tr("&Cancel"), box);
    openButton = new QPushButton(tr("&Open folder"), box);
    copyButton = new QPushButton(tr("Co&py commands"), box);
    closeButton = new QPushButton(tr("C&lose"), box);
    cancelButton->setEnabled(false);
    openButton->setEnabled(false);
    buttons->addWidget(makeButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(openButton);
    buttons->addWidget(copyButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    connect(makeButton, &QPushButton::clicked, this, &DiscSetWindow::ChooseFolder);
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        if (m_maker) {
            m_maker->Cancel();
            stepLabel->setText(tr("Stopping…"));
            cancelButton->setEnabled(false);
        }
    });
    connect(openButton, &QPushButton::clicked, this, &DiscSetWindow::OpenFolder);
    connect(copyButton, &QPushButton::clicked, this, &DiscSetWindow::CopyCommands);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    return box;
}

std::vector<SetTitle> DiscSetWindow::Read(const std::vector<std::string> &files) {
    std::vector<SetTitle> read;
    QStringList problems;
    for (const std::string &file : files) {
        try {
            const media::FileInfo info = media::ReadFile(file);
            read.push_back({file, (info.microseconds + 500) / 1000,
                            static_cast<int>(info.audio.size()), info.frameRate});
        } catch (const media::ReadError &failure) {
            problems << QString::fromStdString(failure.Sentence().Local());
        }
    }
    if (!problems.isEmpty()) {
        platform::ShowErrorDialog(tr("These files were left out:") + QStringLiteral("\n\n") +
                                  problems.join(QLatin1Char('\n')));
    }
    return read;
}

void DiscSetWindow::SetFiles(const std::vector<std::string> &files) {
    if (Making()) {
        return;
    }
    m_titles = Read(files);
    ShowTitles();
    Replan();
}

void DiscSetWindow::AddFiles(const std::vector<std::string> &files) {
    if (Making()) {
        return;
    }
    for (SetTitle &title : Read(files)) {
        m_titles.push_back(std::move(title));
    }
    ShowTitles();
    Replan();
}

void DiscSetWindow::ShowTitles() {
    titleList->clear();
    for (const SetTitle &title : m_titles) {
        auto *item = new QTreeWidgetItem(titleList, {Shown(title.path), Clock(title.milliseconds),
                                                     QString::number(title.audioTracks)});
        item->setToolTip(0, QFile::decodeName(title.path.c_str()));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    UpdateButtons();
}

void DiscSetWindow::UpdateButtons() {
    const bool making = Making();
    const QList<QTreeWidgetItem *> selected = titleList->selectedItems();
    int first = titleList->topLevelItemCount();
    int last = -1;
    for (QTreeWidgetItem *item : selected) {
        first = std::min(first, titleList->indexOfTopLevelItem(item));
        last = std::max(last, titleList->indexOfTopLevelItem(item));
    }
    addButton->setEnabled(!making);
    removeButton->setEnabled(!making && !selected.isEmpty());
    upButton->setEnabled(!making && !selected.isEmpty() && first > 0);
    downButton->setEnabled(!making && !selected.isEmpty() &&
                           last < titleList->topLevelItemCount() - 1);
    for (QWidget *control :
         std::initializer_list<QWidget *>{discsChoice, fewestChoice, ownBitrateCheck, titleList}) {
        control->setEnabled(!making);
    }
    discsBox->setEnabled(!making && discsChoice->isChecked());
    fewestBox->setEnabled(!making && fewestChoice->isChecked());
    ownBitrateBox->setEnabled(!making && ownBitrateCheck->isChecked());
    makeButton->setEnabled(!making && m_plan.has_value() && !m_plan->discs.empty() &&
                           std::none_of(m_pictures.begin(), m_pictures.end(),
                                        [](DiscPicture *picture) { return picture->Overflows(); }));
    copyButton->setEnabled(m_plan.has_value() && !m_plan->discs.empty());
    cancelButton->setEnabled(making);
}

void DiscSetWindow::MoveSelected(int by) {
    std::vector<char> chosen(m_titles.size(), 0);
    for (QTreeWidgetItem *item : titleList->selectedItems()) {
        chosen[static_cast<std::size_t>(titleList->indexOfTopLevelItem(item))] = 1;
    }
    const auto n = static_cast<std::ptrdiff_t>(m_titles.size());
    // Each chosen title swaps with its neighbour in the direction asked, nearest the end first.
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const std::ptrdiff_t i = by < 0 ? k : n - 1 - k;
        const std::ptrdiff_t j = i + by;
        const auto ui = static_cast<std::size_t>(i);
        if (chosen[ui] && j >= 0 && j < n && !chosen[static_cast<std::size_t>(j)]) {
            std::swap(m_titles[ui], m_titles[static_cast<std::size_t>(j)]);
            chosen[ui] = false;
            chosen[static_cast<std::size_t>(j)] = true;
        }
    }
    ShowTitles();
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (chosen[i]) {
            titleList->topLevelItem(static_cast<int>(i))->setSelected(true);
            titleList->setCurrentItem(titleList->topLevelItem(static_cast<int>(i)), 0,
                                      QItemSelectionModel::NoUpdate);
        }
    }
    Replan();
}

void DiscSetWindow::RemoveSelected() {
    std::vector<SetTitle> kept;
    int firstRemoved = -1;
    for (std::size_t i = 0; i < m_titles.size(); ++i) {
        if (titleList->topLevelItem(static_cast<int>(i))->isSelected()) {
            firstRemoved = firstRemoved < 0 ? static_cast<int>(i) : firstRemoved;
        } else {
            kept.push_back(m_titles[i]);
        }
    }
    m_titles = std::move(kept);
    ShowTitles();
    if (titleList->topLevelItemCount() > 0 && firstRemoved >= 0) {
        titleList->setCurrentItem(
            titleList->topLevelItem(std::min(firstRemoved, titleList->topLevelItemCount() - 1)));
    }
    Replan();
}

void DiscSetWindow::AskForFiles() {
    const QStringList files = QFileDialog::getOpenFileNames(
        this, tr("Add titles"), QString(),
        // TRANSLATORS: the file dialog's filters: translate the names, keep the patterns.
        tr("Video files (*.mkv *.mp4 *.m4v *.avi *.mpg *.mpeg *.vob *.ts *.m2ts *.mov *.webm "
           "*.wmv *.flv *.ogv);;All files (*)"));
    std::vector<std::string> paths;
    for (const QString &file : files) {
        paths.push_back(QFile::encodeName(file).toStdString());
    }
    if (!paths.empty()) {
        AddFiles(paths);
    }
}

std::vector<handoff::Title> DiscSetWindow::PlannerTitles() const {
    std::vector<handoff::Title> titles;
    for (const SetTitle &title : m_titles) {
        titles.push_back({title.path, title.milliseconds});
    }
    return titles;
}

QString DiscSetWindow::Problem() const {
    return m_problem;
}

std::vector<DiscPicture *> DiscSetWindow::Pictures() const {
    return m_pictures;
}

bool DiscSetWindow::Making() const {
    return m_making;
}

void DiscSetWindow::Replan() {
    if (Making()) {
        m_replanAfterRun = true;
        return;
    }
    m_used = m_context ? m_context() : std::nullopt;
    m_plan.reset();
    m_fitted.reset();
    m_problem.clear();
    ShowInputs();
    if (!m_used) {
        m_problem = tr("The main window's inputs give no plan: mend them there first.");
    } else if (m_titles.empty()) {
        m_problem = tr("Add the titles of the set: drop video files here or press Add.");
    } else {
        const std::vector<handoff::Title> titles = PlannerTitles();
        handoff::SetInputs inputs{m_used->media, m_used->controls, m_used->separator,
                                  handoff::TvStandardOf(m_titles.front().frameRate)};
        try {
            handoff::SetPlan plan =
                discsChoice->isChecked()
                    ? handoff::PlanOnDiscs(titles, inputs, discsBox->value())
                    : handoff::PlanFewestDiscs(titles, inputs, fewestBox->value());
            m_fitted = plan;
            if (ownBitrateCheck->isChecked()) {
                const std::int64_t perKilobit =
                    plan.discs.front().engine.bitsPerKilobit.value_or(1000);
                plan =
                    handoff::AtBitrate(titles, plan, inputs, ownBitrateBox->value() * perKilobit);
            }
            m_plan = std::move(plan);
        } catch (const handoff::SetError &failure) {
            m_problem = QString::fromStdString(failure.Sentence().Local());
        }
    }
    ShowPlan();
}

void DiscSetWindow::ShowInputs() {
    if (!m_used) {
        inputsLabel->setText(tr("From the main window: no plan."));
        return;
    }
    const calc::TextControls &c = m_used->controls;
    const auto text = [&](calc::Control control) {
        return QString::fromStdString(c.Text(control));
    };
    inputsLabel->setText(
        // TRANSLATORS: %1 is the media type (DVD, SVCD...), %2 %3 the disc size and its unit,
        // %4 the number of audio tracks, %5 the audio bitrate, %6 the megabytes kept free.
        tr("From the main window: %1, discs of %2 %3, audio %4 × %5 kbit/s, %6 MB kept free on "
           "each disc")
            .arg(QString::fromLatin1(calc::MediaTypeOf(m_used->media).name),
                 text(calc::Control::SizeEdit), text(calc::Control::SizeBox),
                 text(calc::Control::NumTracksEdit), text(calc::Control::AudioBox),
                 text(calc::Control::FreeSpaceEdit)));
}

void DiscSetWindow::ShowPlan() {
    while (QLayoutItem *item = m_discsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_pictures.clear();
    // A red that reads on a light and on a dark window.
    QPalette warning = problemLabel->palette();
    warning.setColor(QPalette::WindowText, palette().color(QPalette::Window).lightness() < 128
                                               ? QColor(0xff, 0x8a, 0x80)
                                               : QColor(0xb3, 0x26, 0x1e));
    problemLabel->setPalette(warning);
    problemLabel->setText(m_problem);
    problemLabel->setVisible(!m_problem.isEmpty());
    if (m_plan) {
        const std::string &separator = m_used->separator;
        const int count = static_cast<int>(m_plan->discs.size());
        for (int d = 0; d < count; ++d) {
            const handoff::DiscPlan &disc = m_plan->discs[static_cast<std::size_t>(d)];
            QStringList names;
            for (std::size_t index : disc.titles) {
                names << Shown(m_titles[index].path);
            }
            // TRANSLATORS: %1 and %2 are numbers, %3 the disc's titles' file names, %4 its
            // running time (H:MM:SS), %5 its video bitrate such as "5328 kbit/s".
            QString heading = tr("Disc %1 of %2: %3 (%4), video %5")
                                  .arg(d + 1)
                                  .arg(count)
                                  .arg(names.join(QStringLiteral(", ")), Clock(disc.milliseconds),
                                       Kbps(disc.bitrateKbps));
            if (ownBitrateCheck->isChecked() && m_fitted) {
                heading += QStringLiteral(" ") +
                           // TRANSLATORS: after a bitrate the user typed; %1 is the bitrate the
                           // plan would give, such as "5328 kbit/s".
                           tr("(your own; the plan gives %1)")
                               .arg(Kbps(m_fitted->discs[static_cast<std::size_t>(d)].bitrateKbps));
            } else if (disc.loweredByBps > 0) {
                heading += QStringLiteral(" ") +
                           // TRANSLATORS: %1 is a number of bits per second.
                           tr("(lowered by %1 bit/s so that the image fits)")
                               .arg(QString::fromStdString(calc::WholeToText(disc.loweredByBps)));
            }
            auto *label = new QLabel(heading, m_discs);
            label->setWordWrap(true);
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            auto *picture = new DiscPicture(m_discs);
            picture->SetBudget(d + 1, handoff::BudgetOf(disc), separator);
            label->setBuddy(picture);
            m_discsLayout->addWidget(label);
            m_discsLayout->addWidget(picture);
            m_pictures.push_back(picture);
        }
    }
    m_discsLayout->addStretch(1);
    UpdateButtons();
}

std::optional<handoff::DiscJob> DiscSetWindow::Job() const {
    if (!m_plan || !m_used) {
        return std::nullopt;
    }
    return handoff::JobOf(m_used->media, handoff::TvStandardOf(m_titles.front().frameRate),
                          handoff::Codec::Mpeg4, PlannerTitles(), *m_plan);
}

QString DiscSetWindow::Commands() const {
    const std::optional<handoff::DiscJob> job = Job();
    if (!job) {
        return {};
    }
    return QString::fromStdString(
        handoff::ShellScript(handoff::MakeSteps(*job), *job, "discplan-discs"));
}

void DiscSetWindow::CopyCommands() {
    const QString commands = Commands();
    if (commands.isEmpty()) {
        return;
    }
    QApplication::clipboard()->setText(commands);
    stepLabel->setText(
        // TRANSLATORS: 'discplan-discs' is a folder name and stays as it is.
        tr("The commands are on the clipboard. Run with sh, they make the discs in a folder "
           "'discplan-discs' (made if missing) in the folder they are run in."));
}

void DiscSetWindow::ChooseFolder() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("An empty folder for the disc images"), QString(), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty()) {
        MakeIn(folder);
    }
}

void DiscSetWindow::MakeIn(const QString &folder) {
    std::optional<handoff::DiscJob> job = Job();
    if (!job || Making()) {
        return;
    }
    m_folder = folder;
    m_maker = std::make_unique<DiscMaker>(
        std::move(*job), std::filesystem::path(QFile::encodeName(folder).toStdString()));
    connect(m_maker.get(), &DiscMaker::Stepped, this, [this](const QString &words, double done) {
        stepLabel->setText(words);
        progressBar->setValue(static_cast<int>(done * 1000));
    });
    connect(m_maker.get(), &DiscMaker::Told, this,
            [this](const QString &sentence) { resultLabel->setText(sentence); });
    connect(m_maker.get(), &DiscMaker::Ended, this, &DiscSetWindow::ShowTheEnd);
    progressBar->setValue(0);
    progressBar->setVisible(true);
    resultLabel->clear();
    stepLabel->setText(tr("Starting…"));
    openButton->setEnabled(true);
    m_making = true;
    m_maker->Start();
    UpdateButtons();
    cancelButton->setEnabled(true);
    cancelButton->setFocus();
}

void DiscSetWindow::ShowTheEnd(DiscMaker::Outcome outcome, const QString &error,
                               const std::vector<handoff::MadeImage> &images) {
    QStringList lines;
    if (outcome != DiscMaker::Outcome::Made && !error.isEmpty()) {
        lines << error;
    }
    for (const handoff::MadeImage &image : images) {
        if (image.bytes > 0) {
            lines << ImageLine(image, m_used ? m_used->separator : ".");
        }
    }
    stepLabel->setText(outcome == DiscMaker::Outcome::Made ? tr("The disc images are made.")
                       : outcome == DiscMaker::Outcome::Cancelled
                           ? tr("Cancelled. What was finished is kept; making the discs in the "
                                "same folder again goes on from there.")
                           : tr("The disc images could not all be made."));
    resultLabel->setText(lines.join(QLatin1Char('\n')));
    if (outcome == DiscMaker::Outcome::Made) {
        progressBar->setValue(progressBar->maximum());
    }
    MakingFinished();
}

void DiscSetWindow::MakingFinished() {
    m_making = false;
    UpdateButtons();
    cancelButton->setEnabled(false);
    emit MakingEnded();
    if (m_closeAfterRun) {
        m_closeAfterRun = false;
        close();
        return;
    }
    if (m_replanAfterRun) {
        m_replanAfterRun = false;
        Replan();
    }
}

void DiscSetWindow::OpenFolder() {
    if (!m_folder.isEmpty()) {
        platform::OpenUrl(QUrl::fromLocalFile(m_folder).toString());
    }
}

void DiscSetWindow::closeEvent(QCloseEvent *event) {
    if (!Making()) {
        event->accept();
        return;
    }
    event->ignore();
    if (confirmStop() && Making()) {
        m_closeAfterRun = true;
        m_maker->Cancel();
        stepLabel->setText(tr("Stopping…"));
    }
}

void DiscSetWindow::dragEnterEvent(QDragEnterEvent *event) {
    if (!Making() && !platform::LocalFiles(event->mimeData()).empty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void DiscSetWindow::dropEvent(QDropEvent *event) {
    const std::vector<std::string> files = platform::LocalFiles(event->mimeData());
    if (Making() || files.empty()) {
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    AddFiles(files);
}

bool DiscSetWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == titleList->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            dragEnterEvent(static_cast<QDragEnterEvent *>(event));
            return event->isAccepted();
        }
        if (event->type() == QEvent::Drop) {
            dropEvent(static_cast<QDropEvent *>(event));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace discplan

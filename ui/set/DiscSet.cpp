/*
 * Turns the chosen titles and the main window's inputs into a plan, shows each planned disc and
 * runs the making of the images. Replan() takes a fresh context, stores either a plan or a
 * sentence saying why there is none, and has ShowPlan() rebuild the disc widgets from it. The menu
 * preview, the copied commands and MakeIn() all get their job from that stored plan through Job().
 * m_run holds the state they share: while it is not Idle, a replan or a close is only noted there,
 * and RunEnded() carries it out.
 */
#include "ui/set/DiscSet.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QVBoxLayout>

#include <filesystem>
#include <set>

#include "calc/Conversions.h"
#include "calc/Media.h"
#include "handoff/Make.h"
#include "handoff/TvStandard.h"
#include "text/Quantity.h"
#include "ui/set/DiscPicture.h"
#include "ui/set/Failure.h"
#include "ui/set/MakingPanel.h"
#include "ui/set/MenuPreview.h"
#include "ui/set/SetChoices.h"

namespace discplan {

namespace {

// The path is held as raw file-name bytes, so it is decoded the way QFile does before the folder
// is cut off: "/tapes/one.mkv" becomes "one.mkv".
QString Shown(const std::string &path) {
    return QFileInfo(QFile::decodeName(path.c_str())).fileName();
}

QString Kbps(std::int64_t kbps) {
    return QString::fromStdString(text::Kbps(kbps).Local());
}

QLabel *Label(const char *name, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

// The languages of the set's subtitle tracks, each once, in order; an untagged track has none.
std::vector<std::string> SubtitleLanguagesOf(const std::vector<SetTitle> &titles) {
    // The set both drops repeats and sorts: tracks "en", "de", "en" and an untagged one give "de",
    // "en".
    std::set<std::string> languages;
    for (const SetTitle &title : titles) {
        for (const handoff::SubtitleTrack &track : title.title.subtitles) {
            if (track.language) {
                languages.insert(*track.language);
            }
        }
    }
    return {languages.begin(), languages.end()};
}

}  // namespace

DiscSetWindow::DiscSetWindow(std::function<std::optional<SetContext>()> context, QWidget *parent)
    : QWidget(parent, Qt::Window), m_context(std::move(context)) {
    // A public member with a default, so a caller can put its own question in place of the message
    // box. No is the default button, so that a stray Enter does not stop a run.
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
    // Build() comes first: Replan() uses the title list, the choices and the labels without
    // checking them for null. With no titles yet, this first Replan() fills in the sentence shown
    // in place of a plan.
    Build();
    Replan();
}

DiscSetWindow::~DiscSetWindow() = default;

void DiscSetWindow::Build() {
    auto *layout = new QVBoxLayout(this);
    m_inputs = Label("inputsLabel", this);
    layout->addWidget(m_inputs);
    m_titles = new TitleList(this);
    layout->addWidget(m_titles, 1);
    // Spare height is shared 1 to 4 between the title list and the discs. BuildDiscs() also
    // creates m_choices, so it has to run before the connections below.
    layout->addWidget(BuildDiscs(), 4);
    m_making = new MakingPanel(this);
    layout->addWidget(m_making);
    connect(m_titles, &TitleList::Changed, this, &DiscSetWindow::Replan);
    connect(m_choices, &SetChoices::Changed, this, &DiscSetWindow::Replan);
    connect(m_making, &MakingPanel::MakeAsked, this, &DiscSetWindow::MakeIn);
    connect(m_making, &MakingPanel::CancelAsked, this, &DiscSetWindow::Cancel);
    connect(m_making, &MakingPanel::CopyAsked, this, &DiscSetWindow::CopyCommands);
    // Goes through close() and so through closeEvent(), which asks first while a run is on.
    connect(m_making, &MakingPanel::CloseAsked, this, &QWidget::close);
    resize(sizeHint().expandedTo(
        QSize(fontMetrics().averageCharWidth() * 110, fontMetrics().height() * 56)));
}

QWidget *DiscSetWindow::BuildDiscs() {
    auto *box = new QGroupBox(tr("Discs"), this);
    auto *layout = new QVBoxLayout(box);
    m_choices = new SetChoices(box);
    layout->addWidget(m_choices);
    m_problemLabel = Label("problemLabel", box);
    m_problemLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_problemLabel);
    layout->addWidget(new DiscLegend(box));
    auto *scroll = new QScrollArea(box);
    // Lets the scroll area stretch its contents to its own width, so that the disc bars widen with
    // the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_discs = new QWidget(scroll);
    m_discs->setObjectName(QStringLiteral("discs"));
    m_discsLayout = new QVBoxLayout(m_discs);
    m_discsLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_discs);
    auto *row = new QHBoxLayout;
    row->addWidget(scroll, 1);
    // Beside the scroll area and not in it, so the menu stays in view while the discs scroll.
    // Hidden until ShowMenu() finds a DVD job.
    m_preview = new MenuPreview(box);
    m_preview->setVisible(false);
    row->addWidget(m_preview, 0, Qt::AlignTop);
    layout->addLayout(row, 1);
    return box;
}

void DiscSetWindow::SetFiles(const std::vector<std::string> &files) {
    m_titles->SetFiles(files);
}

void DiscSetWindow::AddFiles(const std::vector<std::string> &files) {
    m_titles->AddFiles(files);
}

void DiscSetWindow::AskForFiles() {
    m_titles->AskForFiles();
}

const std::vector<SetTitle> &DiscSetWindow::Titles() const {
    return m_titles->Titles();
}

const QString &DiscSetWindow::Folder() const {
    return m_making->Folder();
}

// Keeps the order of Titles(): ShowDisc() uses the title indices of a plan made from this list to
// look up file names there.
std::vector<handoff::Title> DiscSetWindow::PlannerTitles() const {
    std::vector<handoff::Title> titles;
    for (const SetTitle &title : Titles()) {
        titles.push_back(title.title);
    }
    return titles;
}

// Needs m_used and at least one title, as both are read unchecked; Replan() tests for them first,
// and Job() asks for a plan. The first title's frame rate sets the TV standard for the whole set.
// m_used dates from the last Replan(), while the choices are read as they stand now.
handoff::SetInputs DiscSetWindow::PlannerInputs() const {
    handoff::SetInputs inputs{m_used->media, m_used->controls, m_used->separator,
                              handoff::TvStandardOf(Titles().front().frameRate)};
    inputs.menu = m_choices->Menu();
    inputs.chapterMinutes = m_choices->ChapterMinutes();
    inputs.subtitles = m_choices->Subtitles();
    inputs.burn = m_choices->Burn();
    return inputs;
}

void DiscSetWindow::Replan() {
    switch (m_run) {
        case Run::Idle:
            break;
        case Run::Making:
            m_run = Run::MakingThenReplan;
            return;
        case Run::Stopping:
            m_run = Run::StoppingThenReplan;
            return;
        // The three remaining states already end in a replan, so there is nothing to add.
        default:
            return;
    }
    // Old results are dropped before anything can fail, so a problem never stands beside a stale
    // plan.
    m_used = m_context ? m_context() : std::nullopt;
    m_plan.reset();
    m_fitted.reset();
    m_problem.clear();
    // The choices learn of the titles and the decimal symbol before their values are read for the
    // plan below.
    m_choices->ShowTitles(Titles().size(), SubtitleLanguagesOf(Titles()));
    if (m_used) {
        m_choices->SetDecimalSymbol(m_used->separator);
    }
    ShowInputs();
    if (!m_used) {
        m_problem = tr("The main window's inputs give no plan: mend them there first.");
    } else if (Titles().empty()) {
        m_problem = tr("Add the titles of the set: drop video files here or press Add.");
    } else {
        const std::vector<handoff::Title> titles = PlannerTitles();
        const handoff::SetInputs inputs = PlannerInputs();
        try {
            // A fixed number of discs takes precedence; the lowest bitrate from the choices is
            // read only when the number is left open.
            const std::optional<int> discs = m_choices->Discs();
            handoff::SetPlan plan =
                discs ? handoff::PlanOnDiscs(titles, inputs, *discs)
                      : handoff::PlanFewestDiscs(titles, inputs, m_choices->FewestKbps());
            // Copied before the user's bitrate replaces the plan, so ShowDisc() can still name the
            // bitrate the plan would give.
            m_fitted = plan;
            if (const std::optional<int> own = m_choices->OwnKbps()) {
                // The typed figure is in kilobits and AtBitrate() is given bits: 5000 becomes
                // 5,000,000 where the engine states no size of its own for a kilobit. The 64-bit
                // factor makes the product 64 bits wide too.
                const std::int64_t perKilobit =
                    plan.discs.front().engine.bitsPerKilobit.value_or(1000);
                plan = handoff::AtBitrate(titles, plan, inputs, *own * perKilobit);
            }
            // Reached only if nothing above threw. When AtBitrate() throws a SetError, m_fitted
            // stays set but m_plan is empty, and no disc is drawn.
            m_plan = std::move(plan);
        } catch (const handoff::SetError &failure) {
            m_problem = QString::fromStdString(failure.Sentence().Local());
        }
    }
    ShowPlan();
}

void DiscSetWindow::ShowInputs() {
    if (!m_used) {
        m_inputs->setText(tr("From the main window: no plan."));
        return;
    }
    const calc::TextControls &c = m_used->controls;
    const auto text = [&](calc::Control control) {
        return QString::fromStdString(c.Text(control));
    };
    m_inputs->setText(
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
    // takeAt() hands over the layout item but not its widget, so both are deleted. The stretch at
    // the end has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_discsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These pointers went stale with the widgets above and must go before UpdateControls() reads
    // them.
    m_pictures.clear();
    // A red that reads on a light and on a dark window.
    QPalette warning = m_problemLabel->palette();
    // Lightness runs from 0 to 255: a window at 50 gets the pale red, one at 240 the dark red.
    warning.setColor(QPalette::WindowText, palette().color(QPalette::Window).lightness() < 128
                                               ? QColor(0xff, 0x8a, 0x80)
                                               : QColor(0xb3, 0x26, 0x1e));
    m_problemLabel->setPalette(warning);
    m_problemLabel->setText(m_problem);
    m_problemLabel->setVisible(!m_problem.isEmpty());
    if (m_plan) {
        for (int d = 0; d < static_cast<int>(m_plan->discs.size()); ++d) {
            ShowDisc(d);
        }
    }
    // Takes up the height left over, so that a few discs stay at the top and are not spread out.
    m_discsLayout->addStretch(1);
    ShowMenu();
    // Comes last, because it asks the new pictures whether a disc overflows.
    UpdateControls();
}

// The first disc's menu, drawn again only when its words or its standard changed.
void DiscSetWindow::ShowMenu() {
    const std::optional<handoff::DiscJob> job = Job();
    if (!job || job->media != calc::MediaId::DVD) {
        m_preview->setVisible(false);
        // Every key built below has at least one character, so an empty one makes the preview draw
        // again when a DVD job returns.
        m_previewed.clear();
        return;
    }
    const handoff::DvdDisc disc = handoff::DvdDiscOf(*job, 1);
    std::string key = disc.menu && disc.menu->tv == handoff::TvStandard::Ntsc ? "N" : "P";
    if (disc.menu) {
        for (const handoff::MenuPage &page : disc.menu->pages) {
            for (const handoff::MenuButton &button : page.buttons) {
                // The null character keeps the labels apart: "1", "12" and "11", "2" would
                // otherwise give the same key.
                key += '\0' + button.label;
            }
        }
    } else {
        key = "-";
    }
    m_preview->setVisible(true);
    if (key != m_previewed) {
        m_previewed = key;
        m_preview->Show(disc.menu);
    }
}

// A disc's heading (its titles, running time and bitrate) over its picture.
void DiscSetWindow::ShowDisc(int index) {
    const auto d = static_cast<std::size_t>(index);
    const handoff::DiscPlan &disc = m_plan->discs[d];
    QStringList names;
    for (std::size_t title : disc.titles) {
        names << Shown(Titles()[title].path);
    }
    // TRANSLATORS: %1 and %2 are numbers, %3 the disc's titles' file names, %4 its
    // running time (H:MM:SS), %5 its video bitrate such as "5328 kbit/s".
    QString heading =
        tr("Disc %1 of %2: %3 (%4), video %5")
            .arg(index + 1)
            .arg(static_cast<int>(m_plan->discs.size()))
            .arg(names.join(QStringLiteral(", ")),
                 QString::fromStdString(text::Clock(text::Milliseconds(disc.milliseconds)).Local()),
                 Kbps(disc.bitrateKbps));
    // The fitted plan is read at the same index, so this relies on AtBitrate() giving no more
    // discs than the plan it was handed.
    if (m_choices->OwnKbps() && m_fitted) {
        heading += QStringLiteral(" ") +
                   // TRANSLATORS: after a bitrate the user typed; %1 is the bitrate the
                   // plan would give, such as "5328 kbit/s".
                   tr("(your own; the plan gives %1)").arg(Kbps(m_fitted->discs[d].bitrateKbps));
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
    picture->SetBudget(index + 1, handoff::BudgetOf(disc));
    label->setBuddy(picture);
    m_discsLayout->addWidget(label);
    m_discsLayout->addWidget(picture);
    m_pictures.push_back(picture);
}

// Locks the titles and choices for the whole run, stopping included. With no pictures none_of is
// true, so whether there is a plan is tested separately. The second argument to Enable() is true
// in just the two states from which Cancel() acts.
void DiscSetWindow::UpdateControls() {
    const bool idle = m_run == Run::Idle;
    const bool planned = m_plan.has_value() && !m_plan->discs.empty();
    const bool fits = std::none_of(m_pictures.begin(), m_pictures.end(),
                                   [](DiscPicture *picture) { return picture->Overflows(); });
    m_titles->SetLocked(!idle);
    m_choices->SetLocked(!idle);
    m_making->Enable(idle && planned && fits,
                     m_run == Run::Making || m_run == Run::MakingThenReplan, planned);
}

// Empty without a plan; its callers take that as having nothing to preview, copy or make.
std::optional<handoff::DiscJob> DiscSetWindow::Job() const {
    if (!m_plan || !m_used) {
        return std::nullopt;
    }
    return handoff::JobOf(PlannerInputs(), handoff::Codec::Mpeg4, PlannerTitles(), *m_plan);
}

QString DiscSetWindow::Commands() const {
    std::optional<handoff::DiscJob> job = Job();
    if (!job) {
        return {};
    }
    // Set before the calls below, as the steps and the script are both built from this job.
    job->printed = true;
    return QString::fromStdString(
        handoff::ShellScript(handoff::MakeSteps(*job), *job, "discplan-discs"));
}

void DiscSetWindow::CopyCommands() {
    const QString commands = Commands();
    if (commands.isEmpty()) {
        return;
    }
    QApplication::clipboard()->setText(commands);
    m_making->ShowCopied();
}

void DiscSetWindow::MakeIn(const QString &folder) {
    std::optional<handoff::DiscJob> job = Job();
    if (!job || Making()) {
        return;
    }
    // The state changes and the controls lock before the maker exists, so a Replan() from here on
    // waits for the end of the run.
    m_run = Run::Making;
    UpdateControls();
    m_making->ShowStarted(folder);
    try {
        // Replaces the maker of an earlier run, which RunEnded() leaves in place. If the
        // constructor throws, the assignment does not happen and m_maker keeps its old value.
        m_maker = std::make_unique<DiscMaker>(
            std::move(*job), std::filesystem::path(QFile::encodeName(folder).toStdString()));
    } catch (const std::exception &failure) {
        // Nothing ran: the run ends where it began.
        RunEnded(DiscMaker::Outcome::Failed, FailureText(failure), {}, {});
        return;
    }
    // Connected before Start(), so that no early signal is missed.
    connect(m_maker.get(), &DiscMaker::Stepped, m_making, &MakingPanel::ShowStep);
    connect(m_maker.get(), &DiscMaker::Told, m_making, &MakingPanel::ShowTold);
    connect(m_maker.get(), &DiscMaker::Ended, this, &DiscSetWindow::RunEnded);
    m_maker->Start();
}

void DiscSetWindow::Cancel() {
    if (m_run != Run::Making && m_run != Run::MakingThenReplan) {
        return;
    }
    // Keeps a waiting replan: MakingThenReplan becomes StoppingThenReplan. The run is not over
    // until RunEnded() is called.
    m_run = m_run == Run::Making ? Run::Stopping : Run::StoppingThenReplan;
    m_maker->Cancel();
    m_making->ShowStopping();
    UpdateControls();
}

void DiscSetWindow::RunEnded(DiscMaker::Outcome outcome, const QString &failure,
                             const std::vector<handoff::MadeImage> &images,
                             const QStringList &readBack) {
    // Remembered because m_run must be Idle before the steps below: otherwise UpdateControls()
    // would keep the lists locked, Replan() would only postpone itself and close() would be
    // refused.
    const Run ended = m_run;
    m_run = Run::Idle;
    m_making->ShowEnd(outcome, failure, images, readBack);
    UpdateControls();
    // Sent before any replan, so that receivers called directly still see the plan the discs were
    // made from.
    emit MakingEnded();
    if (ended == Run::MakingThenReplan || ended == Run::StoppingThenReplan ||
        ended == Run::StoppingThenClose) {
        Replan();
    }
    if (ended == Run::StoppingThenClose) {
        close();
    }
}

void DiscSetWindow::closeEvent(QCloseEvent *event) {
    if (!Making()) {
        event->accept();
        return;
    }
    // Refused for now whatever the answer; after a yes, RunEnded() calls close() again, and by
    // then Making() is false.
    event->ignore();
    // The message box runs its own event loop, so the run may end while the question is open.
    // Without the second check m_run would wait for an end that has already passed, and the window
    // would count as making from then on.
    if (confirmStop() && Making()) {
        // May overwrite a state with a replan waiting; nothing is lost, since RunEnded() also
        // replans before it closes.
        m_run = Run::StoppingThenClose;
        m_maker->Cancel();
        m_making->ShowStopping();
        UpdateControls();
    }
}

void DiscSetWindow::dragEnterEvent(QDragEnterEvent *event) {
    if (!m_titles->Takes(event->mimeData()).empty()) {
        // Always a copy, even if the source proposes a move, so that a file manager does not
        // remove the user's videos after the drop.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void DiscSetWindow::dropEvent(QDropEvent *event) {
    const std::vector<std::string> files = m_titles->Takes(event->mimeData());
    if (files.empty()) {
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    m_titles->AddFiles(files);
}

}  // namespace discplan

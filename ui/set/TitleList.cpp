/*
 * Holds the set's titles in m_titles and draws them as rows of a tree, one row per title in the
 * same order. Files come from SetFiles, from the file dialog or from a drop, and all of them pass
 * through Read. Each change follows the same path: alter m_titles, rebuild the rows with
 * ShowTitles, put back a selection where one is wanted, then emit Changed. Moving and removing
 * read the tree's selection by row number, so rows and m_titles must match whenever the user can
 * act. Locking refuses new files and disables the tree and the buttons.
 */
#include "ui/set/TitleList.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

#include "handoff/SourceTitle.h"
#include "media/Reader.h"
#include "platform/Dialogs.h"
#include "platform/Drops.h"
#include "text/Quantity.h"

namespace discplan {

namespace {

// Paths are kept as bytes in the system's file name encoding, so they go through decodeName here,
// the reverse of the encodeName in AskForFiles.
QString Shown(const std::string &path) {
    return QFileInfo(QFile::decodeName(path.c_str())).fileName();
}

QPushButton *Button(const QString &text, const char *name, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// An empty code counts the same as no code at all.
QString Language(const std::optional<std::string> &code) {
    // TRANSLATORS: in the list of a title's audio or subtitle languages, a track whose file
    // names no language.
    return code && !code->empty() ? QString::fromStdString(*code)
                                  : QCoreApplication::translate("discplan::TitleList", "unknown");
}

QString Clock(std::int64_t milliseconds) {
    return QString::fromStdString(text::Clock(text::Milliseconds(milliseconds)).Local());
}

}  // namespace

QString AudioText(const handoff::Title &title) {
    QStringList languages;
    // A title with no audio list and one with an empty list both end as "none". value_or returns a
    // temporary vector, which the loop keeps alive until it ends.
    for (const handoff::TitleAudio &audio :
         title.audio.value_or(std::vector<handoff::TitleAudio>{})) {
        languages << Language(audio.language);
    }
    // TRANSLATORS: a title without audio tracks (or without subtitles).
    return languages.isEmpty() ? QCoreApplication::translate("discplan::TitleList", "none")
                               : languages.join(QStringLiteral(", "));
}

QString SubtitleText(const handoff::Title &title) {
    QStringList languages;
    for (const handoff::SubtitleTrack &track : title.subtitles) {
        // A forced track in "de" gives "de (forced)", and one without a language gives "unknown
        // (forced)".
        languages << (track.forced
                          // TRANSLATORS: a subtitle track shown even when subtitles are off
                          // (foreign-language lines); %1 is its language, such as "de".
                          ? QCoreApplication::translate("discplan::TitleList", "%1 (forced)")
                                .arg(Language(track.language))
                          : Language(track.language));
    }
    return languages.isEmpty() ? QCoreApplication::translate("discplan::TitleList", "none")
                               : languages.join(QStringLiteral(", "));
}

TitleList::TitleList(QWidget *parent) : QGroupBox(tr("Titles"), parent) {
    setObjectName(QStringLiteral("titles"));
    auto *grid = new QGridLayout(this);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("titleList"));
    // ShowTitles fills the columns in this order and addresses them by number: 0 is the title, 1
    // the running time.
    m_tree->setHeaderLabels({tr("Title"), tr("Running time"), tr("Audio"), tr("Subtitles")});
    m_tree->setRootIsDecorated(false);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setAccessibleName(tr("Titles"));
    m_tree->setAcceptDrops(true);
    m_tree->viewport()->setAcceptDrops(true);
    // Drag and drop events of a scrolling view arrive at its viewport, not at the tree itself, so
    // the filter has to sit there to see them before the tree does.
    m_tree->viewport()->installEventFilter(this);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_tree->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_tree->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    grid->addWidget(m_tree, 0, 0, 5, 1);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("titleNote"));
    m_note->setWordWrap(true);
    m_note->setVisible(false);
    grid->addWidget(m_note, 5, 0, 1, 2);
    m_add = Button(tr("&Add…"), "addButton", this);
    m_remove = Button(tr("&Remove"), "removeButton", this);
    m_up = Button(tr("Move &up"), "upButton", this);
    m_down = Button(tr("Move &down"), "downButton", this);
    int row = 0;
    for (QPushButton *button : {m_add, m_remove, m_up, m_down}) {
        grid->addWidget(button, row++, 1);
    }
    // The tree spans rows 0 to 4 and the buttons fill rows 0 to 3 beside it. Row 4 has no button
    // and takes the spare height, which keeps the buttons together at the top.
    grid->setRowStretch(4, 1);
    connect(m_add, &QPushButton::clicked, this, &TitleList::AskForFiles);
    connect(m_remove, &QPushButton::clicked, this, &TitleList::RemoveSelected);
    connect(m_up, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &TitleList::UpdateButtons);
    UpdateButtons();
}

std::vector<SetTitle> TitleList::Read(const std::vector<std::string> &files) {
    std::vector<SetTitle> read;
    QStringList problems;
    for (const std::string &file : files) {
        // The try is inside the loop, so one unreadable file adds a line to problems and the
        // remaining files are still read, in the order given.
        try {
            const media::FileInfo info = media::ReadFile(file);
            // The braces below are evaluated from left to right, so title.milliseconds is read
            // before title is moved from. Keep the move last.
            handoff::Title title = handoff::TitleOf(info, file);
            read.push_back({file, title.milliseconds, static_cast<int>(info.audio.size()),
                            info.frameRate, std::move(title)});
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

void TitleList::SetFiles(const std::vector<std::string> &files) {
    if (m_locked) {
        return;
    }
    // This replaces the whole list even when no file could be read, which leaves it empty.
    m_titles = Read(files);
    ShowTitles();
    emit Changed();
}

void TitleList::AddFiles(const std::vector<std::string> &files) {
    if (m_locked) {
        return;
    }
    // The new titles go at the end in the order given. Paths are not compared, so a file added
    // twice appears as two titles.
    for (SetTitle &title : Read(files)) {
        m_titles.push_back(std::move(title));
    }
    ShowTitles();
    emit Changed();
}

void TitleList::AskForFiles() {
    const QStringList files = QFileDialog::getOpenFileNames(
        this, tr("Add titles"), QString(),
        // TRANSLATORS: the file dialog's filters: translate the names, keep the patterns.
        tr("Video files (*.mkv *.mp4 *.m4v *.avi *.mpg *.mpeg *.vob *.ts *.m2ts *.mov *.webm "
           "*.wmv *.flv *.ogv);;All files (*)"));
    std::vector<std::string> paths;
    for (const QString &file : files) {
        paths.push_back(QFile::encodeName(file).toStdString());
    }
    // A cancelled dialog gives no paths. Stopping here avoids a rebuild, which would lose the
    // selection, and a Changed signal with nothing changed.
    if (!paths.empty()) {
        AddFiles(paths);
    }
}

void TitleList::SetLocked(bool locked) {
    // Set before UpdateButtons, which reads it to decide what to enable.
    m_locked = locked;
    m_tree->setEnabled(!locked);
    UpdateButtons();
}

// An empty result means either that the list is locked or that the drag brings no local files;
// eventFilter treats both alike.
std::vector<std::string> TitleList::Takes(const QMimeData *data) const {
    return m_locked ? std::vector<std::string>{} : platform::LocalFiles(data);
}

void TitleList::ShowTitles() {
    // Deletes the items, so the selection is gone and item pointers taken earlier are dangling.
    // Callers must read the selection before they call ShowTitles.
    m_tree->clear();
    for (const SetTitle &title : m_titles) {
        auto *item =
            new QTreeWidgetItem(m_tree, {Shown(title.path), Clock(title.milliseconds),
                                         AudioText(title.title), SubtitleText(title.title)});
        item->setToolTip(0, QFile::decodeName(title.path.c_str()));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        if (title.title.longerTrackMs) {
            // TRANSLATORS: a tooltip on a title's running time; %1 is the time (H:MM:SS) to
            // which one of its audio or subtitle tracks runs, past the end of the picture.
            item->setToolTip(1, tr("A track runs on to %1, past the picture: the picture's "
                                   "running time is planned.")
                                    .arg(Clock(*title.title.longerTrackMs)));
        }
    }
    ShowNote();
    UpdateButtons();
}

// The titles whose container runs longer than their picture, said under the list too, since a
// tooltip is easy to miss.
void TitleList::ShowNote() {
    QStringList lines;
    for (const SetTitle &title : m_titles) {
        if (title.title.longerTrackMs) {
            // TRANSLATORS: %1 is a title's file name, %2 the time (H:MM:SS) to which one of its
            // audio or subtitle tracks runs, %3 the picture's own running time, which is what
            // is planned and made.
            lines << tr("%1: a track runs on to %2, past the picture; the picture's %3 is planned.")
                         .arg(Shown(title.path), Clock(*title.title.longerTrackMs),
                              Clock(title.milliseconds));
        }
    }
    m_note->setText(lines.join(QLatin1Char('\n')));
    m_note->setVisible(!lines.isEmpty());
}

void TitleList::UpdateButtons() {
    const QList<QTreeWidgetItem *> selected = m_tree->selectedItems();
    // These start values lie outside the rows, so the first selected row replaces both. With rows
    // 0 and 2 of four selected, first is 0 and last is 2: Move up is off, Move down is on.
    int first = m_tree->topLevelItemCount();
    int last = -1;
    for (QTreeWidgetItem *item : selected) {
        first = std::min(first, m_tree->indexOfTopLevelItem(item));
        last = std::max(last, m_tree->indexOfTopLevelItem(item));
    }
    const bool some = !m_locked && !selected.isEmpty();
    m_add->setEnabled(!m_locked);
    m_remove->setEnabled(some);
    m_up->setEnabled(some && first > 0);
    m_down->setEnabled(some && last < m_tree->topLevelItemCount() - 1);
}

// Takes -1 for up or 1 for down. It does not test m_locked itself: it is called from the two move
// buttons, which UpdateButtons disables while locked.
void TitleList::MoveSelected(int by) {
    std::vector<char> chosen(m_titles.size(), 0);
    for (QTreeWidgetItem *item : m_tree->selectedItems()) {
        chosen[static_cast<std::size_t>(m_tree->indexOfTopLevelItem(item))] = 1;
    }
    const auto n = static_cast<std::ptrdiff_t>(m_titles.size());
    // Each chosen title swaps with its neighbour in the direction asked, nearest the end first.
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        // Moving B and C up in A B C D: B swaps with A, giving B A C D, then C swaps with A,
        // giving B C A D. In the other order C would find the chosen B in its way and stay behind.
        const std::ptrdiff_t i = by < 0 ? k : n - 1 - k;
        const std::ptrdiff_t j = i + by;
        const auto ui = static_cast<std::size_t>(i);
        // A chosen title at the end of the list stays put, and a chosen one next to it does not
        // jump over it, so chosen titles keep their order among themselves.
        if (chosen[ui] && j >= 0 && j < n && !chosen[static_cast<std::size_t>(j)]) {
            std::swap(m_titles[ui], m_titles[static_cast<std::size_t>(j)]);
            // The marks travel with the titles, so afterwards chosen names the new rows for
            // SelectRows.
            chosen[ui] = false;
            chosen[static_cast<std::size_t>(j)] = true;
        }
    }
    ShowTitles();
    SelectRows(chosen);
    emit Changed();
}

// The moved titles stay chosen, so that they can be moved on.
void TitleList::SelectRows(const std::vector<char> &chosen) {
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (chosen[i]) {
            QTreeWidgetItem *item = m_tree->topLevelItem(static_cast<int>(i));
            item->setSelected(true);
            // NoUpdate moves only the current item. Without it, making a row current would clear
            // the rows selected so far.
            m_tree->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        }
    }
}

void TitleList::RemoveSelected() {
    std::vector<SetTitle> kept;
    int firstRemoved = -1;
    for (std::size_t i = 0; i < m_titles.size(); ++i) {
        // Row i is taken to be title i, which holds because the tree is not rebuilt until m_titles
        // has its new content.
        if (m_tree->topLevelItem(static_cast<int>(i))->isSelected()) {
            firstRemoved = firstRemoved < 0 ? static_cast<int>(i) : firstRemoved;
        } else {
            kept.push_back(m_titles[i]);
        }
    }
    m_titles = std::move(kept);
    ShowTitles();
    // The row that moves into the first gap becomes current. Removing rows 1 and 3 of five makes
    // row 1 current, formerly row 2; removing the last of five gives min(4, 3), the new last row.
    // An emptied list has no row to choose.
    if (m_tree->topLevelItemCount() > 0 && firstRemoved >= 0) {
        m_tree->setCurrentItem(
            m_tree->topLevelItem(std::min(firstRemoved, m_tree->topLevelItemCount() - 1)));
    }
    emit Changed();
}

// Files dropped on the list join the set, as files dropped anywhere on the window do.
bool TitleList::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_tree->viewport()) {
        return QGroupBox::eventFilter(watched, event);
    }
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!Takes(drag->mimeData()).empty()) {
            // Copy tells the source of the drag that its files stay where they are; a move could
            // lead it to delete them.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        }
        // True ends the event here, while false lets it go on to the tree.
        return drag->isAccepted();
    }
    if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const std::vector<std::string> files = Takes(drop->mimeData());
        if (!files.empty()) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            AddFiles(files);
        }
        // The drop ends here even when no file was taken, so the tree's own drop handling never
        // runs.
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

}  // namespace discplan

#pragma once

// The titles of a disc set, in their order: read from the files given, dropped or chosen with
// the system's dialog, and moved or removed by the user. It says when the titles changed; while
// discs are being made it is locked and takes no files.

#include <QGroupBox>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "handoff/Title.h"

class QLabel;
class QMimeData;
class QPushButton;
class QTreeWidget;

namespace discplan {

// A title of the set as read from its file.
struct SetTitle {
    std::string path;  // as the system names it
    std::int64_t milliseconds = 0;
    int audioTracks = 0;
    std::optional<double> frameRate;
    // What the planner and the steps take: shape, audio and subtitle languages, chapters.
    handoff::Title title;
};

// A title's audio languages as the list shows them ("de, en"; "none" for a silent title), and
// its subtitle tracks ("en, de (forced)").
QString AudioText(const handoff::Title &title);
QString SubtitleText(const handoff::Title &title);

class TitleList : public QGroupBox {
    Q_OBJECT

  public:
    explicit TitleList(QWidget *parent = nullptr);

    // Reads the files and makes them the titles (Set) or adds them after the titles there. A
    // file that cannot be read is named in a message and left out. Nothing while locked.
    void SetFiles(const std::vector<std::string> &files);
    void AddFiles(const std::vector<std::string> &files);
    // Asks for files with the system's dialog and adds them.
    void AskForFiles();

    const std::vector<SetTitle> &Titles() const { return m_titles; }

    void SetLocked(bool locked);
    bool Locked() const { return m_locked; }
    // The local files a drag brings, when the list takes them now; none otherwise.
    std::vector<std::string> Takes(const QMimeData *data) const;

  signals:
    void Changed();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    std::vector<SetTitle> Read(const std::vector<std::string> &files);
    void ShowTitles();
    void ShowNote();
    void UpdateButtons();
    void MoveSelected(int by);
    void RemoveSelected();
    void SelectRows(const std::vector<char> &chosen);

    std::vector<SetTitle> m_titles;
    bool m_locked = false;
    QTreeWidget *m_tree = nullptr;
    QLabel *m_note = nullptr;  // the titles whose tracks run past the picture
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_up = nullptr;
    QPushButton *m_down = nullptr;
};

}  // namespace discplan

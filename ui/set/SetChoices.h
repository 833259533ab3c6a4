#pragma once

// How a set is split: onto a number of discs, or onto the fewest discs that give each at least
// a bitrate; and optionally every disc at a video bitrate of the user's own. What the discs
// hold besides the pictures: a title menu, chapter marks, the subtitle languages kept and one
// burned into the picture. It says when a choice changed; while discs are being made it is
// locked.

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "handoff/SubtitleChoice.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QListWidget;
class QRadioButton;
class QSpinBox;

namespace discplan {

class SetChoices : public QWidget {
    Q_OBJECT

  public:
    explicit SetChoices(QWidget *parent = nullptr);

    // The number of discs asked for; none when the fewest discs are asked for.
    std::optional<int> Discs() const;
    // The least bitrate of the fewest discs, in kbit/s.
    int FewestKbps() const;
    // The video bitrate of the user's own, in kbit/s, when chosen.
    std::optional<int> OwnKbps() const;

    // Whether the discs get a title menu (a selection list on an SVCD), once the user chose it
    // for the whole set; until then none: a disc of more than one title gets one, as the
    // command line does without --menu or --no-menu.
    std::optional<bool> Menu() const;
    // Minutes between chapter marks once the user set them (0: none); none until then, so
    // that the sources' own chapters are kept.
    std::optional<double> ChapterMinutes() const;
    // The subtitle languages kept, and the one drawn into the picture.
    handoff::SubtitleLanguages Subtitles() const;
    std::optional<std::string> Burn() const;

    // The set's titles changed: the menu follows their number until the user chose, and the
    // subtitle choices offer their languages (two-letter codes), a new one kept.
    void ShowTitles(std::size_t titles, const std::vector<std::string> &languages);
    // The decimal symbol of the minutes between chapters.
    void SetDecimalSymbol(const std::string &separator);

    void SetLocked(bool locked);

  signals:
    void Changed();

  private:
    void BuildSplit(QGridLayout *grid);
    void BuildContents(QGridLayout *grid);
    void UpdateFields();

    QRadioButton *m_discsChoice = nullptr;
    QSpinBox *m_discs = nullptr;
    QRadioButton *m_fewestChoice = nullptr;
    QSpinBox *m_fewest = nullptr;
    QCheckBox *m_ownChoice = nullptr;
    QSpinBox *m_own = nullptr;
    QCheckBox *m_menu = nullptr;
    QDoubleSpinBox *m_chapters = nullptr;
    QListWidget *m_subtitles = nullptr;
    QComboBox *m_burn = nullptr;
    bool m_menuChosen = false;      // the user set the menu: it no longer follows the titles
    bool m_chaptersChosen = false;  // the user set the minutes
    bool m_locked = false;
};

}  // namespace discplan

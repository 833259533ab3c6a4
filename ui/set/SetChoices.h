#pragma once

// How a set is split: onto a number of discs, or onto the fewest discs that give each at least
// a bitrate; and optionally every disc at a video bitrate of the user's own. It says when a
// choice changed; while discs are being made it is locked.

#include <QWidget>

#include <optional>

class QCheckBox;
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

    void SetLocked(bool locked);

  signals:
    void Changed();

  private:
    void UpdateFields();

    QRadioButton *m_discsChoice = nullptr;
    QSpinBox *m_discs = nullptr;
    QRadioButton *m_fewestChoice = nullptr;
    QSpinBox *m_fewest = nullptr;
    QCheckBox *m_ownChoice = nullptr;
    QSpinBox *m_own = nullptr;
    bool m_locked = false;
};

}  // namespace discplan

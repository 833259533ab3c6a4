#pragma once

// The making of a set's discs as the window shows it: Make disc images…, Cancel, Open folder,
// Copy commands and Close, the progress bar, the step running now and the result. It asks by
// signals and shows what it is told; the window decides what may be done.

#include <QString>
#include <QWidget>

#include <vector>

#include "handoff/Make.h"
#include "ui/set/DiscMaker.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace discplan {

class MakingPanel : public QWidget {
    Q_OBJECT

  public:
    explicit MakingPanel(QWidget *parent = nullptr);

    // Which buttons may be pressed now.
    void Enable(bool make, bool cancel, bool copy);

    // A run began in `folder`.
    void ShowStarted(const QString &folder);
    // The step running now in words, and how much of the run is done (0 ... 1).
    void ShowStep(const QString &words, double done);
    // A sentence of the run's own (a pass mended).
    void ShowTold(const QString &sentence);
    void ShowStopping();
    // How the run ended, with each image against its disc and what a player finds on each
    // image read back; `failure` says why it failed.
    void ShowEnd(DiscMaker::Outcome outcome, const QString &failure,
                 const std::vector<handoff::MadeImage> &images, const QStringList &readBack = {});
    // The commands went to the clipboard.
    void ShowCopied();

    // The folder of the last run.
    const QString &Folder() const { return m_folder; }

  signals:
    // The user chose a folder to make the discs in.
    void MakeAsked(const QString &folder);
    void CancelAsked();
    void CopyAsked();
    void CloseAsked();

  private:
    void ChooseFolder();
    void OpenFolder();

    QProgressBar *m_progress = nullptr;
    QLabel *m_step = nullptr;
    QLabel *m_result = nullptr;
    QPushButton *m_make = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_open = nullptr;
    QPushButton *m_copy = nullptr;
    QString m_folder;
};

}  // namespace discplan

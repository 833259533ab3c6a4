#pragma once

// The "Disc set" window: a set of titles (a season, a box of tapes) onto discs of the main
// window's media type and sizes, each disc drawn as its budget, and the discs made in the
// background by the same steps as `discplan-calc --make`.

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calc/TextControls.h"
#include "handoff/DiscSteps.h"
#include "handoff/SetPlan.h"
#include "ui/set/DiscMaker.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLayout;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTreeWidget;
class QVBoxLayout;

namespace discplan {

class DiscPicture;

// What the set is planned from, as the main window holds it now.
struct SetContext {
    calc::MediaId media = calc::MediaId::DVD;
    calc::TextControls controls;
    std::string separator = ".";
};

// A title of the set as read from its file.
struct SetTitle {
    std::string path;  // as the system names it
    std::int64_t milliseconds = 0;
    int audioTracks = 0;
    std::optional<double> frameRate;
};

class DiscSetWindow : public QWidget {
    Q_OBJECT

  public:
    // `context` answers what the main window holds now; none while its inputs are no plan.
    explicit DiscSetWindow(std::function<std::optional<SetContext>()> context,
                           QWidget *parent = nullptr);
    ~DiscSetWindow() override;

    // Reads the files and makes them the set (Replace) or adds them after the titles there. A
    // file that cannot be read is named in a message and left out.
    void SetFiles(const std::vector<std::string> &files);
    void AddFiles(const std::vector<std::string> &files);

    // Asks for files with the system's dialog and adds them.
    void AskForFiles();

    // Plans the set again from the main window's inputs (they changed); while discs are being
    // made, once the run has ended.
    void Replan();

    const std::vector<SetTitle> &Titles() const { return m_titles; }
    const std::optional<handoff::SetPlan> &Plan() const { return m_plan; }
    // Why there is no plan, in words; empty when there is one.
    QString Problem() const;
    std::vector<DiscPicture *> Pictures() const;
    // From "Make disc images" until the window has shown how the run ended.
    bool Making() const;
    // The folder the last run made its discs in.
    const QString &Folder() const { return m_folder; }

    // The controls, for tests and for whoever drives the window.
    QTreeWidget *titleList = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *removeButton = nullptr;
    QPushButton *upButton = nullptr;
    QPushButton *downButton = nullptr;
    QRadioButton *discsChoice = nullptr;
    QSpinBox *discsBox = nullptr;
    QRadioButton *fewestChoice = nullptr;
    QSpinBox *fewestBox = nullptr;
    QCheckBox *ownBitrateCheck = nullptr;
    QSpinBox *ownBitrateBox = nullptr;
    QLabel *inputsLabel = nullptr;
    QLabel *problemLabel = nullptr;
    QPushButton *makeButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *openButton = nullptr;
    QPushButton *copyButton = nullptr;
    QPushButton *closeButton = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *stepLabel = nullptr;
    QLabel *resultLabel = nullptr;

    // Asked when the window is closed while discs are being made: true to stop and close.
    std::function<bool()> confirmStop;

    // Makes the discs in `folder` (which must be empty or made by an earlier run).
    void MakeIn(const QString &folder);
    // The commands of the whole set, as "Copy commands" puts them on the clipboard.
    QString Commands() const;

  signals:
    void MakingEnded();

  protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void Build();
    QWidget *BuildTitles();
    QWidget *BuildDiscs();
    QLayout *BuildChoices(QWidget *box);
    QWidget *BuildMaking();
    std::vector<SetTitle> Read(const std::vector<std::string> &files);
    void ShowTitles();
    void ShowPlan();
    void ShowInputs();
    void UpdateButtons();
    void MoveSelected(int by);
    void RemoveSelected();
    void ChooseFolder();
    void CopyCommands();
    void OpenFolder();
    // How the run ended, in words, with each image against its disc.
    void ShowTheEnd(DiscMaker::Outcome outcome, const QString &error,
                    const std::vector<handoff::MadeImage> &images);
    void MakingFinished();
    std::optional<handoff::DiscJob> Job() const;
    std::vector<handoff::Title> PlannerTitles() const;

    std::function<std::optional<SetContext>()> m_context;
    std::optional<SetContext> m_used;  // what the plan shown was made from
    std::vector<SetTitle> m_titles;
    std::optional<handoff::SetPlan> m_plan;
    std::optional<handoff::SetPlan> m_fitted;  // the plan before a bitrate of the user's own
    QString m_problem;
    QWidget *m_discs = nullptr;
    QVBoxLayout *m_discsLayout = nullptr;
    std::vector<DiscPicture *> m_pictures;
    std::unique_ptr<DiscMaker> m_maker;
    QString m_folder;
    bool m_making = false;  // from the start of a run until the window has its end
    bool m_replanAfterRun = false;
    bool m_closeAfterRun = false;
};

}  // namespace discplan

#pragma once

// The "Disc set" window: a set of titles (a season, a box of tapes) onto discs of the main
// window's media type and sizes, each disc drawn as its budget, and the discs made in the
// background by the same steps as `discplan-calc --make`. It places the title list, the choices
// and the making panel, plans the set when one of them or the main window changes, and keeps
// the state of a run.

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
#include "ui/set/TitleList.h"

class QLabel;
class QVBoxLayout;

namespace discplan {

class DiscPicture;
class MakingPanel;
class MenuPreview;
class SetChoices;

// What the set is planned from, as the main window holds it now.
struct SetContext {
    calc::MediaId media = calc::MediaId::DVD;
    calc::TextControls controls;
    std::string separator = ".";
};

class DiscSetWindow : public QWidget {
    Q_OBJECT

  public:
    // `context` answers what the main window holds now; none while its inputs are no plan.
    explicit DiscSetWindow(std::function<std::optional<SetContext>()> context,
                           QWidget *parent = nullptr);
    ~DiscSetWindow() override;

    // Reads the files and makes them the set (Set) or adds them after the titles there. A
    // file that cannot be read is named in a message and left out.
    void SetFiles(const std::vector<std::string> &files);
    void AddFiles(const std::vector<std::string> &files);

    // Asks for files with the system's dialog and adds them.
    void AskForFiles();

    // Plans the set again from the main window's inputs (they changed); while discs are being
    // made, once the run has ended.
    void Replan();

    const std::vector<SetTitle> &Titles() const;
    const std::optional<handoff::SetPlan> &Plan() const { return m_plan; }
    // Why there is no plan, in words; empty when there is one.
    QString Problem() const { return m_problem; }
    std::vector<DiscPicture *> Pictures() const { return m_pictures; }
    // From "Make disc images" until the window has shown how the run ended.
    bool Making() const { return m_run != Run::Idle; }
    // The folder the last run made its discs in.
    const QString &Folder() const;

    // Asked when the window is closed while discs are being made: true to stop and close.
    std::function<bool()> confirmStop;

    // Makes the discs in `folder` (which must be empty or made by an earlier run).
    void MakeIn(const QString &folder);
    // The commands of the whole set, as "Copy commands" puts them on the clipboard.
    QString Commands() const;
    // The set's inputs: the main window's as last planned and the set's own choices; only
    // while there is a plan.
    handoff::SetInputs PlannerInputs() const;

  signals:
    void MakingEnded();

  protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

  private:
    // Where a run stands, with what waits for its end: a plan made again (the main window
    // changed meanwhile) or the window closed (planned again too, so that it opens current).
    enum class Run {
        Idle,
        Making,
        MakingThenReplan,
        Stopping,
        StoppingThenReplan,
        StoppingThenClose
    };

    void Build();
    QWidget *BuildDiscs();
    void ShowInputs();
    void ShowPlan();
    void ShowDisc(int index);
    void ShowMenu();
    void UpdateControls();
    void Cancel();
    void CopyCommands();
    void RunEnded(DiscMaker::Outcome outcome, const QString &failure,
                  const std::vector<handoff::MadeImage> &images, const QStringList &readBack);
    std::optional<handoff::DiscJob> Job() const;
    std::vector<handoff::Title> PlannerTitles() const;

    std::function<std::optional<SetContext>()> m_context;
    std::optional<SetContext> m_used;  // what the plan shown was made from
    std::optional<handoff::SetPlan> m_plan;
    std::optional<handoff::SetPlan> m_fitted;  // the plan before a bitrate of the user's own
    QString m_problem;
    TitleList *m_titles = nullptr;
    SetChoices *m_choices = nullptr;
    MakingPanel *m_making = nullptr;
    MenuPreview *m_preview = nullptr;
    std::string m_previewed;  // what the preview shows: the standard and the labels
    QLabel *m_inputs = nullptr;
    QLabel *m_problemLabel = nullptr;
    QWidget *m_discs = nullptr;
    QVBoxLayout *m_discsLayout = nullptr;
    std::vector<DiscPicture *> m_pictures;
    std::unique_ptr<DiscMaker> m_maker;
    Run m_run = Run::Idle;
};

}  // namespace discplan

#pragma once

#include <QMetaProperty>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "calc/Controls.h"
#include "calc/Engine.h"
#include "calc/TextControls.h"
#include "locale/DecimalSeparator.h"
#include "platform/Form.h"
#include "ui_Main.h"

// Discplan's main window. Its layout, stored texts and event wiring live in Main.ui; this
// class holds the event handlers and hands the calculation to the engine.
class TMainForm : public TForm, public Ui::TMainForm, public calc::MainWindowControls {
    Q_OBJECT

  public:
    // Decimal numbers are read, and the window's own ones written, with `decimalSeparator`.
    explicit TMainForm(QWidget *parent = nullptr,
                       const std::string &decimalSeparator = discplan::UserDecimalSeparator());

    // How the About button opens the About window; whoever creates both windows sets it.
    void SetAboutOpener(std::function<void()> open) { m_openAbout = std::move(open); }

    // How the disc set window is opened with files (none: it asks for them); whoever creates
    // both windows sets it.
    void SetDiscSetOpener(std::function<void(const std::vector<std::string> &)> open) {
        m_openDiscSet = std::move(open);
    }
    void OpenDiscSet(const std::vector<std::string> &files) {
        if (m_openDiscSet) {
            m_openDiscSet(files);
        }
    }

    // The inputs as they stand now, for planning elsewhere with the same numbers.
    calc::TextControls Inputs() const;

    // The caption, made from the program's one version record.
    static QString Caption();

    void CalculateBitrate() { m_engine.CalculateBitrate(); }
    void CalculateMaxBitrates() { m_engine.CalculateMaxBitrates(); }
    bool Calculating() const { return m_engine.Calculating(); }
    int RecalculationCount() const { return m_engine.Runs(); }
    const std::string &DecimalSeparator() const { return m_engine.DecimalSeparator(); }

    // What the calculation reads and writes.
    std::string Text(calc::Control control) const override;
    int ItemIndex(calc::Control control) const override;
    bool IgnoreMaxChecked() const override;
    void SetText(calc::Control control, const std::string &text) override;
    void SetItemIndex(calc::Control control, int index) override;
    void ShowErrorMessageBox(const std::string &message) override;
    void ShowErrorDialog(const std::string &sentence) override;

  signals:
    // A calculation ran: the inputs may have changed.
    void Calculated();

  public slots:
    void ExitBtnClick();
    void FormClose();
    void AboutBtnClick();
    void BckGrndImageMouseMove();
    void BitsPerKiloBoxEnter();
    void Label15MouseMove();
    void GoBtnClick();
    void FreeSpaceEditMouseMove();
    void FreeSpaceEditEnter();
    void GoBtnMouseMove();
    void TypeBoxChange();
    void AudioBoxChange();
    void NumTracksEditChange();
    void DurationEditChange();
    void NumDisksEditChange();
    void IgnoreMaxLblClick();
    void IgnoreMaxChkBoxClick();
    void SizeEditChange();

  protected:
    // The background's menu: "Plan a disc set...".
    void contextMenuEvent(QContextMenuEvent *event) override;

  private:
    // A calculation control's widget and the property that holds its text.
    struct ControlWidget {
        QWidget *widget = nullptr;
        QMetaProperty text;
    };

    double Decimal(const QString &text) const;
    void ShowHint(const QString &hint);
    // Presses GoBtn when `accept` holds; a text that is no number ends it silently.
    void PressGoIf(const std::function<bool()> &accept);

    calc::Engine m_engine;
    // The status bar's stored text, shown again when the mouse is over the picture.
    QString m_noteHint;
    std::array<ControlWidget, calc::kControlNames.size()> m_controls;
    std::function<void()> m_openAbout;
    std::function<void(const std::vector<std::string> &)> m_openDiscSet;
};

extern TMainForm *MainForm;

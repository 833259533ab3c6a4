#pragma once

#include <string>

#include "calc/Controls.h"
#include "calc/Engine.h"
#include "platform/Form.h"
#include "ui_Main.h"

// Discplan's main window. Its layout, stored texts and event wiring live in Main.ui; this
// class holds the event handlers and hands the calculation to the engine.
class TMainForm : public TForm, public Ui::TMainForm, public calc::MainWindowControls {
    Q_OBJECT

  public:
    explicit TMainForm(QWidget *parent = nullptr);

    void CalculateBitrate() { engine_.CalculateBitrate(); }
    double GetVideoSize(double bitrate) { return engine_.GetVideoSize(bitrate); }
    void CalculateMaxBitrates() { engine_.CalculateMaxBitrates(); }
    void CalculateOverhead() { engine_.CalculateOverhead(); }
    bool Calculating() const { return engine_.Calculating; }
    int RecalculationCount() const { return engine_.Runs; }

    // What the calculation reads and writes.
    std::string Text(calc::Control control) const override;
    int ItemIndex(calc::Control control) const override;
    bool IgnoreMaxChecked() const override;
    void SetText(calc::Control control, const std::string &text) override;
    void ShowErrorMessageBox(const std::string &message) override;
    void ShowErrorDialog(const std::string &sentence) override;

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

  private:
    double Decimal(const QString &text) const;
    void ShowHint(const QString &hint);

    calc::Engine engine_;
};

extern TMainForm *MainForm;

#pragma once

// A window built from ProbeForm.ui with every control kind, wired through the .ui's own
// connections to handlers that only log their names.

#include <QStringList>

#include <functional>

#include "platform/Form.h"
#include "ui_ProbeForm.h"

class ProbeForm : public TForm {
    Q_OBJECT

  public:
    explicit ProbeForm(QWidget *parent = nullptr);

    Ui::ProbeForm ui;
    // Handler names, in the order they ran (handlers run while the constructor is running are
    // logged too, so a stray event at construction shows).
    QStringList log;
    // Runs after a handler logged its name.
    std::function<void(const QString &)> afterHandler;

    // Log entries of one handler.
    qsizetype Count(const QString &handler) const { return log.count(handler); }

  public slots:
    void AudioBoxChange() { Ran("AudioBoxChange"); }
    void AudioBoxClick() { Ran("AudioBoxClick"); }
    void BckGrndImageMouseMove() { Ran("BckGrndImageMouseMove"); }
    void DurationEditChange() { Ran("DurationEditChange"); }
    void DurationEditEnter() { Ran("DurationEditEnter"); }
    void DurationEditMouseMove() { Ran("DurationEditMouseMove"); }
    void ExitBtnClick() { Ran("ExitBtnClick"); }
    void FormClose() { Ran("FormClose"); }
    void FormMouseMove() { Ran("FormMouseMove"); }
    void GoBtnClick() { Ran("GoBtnClick"); }
    void GoBtnMouseMove() { Ran("GoBtnMouseMove"); }
    void IgnoreMaxChkBoxClick() { Ran("IgnoreMaxChkBoxClick"); }
    void IgnoreMaxLblClick() { Ran("IgnoreMaxLblClick"); }
    void Label6MouseMove() { Ran("Label6MouseMove"); }
    void NumDisksEditChange() { Ran("NumDisksEditChange"); }
    void NumTracksEditChange() { Ran("NumTracksEditChange"); }
    void NumTracksEditEnter() { Ran("NumTracksEditEnter"); }
    void NumTracksEditMouseMove() { Ran("NumTracksEditMouseMove"); }
    void OkBtnClick() { Ran("OkBtnClick"); }
    void TypeBoxChange() { Ran("TypeBoxChange"); }
    void TypeBoxClick() { Ran("TypeBoxClick"); }
    void TypeBoxEnter() { Ran("TypeBoxEnter"); }

  private:
    void Ran(const QString &handler);
};

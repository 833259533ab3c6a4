/*
 * Builds the form from its .ui and logs each handler that runs.
 */
#include "ProbeForm.h"

ProbeForm::ProbeForm(QWidget *parent) : TForm(parent) {
    ui.setupUi(this);
}

void ProbeForm::Ran(const QString &handler) {
    log.append(handler);
    // The name is logged first, so the callback already finds it in log.
    if (afterHandler) {
        afterHandler(handler);
    }
}

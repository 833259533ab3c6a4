#pragma once

// TAboutForm: the credits window with the logo, the notice, the version line and three links.

#include "platform/Form.h"
#include "ui_About.h"

class TAboutForm : public TForm, public Ui::TAboutForm {
    Q_OBJECT

  public:
    explicit TAboutForm(QWidget *parent = nullptr);

  public slots:
    void WebsiteLblMouseMove();
    void FormMouseMove();
    void EmailLblMouseMove();
    void WebsiteLblClick();
    void EmailLblClick();
    void QuenbyLblClick();
    void QuenbyLblMouseMove();
};

extern TAboutForm *AboutForm;

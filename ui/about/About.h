#pragma once

// TAboutForm: the credits window with the logo, the notice, the version line and three links.

#include "platform/Form.h"
#include "ui_About.h"

class TAboutForm : public TForm, public Ui::TAboutForm {
    Q_OBJECT

  public:
    // The window keeps its own copy of `background`, taken here: later changes to the giver's
    // picture do not reach it.
    explicit TAboutForm(const TImage &background, QWidget *parent = nullptr);

  public slots:
    void WebsiteLblMouseMove();
    void FormMouseMove();
    void EmailLblMouseMove();
    void WebsiteLblClick();
    void EmailLblClick();
    void QuenbyLblClick();
    void QuenbyLblMouseMove();

  private:
    // Colours the link under the mouse green and the other links blue (all blue for none).
    void HighlightLink(const TLabel *hovered);
};

extern TAboutForm *AboutForm;

#include "ui/about/About.h"

TAboutForm *AboutForm = nullptr;

TAboutForm::TAboutForm(QWidget *parent) : TForm(parent) {
    setupUi(this);
}

void TAboutForm::WebsiteLblMouseMove() {}
void TAboutForm::FormMouseMove() {}
void TAboutForm::EmailLblMouseMove() {}
void TAboutForm::WebsiteLblClick() {}
void TAboutForm::EmailLblClick() {}
void TAboutForm::QuenbyLblClick() {}
void TAboutForm::QuenbyLblMouseMove() {}

#include "app/Windows.h"

#include "locale/DecimalSeparator.h"
#include "ui/about/About.h"
#include "ui/main/Main.h"

namespace discplan {

void CreateWindows() {
    CreateWindows(UserDecimalSeparator());
}

void CreateWindows(const std::string &decimalSeparator) {
    MainForm = new TMainForm(nullptr, decimalSeparator);
    AboutForm = new TAboutForm(*MainForm->BckGrndImage);
    // The result of the modal showing is not used.
    MainForm->SetAboutOpener([] { AboutForm->ShowModal(); });
}

void DestroyWindows() {
    delete AboutForm;
    AboutForm = nullptr;
    delete MainForm;
    MainForm = nullptr;
}

}  // namespace discplan

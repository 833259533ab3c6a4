#include "app/Windows.h"

#include "locale/DecimalSeparator.h"
#include "ui/about/About.h"
#include "ui/main/Main.h"
#include "ui/main/MainDrop.h"

namespace discplan {

void CreateWindows() {
    CreateWindows(UserDecimalSeparator());
}

void CreateWindows(const std::string &decimalSeparator) {
    MainForm = new TMainForm(nullptr, decimalSeparator);
    AcceptDroppedFiles(*MainForm);
    // The result of the modal showing is not used.
    MainForm->SetAboutOpener([] { EnsureAboutForm()->ShowModal(); });
}

TAboutForm *EnsureAboutForm() {
    if (AboutForm == nullptr && MainForm != nullptr) {
        AboutForm = new TAboutForm(*MainForm->BckGrndImage);
    }
    return AboutForm;
}

void DestroyWindows() {
    delete AboutForm;
    AboutForm = nullptr;
    delete MainForm;
    MainForm = nullptr;
}

}  // namespace discplan

/*
 * Builds the main window at once and the other two on first use, and joins them by callbacks. The
 * main window receives an opener for each of the others; the disc set receives a function that
 * reads the main window's inputs when called. CreateWindows must run before a disc set is opened,
 * because that window is connected to MainForm's signal.
 */
#include "app/Windows.h"

#include <optional>
#include <vector>

#include "calc/Media.h"

#include "locale/DecimalSeparator.h"
#include "ui/about/About.h"
#include "ui/main/Main.h"
#include "ui/main/MainDrop.h"
#include "ui/set/DiscSet.h"

namespace discplan {

namespace {

// Null until EnsureDiscSetWindow builds it, and null again after DestroyWindows, so a later call
// builds a new one.
DiscSetWindow *SetWindow = nullptr;

// What the disc set is planned from: the main window's inputs as they stand.
std::optional<SetContext> MainWindowContext() {
    if (MainForm == nullptr) {
        return std::nullopt;
    }
    const calc::MediaType *media = calc::MediaTypeAt(MainForm->TypeBox->ItemIndex());
    if (media == nullptr) {
        return std::nullopt;
    }
    return SetContext{media->id, MainForm->Inputs(), MainForm->DecimalSeparator()};
}

void OpenDiscSet(const std::vector<std::string> &files) {
    DiscSetWindow *window = EnsureDiscSetWindow();
    window->show();
    window->raise();
    window->activateWindow();
    // The window is already on screen here, so a request for files comes up over it.
    if (files.empty()) {
        window->AskForFiles();
    } else {
        window->SetFiles(files);
    }
}

}  // namespace

void CreateWindows() {
    CreateWindows(UserDecimalSeparator());
}

void CreateWindows(const std::string &decimalSeparator) {
    MainForm = new TMainForm(nullptr, decimalSeparator);
    AcceptDroppedFiles(*MainForm);
    // The result of the modal showing is not used.
    MainForm->SetAboutOpener([] { EnsureAboutForm()->ShowModal(); });
    MainForm->SetDiscSetOpener(OpenDiscSet);
}

DiscSetWindow *EnsureDiscSetWindow() {
    if (SetWindow == nullptr) {
        SetWindow = new DiscSetWindow(MainWindowContext);
        // It follows the main window's inputs.
        QObject::connect(MainForm, &TMainForm::Calculated, SetWindow, &DiscSetWindow::Replan);
    }
    return SetWindow;
}

DiscSetWindow *ExistingDiscSetWindow() {
    return SetWindow;
}

TAboutForm *EnsureAboutForm() {
    if (AboutForm == nullptr && MainForm != nullptr) {
        AboutForm = new TAboutForm(*MainForm->BckGrndImage);
    }
    return AboutForm;
}

void DestroyWindows() {
    // The disc set goes before MainForm because its context function reads that window's controls.
    delete SetWindow;
    SetWindow = nullptr;
    delete AboutForm;
    AboutForm = nullptr;
    delete MainForm;
    MainForm = nullptr;
}

}  // namespace discplan

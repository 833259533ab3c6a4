// Saves a picture of the "Disc set" window with the files given, as scripts/screenshot-set.sh
// asks for it: in the language of the environment, optionally with a video bitrate of the
// user's own (to show a disc that overflows), on a dark desktop, at the scale Qt is given.
//
//   set_screenshot OUT.png [--discs N] [--own-kbps K] [--dark] FILE...

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPalette>

#include <QSpinBox>
#include "tests/support/DarkPalette.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/Windows.h"
#include "locale/CatalogueTranslator.h"
#include "locale/DecimalSeparator.h"
#include "locale/Language.h"
#include "locale/Messages.h"
#include "platform/Accessibility.h"
#include "platform/Application.h"
#include "tests/ui/set/SetControls.h"
#include "text/Translate.h"
#include "ui/main/Main.h"
#include "ui/set/DiscPicture.h"
#include "ui/set/DiscSet.h"
#include "ui/set/MenuPreview.h"

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fputs("usage: set_screenshot OUT.png [--discs N] [--own-kbps K] [--dark] FILE...\n",
                   stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The catalogues just built, in the language the environment chooses.
    discplan::UseCatalogue(
        discplan::LoadUserCatalogue(DISCPLAN_BUILT_LOCALEDIR, discplan::ProcessEnvironment));
    text::SetTranslateHooks(discplan::Translate, discplan::TranslatePlural);
    text::SetDecimalSymbol(discplan::UserDecimalSeparator());
    QApplication application(argc, argv);
    platform::InitializeApplication();
    platform::InstallAccessibility();
    discplan::InstallTranslators();
    const QString out = QString::fromLocal8Bit(argv[1]);
    int discs = 1;
    int ownKbps = 0;
    bool dark = false;
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--discs") == 0 && i + 1 < argc) {
            discs = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--own-kbps") == 0 && i + 1 < argc) {
            ownKbps = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--dark") == 0) {
            dark = true;
        } else {
            files.emplace_back(argv[i]);
        }
    }
    if (dark) {
        QApplication::setPalette(uitest::DarkPalette());
    }
    discplan::CreateWindows();
    MainForm->show();
    using settest::Get;
    discplan::DiscSetWindow *window = discplan::EnsureDiscSetWindow();
    window->show();
    window->SetFiles(files);
    Get<QSpinBox>(*window, "discsBox")->setValue(discs);
    if (ownKbps > 0) {
        Get<QCheckBox>(*window, "ownBitrateCheck")->setChecked(true);
        Get<QSpinBox>(*window, "ownBitrateBox")->setValue(ownKbps);
    }
    // Layouts settle over a few rounds of posted events; the menu's preview is drawn by ffmpeg.
    for (int round = 0; round < 20; ++round) {
        QApplication::processEvents();
    }
    QElapsedTimer waited;
    waited.start();
    while (Get<discplan::MenuPreview>(*window, "menuPreview")->Drawing() &&
           waited.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (qEnvironmentVariableIsSet("SET_SCREENSHOT_DEBUG")) {
        for (const discplan::DiscPicture *picture : window->Pictures()) {
            std::fprintf(stderr, "%d x %d hint %d\n", picture->width(), picture->height(),
                         picture->sizeHint().height());
        }
    }
    const bool saved = window->grab().save(out);
    discplan::DestroyWindows();
    return saved ? 0 : 1;
}

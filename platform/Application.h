#pragma once

// Start-up and the application object's services: initialisation, the title, tooltip timing,
// ending the message loop, and the default display of an exception that a handler let escape.

#include <QApplication>
#include <QFont>
#include <QString>

#include <functional>

#include "platform/ApplicationTitle.h"

namespace platform {

// The platform's usual pause before a tooltip shows, and the default time it stays.
constexpr int kHintPauseMs = 500;
constexpr int kDefaultHintHidePauseMs = 2500;

// Once, before any window is created: font substitutions, tooltip timing and the fixed light
// palette. (Start-up installs the descriptions for screen readers beside it.) The style is Fusion
// unless QT_STYLE_OVERRIDE names another.
void InitializeApplication();

// Maps the fonts that the window layouts name to installed look-alikes: "MS Sans Serif" to
// Liberation Sans (or DejaVu Sans), "Times New Roman" to Liberation Serif (or DejaVu Serif),
// "Comic Sans MS" to DejaVu Sans (or Liberation Sans). Widgets given one of these fonts get the
// look-alike directly, Liberation Sans narrowed to MS Sans Serif's widths, so that captions keep
// the widths the layouts were made for.
void InstallFontSubstitutions();
// The font that a widget given `font` shows: the look-alike of a layout font, or `font` itself.
QFont LayoutFont(const QFont &font);

// Tooltips show after kHintPauseMs and stay HintHidePause() ms, for every widget with a
// toolTip; widgets without one show none.
void InstallTooltipTiming();
void SetHintHidePause(int ms);
int HintHidePause();

// The system's default beep (a refused key). Tests may catch it with SetBeepHandler; an empty
// handler restores the real beep.
void Beep();
void SetBeepHandler(std::function<void()> handler);

// Ends the message loop; the program goes on until the current event is handled. Windows are
// not closed by it (no OnClose is raised).
void TerminateApplication();
bool ApplicationTerminated();
// Runs the message loop, unless the application was terminated before it started.
int RunApplication();

}  // namespace platform

// The application object. An exception that escapes an event handler is shown in a message
// box (platform::ShowException) and the program goes on with the next event.
class TApplication : public QApplication {
  public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

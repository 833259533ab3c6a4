#include "platform/Application.h"

#include <QFont>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <QWidget>

#include <exception>

#include "platform/Dialogs.h"
#include "platform/Geometry.h"

namespace platform {

namespace {

int g_hintHidePause = kDefaultHintHidePauseMs;
std::function<void()> g_beepHandler;
bool g_terminated = false;

struct FontLookAlike {
    const char *named;
    QStringList installed;
    int stretch;  // percent of the installed font's width
};

// Liberation Sans runs about 3 % wider than MS Sans Serif at 8 points, enough to push a caption
// under the field beside it; narrowed to 93 % every stored caption fits its stored width.
// Liberation Serif has the widths of Times New Roman.
const FontLookAlike kLookAlikes[] = {
    {"MS Sans Serif", {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}, 93},
    {"Times New Roman", {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")}, 100},
    {"Comic Sans MS", {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}, 100},
};

// Gives every widget that is handed a layout font its look-alike at once.
class LayoutFontFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::FontChange && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            const QFont shown = LayoutFont(widget->font());
            if (shown != widget->font()) {
                widget->setFont(shown);
            }
        }
        return false;
    }
};

// The style the windows are drawn in: Fusion, unless the user names another.
QStyle *BaseStyle() {
    const QString named = qEnvironmentVariable("QT_STYLE_OVERRIDE");
    QStyle *style = named.isEmpty() ? nullptr : QStyleFactory::create(named);
    return style != nullptr ? style : QStyleFactory::create(QStringLiteral("Fusion"));
}

// The application style with the platform's tooltip pause.
class HintTimingStyle : public QProxyStyle {
  public:
    HintTimingStyle() : QProxyStyle(BaseStyle()) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay) {
            return kHintPauseMs;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Shows a widget's own tooltip for HintHidePause() instead of Qt's length-based time.
class TooltipFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) {
            return false;
        }
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->toolTip().isEmpty()) {
            return false;
        }
        const auto *help = static_cast<QHelpEvent *>(event);
        QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), g_hintHidePause);
        return true;
    }
};

}  // namespace

void InitializeApplication() {
    InstallFontSubstitutions();
    InstallTooltipTiming();
    // Message boxes and tooltips look as the windows do, whatever the desktop's palette.
    QApplication::setPalette(LightPalette());
}

void InstallFontSubstitutions() {
    static LayoutFontFilter *filter = nullptr;
    for (const FontLookAlike &font : kLookAlikes) {
        QFont::insertSubstitutions(QString::fromLatin1(font.named), font.installed);
    }
    if (filter == nullptr && qApp != nullptr) {
        filter = new LayoutFontFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

QFont LayoutFont(const QFont &font) {
    const QStringList families = font.families();
    const QString family = families.isEmpty() ? font.family() : families.first();
    for (const FontLookAlike &lookAlike : kLookAlikes) {
        if (family.compare(QLatin1String(lookAlike.named), Qt::CaseInsensitive) != 0) {
            continue;
        }
        QFont shown = font;
        shown.setFamilies(lookAlike.installed);
        if (!(font.resolveMask() & QFont::StretchResolved)) {
            shown.setStretch(lookAlike.stretch);
        }
        return shown;
    }
    return font;
}

void InstallTooltipTiming() {
    static TooltipFilter *filter = nullptr;
    if (filter != nullptr || qApp == nullptr) {
        return;
    }
    filter = new TooltipFilter(qApp);
    qApp->installEventFilter(filter);
    QApplication::setStyle(new HintTimingStyle);
}

void Beep() {
    if (g_beepHandler) {
        g_beepHandler();
    } else {
        QApplication::beep();
    }
}

void SetBeepHandler(std::function<void()> handler) {
    g_beepHandler = std::move(handler);
}

void SetHintHidePause(int ms) {
    g_hintHidePause = ms;
}

int HintHidePause() {
    return g_hintHidePause;
}

void TerminateApplication() {
    g_terminated = true;
    QCoreApplication::exit(0);
}

bool ApplicationTerminated() {
    return g_terminated;
}

int RunApplication() {
    if (g_terminated) {
        return 0;
    }
    return QApplication::exec();
}

}  // namespace platform

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &failure) {
        platform::ShowException(QString::fromUtf8(failure.what()));
    }
    return false;
}

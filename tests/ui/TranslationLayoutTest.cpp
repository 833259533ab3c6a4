// Every language in the stored layout: the windows keep their English positions and sizes, so
// each translation must fit the place of its English text. A translated window may show no
// fault that the English one does not: no text clipped, no control pushed outside the window
// or over a neighbour, and its mnemonics reach the same controls.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "app/Windows.h"
#include "locale/CatalogueTranslator.h"
#include "locale/Messages.h"
#include "platform/Label.h"
#include "platform/Mnemonics.h"
#include "platform/StatusBar.h"
#include "tests/support/UiTest.h"
#include "text/Translate.h"
#include "ui/about/About.h"
#include "ui/main/Main.h"
#include "ui/set/DiscSet.h"

namespace {

// The catalogue of `language` chosen as a user's environment would choose it, with the engine
// and Qt answered from it, for the life of the object. An empty language is English.
class UseLanguage {
  public:
    explicit UseLanguage(const std::string &language) {
        const std::string lang = language.empty() ? "C" : language + ".UTF-8";
        discplan::UseCatalogue(discplan::LoadUserCatalogue(
            DISCPLAN_BUILT_LOCALEDIR, [&lang](const char *name) -> const char * {
                return std::string_view(name) == "LANG" ? lang.c_str() : nullptr;
            }));
        EXPECT_EQ(discplan::CurrentCatalogue().language, language);
        text::SetTranslateHooks(discplan::Translate, discplan::TranslatePlural);
        m_translators = discplan::InstallTranslators();
    }
    ~UseLanguage() {
        for (QTranslator *translator : m_translators) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        text::SetTranslateHooks(nullptr, nullptr);
        discplan::UseCatalogue({});
    }
    UseLanguage(const UseLanguage &) = delete;
    UseLanguage &operator=(const UseLanguage &) = delete;

  private:
    QList<QTranslator *> m_translators;
};

int Advance(const QFont &font, const QString &text) {
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

QString Shown(const QString &caption) {
    return platform::ParseCaption(caption).shown;
}

std::string Name(const QWidget *widget) {
    return widget->objectName().toStdString();
}

// The control a mnemonic reaches: a label's linked control, or the button itself.
std::string Target(QWidget *control) {
    if (auto *label = qobject_cast<TLabel *>(control)) {
        return label->FocusControlName().toStdString();
    }
    return Name(control);
}

// What is wrong with the window as it stands, one sentence per fault, and which controls its
// mnemonics reach.
std::set<std::string> Faults(QWidget *window) {
    std::set<std::string> faults;
    QList<QWidget *> controls;
    for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisibleTo(window)) {
            controls.append(child);
        }
    }
    for (QWidget *c : controls) {
        if (!window->rect().contains(c->geometry())) {
            faults.insert(Name(c) + " reaches outside the window");
        }
        if (auto *label = qobject_cast<TLabel *>(c)) {
            if (Advance(label->font(), label->ShownText()) > label->width()) {
                faults.insert(Name(c) + " clips its caption");
            }
        } else if (auto *button = qobject_cast<QAbstractButton *>(c)) {
            // The style's frame and padding: 4 pixels a side.
            int need = Advance(button->font(), Shown(button->property("caption").toString())) + 8;
            if (!button->icon().isNull()) {
                need += button->iconSize().width() + 4;
            }
            if (need > button->width()) {
                faults.insert(Name(c) + " clips its caption");
            }
        } else if (auto *list = qobject_cast<QComboBox *>(c)) {
            QStyleOptionComboBox option;
            option.initFrom(list);
            option.editable = list->isEditable();
            const int room = list->style()
                                 ->subControlRect(QStyle::CC_ComboBox, &option,
                                                  QStyle::SC_ComboBoxEditField, list)
                                 .width();
            for (int i = 0; i < list->count(); ++i) {
                if (Advance(list->font(), list->itemText(i)) > room) {
                    faults.insert(Name(c) + " clips item " + std::to_string(i));
                }
            }
        } else if (auto *bar = qobject_cast<TStatusBar *>(c)) {
            // The panel's frame and margins take 8 pixels.
            if (Advance(bar->font(), bar->PanelText()) > bar->width() - 8) {
                faults.insert(Name(c) + " clips the hint " + bar->PanelText().toStdString());
            }
        }
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            if (controls[i]->geometry().intersects(controls[j]->geometry())) {
                std::string a = Name(controls[i]), b = Name(controls[j]);
                if (b < a) {
                    std::swap(a, b);
                }
                faults.insert(a + " overlaps " + b);
            }
        }
    }
    // Alt with a letter goes to the first-created control that claims it; the others are
    // shadowed. Which controls are reached and which are shadowed must not change.
    std::vector<platform::MnemonicControl *> claimants;
    for (QWidget *c : controls) {
        auto *control = dynamic_cast<platform::MnemonicControl *>(c);
        if (control != nullptr && !control->MnemonicLetter().isNull()) {
            claimants.push_back(control);
        }
    }
    std::sort(claimants.begin(), claimants.end(),
              [](auto *a, auto *b) { return a->CreationOrder() < b->CreationOrder(); });
    std::set<QString> taken;
    for (platform::MnemonicControl *control : claimants) {
        const QString letter = QString(control->MnemonicLetter()).toCaseFolded();
        const std::string target = Target(dynamic_cast<QWidget *>(control));
        faults.insert(
            (taken.insert(letter).second ? "a mnemonic reaches " : "a shadowed mnemonic of ") +
            target);
    }
    return faults;
}

// The faults of a language's window that the English window does not have, and the English
// mnemonic facts it lost.
std::set<std::string> NewFaults(const std::set<std::string> &english,
                                const std::set<std::string> &translated) {
    std::set<std::string> news;
    for (const std::string &fault : translated) {
        if (english.count(fault) == 0) {
            news.insert(fault);
        }
    }
    for (const std::string &fact : english) {
        if (fact.starts_with("a ") && translated.count(fact) == 0) {
            news.insert("lost: " + fact);
        }
    }
    return news;
}

// Both windows' faults, with every hint of the main window shown in turn.
struct WindowFaults {
    std::set<std::string> main;
    std::set<std::string> about;
};

WindowFaults BothWindows(QString *durationCaption = nullptr) {
    WindowFaults faults;
    discplan::CreateWindows();
    uitest::ShowAndActivate(MainForm);
    if (durationCaption != nullptr) {
        *durationCaption = MainForm->Label1->Caption();
    }
    faults.main = Faults(MainForm);
    for (void (TMainForm::*hint)() :
         {&TMainForm::Label15MouseMove, &TMainForm::FreeSpaceEditMouseMove,
          &TMainForm::GoBtnMouseMove, &TMainForm::BitsPerKiloBoxEnter,
          &TMainForm::BckGrndImageMouseMove}) {
        (MainForm->*hint)();
        faults.main.merge(Faults(MainForm));
    }
    TAboutForm *about = discplan::EnsureAboutForm();
    about->show();
    faults.about = Faults(about);
    about->hide();
    discplan::DestroyWindows();
    return faults;
}

const WindowFaults &English() {
    static const WindowFaults english = BothWindows();
    return english;
}

class TranslatedWindows : public ::testing::TestWithParam<const char *> {};

TEST_P(TranslatedWindows, KeepTheStoredLayoutAndMnemonics) {
    const WindowFaults &english = English();
    const UseLanguage language(GetParam());
    QString caption;
    const WindowFaults translated = BothWindows(&caption);
    EXPECT_NE(caption, QStringLiteral("&Duration:")) << "the window is not translated";
    EXPECT_EQ(NewFaults(english.main, translated.main), std::set<std::string>{});
    EXPECT_EQ(NewFaults(english.about, translated.about), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, TranslatedWindows,
                         ::testing::Values("de", "es", "fr", "it", "nl", "pl", "pt_BR", "ru"),
                         [](const auto &info) { return std::string(info.param); });

// The disc set window is laid out by Qt: it grows with longer words rather than clipping them,
// and its mnemonics stay one letter each, in every language.
std::set<std::string> SetWindowFaults() {
    std::set<std::string> faults;
    discplan::CreateWindows();
    uitest::ShowAndActivate(MainForm);
    discplan::DiscSetWindow *window = discplan::EnsureDiscSetWindow();
    window->show();
    QApplication::processEvents();
    std::set<QChar> letters;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        const QString text = button->text();
        const std::string name = text.toStdString();
        if (button->width() < button->sizeHint().width()) {
            faults.insert(name + " clips its text");
        }
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (amp < 0 || amp + 1 >= text.size()) {
            faults.insert(name + " has no mnemonic");
        } else if (!letters.insert(text.at(amp + 1).toCaseFolded()).second) {
            faults.insert(name + " shares its mnemonic");
        }
    }
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->wordWrap() && label->isVisible() &&
            label->width() < label->sizeHint().width()) {
            faults.insert(label->text().toStdString() + " is clipped");
        }
    }
    if (!window->rect().contains(window->childrenRect())) {
        faults.insert("the window does not hold its controls");
    }
    discplan::DestroyWindows();
    return faults;
}

TEST_P(TranslatedWindows, TheDiscSetWindowGrowsAndKeepsItsMnemonics) {
    const UseLanguage language(GetParam());
    EXPECT_EQ(SetWindowFaults(), std::set<std::string>{});
}

TEST(TranslatedWindowFaults, TheEnglishDiscSetWindowHasNoFault) {
    EXPECT_EQ(SetWindowFaults(), std::set<std::string>{});
}

// The checks above must be able to fail: a caption too long for its place is caught.
TEST(TranslatedWindowFaults, ATooLongCaptionIsCaught) {
    discplan::CreateWindows();
    uitest::ShowAndActivate(MainForm);
    const std::set<std::string> before = Faults(MainForm);
    MainForm->Label2->setCaption(QStringLiteral("&Size of each disc:"));
    MainForm->GoBtn->setCaption(QStringLiteral("&Calculate the bitrate now"));
    MainForm->Label22->setCaption(QStringLiteral("&Media Type:"));
    const std::set<std::string> news = NewFaults(before, Faults(MainForm));
    discplan::DestroyWindows();
    EXPECT_EQ(news, (std::set<std::string>{"GoBtn clips its caption", "Label2 overlaps SizeEdit",
                                           "a shadowed mnemonic of TypeBox",
                                           "lost: a mnemonic reaches TypeBox"}));
}

// Qt's own texts (the buttons of message boxes) come from Qt's catalogue of the language.
TEST(TranslatedWindowFaults, QtsOwnButtonsSpeakTheLanguage) {
    const UseLanguage language("de");
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    if (cancel == QStringLiteral("Cancel")) {
        GTEST_SKIP() << "Qt's German catalogue is not installed (qt6-translations-l10n)";
    }
    EXPECT_EQ(cancel, QStringLiteral("Abbrechen"));
}

}  // namespace

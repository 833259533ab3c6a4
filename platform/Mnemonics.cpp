/*
 * Splits captions into shown text and mnemonic, rebuilds them in Qt's notation, and routes a typed
 * letter to a control. Dispatch gathers the usable controls of one window, orders them by the
 * number each took from a shared counter when constructed, and stops at the first whose letter
 * matches.
 */
#include "platform/Mnemonics.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace platform {

namespace {
quint64 g_nextCreationOrder = 0;
}

// "&Save && E&xit" gives the text "Save & Exit" with mnemonic S at index 0; the later mark before
// x is dropped but its letter stays.
ParsedCaption ParseCaption(const QString &caption) {
    ParsedCaption parsed;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c != QLatin1Char('&')) {
            parsed.shown.append(c);
            continue;
        }
        if (i + 1 >= caption.size()) {
            break;  // a trailing mark marks nothing
        }
        const QChar next = caption.at(i + 1);
        ++i;
        if (next == QLatin1Char('&')) {
            parsed.shown.append(next);
            continue;
        }
        if (parsed.mnemonicAt < 0) {
            parsed.mnemonicAt = static_cast<int>(parsed.shown.size());
            parsed.mnemonic = next;
        }
        parsed.shown.append(next);
    }
    return parsed;
}

// Goes through the parsed form so that surplus marks vanish: "&A&B" becomes "&AB".
QString QtMnemonicText(const QString &caption) {
    const ParsedCaption parsed = ParseCaption(caption);
    QString text;
    for (qsizetype i = 0; i < parsed.shown.size(); ++i) {
        if (i == parsed.mnemonicAt) {
            text.append(QLatin1Char('&'));
        }
        const QChar c = parsed.shown.at(i);
        text.append(c);
        if (c == QLatin1Char('&')) {
            text.append(QLatin1Char('&'));
        }
    }
    return text;
}

MnemonicControl::MnemonicControl() : m_creationOrder(g_nextCreationOrder++) {}

bool DispatchMnemonic(QWidget *window, QChar letter) {
    if (window == nullptr || letter.isNull()) {
        return false;
    }
    const QString wanted = QString(letter).toCaseFolded();
    std::vector<MnemonicControl *> candidates;
    for (QWidget *child : window->findChildren<QWidget *>()) {
        // findChildren also returns the contents of child dialogs, whose window() differs; they
        // must not answer for this window.
        if (child->window() != window || !child->isEnabled() || !child->isVisibleTo(window)) {
            continue;
        }
        if (auto *control = dynamic_cast<MnemonicControl *>(child)) {
            candidates.push_back(control);
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const MnemonicControl *a, const MnemonicControl *b) {
                  return a->CreationOrder() < b->CreationOrder();
              });
    for (MnemonicControl *control : candidates) {
        const QChar own = control->MnemonicLetter();
        if (!own.isNull() && QString(own).toCaseFolded() == wanted) {
            // Returning at once means no candidate pointer is used after the action, which might
            // delete controls.
            control->FireMnemonic();
            return true;
        }
    }
    return false;
}

}  // namespace platform

#include "platform/Edit.h"

#include "platform/Geometry.h"

TEdit::TEdit(QWidget *parent) : ControlEvents(parent) {
    setMouseTracking(true);
    // textEdited comes only from the user's own changes, once per change; writes by program
    // raise OnChange in setText.
    connect(this, &QLineEdit::textEdited, this, &TEdit::OnChange);
}

void TEdit::setText(const QString &text) {
    if (text == QLineEdit::text()) {
        return;
    }
    QLineEdit::setText(text);
    emit OnChange();
}

QColor TEdit::Color() const {
    return palette().color(QPalette::Base);
}

void TEdit::setColor(const QColor &color) {
    platform::SetPaletteColor(this, QPalette::Base, color);
}

QColor TEdit::FontColor() const {
    return palette().color(QPalette::Text);
}

void TEdit::setFontColor(const QColor &color) {
    platform::SetPaletteColor(this, QPalette::Text, color);
}

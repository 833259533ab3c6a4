#include "ui/set/SetChoices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QRadioButton>
#include <QSpinBox>

namespace discplan {

namespace {

QSpinBox *Field(const char *name, int most, int value, QWidget *parent) {
    auto *field = new QSpinBox(parent);
    field->setObjectName(QLatin1String(name));
    field->setRange(1, most);
    field->setValue(value);
    return field;
}

}  // namespace

SetChoices::SetChoices(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("choices"));
    m_discsChoice = new QRadioButton(tr("&Number of discs:"), this);
    m_discsChoice->setObjectName(QStringLiteral("discsChoice"));
    m_discs = Field("discsBox", 999, 1, this);
    m_fewestChoice = new QRadioButton(tr("&Fewest discs for at least:"), this);
    m_fewestChoice->setObjectName(QStringLiteral("fewestChoice"));
    m_fewest = Field("fewestBox", 100000, 4000, this);
    // TRANSLATORS: the unit after a number in a field, with its leading space.
    m_fewest->setSuffix(tr(" kbit/s"));
    // TRANSLATORS: a choice: every disc gets the video bitrate typed beside it, not the plan's.
    m_ownChoice = new QCheckBox(tr("&Video bitrate of my own:"), this);
    m_ownChoice->setObjectName(QStringLiteral("ownBitrateCheck"));
    m_own = Field("ownBitrateBox", 100000, 5000, this);
    m_own->setSuffix(tr(" kbit/s"));
    m_discsChoice->setChecked(true);
    auto *group = new QButtonGroup(this);
    group->addButton(m_discsChoice);
    group->addButton(m_fewestChoice);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    for (auto [label, field] : {std::pair<QAbstractButton *, QSpinBox *>{m_discsChoice, m_discs},
                                {m_fewestChoice, m_fewest},
                                {m_ownChoice, m_own}}) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
        field->setAccessibleName(label->text().remove(QLatin1Char('&')));
        connect(field, &QSpinBox::valueChanged, this, &SetChoices::Changed);
    }
    grid->setColumnStretch(2, 1);
    UpdateFields();
    connect(m_discsChoice, &QRadioButton::toggled, this, [this] {
        UpdateFields();
        emit Changed();
    });
    connect(m_ownChoice, &QCheckBox::toggled, this, [this] {
        UpdateFields();
        emit Changed();
    });
}

std::optional<int> SetChoices::Discs() const {
    return m_discsChoice->isChecked() ? std::optional<int>(m_discs->value()) : std::nullopt;
}

int SetChoices::FewestKbps() const {
    return m_fewest->value();
}

std::optional<int> SetChoices::OwnKbps() const {
    return m_ownChoice->isChecked() ? std::optional<int>(m_own->value()) : std::nullopt;
}

void SetChoices::SetLocked(bool locked) {
    m_locked = locked;
    UpdateFields();
}

// A field is open while its choice is taken.
void SetChoices::UpdateFields() {
    for (QWidget *choice :
         std::initializer_list<QWidget *>{m_discsChoice, m_fewestChoice, m_ownChoice}) {
        choice->setEnabled(!m_locked);
    }
    m_discs->setEnabled(!m_locked && m_discsChoice->isChecked());
    m_fewest->setEnabled(!m_locked && m_fewestChoice->isChecked());
    m_own->setEnabled(!m_locked && m_ownChoice->isChecked());
}

}  // namespace discplan

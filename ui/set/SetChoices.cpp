#include "ui/set/SetChoices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <set>

#include "handoff/DiscPlan.h"

namespace discplan {

namespace {

QSpinBox *Field(const char *name, int most, int value, QWidget *parent) {
    auto *field = new QSpinBox(parent);
    field->setObjectName(QLatin1String(name));
    field->setRange(1, most);
    field->setValue(value);
    return field;
}

// A label that names its field for the keyboard and for screen readers.
QLabel *LabelFor(const QString &text, QWidget *field, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setBuddy(field);
    field->setAccessibleName(QString(text).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    return label;
}

}  // namespace

SetChoices::SetChoices(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("choices"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    BuildSplit(grid);
    BuildContents(grid);
    grid->setColumnMinimumWidth(2, fontMetrics().averageCharWidth() * 3);
    grid->setColumnStretch(7, 1);
    UpdateFields();
}

void SetChoices::BuildSplit(QGridLayout *grid) {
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
    int row = 0;
    for (auto [label, field] : {std::pair<QAbstractButton *, QSpinBox *>{m_discsChoice, m_discs},
                                {m_fewestChoice, m_fewest},
                                {m_ownChoice, m_own}}) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
        field->setAccessibleName(label->text().remove(QLatin1Char('&')));
        connect(field, &QSpinBox::valueChanged, this, &SetChoices::Changed);
    }
    connect(m_discsChoice, &QRadioButton::toggled, this, [this] {
        UpdateFields();
        emit Changed();
    });
    connect(m_ownChoice, &QCheckBox::toggled, this, [this] {
        UpdateFields();
        emit Changed();
    });
}

// The menu, the chapters and the subtitles, in the order the keyboard reaches them.
void SetChoices::BuildContents(QGridLayout *grid) {
    // TRANSLATORS: a check box: the discs start with a menu of their titles.
    m_menu = new QCheckBox(tr("&Title menu"), this);
    m_menu->setObjectName(QStringLiteral("menuCheck"));
    m_menu->setToolTip(
        tr("Until you choose, a disc of more than one title gets a menu; your "
           "choice holds for every disc of the set."));
    m_chapters = new QDoubleSpinBox(this);
    m_chapters->setObjectName(QStringLiteral("chapterBox"));
    m_chapters->setRange(0, 999);
    m_chapters->setDecimals(1);
    m_chapters->setValue(handoff::kDefaultChapterMinutes);
    // TRANSLATORS: the unit after the minutes between chapter marks, with its leading space.
    m_chapters->setSuffix(tr(" min"));
    // TRANSLATORS: shown in the field of minutes between chapter marks when it holds 0.
    m_chapters->setSpecialValueText(tr("no chapters"));
    m_burn = new QComboBox(this);
    m_burn->setObjectName(QStringLiteral("burnBox"));
    // TRANSLATORS: no subtitle track is drawn into the picture.
    m_burn->addItem(tr("None"));
    m_subtitles = new QListWidget(this);
    m_subtitles->setObjectName(QStringLiteral("subtitleList"));
    m_subtitles->setMaximumHeight(fontMetrics().height() * 5);
    m_subtitles->setMaximumWidth(fontMetrics().averageCharWidth() * 14);
    grid->addWidget(m_menu, 0, 3, 1, 2);
    // TRANSLATORS: before the minutes between chapter marks, e.g. "Chapter every: 5 min".
    grid->addWidget(LabelFor(tr("C&hapter every:"), m_chapters, this), 1, 3);
    grid->addWidget(m_chapters, 1, 4);
    // TRANSLATORS: the subtitle language drawn into the picture itself.
    grid->addWidget(LabelFor(tr("&Burn in:"), m_burn, this), 2, 3);
    grid->addWidget(m_burn, 2, 4);
    // TRANSLATORS: the list of the set's subtitle languages kept on the discs.
    grid->addWidget(LabelFor(tr("&Subtitles:"), m_subtitles, this), 0, 5, Qt::AlignTop);
    grid->addWidget(m_subtitles, 0, 6, 3, 1);
    connect(m_menu, &QCheckBox::toggled, this, [this] {
        m_menuChosen = true;
        emit Changed();
    });
    connect(m_chapters, &QDoubleSpinBox::valueChanged, this, [this] {
        m_chaptersChosen = true;
        emit Changed();
    });
    connect(m_subtitles, &QListWidget::itemChanged, this, &SetChoices::Changed);
    connect(m_burn, &QComboBox::currentIndexChanged, this, &SetChoices::Changed);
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

std::optional<bool> SetChoices::Menu() const {
    return m_menuChosen ? std::optional<bool>(m_menu->isChecked()) : std::nullopt;
}

std::optional<double> SetChoices::ChapterMinutes() const {
    return m_chaptersChosen ? std::optional<double>(m_chapters->value()) : std::nullopt;
}

handoff::SubtitleLanguages SetChoices::Subtitles() const {
    handoff::SubtitleLanguages chosen{true, {}};
    for (int i = 0; i < m_subtitles->count(); ++i) {
        const QListWidgetItem *item = m_subtitles->item(i);
        if (item->checkState() == Qt::Checked) {
            chosen.languages.push_back(item->data(Qt::UserRole).toString().toStdString());
        } else {
            chosen.all = false;
        }
    }
    if (chosen.all) {
        chosen.languages.clear();
    }
    return chosen;
}

std::optional<std::string> SetChoices::Burn() const {
    const QString code = m_burn->currentData().toString();
    return code.isEmpty() ? std::nullopt : std::optional<std::string>(code.toStdString());
}

void SetChoices::ShowTitles(std::size_t titles, const std::vector<std::string> &languages) {
    const QSignalBlocker blockMenu(m_menu);
    const QSignalBlocker blockList(m_subtitles);
    const QSignalBlocker blockBurn(m_burn);
    if (!m_menuChosen) {
        m_menu->setChecked(titles > 1);
    }
    // A language the list had keeps its check; a new one comes checked.
    std::set<QString> unchecked;
    for (int i = 0; i < m_subtitles->count(); ++i) {
        if (m_subtitles->item(i)->checkState() != Qt::Checked) {
            unchecked.insert(m_subtitles->item(i)->data(Qt::UserRole).toString());
        }
    }
    const QString burned = m_burn->currentData().toString();
    m_subtitles->clear();
    while (m_burn->count() > 1) {
        m_burn->removeItem(1);
    }
    for (const std::string &language : languages) {
        const QString code = QString::fromStdString(language);
        auto *item = new QListWidgetItem(code, m_subtitles);
        item->setData(Qt::UserRole, code);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(unchecked.count(code) > 0 ? Qt::Unchecked : Qt::Checked);
        m_burn->addItem(code, code);
    }
    m_burn->setCurrentIndex(std::max(0, m_burn->findData(burned)));
    UpdateFields();
}

void SetChoices::SetDecimalSymbol(const std::string &separator) {
    QLocale locale = separator == "," ? QLocale(QLocale::German) : QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    m_chapters->setLocale(locale);
    const QSignalBlocker block(m_chapters);
    m_chapters->setValue(m_chapters->value());  // shown again with the symbol
}

void SetChoices::SetLocked(bool locked) {
    m_locked = locked;
    UpdateFields();
}

// A field is open while its choice is taken.
void SetChoices::UpdateFields() {
    for (QWidget *choice : std::initializer_list<QWidget *>{m_discsChoice, m_fewestChoice,
                                                            m_ownChoice, m_menu, m_chapters}) {
        choice->setEnabled(!m_locked);
    }
    m_discs->setEnabled(!m_locked && m_discsChoice->isChecked());
    m_fewest->setEnabled(!m_locked && m_fewestChoice->isChecked());
    m_own->setEnabled(!m_locked && m_ownChoice->isChecked());
    m_subtitles->setEnabled(!m_locked && m_subtitles->count() > 0);
    m_burn->setEnabled(!m_locked && m_burn->count() > 1);
}

}  // namespace discplan

// The window's stored layout and the engine's tables describe the same window twice: the texts
// discplan-calc starts from and the lists' items must be the ones stored in Main.ui.

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QStringList>
#include <QXmlStreamReader>

#include "calc/Controls.h"
#include "calc/Media.h"
#include "calc/TextControls.h"
#include "ui/main/Main.h"
#include "version.h"

namespace {

struct StoredWidget {
    QString text;  // its "caption" or "text" property, or a spin box's "value"
    QStringList items;
    QString title;  // a window's "windowTitle"
};

// Every widget of Main.ui by name, with its stored text and list items.
QMap<QString, StoredWidget> ReadStoredLayout() {
    QFile file(QStringLiteral(DISCPLAN_MAIN_UI));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << DISCPLAN_MAIN_UI;
    QXmlStreamReader xml(&file);
    QMap<QString, StoredWidget> widgets;
    QStringList open;  // names of the widgets being read, innermost last
    bool inItem = false;
    QString property;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("widget")) {
                open.append(xml.attributes().value(QLatin1String("name")).toString());
            } else if (name == QLatin1String("item")) {
                inItem = true;
            } else if (name == QLatin1String("property")) {
                property = xml.attributes().value(QLatin1String("name")).toString();
            } else if (name == QLatin1String("number") && property == QLatin1String("value") &&
                       !open.isEmpty()) {
                // A spin box stores its value; its text is that number.
                widgets[open.last()].text = xml.readElementText();
            } else if (name == QLatin1String("string") && !open.isEmpty()) {
                const QString value = xml.readElementText();
                StoredWidget &widget = widgets[open.last()];
                if (inItem && property == QLatin1String("text")) {
                    widget.items.append(value);
                } else if (!inItem && (property == QLatin1String("caption") ||
                                       property == QLatin1String("text"))) {
                    widget.text = value;
                } else if (property == QLatin1String("windowTitle")) {
                    widget.title = value;
                }
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("widget")) {
                open.removeLast();
            } else if (xml.name() == QLatin1String("item")) {
                inItem = false;
            }
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return widgets;
}

TEST(StoredTexts, TheCommandStartsFromTheWindowsStoredTexts) {
    const QMap<QString, StoredWidget> stored = ReadStoredLayout();
    const calc::TextControls command;
    for (const calc::ControlInfo &info : calc::kControlNames) {
        const calc::Control control = info.control;
        const QString widget =
            QString::fromLatin1(info.name.data(), static_cast<int>(info.name.size()));
        ASSERT_TRUE(stored.contains(widget)) << widget.toStdString();
        const StoredWidget &w = stored[widget];
        // A pick-only list shows its first item at start-up.
        const QString shown = w.items.isEmpty() || !w.text.isEmpty() ? w.text : w.items.first();
        EXPECT_EQ(command.Text(control), shown.toStdString()) << widget.toStdString();
    }
}

TEST(StoredTexts, ListItemsAreTheEnginesTables) {
    const QMap<QString, StoredWidget> stored = ReadStoredLayout();
    QStringList media, units, kilobits;
    for (const calc::MediaType &type : calc::kMediaTypes) {
        media.append(QString::fromLatin1(type.name));
    }
    for (const calc::SizeUnit &unit : calc::kSizeUnits) {
        units.append(QString::fromLatin1(unit.name));
    }
    for (const char *kilobit : calc::kBitsPerKilobit) {
        kilobits.append(QString::fromLatin1(kilobit));
    }
    EXPECT_EQ(stored[QStringLiteral("TypeBox")].items, media);
    EXPECT_EQ(stored[QStringLiteral("SizeBox")].items, units);
    EXPECT_EQ(stored[QStringLiteral("BitsPerKiloBox")].items, kilobits);
}

// The caption is made from the version record; the stored one, which Designer shows, agrees.
TEST(StoredTexts, CaptionIsMadeFromTheVersionRecord) {
    EXPECT_EQ(ReadStoredLayout()[QStringLiteral("MainForm")].title, TMainForm::Caption());
    EXPECT_TRUE(TMainForm::Caption().contains(QStringLiteral(DISCPLAN_VERSION)));
}

}  // namespace

#pragma once

// TStatusBar: a bar with one sunken panel across its whole width. It takes no focus and shows
// only what the program writes into the panel (no control hints of its own).
//
// Properties a .ui file sets:
//   panelText  <string>Note: ...</string>
//   geometry, font, palette: Qt's own
// No events.

#include <QWidget>

class TStatusBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString panelText READ PanelText WRITE setPanelText)

  public:
    explicit TStatusBar(QWidget *parent = nullptr);

    QString PanelText() const { return m_panelText; }
    // Every call is a write and is counted; the panel is repainted when the text differs.
    void setPanelText(const QString &text);

    // How many times setPanelText was called, so tests can tell whether a caller compared first.
    int PanelWriteCount() const { return m_writeCount; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QString m_panelText;
    int m_writeCount = 0;
};

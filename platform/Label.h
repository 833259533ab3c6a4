#pragma once

// TLabel: a transparent caption that grows to fit its text, with a mnemonic that moves the
// keyboard focus to a linked control.
//
// Properties a .ui file sets:
//   caption           <string>&amp;Duration:</string>  first "&" marks the underlined mnemonic;
//                     no "&" is drawn ("&amp;&amp;" shows one "&")
//   fontColor         <color><red>0</red><green>0</green><blue>128</blue></color>
//                     (sets the palette's WindowText; a full <palette> works as well)
//   focusControlName  <string notr="true">DurationEdit</string>  the linked control, by object
//                     name within the same window, looked up when the mnemonic fires
//   autoSize          <bool>false</bool>  keep the stored size (default true: fit the caption,
//                     the top-left corner stays)
//   alignment         <set>Qt::AlignHCenter|Qt::AlignTop</set>  placement inside a fixed size
//   transparent       <bool>false</bool>  paint the background in the window colour (default:
//                     the controls beneath show through)
//   linkTarget        <string>mailto:...</string>  the address a click opens, which makes the
//                     label a link for screen readers (the window still handles the click)
//   font, cursor, toolTip: Qt's own
// Signals (events): OnClick(), OnMouseMove(). Changing the caption raises no event, but tells
// screen readers the new text.

#include <QPointer>
#include <QSize>
#include <QWidget>

#include "platform/ClickTracker.h"
#include "platform/Mnemonics.h"

class TLabel : public QWidget, public platform::MnemonicControl {
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE setCaption)
    Q_PROPERTY(QColor fontColor READ FontColor WRITE setFontColor)
    Q_PROPERTY(QString focusControlName READ FocusControlName WRITE setFocusControlName)
    Q_PROPERTY(bool autoSize READ AutoSize WRITE setAutoSize)
    Q_PROPERTY(Qt::Alignment alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(bool transparent READ Transparent WRITE setTransparent)
    Q_PROPERTY(QString linkTarget READ LinkTarget WRITE setLinkTarget)

  public:
    explicit TLabel(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QColor FontColor() const;
    void setFontColor(const QColor &color);

    QWidget *FocusControl() const;
    void setFocusControl(QWidget *control);
    QString FocusControlName() const { return m_focusControlName; }
    void setFocusControlName(const QString &name);

    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    Qt::Alignment Alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool on);
    QString LinkTarget() const { return m_linkTarget; }
    void setLinkTarget(const QString &target) { m_linkTarget = target; }

    // The caption as drawn: without its "&" marks.
    QString ShownText() const;

    QChar MnemonicLetter() const override;
    void FireMnemonic() override;

    QSize sizeHint() const override;

  signals:
    void OnClick();
    void OnMouseMove();

  protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    // The caption's size in the label's font, measured once per caption or font change.
    QSize FittingSize() const;
    void FitToCaption();

    QString m_caption;
    mutable QSize m_fittingSize;  // invalid until measured
    QString m_focusControlName;
    QString m_linkTarget;
    QPointer<QWidget> m_focusControl;
    bool m_autoSize = true;
    bool m_transparent = true;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    platform::ClickTracker m_click;
};

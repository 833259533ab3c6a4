#pragma once

// TForm: the base of our windows. A fixed-size top-level window whose frame, stacking and first
// placement come from properties, with modal showing and the window's mnemonic dispatch.
//
// Properties a .ui file sets on the top-level <widget class="TForm">:
//   borderStyle  <enum>TForm::bsSingle</enum>  single fixed frame, system menu and minimise only
//                <enum>TForm::bsDialog</enum>  dialog frame without any title-bar button
//   stayOnTop    <bool>true</bool>             keep above other windows
//   position     <enum>TForm::poScreenCenter</enum> or poDesktopCenter or poDesigned:
//                centred at the first show
//   clientSize   <size><width>476</width><height>312</height></size>  fixed client area; without
//                it the size of "geometry" is fixed at the first show
//   windowTitle, windowIcon, font, palette: Qt's own
// Signals (events): OnClose() when the window is closed in any way, OnMouseMove() for moves over
// the bare window.

#include <QPointer>
#include <QWidget>

class QEventLoop;

class TForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(TBorderStyle borderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(bool stayOnTop READ StayOnTop WRITE setStayOnTop)
    Q_PROPERTY(TPosition position READ Position WRITE setPosition)
    Q_PROPERTY(QSize clientSize READ size WRITE setClientSize)
    Q_PROPERTY(int modalResult READ ModalResult WRITE setModalResult)

  public:
    enum TBorderStyle { bsSingle, bsDialog };
    Q_ENUM(TBorderStyle)
    enum TPosition { poDesigned, poScreenCenter, poDesktopCenter };
    Q_ENUM(TPosition)

    // The modal result that closing the window gives a modal showing.
    static constexpr int mrCancel = 2;

    explicit TForm(QWidget *parent = nullptr);
    ~TForm() override;

    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(TBorderStyle style);
    bool StayOnTop() const { return m_stayOnTop; }
    void setStayOnTop(bool on);
    TPosition Position() const { return m_position; }
    void setPosition(TPosition position);
    void setClientSize(const QSize &size);

    // Shows the window application-modal and returns once a non-zero modal result is set (by
    // setModalResult or a button's modalResult) or the window is closed (mrCancel); the window
    // is hidden again before it returns.
    int ShowModal();
    int ModalResult() const { return m_modalResult; }
    void setModalResult(int result);

  signals:
    void OnClose();
    void OnMouseMove();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    void ApplyWindowFlags();
    void PlaceAtFirstShow();
    bool HandleMnemonicKey(QKeyEvent *event);

    TBorderStyle m_borderStyle = bsSingle;
    bool m_stayOnTop = false;
    TPosition m_position = poDesigned;
    bool m_sizeFixed = false;
    bool m_shownBefore = false;
    int m_modalResult = 0;
    QPointer<QEventLoop> m_modalLoop;
};

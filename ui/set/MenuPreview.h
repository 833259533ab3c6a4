#pragma once

// The first page of the first disc's title menu as the television will show it, drawn before
// anything is encoded by the same ffmpeg drawing the disc's still gets. ffmpeg runs as a process
// of its own in a temporary folder, so the window never waits for it; a drawing that fails
// says so in a sentence.

#include <QGroupBox>
#include <QPixmap>

#include <memory>
#include <optional>

#include "handoff/Menu.h"

class QLabel;
class QProcess;
class QTemporaryDir;

namespace discplan {

class MenuPreview : public QGroupBox {
    Q_OBJECT

  public:
    explicit MenuPreview(QWidget *parent = nullptr);
    ~MenuPreview() override;

    // Draws the menu's first page; none: the disc has no menu, which the box says.
    void Show(const std::optional<handoff::MenuLayout> &menu);

    // The picture drawn last; null while drawing, without a menu or after a failure.
    const QPixmap &Picture() const { return m_picture; }
    // True while ffmpeg draws.
    bool Drawing() const { return m_process != nullptr; }

  signals:
    // A drawing ended, with a picture or a sentence.
    void Drawn();

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void Start(const handoff::MenuLayout &menu);
    void Finished();
    void Failed(const QString &detail);
    void ShowPicture();

    QLabel *m_view = nullptr;
    QPixmap m_picture;
    QProcess *m_process = nullptr;
    std::unique_ptr<QTemporaryDir> m_folder;
    // A menu asked for while another was being drawn: drawn next, the other's picture unused.
    std::optional<std::optional<handoff::MenuLayout>> m_next;
};

}  // namespace discplan

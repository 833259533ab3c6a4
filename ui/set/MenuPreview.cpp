/*
 * Draws a menu page in a child process, one at a time, and shows the picture scaled to a label.
 * Show either answers at once, when there is no menu, or calls Start, which writes the step's
 * files to a temporary folder and launches the program there; Finished then loads the picture or
 * passes the reason to Failed. A non-null m_process marks a drawing under way, and a Show in that
 * time only fills m_next, which Finished draws instead of using the result.
 */
#include "ui/set/MenuPreview.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace discplan {

namespace {

constexpr const char *kPicture = "preview.png";

// The last line ffmpeg wrote on its standard error, which names what went wrong.
QString LastLine(const QByteArray &errors) {
    // Trimming first drops the final newline, which would otherwise leave an empty last line.
    const QList<QByteArray> lines = errors.trimmed().split('\n');
    return QString::fromLocal8Bit(lines.isEmpty() ? QByteArray() : lines.back().trimmed())
        .left(300);
}

}  // namespace

MenuPreview::MenuPreview(QWidget *parent) : QGroupBox(tr("Title menu of disc 1"), parent) {
    setObjectName(QStringLiteral("menuPreview"));
    auto *layout = new QVBoxLayout(this);
    m_view = new QLabel(this);
    m_view->setObjectName(QStringLiteral("menuPreviewPicture"));
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setWordWrap(true);
    // TRANSLATORS: for screen readers: the picture of the disc's title menu.
    m_view->setAccessibleName(tr("Preview of the title menu"));
    const int width = fontMetrics().averageCharWidth() * 28;
    // A 4:3 box sized by the font: characters 8 pixels wide give 224 by 168.
    m_view->setFixedSize(width, width * 3 / 4);
    layout->addWidget(m_view);
    layout->addStretch(1);
}

MenuPreview::~MenuPreview() {
    if (m_process != nullptr) {
        // Disconnected before the kill, since Finished would otherwise run during the wait and
        // could start the next drawing. The wait, 2 seconds at most, lets the process end before
        // its folder is removed with the members.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(2000);
    }
}

void MenuPreview::Show(const std::optional<handoff::MenuLayout> &menu) {
    if (m_process != nullptr) {
        // Only the latest request is kept: if B and then C are asked for while A is drawn, B is
        // never drawn. A stored empty menu still counts as a request.
        m_next = menu;
        return;
    }
    m_picture = QPixmap();
    m_view->setAccessibleDescription(QString());
    if (!menu || menu->pages.empty()) {
        // TRANSLATORS: in place of the menu's picture, when the disc starts without a menu.
        m_view->setText(tr("No menu: the disc plays its titles one after another."));
        emit Drawn();
        return;
    }
    Start(*menu);
}

void MenuPreview::Start(const handoff::MenuLayout &menu) {
    m_view->setText(tr("Drawing the menu…"));
    QStringList names;
    // A screen reader cannot read the picture, so the button labels become its description.
    for (const handoff::MenuButton &button : menu.pages.front().buttons) {
        names << QString::fromStdString(button.label);
    }
    m_view->setAccessibleDescription(names.join(QStringLiteral(", ")));
    m_folder = std::make_unique<QTemporaryDir>();
    const handoff::Step step = handoff::MenuPreviewStep(menu, 0, ".", kPicture);
    for (const handoff::FileToWrite &write : step.writes) {
        QFile file(m_folder->filePath(QString::fromStdString(write.name)));
        // NewOnly makes a second file of the same name an error instead of an overwrite. A failure
        // here returns before m_process is set, so Drawing() stays false.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            file.write(write.text.data(), static_cast<qint64>(write.text.size())) !=
                static_cast<qint64>(write.text.size())) {
            Failed(file.errorString());
            return;
        }
    }
    QStringList arguments;
    // The first argument is the program itself, started below; the list must not be empty.
    for (std::size_t i = 1; i < step.arguments.size(); ++i) {
        arguments << QString::fromStdString(step.arguments[i]);
    }
    m_process = new QProcess(this);
    // The step was built with "." and a bare picture name, so both resolve inside the temporary
    // folder.
    m_process->setWorkingDirectory(m_folder->path());
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    connect(m_process, &QProcess::finished, this, &MenuPreview::Finished);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A process that fails to start never emits finished, while a crash emits both signals.
        // Passing on only this error makes Finished run once either way.
        if (error == QProcess::FailedToStart) {
            Finished();
        }
    });
    m_process->start(QString::fromStdString(step.arguments.front()), arguments);
}

void MenuPreview::Finished() {
    QProcess *process = m_process;
    // Cleared first, so that the Show below starts a drawing instead of queueing it again. The
    // process is deleted later because this runs inside its own signal.
    m_process = nullptr;
    process->deleteLater();
    const bool ran = process->error() != QProcess::FailedToStart &&
                     process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    const QString detail = process->error() == QProcess::FailedToStart
                               ? process->errorString()
                               : LastLine(process->readAllStandardError());
    if (m_next) {
        // What was drawn is no longer the menu: draw the one asked for since.
        const std::optional<handoff::MenuLayout> next = *m_next;
        // Emptied before Show, or the same menu would be drawn again at each finish. No Drawn is
        // emitted for the dropped picture.
        m_next.reset();
        Show(next);
        return;
    }
    QPixmap picture;
    // A normal exit is not enough: the picture must load too. The folder can go after that, as the
    // pixmap is in memory.
    if (!ran || !picture.load(m_folder->filePath(QLatin1String(kPicture)))) {
        Failed(detail);
        return;
    }
    m_folder.reset();
    m_picture = picture;
    ShowPicture();
    emit Drawn();
}

void MenuPreview::Failed(const QString &detail) {
    m_folder.reset();
    m_picture = QPixmap();
    // TRANSLATORS: %1 is what went wrong, in ffmpeg's or the system's words.
    m_view->setText(tr("The menu's preview could not be drawn: %1").arg(detail));
    emit Drawn();
}

void MenuPreview::ShowPicture() {
    if (!m_picture.isNull()) {
        // Scales from the kept original to device pixels: a 224 by 168 label at ratio 2 gets up to
        // 448 by 336, and the ratio set next brings it back to the label's size.
        QPixmap shown = m_picture.scaled(m_view->size() * m_view->devicePixelRatioF(),
                                         Qt::KeepAspectRatio, Qt::SmoothTransformation);
        shown.setDevicePixelRatio(m_view->devicePixelRatioF());
        m_view->setPixmap(shown);
    }
}

void MenuPreview::resizeEvent(QResizeEvent *event) {
    QGroupBox::resizeEvent(event);
    ShowPicture();
}

}  // namespace discplan

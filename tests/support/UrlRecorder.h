#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace uitest {

// While alive, addresses handed to the desktop ("http", "https", "mailto") are recorded here
// instead of starting a browser or a mail program. Outside a recorder they fail the test.
class UrlRecorder : public QObject {
    Q_OBJECT

  public:
    UrlRecorder();
    ~UrlRecorder() override;

    const QList<QUrl> &Urls() const { return m_urls; }
    // The addresses as text, exactly as they arrived.
    QStringList Texts() const;

  public slots:
    void Open(const QUrl &url);

  private:
    QList<QUrl> m_urls;
};

void InstallUrlGuard();
void RemoveUrlGuard();

}  // namespace uitest

#pragma once

// Makes a set's discs on a thread of its own, through the same library as `discplan-calc
// --make`, and tells the window how far it is by queued signals. Cancel() ends the running tool
// and starts no further step; what finished is kept, as --make keeps it.

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "handoff/DiscSteps.h"
#include "handoff/Make.h"
#include "handoff/run/Runner.h"

namespace discplan {

class DiscMaker : public QObject {
    Q_OBJECT

  public:
    DiscMaker(handoff::DiscJob job, std::filesystem::path folder);
    // Cancels a run still going and waits for its thread.
    ~DiscMaker() override;

    void Start();
    void Cancel();
    bool Running() const { return m_running.load(); }
    const handoff::DiscJob &Job() const { return m_job; }
    const std::filesystem::path &Folder() const { return m_folder; }

    enum class Outcome { Made, Cancelled, Failed };

  signals:
    // The step running now in words, and how much of the whole run is done (0 ... 1).
    void Stepped(const QString &words, double done);
    // A sentence of the run's own (a pass mended).
    void Told(const QString &sentence);
    // The run ended; `error` says why when it failed or was cancelled. Each image is measured,
    // and once all are made each DVD image is read back (`readBack`: what a player finds); one
    // that does not play as planned fails the run.
    void Ended(discplan::DiscMaker::Outcome outcome, const QString &error,
               const std::vector<handoff::MadeImage> &images, const QStringList &readBack);

  private:
    class Sink;
    void Run();

    handoff::DiscJob m_job;
    std::filesystem::path m_folder;
    handoff::Runner m_runner;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
};

}  // namespace discplan

/*
 * Makes the discs on a worker thread, measures every image, reads the set back if all went well,
 * and reports the end once. The worker emits no signal itself: it queues each one to the
 * DiscMaker's own thread, so progress arrives in order and before Ended. The job and folder stay
 * unchanged after construction, and the atomic m_running tells both threads whether a run is under
 * way.
 */
#include "ui/set/DiscMaker.h"

#include <QMetaObject>

#include <algorithm>
#include <map>
#include <set>

#include "ui/set/Failure.h"
#include "ui/set/ReadBack.h"

namespace discplan {

// Runs on the maker's thread: works out how far the run is and posts it to the window's thread.
class DiscMaker::Sink : public handoff::MakeSink {
  public:
    // The weights set each step's share of the bar: with one encode of 5400 seconds and two steps
    // of 0, the total is 5402, and the encode at half stands at 2700 / 5402, about 0.5.
    Sink(DiscMaker &maker, const std::vector<handoff::Step> &steps) : m_maker(maker) {
        for (const handoff::Step &step : steps) {
            // An encode weighs its running time; authoring and imaging are quick beside it.
            const double weight = step.seconds > 0 ? step.seconds : 1;
            m_weights[step.Key()] = weight;
            m_total += weight;
        }
    }

    void StepStarted(const handoff::Step &step) override { Post(step, 0); }
    void StepProgress(const handoff::Step &step,
                      const handoff::ProgressEstimate &estimate) override {
        Post(step, estimate.fraction.value_or(0));
    }
    void StepFinished(const handoff::Step &step) override { Finish(step); }
    void StepSkipped(const handoff::Step &step) override { Finish(step); }
    void Told(const text::Message &sentence) override {
        const QString words = QString::fromStdString(sentence.Local());
        // The lambda copies the maker's pointer because the sink lives on Run's stack and may be
        // gone before the call is delivered. With the maker as context, Qt drops calls still
        // queued when it is destroyed.
        QMetaObject::invokeMethod(
            &m_maker, [maker = &m_maker, words] { emit maker->Told(words); }, Qt::QueuedConnection);
    }

  private:
    double Weight(const handoff::Step &step) const {
        const auto it = m_weights.find(step.Key());
        return it == m_weights.end() ? 0 : it->second;
    }

    void Finish(const handoff::Step &step) {
        // A pass mended runs again: it counts once.
        if (m_finished.insert(step.Key()).second) {
            m_done += Weight(step);
        }
        Post(step, 0);
    }

    void Post(const handoff::Step &step, double fraction) {
        // A finished step that runs again adds no fraction, so the bar neither counts it twice nor
        // falls back.
        const bool counted = m_finished.count(step.Key()) > 0;
        const double done =
            m_total > 0
                ? std::clamp((m_done + (counted ? 0 : fraction * Weight(step))) / m_total, 0.0, 1.0)
                : 0;
        const QString words = QString::fromStdString(
            handoff::DescribeStep(step, static_cast<int>(m_maker.m_job.plan.discs.size()),
                                  static_cast<int>(m_maker.m_job.titles.size()))
                .Local());
        QMetaObject::invokeMethod(
            &m_maker, [maker = &m_maker, words, done] { emit maker->Stepped(words, done); },
            Qt::QueuedConnection);
    }

    DiscMaker &m_maker;
    std::map<std::string, double> m_weights;
    std::set<std::string> m_finished;
    double m_total = 0;
    double m_done = 0;
};

// The runner is built from m_folder, not from the moved-from parameter, so m_folder must stay
// declared before m_runner.
DiscMaker::DiscMaker(handoff::DiscJob job, std::filesystem::path folder)
    : m_job(std::move(job)), m_folder(std::move(folder)), m_runner(m_folder) {}

DiscMaker::~DiscMaker() {
    Cancel();
    // A std::thread destroyed while joinable ends the program, and Run uses the members until it
    // returns.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void DiscMaker::Start() {
    // The exchange tests and sets the flag in one step, so a second Start during a run begins no
    // second thread.
    if (m_running.exchange(true)) {
        return;
    }
    m_thread = std::thread([this] { Run(); });
}

void DiscMaker::Cancel() {
    if (m_running.load()) {
        m_runner.Cancel();
    }
}

void DiscMaker::Run() {
    Outcome outcome = Outcome::Made;
    QString error;
    try {
        Sink sink(*this, handoff::MakeSteps(m_job));
        handoff::MakeDiscs(m_job, m_runner, sink);
    } catch (const handoff::RunCancelled &cancelled) {
        outcome = Outcome::Cancelled;
        error = QString::fromStdString(cancelled.Sentence().Local());
    } catch (const handoff::RunError &failure) {
        outcome = Outcome::Failed;
        error = QString::fromStdString(failure.Sentence().Local());
    } catch (const std::exception &failure) {
        outcome = Outcome::Failed;
        error = FailureText(failure);
    }
    // Measured after a failure or cancel too, so Ended carries one entry per disc; discs are
    // numbered from 1.
    std::vector<handoff::MadeImage> images;
    for (std::size_t d = 0; d < m_job.plan.discs.size(); ++d) {
        images.push_back(handoff::MeasureImage(m_job, m_folder, static_cast<int>(d + 1)));
    }
    // One image that does not fit fails the whole set and skips the read-back.
    if (outcome == Outcome::Made &&
        !std::all_of(images.begin(), images.end(), [](const auto &image) { return image.fits; })) {
        outcome = Outcome::Failed;
    }
    QStringList readBack;
    if (outcome == Outcome::Made) {
        const QString reading = tr("Reading the disc images back…");
        QMetaObject::invokeMethod(
            this, [this, reading] { emit Stepped(reading, 1); }, Qt::QueuedConnection);
        ReadBack read = ReadBackDiscs(m_job, m_folder);
        readBack = std::move(read.lines);
        if (!read.failure.isEmpty()) {
            // An image that a player would not play as planned is no success.
            outcome = Outcome::Failed;
            error = read.failure;
        }
    }
    // Cleared before Ended is queued, so its receivers find Running() false.
    m_running.store(false);
    QMetaObject::invokeMethod(
        this,
        [this, outcome, error, images, readBack] { emit Ended(outcome, error, images, readBack); },
        Qt::QueuedConnection);
}

}  // namespace discplan

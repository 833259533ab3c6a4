#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "calc/Controls.h"
#include "calc/Exceptions.h"
#include "calc/Results.h"
#include "calc/StepRecorder.h"
#include "text/Translate.h"

namespace calc {

inline constexpr const char *kBitrateSentence = text::TrNoop("Unable to calculate bitrate.");
inline constexpr const char *kVideoSizeSentence = text::TrNoop("Unable to get video size.");
inline constexpr const char *kMaxBitratesSentence =
    // TRANSLATORS: The max bitrates: the highest video bitrates the media type allows.
    text::TrNoop("Unable to calculate max bitrates.");
inline constexpr const char *kOverheadSentence =
    // TRANSLATORS: The overhead: the room that MPEG multiplexing and disc authoring take on the
    // discs beyond the video and audio.
    text::TrNoop("Unable to calculate mpeg/author overhead.");

// The texts of the three size lines, as the window shows them.
std::string AudioSizeText(std::int64_t kb, std::int64_t mb);
std::string VideoSizeText(std::int64_t kb, std::int64_t mb);
std::string TotalIsoSizeText(std::int64_t mb);

// The recalculation of the main window. Every routine reports its own failures and returns
// normally; outputs written before a failure keep their new texts.
class Engine {
  public:
    Engine(MainWindowControls &window, std::string decimalSeparator)
        : m_window(window), m_separator(std::move(decimalSeparator)) {}

    void CalculateBitrate();
    double GetVideoSize(double bitrate);
    void CalculateMaxBitrates();
    void CalculateOverhead();

    // True exactly while CalculateBitrate runs; a nested call returns at once.
    bool Calculating() const { return m_calculating; }
    // How many runs of CalculateBitrate have started (refused nested calls do not count).
    int Runs() const { return m_runs; }

    const std::string &DecimalSeparator() const { return m_separator; }

    // One disc's space in bytes, from its size and unit; throws what reading the size throws.
    double DiscBytes() const;

    // Lets a recorder follow the next runs step by step; nullptr (the default) records nothing.
    void SetRecorder(StepRecorder *recorder) { m_recorder = recorder; }
    // Receives the numbers of the next runs as they are written, and their failures; nullptr
    // (the default) keeps nothing.
    void SetResults(Results *results) { m_results = results; }

  private:
    // What the bitrate is formed from, once the inputs are read.
    struct Space {
        double seconds;
        double audioBytes;
        double discBytes;
        double totalBytes;
        double freeBytes;
        double overheadBytes;
        double videoBytes;
    };

    // The readings of a control's text; a failure names the control.
    double Decimal(Control control) const;
    std::int32_t Whole(Control control) const;
    std::int64_t Whole64(Control control) const;
    void Report(const Exception &failure, const char *sentence);

    void DoCalculateBitrate();
    std::int64_t MaximumBits(std::int32_t bitsPerKilobit);
    double AudioBytes(double seconds);
    double Capped(double bitrate, std::int64_t maximum) const;
    void WriteBitrate(double bitrate, std::int32_t bitsPerKilobit);
    void WriteVideoSize(double bitrate);
    void WriteTotalIsoSize(std::int32_t discs);

    // The narration for a recorder, kept beside the arithmetic.
    // A step and unit without arguments cost nothing when no recorder listens.
    void Record(const char *step, double value, const char *unit) const {
        if (m_recorder != nullptr) {
            m_recorder->Record(text::Say(step), value, text::Say(unit));
        }
    }
    void Record(const text::Message &step, double value, const text::Message &unit) const {
        if (m_recorder != nullptr) {
            m_recorder->Record(step, value, unit);
        }
    }
    void NarrateSpace(const Space &space) const;
    void NarrateCap(double uncapped, double bitrate, std::int64_t maximum) const;

    MainWindowControls &m_window;
    std::string m_separator;
    StepRecorder *m_recorder = nullptr;
    Results *m_results = nullptr;
    bool m_calculating = false;
    int m_runs = 0;
};

}  // namespace calc

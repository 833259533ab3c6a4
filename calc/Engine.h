#pragma once

#include <string>

#include "calc/Controls.h"
#include "calc/Exceptions.h"
#include "calc/StepRecorder.h"

namespace calc {

inline constexpr const char *kBitrateSentence = "Unable to calculate bitrate.";
inline constexpr const char *kVideoSizeSentence = "Unable to get video size.";
inline constexpr const char *kMaxBitratesSentence = "Unable to calculate max bitrates.";
inline constexpr const char *kOverheadSentence = "Unable to calculate mpeg/author overhead.";

// Shows a calculation failure: the message box, then the "Error" dialog with the sentence.
void ReportCalcFailure(MainWindowControls &window, const Exception &failure,
                       const std::string &sentence);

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
    bool Calculating = false;
    // How many runs of CalculateBitrate have started (refused nested calls do not count).
    int Runs = 0;

    const std::string &DecimalSeparator() const { return m_separator; }

    // Lets a recorder follow the next runs step by step; nullptr (the default) records nothing.
    void SetRecorder(StepRecorder *recorder) { m_recorder = recorder; }

  private:
    double Decimal(Control control) const;
    double DiscBytes() const;
    void DoCalculateBitrate();
    void Record(std::string_view step, double value, std::string_view unit) const {
        if (m_recorder != nullptr) {
            m_recorder->Record(step, value, unit);
        }
    }

    MainWindowControls &m_window;
    std::string m_separator;
    StepRecorder *m_recorder = nullptr;
};

}  // namespace calc

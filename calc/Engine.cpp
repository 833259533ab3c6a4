#include "calc/Engine.h"

#include <cstdint>
#include <limits>

#include "calc/Conversions.h"
#include "calc/Extended.h"
#include "calc/Media.h"

namespace calc {

namespace {

std::string Whole(std::int64_t value) {
    return WholeToText(value);
}

// Resets the re-entry flag however the run ends.
class CalculatingScope {
  public:
    explicit CalculatingScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~CalculatingScope() { m_flag = false; }
    CalculatingScope(const CalculatingScope &) = delete;
    CalculatingScope &operator=(const CalculatingScope &) = delete;

  private:
    bool &m_flag;
};

}  // namespace

void ReportCalcFailure(MainWindowControls &window, const Exception &failure,
                       const std::string &sentence) {
    window.ShowErrorMessageBox(ReportMessage(failure.Message));
    window.ShowErrorDialog(sentence);
}

double Engine::Decimal(Control control) const {
    return DecimalFromText(m_window.Text(control), m_separator);
}

double Engine::DiscBytes() const {
    const double size = Decimal(Control::SizeEdit);
    const int unit = m_window.ItemIndex(Control::SizeBox);
    // With no unit chosen the size is in bytes. A power of two scales exactly.
    const bool known = unit >= 0 && unit < static_cast<int>(kSizeUnits.size());
    return (Ext(size) * (known ? kSizeUnits[static_cast<std::size_t>(unit)].bytes : 1)).Store();
}

void Engine::CalculateMaxBitrates() {
    try {
        const std::int32_t bitsPerKilobit = WholeFromText(m_window.Text(Control::BitsPerKiloBox));
        // The audio of one track in bits per second, always 1024 bits to the kilobit.
        const std::int64_t audioBits = TruncateToWhole(Ext(Decimal(Control::AudioBox)) * 1024);

        const MediaType *media = MediaTypeAt(m_window.ItemIndex(Control::TypeBox));
        if (media == nullptr || !media->budget || !media->maxLabel) {
            return;  // no maximum for this media type
        }

        std::int64_t left = 0;
        if (__builtin_sub_overflow(*media->budget, audioBits, &left)) {
            throw EOverflow();
        }
        if (bitsPerKilobit == 0) {
            throw EZeroDivide();
        }
        // Whole-number division truncates toward zero, also for a negative remainder.
        m_window.SetText(*media->maxLabel, Whole(left / bitsPerKilobit));
    } catch (const Exception &failure) {
        ReportCalcFailure(m_window, failure, kMaxBitratesSentence);
    }
}

void Engine::CalculateOverhead() {
    try {
        const double discBytes = DiscBytes();
        const std::int32_t disks = WholeFromText(m_window.Text(Control::NumDisksEdit));

        // What is left after authoring: the total times 1 divided by the type's divisor, that
        // fraction formed in extended precision. With no type chosen nothing is lost.
        const MediaType *media = MediaTypeAt(m_window.ItemIndex(Control::TypeBox));
        const Ext keptFraction = Ext(1.0) / (media != nullptr ? media->authoringDivisor : 1.0);
        const double keptBytes = (Ext(disks) * discBytes * keptFraction).Store();
        // The total is formed anew in extended precision, not taken from a stored double.
        const double overheadBytes = (Ext(disks) * discBytes - keptBytes).Store();
        m_window.SetText(Control::OverheadEdit,
                         Whole(TruncateToWhole(Ext(overheadBytes) / 1024 / 1024)));
    } catch (const Exception &failure) {
        ReportCalcFailure(m_window, failure, kOverheadSentence);
    }
}

double Engine::GetVideoSize(double bitrate) {
    try {
        const double bytesPerSecond = (Ext(bitrate) * 0.125).Store();
        // Duration times 60 stays extended here, unlike the seconds of the bitrate.
        return (Ext(Decimal(Control::DurationEdit)) * 60 * bytesPerSecond).Store();
    } catch (const Exception &failure) {
        ReportCalcFailure(m_window, failure, kVideoSizeSentence);
        return -1.0;
    }
}

void Engine::CalculateBitrate() {
    if (Calculating) {
        return;
    }
    CalculatingScope scope(Calculating);
    ++Runs;
    try {
        DoCalculateBitrate();
    } catch (const Exception &failure) {
        ReportCalcFailure(m_window, failure, kBitrateSentence);
    }
}

void Engine::DoCalculateBitrate() {
    const std::int32_t disks = WholeFromText(m_window.Text(Control::NumDisksEdit));

    // Both report their own failures; this run then reads whatever their fields hold.
    CalculateMaxBitrates();
    CalculateOverhead();

    const std::int32_t bitsPerKilobit = WholeFromText(m_window.Text(Control::BitsPerKiloBox));
    const double seconds = (Ext(Decimal(Control::DurationEdit)) * 60).Store();

    // The maximum travels through its label in whole kilobits; -1 means no maximum.
    std::int64_t maximum = -1;
    const MediaType *media = MediaTypeAt(m_window.ItemIndex(Control::TypeBox));
    if (media != nullptr && media->maxLabel) {
        const std::int64_t kilobits = Whole64FromText(m_window.Text(*media->maxLabel));
        if (__builtin_mul_overflow(kilobits, static_cast<std::int64_t>(bitsPerKilobit), &maximum)) {
            throw EOverflow();
        }
    }

    const double audioBytesPerSecond = (Ext(Decimal(Control::AudioBox)) * 1024 * 0.125).Store();
    const std::int32_t tracks = WholeFromText(m_window.Text(Control::NumTracksEdit));
    const double audioBytes = (Ext(audioBytesPerSecond) * seconds * tracks).Store();

    const std::int64_t audioKb = TruncateToWhole(Ext(audioBytes) / 1024);
    const std::int64_t audioMb = TruncateToWhole(Ext(audioBytes) / 1024 / 1024);
    m_window.SetText(Control::AudioFileSizeLbl,
                     "Audio size = " + Whole(audioKb) + " KB (" + Whole(audioMb) + " MB)");

    const double discBytes = DiscBytes();
    const double totalBytes = (Ext(disks) * discBytes).Store();
    const double freeBytes = (Ext(Decimal(Control::FreeSpaceEdit)) * 1024 * 1024 * disks).Store();
    const Ext overheadBytes = Ext(Whole64FromText(m_window.Text(Control::OverheadEdit))) * 1048576;
    const double videoBytes = (Ext(totalBytes) - audioBytes - freeBytes - overheadBytes).Store();

    double bitrate = (Ext(videoBytes) / seconds * 8).Store();
    if (Ext(maximum) < Ext(bitrate) && maximum != -1 && !m_window.IgnoreMaxChecked()) {
        bitrate = Ext(maximum).Store();
    }

    const double kilobitrate = (Ext(bitrate) / bitsPerKilobit).Store();
    m_window.SetText(Control::BitrateEdit, Whole(TruncateToWhole(kilobitrate)));
    m_window.SetText(Control::BitrateBitsEdit, Whole(TruncateToWhole(bitrate)));

    // The video line is computed back from the (possibly limited) bitrate.
    const std::int64_t videoKb = TruncateToWhole(Ext(GetVideoSize(bitrate)) / 1024);
    const std::int64_t videoMb = TruncateToWhole(Ext(GetVideoSize(bitrate)) / 1024 / 1024);
    m_window.SetText(Control::DiskSpaceLbl,
                     "Video size = " + Whole(videoKb) + " KB (" + Whole(videoMb) + " MB)");

    const std::int64_t freeMb = TruncateToWhole(Ext(Decimal(Control::FreeSpaceEdit)) * disks);
    m_window.SetText(Control::TotalISOSizeLbl, "Total ISO size = " + Whole(freeMb) + " MB");
}

}  // namespace calc

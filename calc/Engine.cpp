#include "calc/Engine.h"

#include <cstdint>
#include <limits>

#include "calc/Conversions.h"
#include "calc/Extended.h"

namespace calc {

namespace {

// What is left of the disc space after authoring, as extended-precision constants: 1 divided
// by the double nearest 1.021 (DVD, cDVD) and 1.02 (SVCD), that is
// 0.979431929480901166003553 and 0.980392156862745080964094.
constexpr Float80 kKeptFractionDvd = Float80::FromWhole(1) / Float80::FromDouble(1.021);
constexpr Float80 kKeptFractionSvcd = Float80::FromWhole(1) / Float80::FromDouble(1.02);

// Video and audio together may not exceed these, in bits per second.
constexpr std::int64_t kDvdBudget = 9800000;
constexpr std::int64_t kSvcdBudget = 2788000;

std::string Whole(std::int64_t value) {
    return WholeToText(value);
}

// Resets the re-entry flag however the run ends.
class CalculatingScope {
  public:
    explicit CalculatingScope(bool &flag) : flag_(flag) { flag_ = true; }
    ~CalculatingScope() { flag_ = false; }
    CalculatingScope(const CalculatingScope &) = delete;
    CalculatingScope &operator=(const CalculatingScope &) = delete;

  private:
    bool &flag_;
};

}  // namespace

std::string ReportMessage(const std::string &message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return message + ".";
    }
    return message;
}

void ReportCalcFailure(MainWindowControls &window, const Exception &failure,
                       const std::string &sentence) {
    window.ShowErrorMessageBox(ReportMessage(failure.Message));
    window.ShowErrorDialog(sentence);
}

double Engine::Decimal(Control control) const {
    return DecimalFromText(window_.Text(control), separator_);
}

double Engine::DiscBytes() const {
    Ext size = Decimal(Control::SizeEdit);
    switch (window_.ItemIndex(Control::SizeBox)) {
        case 0:  // GB
            size = size * 1024 * 1024 * 1024;
            break;
        case 1:  // MB
            size = size * 1024 * 1024;
            break;
        case 2:  // KB
            size = size * 1024;
            break;
        default:  // bytes
            break;
    }
    return size.Store();
}

void Engine::CalculateMaxBitrates() {
    try {
        const std::int32_t bitsPerKilobit = WholeFromText(window_.Text(Control::BitsPerKiloBox));
        // The audio of one track in bits per second, always 1024 bits to the kilobit.
        const std::int64_t audioBits = TruncateToWhole(Ext(Decimal(Control::AudioBox)) * 1024);

        std::int64_t budget = 0;
        Control label;
        switch (window_.ItemIndex(Control::TypeBox)) {
            case 0:
                budget = kDvdBudget;
                label = Control::DVDMaxLbl;
                break;
            case 1:
                budget = kDvdBudget;
                label = Control::cDVDMaxLbl;
                break;
            case 2:
                budget = kSvcdBudget;
                label = Control::SVCDMaxLbl;
                break;
            default:  // no maximum for this media type
                return;
        }

        std::int64_t left = 0;
        if (__builtin_sub_overflow(budget, audioBits, &left)) {
            throw EOverflow();
        }
        if (bitsPerKilobit == 0) {
            throw EZeroDivide();
        }
        // Whole-number division truncates toward zero, also for a negative remainder.
        window_.SetText(label, Whole(left / bitsPerKilobit));
    } catch (const Exception &failure) {
        ReportCalcFailure(window_, failure, kMaxBitratesSentence);
    }
}

void Engine::CalculateOverhead() {
    try {
        const double discBytes = DiscBytes();
        const std::int32_t disks = WholeFromText(window_.Text(Control::NumDisksEdit));

        double keptBytes = 0.0;
        switch (window_.ItemIndex(Control::TypeBox)) {
            case 0:
            case 1:
                keptBytes = (Ext(disks) * discBytes * kKeptFractionDvd).Store();
                break;
            case 2:
                keptBytes = (Ext(disks) * discBytes * kKeptFractionSvcd).Store();
                break;
            default:
                keptBytes = (Ext(disks) * discBytes).Store();
                break;
        }
        // The total is formed anew in extended precision, not taken from a stored double.
        const double overheadBytes = (Ext(disks) * discBytes - keptBytes).Store();
        window_.SetText(Control::OverheadEdit,
                        Whole(TruncateToWhole(Ext(overheadBytes) / 1024 / 1024)));
    } catch (const Exception &failure) {
        ReportCalcFailure(window_, failure, kOverheadSentence);
    }
}

double Engine::GetVideoSize(double bitrate) {
    try {
        const double bytesPerSecond = (Ext(bitrate) * 0.125).Store();
        // Duration times 60 stays extended here, unlike the seconds of the bitrate.
        return (Ext(Decimal(Control::DurationEdit)) * 60 * bytesPerSecond).Store();
    } catch (const Exception &failure) {
        ReportCalcFailure(window_, failure, kVideoSizeSentence);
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
        ReportCalcFailure(window_, failure, kBitrateSentence);
    }
}

void Engine::DoCalculateBitrate() {
    const std::int32_t disks = WholeFromText(window_.Text(Control::NumDisksEdit));

    // Both report their own failures; this run then reads whatever their fields hold.
    CalculateMaxBitrates();
    CalculateOverhead();

    const std::int32_t bitsPerKilobit = WholeFromText(window_.Text(Control::BitsPerKiloBox));
    const double seconds = (Ext(Decimal(Control::DurationEdit)) * 60).Store();

    // The maximum travels through its label in whole kilobits; -1 means no maximum.
    std::int64_t maximum = -1;
    const int type = window_.ItemIndex(Control::TypeBox);
    if (type >= 0 && type <= 2) {
        const Control label = type == 0   ? Control::DVDMaxLbl
                              : type == 1 ? Control::cDVDMaxLbl
                                          : Control::SVCDMaxLbl;
        const std::int64_t kilobits = Whole64FromText(window_.Text(label));
        if (__builtin_mul_overflow(kilobits, static_cast<std::int64_t>(bitsPerKilobit), &maximum)) {
            throw EOverflow();
        }
    }

    const double audioBytesPerSecond = (Ext(Decimal(Control::AudioBox)) * 1024 * 0.125).Store();
    const std::int32_t tracks = WholeFromText(window_.Text(Control::NumTracksEdit));
    const double audioBytes = (Ext(audioBytesPerSecond) * seconds * tracks).Store();

    const std::int64_t audioKb = TruncateToWhole(Ext(audioBytes) / 1024);
    const std::int64_t audioMb = TruncateToWhole(Ext(audioBytes) / 1024 / 1024);
    window_.SetText(Control::AudioFileSizeLbl,
                    "Audio size = " + Whole(audioKb) + " KB (" + Whole(audioMb) + " MB)");

    const double discBytes = DiscBytes();
    const double totalBytes = (Ext(disks) * discBytes).Store();
    const double freeBytes = (Ext(Decimal(Control::FreeSpaceEdit)) * 1024 * 1024 * disks).Store();
    const Ext overheadBytes = Ext(Whole64FromText(window_.Text(Control::OverheadEdit))) * 1048576;
    const double videoBytes = (Ext(totalBytes) - audioBytes - freeBytes - overheadBytes).Store();

    double bitrate = (Ext(videoBytes) / seconds * 8).Store();
    if (Ext(maximum) < Ext(bitrate) && maximum != -1 && !window_.IgnoreMaxChecked()) {
        bitrate = Ext(maximum).Store();
    }

    const double kilobitrate = (Ext(bitrate) / bitsPerKilobit).Store();
    window_.SetText(Control::BitrateEdit, Whole(TruncateToWhole(kilobitrate)));
    window_.SetText(Control::BitrateBitsEdit, Whole(TruncateToWhole(bitrate)));

    // The video line is computed back from the (possibly limited) bitrate.
    const std::int64_t videoKb = TruncateToWhole(Ext(GetVideoSize(bitrate)) / 1024);
    const std::int64_t videoMb = TruncateToWhole(Ext(GetVideoSize(bitrate)) / 1024 / 1024);
    window_.SetText(Control::DiskSpaceLbl,
                    "Video size = " + Whole(videoKb) + " KB (" + Whole(videoMb) + " MB)");

    const std::int64_t freeMb = TruncateToWhole(Ext(Decimal(Control::FreeSpaceEdit)) * disks);
    window_.SetText(Control::TotalISOSizeLbl, "Total ISO size = " + Whole(freeMb) + " MB");
}

}  // namespace calc

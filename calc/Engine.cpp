#include "calc/Engine.h"

#include <array>
#include <charconv>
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

// A divisor for the step texts: "1.021", not a long binary expansion.
std::string WholeOrDecimal(double value) {
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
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
        Record("audio bitrate of one track, fraction of a bit dropped",
               static_cast<double>(audioBits), "bits/s (1 kilobit = 1024 bits)");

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
        if (m_recorder != nullptr) {
            Record(std::string("video and audio budget of ") + media->name,
                   static_cast<double>(*media->budget), "bits/s");
            Record(std::string("maximum video bitrate of ") + media->name +
                       " = (budget - audio) / bits per kilobit, truncated",
                   static_cast<double>(left / bitsPerKilobit),
                   "kbit/s (1 kilobit = " + Whole(bitsPerKilobit) + " bits)");
        }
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
        if (m_recorder != nullptr) {
            Record(std::string("space kept after authoring = discs x disc space / ") +
                       (media != nullptr ? WholeOrDecimal(media->authoringDivisor) : "1"),
                   keptBytes, "bytes");
            Record("authoring overhead = discs x disc space - space kept", overheadBytes, "bytes");
        }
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
    Record("discs", disks, "discs");

    // Both report their own failures; this run then reads whatever their fields hold.
    CalculateMaxBitrates();
    CalculateOverhead();

    const std::int32_t bitsPerKilobit = WholeFromText(m_window.Text(Control::BitsPerKiloBox));
    const double seconds = (Ext(Decimal(Control::DurationEdit)) * 60).Store();
    Record("bits per kilobit", bitsPerKilobit, "bits");
    Record("running time = minutes x 60", seconds, "s");

    // The maximum travels through its label in whole kilobits; -1 means no maximum.
    std::int64_t maximum = -1;
    const MediaType *media = MediaTypeAt(m_window.ItemIndex(Control::TypeBox));
    if (media != nullptr && media->maxLabel) {
        const std::int64_t kilobits = Whole64FromText(m_window.Text(*media->maxLabel));
        if (__builtin_mul_overflow(kilobits, static_cast<std::int64_t>(bitsPerKilobit), &maximum)) {
            throw EOverflow();
        }
        if (m_recorder != nullptr) {
            Record(std::string("maximum bitrate of ") + media->name +
                       " = its maximum in kbit/s x bits per kilobit",
                   static_cast<double>(maximum), "bits/s");
        }
    }

    const double audioBytesPerSecond = (Ext(Decimal(Control::AudioBox)) * 1024 * 0.125).Store();
    const std::int32_t tracks = WholeFromText(m_window.Text(Control::NumTracksEdit));
    const double audioBytes = (Ext(audioBytesPerSecond) * seconds * tracks).Store();
    Record("audio of one track = kilobits/s x 1024 / 8", audioBytesPerSecond,
           "bytes/s (1 kilobit = 1024 bits)");
    Record("audio tracks", tracks, "tracks");
    Record("audio size = bytes/s x seconds x tracks", audioBytes, "bytes");

    const std::int64_t audioKb = TruncateToWhole(Ext(audioBytes) / 1024);
    const std::int64_t audioMb = TruncateToWhole(Ext(audioBytes) / 1024 / 1024);
    m_window.SetText(Control::AudioFileSizeLbl,
                     "Audio size = " + Whole(audioKb) + " KB (" + Whole(audioMb) + " MB)");
    Record("audio size, truncated", static_cast<double>(audioKb), "KB (1 KB = 1024 bytes)");
    Record("audio size, truncated", static_cast<double>(audioMb), "MB (1 MB = 1024^2 bytes)");

    const double discBytes = DiscBytes();
    const double totalBytes = (Ext(disks) * discBytes).Store();
    const double freeBytes = (Ext(Decimal(Control::FreeSpaceEdit)) * 1024 * 1024 * disks).Store();
    const Ext overheadBytes = Ext(Whole64FromText(m_window.Text(Control::OverheadEdit))) * 1048576;
    const double videoBytes = (Ext(totalBytes) - audioBytes - freeBytes - overheadBytes).Store();
    if (m_recorder != nullptr) {
        const int unit = m_window.ItemIndex(Control::SizeBox);
        Record(unit >= 0 && unit < static_cast<int>(kSizeUnits.size())
                   ? std::string("disc space = size in ") +
                         kSizeUnits[static_cast<std::size_t>(unit)].name + " x " +
                         Whole(kSizeUnits[static_cast<std::size_t>(unit)].bytes)
                   : std::string("disc space = size in bytes"),
               discBytes, "bytes");
        Record("disc space", discBytes / 1048576, "MB (1 MB = 1024^2 bytes)");
        Record("total space = discs x disc space", totalBytes, "bytes");
        Record("kept free = MB per disc x 1024^2 x discs", freeBytes, "bytes");
        Record("authoring overhead = its whole MB x 1024^2", overheadBytes.Store(), "bytes");
        Record("space for video = total - audio - kept free - overhead", videoBytes, "bytes");
    }

    double bitrate = (Ext(videoBytes) / seconds * 8).Store();
    const double uncapped = bitrate;
    if (Ext(maximum) < Ext(bitrate) && maximum != -1 && !m_window.IgnoreMaxChecked()) {
        bitrate = Ext(maximum).Store();
    }
    if (m_recorder != nullptr) {
        Record("bitrate before the cap = space for video / seconds x 8", uncapped, "bits/s");
        const std::string name = media != nullptr ? media->name : "no media type";
        std::string cap;
        if (maximum == -1) {
            cap = "not capped: " + name + " has no maximum";
        } else if (!(Ext(maximum) < Ext(uncapped))) {
            cap = "not capped: at most the " + name + " maximum of " + Whole(maximum) + " bits/s";
        } else if (m_window.IgnoreMaxChecked()) {
            cap = "not capped: above the " + name + " maximum of " + Whole(maximum) +
                  " bits/s, which is ignored";
        } else {
            cap = "capped at the " + name + " maximum, as video and audio must fit its budget";
        }
        Record("bitrate after the cap (" + cap + ")", bitrate, "bits/s");
    }

    const double kilobitrate = (Ext(bitrate) / bitsPerKilobit).Store();
    if (m_recorder != nullptr) {
        Record("bitrate = bits/s / bits per kilobit", kilobitrate,
               "kbit/s (1 kilobit = " + Whole(bitsPerKilobit) + " bits)");
    }
    m_window.SetText(Control::BitrateEdit, Whole(TruncateToWhole(kilobitrate)));
    m_window.SetText(Control::BitrateBitsEdit, Whole(TruncateToWhole(bitrate)));

    // The video line is computed back from the (possibly limited) bitrate.
    const std::int64_t videoKb = TruncateToWhole(Ext(GetVideoSize(bitrate)) / 1024);
    const std::int64_t videoMb = TruncateToWhole(Ext(GetVideoSize(bitrate)) / 1024 / 1024);
    m_window.SetText(Control::DiskSpaceLbl,
                     "Video size = " + Whole(videoKb) + " KB (" + Whole(videoMb) + " MB)");
    Record("video size = minutes x 60 x bitrate / 8, truncated", static_cast<double>(videoKb),
           "KB (1 KB = 1024 bytes)");
    Record("video size = minutes x 60 x bitrate / 8, truncated", static_cast<double>(videoMb),
           "MB (1 MB = 1024^2 bytes)");

    const std::int64_t freeMb = TruncateToWhole(Ext(Decimal(Control::FreeSpaceEdit)) * disks);
    m_window.SetText(Control::TotalISOSizeLbl, "Total ISO size = " + Whole(freeMb) + " MB");
    Record("total ISO size = MB kept free per disc x discs, truncated", static_cast<double>(freeMb),
           "MB (1 MB = 1024^2 bytes)");
}

}  // namespace calc

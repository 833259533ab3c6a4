#include "calc/Engine.h"

#include <cstdint>
#include <limits>

#include "calc/Conversions.h"
#include "calc/Extended.h"
#include "calc/Media.h"

namespace calc {

namespace {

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

// Runs a reading of `control`'s text; a failure leaves naming the control.
template <typename Read>
auto Reading(Control control, Read read) {
    try {
        return read();
    } catch (Exception &failure) {
        failure.control = control;
        throw;
    }
}

}  // namespace

std::string AudioSizeText(std::int64_t kb, std::int64_t mb) {
    return Substitute(Tr("Audio size = %1 KB (%2 MB)"), {WholeToText(kb), WholeToText(mb)});
}

std::string VideoSizeText(std::int64_t kb, std::int64_t mb) {
    return Substitute(Tr("Video size = %1 KB (%2 MB)"), {WholeToText(kb), WholeToText(mb)});
}

std::string TotalIsoSizeText(std::int64_t mb) {
    return Substitute(Tr("Total ISO size = %1 MB"), {WholeToText(mb)});
}

void Engine::Report(const Exception &failure, const char *sentence) {
    // A conversion's message is already in the user's language; an arithmetic failure's name
    // is translated here.
    const std::string message = ReportMessage(Tr(failure.Message));
    const std::string translated = Tr(sentence);
    if (m_results != nullptr) {
        m_results->failures.push_back({failure.control, message, translated});
    }
    m_window.ShowErrorMessageBox(message);
    m_window.ShowErrorDialog(translated);
}

double Engine::Decimal(Control control) const {
    return Reading(control, [&] { return DecimalFromText(m_window.Text(control), m_separator); });
}

std::int32_t Engine::Whole(Control control) const {
    return Reading(control, [&] { return WholeFromText(m_window.Text(control)); });
}

std::int64_t Engine::Whole64(Control control) const {
    return Reading(control, [&] { return Whole64FromText(m_window.Text(control)); });
}

double Engine::DiscBytes() const {
    const double size = Decimal(Control::SizeEdit);
    // With no unit chosen the size is in bytes. A power of two scales exactly.
    const SizeUnit *unit = SizeUnitAt(m_window.ItemIndex(Control::SizeBox));
    return (Ext(size) * (unit != nullptr ? unit->bytes : 1)).Store();
}

void Engine::CalculateMaxBitrates() {
    try {
        const std::int32_t bitsPerKilobit = Whole(Control::BitsPerKiloBox);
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
        const std::int64_t maxKbps = left / bitsPerKilobit;
        m_window.SetText(*media->maxLabel, WholeToText(maxKbps));
        if (m_results != nullptr) {
            m_results->maxKbps = maxKbps;
        }
        if (m_recorder != nullptr) {
            Record(std::string("video and audio budget of ") + media->name,
                   static_cast<double>(*media->budget), "bits/s");
            Record(std::string("maximum video bitrate of ") + media->name +
                       " = (budget - audio) / bits per kilobit, truncated",
                   static_cast<double>(maxKbps),
                   "kbit/s (1 kilobit = " + WholeToText(bitsPerKilobit) + " bits)");
        }
    } catch (const Exception &failure) {
        Report(failure, kMaxBitratesSentence);
    }
}

void Engine::CalculateOverhead() {
    try {
        const double discBytes = DiscBytes();
        const std::int32_t discs = Whole(Control::NumDisksEdit);

        // What is left after authoring: the total times 1 divided by the type's divisor, that
        // fraction formed in extended precision. With no type chosen nothing is lost.
        const MediaType *media = MediaTypeAt(m_window.ItemIndex(Control::TypeBox));
        const Ext keptFraction = Ext(1.0) / (media != nullptr ? media->authoringDivisor : 1.0);
        const double keptBytes = (Ext(discs) * discBytes * keptFraction).Store();
        // The total is formed anew in extended precision, not taken from a stored double.
        const double overheadBytes = (Ext(discs) * discBytes - keptBytes).Store();
        if (m_recorder != nullptr) {
            Record(std::string("space kept after authoring = discs x disc space / ") +
                       (media != nullptr ? DecimalText(media->authoringDivisor, ".") : "1"),
                   keptBytes, "bytes");
            Record("authoring overhead = discs x disc space - space kept", overheadBytes, "bytes");
        }
        const std::int64_t overheadMb = TruncateToWhole(Ext(overheadBytes) / 1024 / 1024);
        m_window.SetText(Control::OverheadEdit, WholeToText(overheadMb));
        if (m_results != nullptr) {
            m_results->overheadMb = overheadMb;
        }
    } catch (const Exception &failure) {
        Report(failure, kOverheadSentence);
    }
}

double Engine::GetVideoSize(double bitrate) {
    try {
        const double bytesPerSecond = (Ext(bitrate) * 0.125).Store();
        // Duration times 60 stays extended here, unlike the seconds of the bitrate.
        return (Ext(Decimal(Control::DurationEdit)) * 60 * bytesPerSecond).Store();
    } catch (const Exception &failure) {
        Report(failure, kVideoSizeSentence);
        return -1.0;
    }
}

void Engine::CalculateBitrate() {
    if (m_calculating) {
        return;
    }
    CalculatingScope scope(m_calculating);
    ++m_runs;
    try {
        DoCalculateBitrate();
    } catch (const Exception &failure) {
        Report(failure, kBitrateSentence);
    }
}

// The recalculation itself. The order of its readings and writes is the window's: a failure
// part-way leaves the outputs written before it with their new texts.
void Engine::DoCalculateBitrate() {
    const std::int32_t discs = Whole(Control::NumDisksEdit);
    Record("discs", discs, "discs");

    // Both report their own failures; this run then reads whatever their fields hold.
    CalculateMaxBitrates();
    CalculateOverhead();

    const std::int32_t bitsPerKilobit = Whole(Control::BitsPerKiloBox);
    Space space{};
    space.seconds = (Ext(Decimal(Control::DurationEdit)) * 60).Store();
    Record("bits per kilobit", bitsPerKilobit, "bits");
    Record("running time = minutes x 60", space.seconds, "s");
    if (m_results != nullptr) {
        m_results->seconds = space.seconds;
    }

    const std::int64_t maximum = MaximumBits(bitsPerKilobit);
    space.audioBytes = AudioBytes(space.seconds);

    space.discBytes = DiscBytes();
    space.totalBytes = (Ext(discs) * space.discBytes).Store();
    space.freeBytes = (Ext(Decimal(Control::FreeSpaceEdit)) * 1024 * 1024 * discs).Store();
    const Ext overheadBytes = Ext(Whole64(Control::OverheadEdit)) * 1048576;
    space.overheadBytes = overheadBytes.Store();
    space.videoBytes =
        (Ext(space.totalBytes) - space.audioBytes - space.freeBytes - overheadBytes).Store();
    NarrateSpace(space);

    const double uncapped = (Ext(space.videoBytes) / space.seconds * 8).Store();
    const double bitrate = Capped(uncapped, maximum);
    NarrateCap(uncapped, bitrate, maximum);

    WriteBitrate(bitrate, bitsPerKilobit);
    WriteVideoSize(bitrate);
    WriteTotalIsoSize(discs);
}

// The maximum travels through its label in whole kilobits; -1 means no maximum.
std::int64_t Engine::MaximumBits(std::int32_t bitsPerKilobit) {
    const MediaType *media = MediaTypeAt(m_window.ItemIndex(Control::TypeBox));
    if (media == nullptr || !media->maxLabel) {
        return -1;
    }
    const std::int64_t kilobits = Whole64(*media->maxLabel);
    std::int64_t maximum = 0;
    if (__builtin_mul_overflow(kilobits, static_cast<std::int64_t>(bitsPerKilobit), &maximum)) {
        throw EOverflow();
    }
    if (m_recorder != nullptr) {
        Record(std::string("maximum bitrate of ") + media->name +
                   " = its maximum in kbit/s x bits per kilobit",
               static_cast<double>(maximum), "bits/s");
    }
    return maximum;
}

// The audio of every track over the running time, written as the audio size line.
double Engine::AudioBytes(double seconds) {
    const double audioBytesPerSecond = (Ext(Decimal(Control::AudioBox)) * 1024 * 0.125).Store();
    const std::int32_t tracks = Whole(Control::NumTracksEdit);
    const double audioBytes = (Ext(audioBytesPerSecond) * seconds * tracks).Store();
    Record("audio of one track = kilobits/s x 1024 / 8", audioBytesPerSecond,
           "bytes/s (1 kilobit = 1024 bits)");
    Record("audio tracks", tracks, "tracks");
    Record("audio size = bytes/s x seconds x tracks", audioBytes, "bytes");

    const std::int64_t audioKb = TruncateToWhole(Ext(audioBytes) / 1024);
    const std::int64_t audioMb = TruncateToWhole(Ext(audioBytes) / 1024 / 1024);
    m_window.SetText(Control::AudioFileSizeLbl, AudioSizeText(audioKb, audioMb));
    if (m_results != nullptr) {
        m_results->audioBytes = audioBytes;
        m_results->audioKb = audioKb;
        m_results->audioMb = audioMb;
    }
    Record("audio size, truncated", static_cast<double>(audioKb), "KB (1 KB = 1024 bytes)");
    Record("audio size, truncated", static_cast<double>(audioMb), "MB (1 MB = 1024^2 bytes)");
    return audioBytes;
}

double Engine::Capped(double bitrate, std::int64_t maximum) const {
    if (Ext(maximum) < Ext(bitrate) && maximum != -1 && !m_window.IgnoreMaxChecked()) {
        return Ext(maximum).Store();
    }
    return bitrate;
}

void Engine::WriteBitrate(double bitrate, std::int32_t bitsPerKilobit) {
    const double kilobitrate = (Ext(bitrate) / bitsPerKilobit).Store();
    if (m_recorder != nullptr) {
        Record("bitrate = bits/s / bits per kilobit", kilobitrate,
               "kbit/s (1 kilobit = " + WholeToText(bitsPerKilobit) + " bits)");
    }
    const std::int64_t kbps = TruncateToWhole(kilobitrate);
    m_window.SetText(Control::BitrateEdit, WholeToText(kbps));
    if (m_results != nullptr) {
        m_results->bitrateKbps = kbps;
    }
    const std::int64_t bps = TruncateToWhole(bitrate);
    m_window.SetText(Control::BitrateBitsEdit, WholeToText(bps));
    if (m_results != nullptr) {
        m_results->bitrateBps = bps;
    }
}

// The video line is computed back from the (possibly limited) bitrate.
void Engine::WriteVideoSize(double bitrate) {
    const std::int64_t videoKb = TruncateToWhole(Ext(GetVideoSize(bitrate)) / 1024);
    const std::int64_t videoMb = TruncateToWhole(Ext(GetVideoSize(bitrate)) / 1024 / 1024);
    m_window.SetText(Control::DiskSpaceLbl, VideoSizeText(videoKb, videoMb));
    if (m_results != nullptr) {
        m_results->videoKb = videoKb;
        m_results->videoMb = videoMb;
    }
    Record("video size = minutes x 60 x bitrate / 8, truncated", static_cast<double>(videoKb),
           "KB (1 KB = 1024 bytes)");
    Record("video size = minutes x 60 x bitrate / 8, truncated", static_cast<double>(videoMb),
           "MB (1 MB = 1024^2 bytes)");
}

void Engine::WriteTotalIsoSize(std::int32_t discs) {
    const std::int64_t freeMb = TruncateToWhole(Ext(Decimal(Control::FreeSpaceEdit)) * discs);
    m_window.SetText(Control::TotalISOSizeLbl, TotalIsoSizeText(freeMb));
    if (m_results != nullptr) {
        m_results->totalIsoMb = freeMb;
    }
    Record("total ISO size = MB kept free per disc x discs, truncated", static_cast<double>(freeMb),
           "MB (1 MB = 1024^2 bytes)");
}

void Engine::NarrateSpace(const Space &space) const {
    if (m_results != nullptr) {
        m_results->totalBytes = space.totalBytes;
        m_results->freeBytes = space.freeBytes;
        m_results->overheadBytes = space.overheadBytes;
        m_results->videoSpaceBytes = space.videoBytes;
    }
    if (m_recorder == nullptr) {
        return;
    }
    const SizeUnit *unit = SizeUnitAt(m_window.ItemIndex(Control::SizeBox));
    Record(unit != nullptr ? std::string("disc space = size in ") + unit->name + " x " +
                                 WholeToText(unit->bytes)
                           : std::string("disc space = size in bytes"),
           space.discBytes, "bytes");
    Record("disc space", space.discBytes / 1048576, "MB (1 MB = 1024^2 bytes)");
    Record("total space = discs x disc space", space.totalBytes, "bytes");
    Record("kept free = MB per disc x 1024^2 x discs", space.freeBytes, "bytes");
    Record("authoring overhead = its whole MB x 1024^2", space.overheadBytes, "bytes");
    Record("space for video = total - audio - kept free - overhead", space.videoBytes, "bytes");
}

void Engine::NarrateCap(double uncapped, double bitrate, std::int64_t maximum) const {
    if (m_recorder == nullptr) {
        return;
    }
    Record("bitrate before the cap = space for video / seconds x 8", uncapped, "bits/s");
    const MediaType *media = MediaTypeAt(m_window.ItemIndex(Control::TypeBox));
    const std::string name = media != nullptr ? media->name : "no media type";
    std::string cap;
    if (maximum == -1) {
        cap = "not capped: " + name + " has no maximum";
    } else if (!(Ext(maximum) < Ext(uncapped))) {
        cap = "not capped: at most the " + name + " maximum of " + WholeToText(maximum) + " bits/s";
    } else if (m_window.IgnoreMaxChecked()) {
        cap = "not capped: above the " + name + " maximum of " + WholeToText(maximum) +
              " bits/s, which is ignored";
    } else {
        cap = "capped at the " + name + " maximum, as video and audio must fit its budget";
    }
    Record("bitrate after the cap (" + cap + ")", bitrate, "bits/s");
}

}  // namespace calc

#include "calc/Engine.h"

#include <algorithm>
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

// The unit of a bitrate in kilobits, which says how many bits it counts to the kilobit.
text::Message KilobitUnit(std::int32_t bitsPerKilobit) {
    // TRANSLATORS: The unit of a step of --explain, after a number: kilobits per second. %1 is how
    // many bits one kilobit counts (1000 or 1024).
    return text::Say("kbit/s (1 kilobit = %1 bits)", {text::Verbatim(WholeToText(bitsPerKilobit))});
}

}  // namespace

std::string AudioSizeText(std::int64_t kb, std::int64_t mb) {
    // TRANSLATORS: A result line and a label of the window. %1 is a number of kilobytes, %2 of
    // megabytes; KB and MB are the unit symbols (1 KB = 1024 bytes).
    return text::Substitute(text::Tr("Audio size = %1 KB (%2 MB)"),
                            {WholeToText(kb), WholeToText(mb)});
}

std::string VideoSizeText(std::int64_t kb, std::int64_t mb) {
    // TRANSLATORS: A result line and a label of the window. %1 is a number of kilobytes, %2 of
    // megabytes.
    return text::Substitute(text::Tr("Video size = %1 KB (%2 MB)"),
                            {WholeToText(kb), WholeToText(mb)});
}

std::string TotalIsoSizeText(std::int64_t mb) {
    // TRANSLATORS: A result line and a label of the window: the megabytes kept free on all the
    // discs together. %1 is a number.
    return text::Substitute(text::Tr("Total ISO size = %1 MB"), {WholeToText(mb)});
}

void Engine::Report(const Exception &failure, const char *sentence) {
    // A conversion's message is already in the user's language; an arithmetic failure's name
    // is translated here.
    const std::string message = ReportMessage(text::Tr(failure.Message));
    const std::string translated = text::Tr(sentence);
    if (m_results != nullptr) {
        m_results->failures.push_back(
            {failure.control, message, translated, failure.Said, text::Say(sentence)});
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
        // TRANSLATORS: A step of --explain: what the number is, then how it was worked out. "x" is
        // the multiplication sign; the names in a formula are the steps' own names.
        Record(text::TrNoop("audio bitrate of one track, fraction of a bit dropped"),
               // TRANSLATORS: The unit of a step of --explain, after a number: bits per second.
               static_cast<double>(audioBits), text::TrNoop("bits/s (1 kilobit = 1024 bits)"));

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
            // TRANSLATORS: %1 is a media type's name (DVD, SVCD, ...): the budget is the most bits
            // per second its video and audio may take together.
            Record(text::Say("video and audio budget of %1", {text::Verbatim(media->name)}),
                   static_cast<double>(*media->budget), text::Say("bits/s"));
            Record(text::Say("maximum video bitrate of %1 = (budget - audio) / bits per kilobit, "
                             "truncated",
                             {text::Verbatim(media->name)}),
                   static_cast<double>(maxKbps), KilobitUnit(bitsPerKilobit));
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
            Record(
                // TRANSLATORS: A step of --explain. %1 is a number: the disc space is divided by
                // it.
                text::Say("space kept after authoring = discs x disc space / %1",
                          {text::Verbatim(
                              media != nullptr ? DecimalText(media->authoringDivisor, ".") : "1")}),
                // TRANSLATORS: The unit of a step of --explain, after a number.
                keptBytes, text::Say("bytes"));
            Record(text::TrNoop("authoring overhead = discs x disc space - space kept"),
                   overheadBytes, text::TrNoop("bytes"));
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
    if (m_results != nullptr) {
        m_results->discs = discs;
    }
    // TRANSLATORS: The name of a step of --explain: the number of discs.
    Record(text::Say("discs"), discs,
           // TRANSLATORS: The unit of a step of --explain, after the number of discs.
           text::SayPlural("disc", "discs", static_cast<std::uint64_t>(std::max(discs, 0))));

    // Both report their own failures; this run then reads whatever their fields hold.
    CalculateMaxBitrates();
    CalculateOverhead();

    const std::int32_t bitsPerKilobit = Whole(Control::BitsPerKiloBox);
    Space space{};
    space.seconds = (Ext(Decimal(Control::DurationEdit)) * 60).Store();
    // TRANSLATORS: A step of --explain and the help of --kilobit: how many bits one kilobit counts.
    Record(text::TrNoop("bits per kilobit"), bitsPerKilobit,
           // TRANSLATORS: The unit of a step of --explain, after a number of bits.
           text::TrNoop("bits"));
    if (m_results != nullptr) {
        m_results->bitsPerKilobit = bitsPerKilobit;
    }
    Record(text::TrNoop("running time = minutes x 60"), space.seconds,
           // TRANSLATORS: The unit symbol of seconds, after a number.
           text::TrNoop("s"));
    if (m_results != nullptr) {
        m_results->seconds = space.seconds;
    }

    const std::int64_t maximum = MaximumBits(bitsPerKilobit);
    if (m_results != nullptr && maximum != -1) {
        m_results->maxBitsPerSecond = maximum;
    }
    space.audioBytes = AudioBytes(space.seconds);

    space.discBytes = DiscBytes();
    if (m_results != nullptr) {
        m_results->discBytes = space.discBytes;
    }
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
        // TRANSLATORS: %1 is a media type's name (DVD, SVCD, ...).
        Record(text::Say("maximum bitrate of %1 = its maximum in kbit/s x bits per kilobit",
                         {text::Verbatim(media->name)}),
               static_cast<double>(maximum), text::Say("bits/s"));
    }
    return maximum;
}

// The audio of every track over the running time, written as the audio size line.
double Engine::AudioBytes(double seconds) {
    const double audioKbps = Decimal(Control::AudioBox);
    const double audioBytesPerSecond = (Ext(audioKbps) * 1024 * 0.125).Store();
    const std::int32_t tracks = Whole(Control::NumTracksEdit);
    if (m_results != nullptr) {
        m_results->audioKbps = audioKbps;
        m_results->tracks = tracks;
    }
    const double audioBytes = (Ext(audioBytesPerSecond) * seconds * tracks).Store();
    Record(text::TrNoop("audio of one track = kilobits/s x 1024 / 8"), audioBytesPerSecond,
           // TRANSLATORS: The unit of a step of --explain, after a number: bytes per second.
           text::TrNoop("bytes/s (1 kilobit = 1024 bits)"));
    // TRANSLATORS: The name of a step of --explain: the number of audio tracks; after it their
    // number with the unit "track" or "tracks".
    Record(text::Say("audio tracks"), tracks,
           // TRANSLATORS: The unit of a step of --explain, after the number of audio tracks.
           text::SayPlural("track", "tracks", static_cast<std::uint64_t>(std::max(tracks, 0))));
    Record(text::TrNoop("audio size = bytes/s x seconds x tracks"), audioBytes,
           text::TrNoop("bytes"));

    const std::int64_t audioKb = TruncateToWhole(Ext(audioBytes) / 1024);
    const std::int64_t audioMb = TruncateToWhole(Ext(audioBytes) / 1024 / 1024);
    m_window.SetText(Control::AudioFileSizeLbl, AudioSizeText(audioKb, audioMb));
    if (m_results != nullptr) {
        m_results->audioBytes = audioBytes;
        m_results->audioKb = audioKb;
        m_results->audioMb = audioMb;
    }
    Record(text::TrNoop("audio size, truncated"), static_cast<double>(audioKb),
           text::TrNoop("KB (1 KB = 1024 bytes)"));
    Record(text::TrNoop("audio size, truncated"), static_cast<double>(audioMb),
           text::TrNoop("MB (1 MB = 1024^2 bytes)"));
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
        Record(text::Say("bitrate = bits/s / bits per kilobit"), kilobitrate,
               KilobitUnit(bitsPerKilobit));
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
    Record(text::TrNoop("video size = minutes x 60 x bitrate / 8, truncated"),
           static_cast<double>(videoKb), text::TrNoop("KB (1 KB = 1024 bytes)"));
    Record(text::TrNoop("video size = minutes x 60 x bitrate / 8, truncated"),
           static_cast<double>(videoMb), text::TrNoop("MB (1 MB = 1024^2 bytes)"));
}

void Engine::WriteTotalIsoSize(std::int32_t discs) {
    const std::int64_t freeMb = TruncateToWhole(Ext(Decimal(Control::FreeSpaceEdit)) * discs);
    m_window.SetText(Control::TotalISOSizeLbl, TotalIsoSizeText(freeMb));
    if (m_results != nullptr) {
        m_results->totalIsoMb = freeMb;
    }
    Record(text::TrNoop("total ISO size = MB kept free per disc x discs, truncated"),
           static_cast<double>(freeMb), text::TrNoop("MB (1 MB = 1024^2 bytes)"));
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
    Record(unit != nullptr
               // TRANSLATORS: A step of --explain. %1 is a unit of size (KB, MB, GB), %2 the bytes
               // in one of it.
               ? text::Say("disc space = size in %1 x %2",
                           {text::Verbatim(unit->name), text::Verbatim(WholeToText(unit->bytes))})
               : text::Say("disc space = size in bytes"),
           space.discBytes, text::Say("bytes"));
    Record(text::TrNoop("disc space"), space.discBytes / 1048576,
           text::TrNoop("MB (1 MB = 1024^2 bytes)"));
    Record(text::TrNoop("total space = discs x disc space"), space.totalBytes,
           text::TrNoop("bytes"));
    Record(text::TrNoop("kept free = MB per disc x 1024^2 x discs"), space.freeBytes,
           text::TrNoop("bytes"));
    Record(text::TrNoop("authoring overhead = its whole MB x 1024^2"), space.overheadBytes,
           text::TrNoop("bytes"));
    Record(text::TrNoop("space for video = total - audio - kept free - overhead"), space.videoBytes,
           text::TrNoop("bytes"));
}

void Engine::NarrateCap(double uncapped, double bitrate, std::int64_t maximum) const {
    if (m_recorder == nullptr) {
        return;
    }
    Record(text::TrNoop("bitrate before the cap = space for video / seconds x 8"), uncapped,
           text::TrNoop("bits/s"));
    const MediaType *media = MediaTypeAt(m_window.ItemIndex(Control::TypeBox));
    const text::Message name =
        // TRANSLATORS: Stands in the sentences below where a media type's name would be, when none
        // was chosen.
        media != nullptr ? text::Verbatim(media->name) : text::Say("no media type");
    const text::Message most = text::Verbatim(WholeToText(maximum));
    text::Message cap;
    if (maximum == -1) {
        // TRANSLATORS: %1 is a media type's name (or "no media type"). Capped: lowered to the most
        // bits per second the media type allows.
        cap = text::Say("not capped: %1 has no maximum", {name});
    } else if (!(Ext(maximum) < Ext(uncapped))) {
        // TRANSLATORS: %1 is a media type's name; %2 a number of bits per second.
        cap = text::Say("not capped: at most the %1 maximum of %2 bits/s", {name, most});
    } else if (m_window.IgnoreMaxChecked()) {
        // TRANSLATORS: %1 is a media type's name; %2 a number of bits per second. The maximum is
        // ignored because --ignore-max was given.
        cap = text::Say("not capped: above the %1 maximum of %2 bits/s, which is ignored",
                        {name, most});
    } else {
        // TRANSLATORS: %1 is a media type's name.
        cap = text::Say("capped at the %1 maximum, as video and audio must fit its budget", {name});
    }
    // TRANSLATORS: %1 is one of the "capped"/"not capped" sentences above.
    Record(text::Say("bitrate after the cap (%1)", {cap}), bitrate, text::Say("bits/s"));
}

}  // namespace calc

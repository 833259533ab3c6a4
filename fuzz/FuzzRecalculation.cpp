// Fuzzes the full recalculation on arbitrary control texts, through the same controls that
// discplan-calc uses.
//
// Input: four bytes, then the control texts separated by "\n".
//   byte 0: TypeBox index (value % 5 - 1, so -1 to 3)
//   byte 1: SizeBox index (value % 5 - 1)
//   byte 2: BitsPerKiloBox index (value % 3 - 1)
//   byte 3: bit 0 IgnoreMaxChkBox checked, bit 1 decimal separator ",", bit 2 recalculate a
//           second time from the written texts, bit 3 load the media type's preset first,
//           bit 4 also run discplan-calc with the first six texts, bit 5 map every byte of
//           the texts onto the characters of numbers, so that most runs get past the
//           conversions and into the arithmetic
//   texts:  DurationEdit, AudioBox, NumTracksEdit, SizeEdit, NumDisksEdit, FreeSpaceEdit,
//           BitsPerKiloBox, DVDMaxLbl, cDVDMaxLbl, SVCDMaxLbl, OverheadEdit; missing ones and
//           a lone "~" keep the current text (no bytes after the header: no texts at all).
//
// Every run is compared with a recalculation written here step by step in plain long double
// arithmetic: the same outputs, the same error reports in the same order. On top of that the
// outputs must have their exact formats, the bitrate must agree with a coarse recomputation
// without any rounding points, a nested run during an error report must change nothing, and
// Calculating must be false afterwards.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "calc/Conversions.h"
#include "calc/Engine.h"
#include "calc/Exceptions.h"
#include "calc/TextControls.h"
#include "cli/Command.h"
#include "fuzz/WholeGrammar.h"

namespace {

using calc::Control;

// Snapshot fills its map from this list, so both the comparison with the model and the model's own
// lookups depend on it. A control left out would go uncompared, and texts.at would throw for it.
constexpr Control kAllControls[] = {
    Control::TypeBox,          Control::DurationEdit,   Control::AudioBox,
    Control::NumTracksEdit,    Control::SizeEdit,       Control::SizeBox,
    Control::NumDisksEdit,     Control::BitsPerKiloBox, Control::FreeSpaceEdit,
    Control::DVDMaxLbl,        Control::cDVDMaxLbl,     Control::SVCDMaxLbl,
    Control::OverheadEdit,     Control::BitrateEdit,    Control::BitrateBitsEdit,
    Control::AudioFileSizeLbl, Control::DiskSpaceLbl,   Control::TotalISOSizeLbl,
};

// The order is part of the input format: text number i goes into entry i, so reordering changes
// what saved inputs mean. The first six must also stay in step with kOptions in RunCommand, which
// pairs the same texts with command options by position.
constexpr Control kFuzzedTexts[] = {
    Control::DurationEdit, Control::AudioBox,      Control::NumTracksEdit,  Control::SizeEdit,
    Control::NumDisksEdit, Control::FreeSpaceEdit, Control::BitsPerKiloBox, Control::DVDMaxLbl,
    Control::cDVDMaxLbl,   Control::SVCDMaxLbl,    Control::OverheadEdit,
};

using Texts = std::map<Control, std::string>;

// The map holds copies, so a snapshot taken before a run stays as it was while the engine rewrites
// the controls.
Texts Snapshot(const calc::MainWindowControls &window) {
    Texts texts;
    for (Control control : kAllControls)
        texts[control] = window.Text(control);
    return texts;
}

std::string Describe(const Texts &texts) {
    std::string out;
    for (const auto &[control, text] : texts)
        out += "  [" + std::to_string(static_cast<int>(control)) + "] '" + text + "'\n";
    return out;
}

// The abort is what libFuzzer records as a finding, so the detail has to be on stderr before it.
[[noreturn]] void Fail(const std::string &what, const std::string &detail = {}) {
    std::fprintf(stderr, "property failed: %s\n%s", what.c_str(), detail.c_str());
    std::abort();
}

// The controls, with a nested recalculation attempted whenever an error box would be open:
// the window could deliver a click then, and the guard must turn it away untouched.
class Window : public calc::TextControls {
  public:
    // Null until the harness has built the engine, which itself needs the window first; while it
    // is null an error report is passed to the base class without a nested run.
    calc::Engine *engine = nullptr;

    // The base class gets the message first, so the count and the snapshot taken below already
    // include whatever it records. After that, the nested CalculateBitrate has to leave both
    // exactly as they were.
    void ShowErrorMessageBox(const std::string &message) override {
        TextControls::ShowErrorMessageBox(message);
        if (engine == nullptr)
            return;
        if (!engine->Calculating())
            Fail("an error report outside a running recalculation");
        const Texts before = Snapshot(*this);
        const std::size_t count = reports.size();
        engine->CalculateBitrate();
        if (Snapshot(*this) != before || reports.size() != count)
            Fail("a nested recalculation changed something", Describe(before));
    }
};

// ---- The recalculation, step by step, in plain extended arithmetic ----

struct Failure {
    // Either an exception's name, such as EOverflow, or a reader's whole sentence; Report adds the
    // closing period where it is due.
    std::string message;
};

// Plain long double arithmetic carries an infinity or a NaN along silently. Wrapping single
// operations stops the model at the first one that leaves the finite numbers, and that operation
// decides which error is reported.
long double Checked(long double r) {
    if (std::isnan(r))
        throw Failure{"EInvalidOp"};
    if (std::isinf(r))
        throw Failure{"EOverflow"};
    return r;
}

// Zero has to be tested before dividing: 5 / 0 gives an infinity, which Checked would call
// EOverflow instead of EZeroDivide. 0 / 0 is EInvalidOp.
long double Divide(long double a, long double b) {
    if (b == 0.0L)
        throw Failure{a == 0.0L ? "EInvalidOp" : "EZeroDivide"};
    return Checked(a / b);
}

// Marks a place where the calculation keeps a value as a double and so rounds it to 53 bits. A
// finite long double such as 1e400 lies outside double's range, turns into an infinity here and
// counts as overflow. Dropping or adding such a rounding point can change the last digit of an
// output.
double Stored(long double v) {
    const double d = static_cast<double>(v);
    if (std::isinf(d))
        throw Failure{"EOverflow"};
    return d;
}

// Drops the fraction toward zero: 3.9 gives 3 and -3.9 gives -3. The upper bound is exclusive
// because 2^63 itself does not fit, while -2^63 does. The test is negated so that a NaN fails it
// too; casting such values would be undefined.
std::int64_t Truncated(long double v) {
    const long double t = std::trunc(v);
    if (!(t >= -0x1p63L && t < 0x1p63L))
        throw Failure{"EOverflow"};
    return static_cast<std::int64_t>(t);
}

std::string Text(std::int64_t v) {
    return std::to_string(v);
}

// Works on its own copy of the control texts and writes its outputs back into that copy, because
// later steps read earlier outputs as text, just as a user would see them. A failed step leaves
// its output's old text in place, which the comparison then expects of the engine too.
class Model {
  public:
    Model(Texts texts, int type, int sizeUnit, bool ignoreMax, std::string separator)
        : texts(std::move(texts)),
          m_type(type),
          m_sizeUnit(sizeUnit),
          m_ignoreMax(ignoreMax),
          m_separator(std::move(separator)) {}

    // The first failure ends the run, so the order of the reads decides which message appears. A
    // bad disc count fails before the two helper calculations and gives a single report; outputs
    // written before a failure stay.
    void CalculateBitrate() {
        try {
            const std::int32_t disks = Whole(Control::NumDisksEdit);
            // This and CalculateOverhead catch their own failures, so a report from either does
            // not end the run. Their outputs then keep the old text, and the steps below read that
            // text back.
            CalculateMaxBitrates();
            CalculateOverhead();
            const std::int32_t bitsPerKilobit = Whole(Control::BitsPerKiloBox);
            // Minutes to seconds, rounded to double: 90 gives 5400. VideoSize works from the
            // duration text again without this rounding.
            const double seconds = Stored(Checked(Decimal(Control::DurationEdit) * 60));

            // Minus one stands for no limit, which types -1 and 3 keep. The 128-bit type holds the
            // product of a 64-bit and a 32-bit number without wrapping, so the range test below
            // sees the true value.
            __int128 maximum = -1;
            if (m_type >= 0 && m_type <= 2) {
                const Control label = m_type == 0   ? Control::DVDMaxLbl
                                      : m_type == 1 ? Control::cDVDMaxLbl
                                                    : Control::SVCDMaxLbl;
                // The label is read back as text, so the fraction dropped when it was written is
                // gone. With a budget of 9800000, audio of 448 and 1000 bits per kilobit, 9341248
                // bits are left, the label says 9341 and the maximum becomes 9341000.
                maximum = static_cast<__int128>(Whole64(label)) * bitsPerKilobit;
                if (maximum < INT64_MIN || maximum > INT64_MAX)
                    throw Failure{"EOverflow"};
            }

            // Kilobits per second to bytes per second: 448 * 1024 / 8 = 57344. Over 5400 seconds
            // and one track that is 309657600 bytes, shown as 302400 KB (295 MB).
            const double audioPerSecond =
                Stored(Checked(Checked(Decimal(Control::AudioBox) * 1024) * 0.125L));
            const std::int32_t tracks = Whole(Control::NumTracksEdit);
            const double audioBytes = Stored(
                Checked(Checked(static_cast<long double>(audioPerSecond) * seconds) * tracks));
            const std::int64_t audioKb = Truncated(Divide(audioBytes, 1024));
            const std::int64_t audioMb = Truncated(Divide(Divide(audioBytes, 1024), 1024));
            texts[Control::AudioFileSizeLbl] =
                "Audio size = " + Text(audioKb) + " KB (" + Text(audioMb) + " MB)";

            const double discBytes = DiscBytes();
            const double totalBytes = Stored(Checked(static_cast<long double>(disks) * discBytes));
            const double freeBytes = Stored(
                Checked(Checked(Checked(Decimal(Control::FreeSpaceEdit) * 1024) * 1024) * disks));
            // The overhead is read as whole megabytes from its control: what CalculateOverhead
            // just wrote, or the earlier text if that step failed.
            const long double overheadBytes =
                Checked(static_cast<long double>(Whole64(Control::OverheadEdit)) * 1048576);
            // The differences are formed in extended precision and rounded to double once, at the
            // end. A negative result is no failure here; it becomes a negative bitrate.
            const double videoBytes = Stored(Checked(
                Checked(Checked(static_cast<long double>(totalBytes) - audioBytes) - freeBytes) -
                overheadBytes));
            // The same sizes and bitrate without any rounding to double on the way.
            const long double minutes = Decimal(Control::DurationEdit);
            const long double rawAudio = Decimal(Control::AudioBox) * 128 * (minutes * 60) * tracks;
            long double rawDisc = Decimal(Control::SizeEdit);
            for (int i = 0; i < UnitSteps(); ++i)
                rawDisc *= 1024;
            const long double rawTotal = rawDisc * disks;
            const long double rawFree = Decimal(Control::FreeSpaceEdit) * 1048576 * disks;
            m_rawAudioKb = rawAudio / 1024;
            m_rawBitrate = (rawTotal - rawAudio - rawFree - overheadBytes) / (minutes * 60) * 8;
            // The tolerance follows the magnitudes of the sizes, not of the result, because
            // subtracting nearly equal sizes leaves a small number that still carries their
            // rounding errors. A duration of zero makes these values useless, but the division
            // below then fails and the coarse check is skipped.
            m_bitrateSlack = (std::fabs(rawTotal) + std::fabs(rawAudio) + std::fabs(rawFree) +
                              std::fabs(overheadBytes)) /
                             std::fabs(minutes * 60) * 8;

            double bitrate = Stored(Checked(Divide(videoBytes, seconds) * 8));
            // The cap applies to a negative maximum too, which arises when the audio alone exceeds
            // the budget. m_limited tells CheckMagnitudes to expect the maximum instead of the raw
            // bitrate.
            if (static_cast<long double>(maximum) < bitrate && maximum != -1 && !m_ignoreMax) {
                bitrate = Stored(static_cast<long double>(maximum));
                m_limited = true;
            }
            m_maximum = maximum;
            // With zero bits per kilobit the maximum is zero as well. A bitrate capped to it gives
            // 0 / 0 and EInvalidOp, while an uncapped nonzero one gives EZeroDivide.
            const double kilobitrate = Stored(Divide(bitrate, bitsPerKilobit));
            texts[Control::BitrateEdit] = Text(Truncated(kilobitrate));
            texts[Control::BitrateBitsEdit] = Text(Truncated(bitrate));

            // VideoSize runs separately for KB and for MB, so a failure inside it is reported
            // twice. Its result of -1 then truncates to zero, the line reads "0 KB (0 MB)", and
            // the run goes on.
            const std::int64_t videoKb = Truncated(Divide(VideoSize(bitrate), 1024));
            const std::int64_t videoMb = Truncated(Divide(Divide(VideoSize(bitrate), 1024), 1024));
            texts[Control::DiskSpaceLbl] =
                "Video size = " + Text(videoKb) + " KB (" + Text(videoMb) + " MB)";

            const std::int64_t freeMb = Truncated(Checked(Decimal(Control::FreeSpaceEdit) * disks));
            texts[Control::TotalISOSizeLbl] = "Total ISO size = " + Text(freeMb) + " MB";
        } catch (const Failure &failure) {
            Report(failure, calc::kBitrateSentence);
        }
    }

    Texts texts;
    std::vector<calc::Report> reports;
    // Values of the last run without a failure, for the coarse check.
    long double m_rawBitrate = 0.0L;
    long double m_bitrateSlack = 0.0L;  // the sizes' magnitudes over the seconds, times 8
    long double m_rawAudioKb = 0.0L;
    __int128 m_maximum = -1;
    bool m_limited = false;

  private:
    // 46 is the code of the period itself, so a message already ending in one gets no second. The
    // cast to unsigned char makes the bytes of non-ASCII characters count as above 46 where char
    // is signed.
    void Report(const Failure &failure, const char *sentence) {
        std::string message = failure.message;
        // A period follows a message that ends in a letter, a digit or the like.
        if (!message.empty() && static_cast<unsigned char>(message.back()) > 46)
            message += ".";
        reports.push_back({message, sentence});
    }

    // The failure quotes the control's text unchanged, so the engine's message has to match it
    // byte for byte.
    std::int64_t Whole(Control control, int bits) const {
        const std::string &text = texts.at(control);
        const std::optional<std::int64_t> value = fuzz::ReferenceWhole(text, bits);
        if (!value)
            throw Failure{"'" + text + "' is not a valid integer value"};
        return *value;
    }

    std::int32_t Whole(Control control) const {
        return static_cast<std::int32_t>(Whole(control, 32));
    }

    // Numbers the calculation wrote itself may exceed 32 bits; they are read back in 64.
    std::int64_t Whole64(Control control) const { return Whole(control, 64); }

    // The text goes through calc's own DecimalFromText, so the model tests the arithmetic around
    // that reader, not the reader. Its exception is turned into a Failure so that the callers need
    // one catch for both kinds.
    long double Decimal(Control control) const {
        try {
            return calc::DecimalFromText(texts.at(control), m_separator);
        } catch (const calc::Exception &e) {
            throw Failure{e.Message};
        }
    }

    // GB, MB and KB are that many factors of 1024; anything else is bytes.
    int UnitSteps() const {
        return m_sizeUnit == 0 ? 3 : m_sizeUnit == 1 ? 2 : m_sizeUnit == 2 ? 1 : 0;
    }

    // Multiplies step by step, checking each product, and rounds once at the end: 700 with unit 1
    // (MB) gives 734003200. Both CalculateOverhead and CalculateBitrate call it, so a bad size
    // text can be reported under two sentences.
    double DiscBytes() const {
        long double size = Decimal(Control::SizeEdit);
        for (int i = 0; i < UnitSteps(); ++i)
            size = Checked(size * 1024);
        return Stored(size);
    }

    // Both texts are read before the type is looked at, so a bad audio bitrate is reported even
    // for a type that has no label to write.
    void CalculateMaxBitrates() {
        try {
            const std::int32_t bitsPerKilobit = Whole(Control::BitsPerKiloBox);
            const std::int64_t audioBits = Truncated(Checked(Decimal(Control::AudioBox) * 1024));
            std::int64_t budget = 0;
            Control label;
            switch (m_type) {
                case 0:
                    budget = 9800000;
                    label = Control::DVDMaxLbl;
                    break;
                case 1:
                    budget = 9800000;
                    label = Control::cDVDMaxLbl;
                    break;
                case 2:
                    budget = 2788000;
                    label = Control::SVCDMaxLbl;
                    break;
                default:
                    return;
            }
            // A hugely negative audio bitrate would push this difference past 64 bits, hence the
            // wider type. Since the budget is positive, the difference stays above the lowest
            // 64-bit value, so the quotient below fits even when the divisor is -1.
            const __int128 left = static_cast<__int128>(budget) - audioBits;
            if (left < INT64_MIN || left > INT64_MAX)
                throw Failure{"EOverflow"};
            // A whole-number division by zero has no infinity to test afterwards; it is undefined,
            // so the divisor is checked first.
            if (bitsPerKilobit == 0)
                throw Failure{"EZeroDivide"};
            // Whole-number division, truncated toward zero.
            texts[label] = Text(static_cast<std::int64_t>(left / bitsPerKilobit));
        } catch (const Failure &failure) {
            Report(failure, calc::kMaxBitratesSentence);
        }
    }

    // The overhead is what remains after the kept share, cut to whole megabytes. For 1000 MB in
    // total, types 0 and 1 leave 20.57 and write 20; type 2 leaves 19.6 and writes 19. Other types
    // keep the whole total, apart from its rounding to double.
    void CalculateOverhead() {
        try {
            const double discBytes = DiscBytes();
            const std::int32_t disks = Whole(Control::NumDisksEdit);
            const long double total = Checked(static_cast<long double>(disks) * discBytes);
            double kept = 0.0;
            if (m_type == 0 || m_type == 1)
                kept = Stored(Checked(total * 0.979431929480901166003553L));
            else if (m_type == 2)
                kept = Stored(Checked(total * 0.980392156862745080964094L));
            else
                kept = Stored(total);
            // The total is still in extended precision while the kept part has been rounded to
            // double; the difference depends on that, so both must stay as they are.
            const double overhead = Stored(Checked(total - kept));
            texts[Control::OverheadEdit] = Text(Truncated(Divide(Divide(overhead, 1024), 1024)));
        } catch (const Failure &failure) {
            Report(failure, calc::kOverheadSentence);
        }
    }

    // Handles its own failure and returns -1, so the caller carries on after the report. At
    // 8000000 bits per second, 90 minutes give 1000000 * 5400 = 5400000000 bytes.
    double VideoSize(double bitrate) {
        try {
            const double bytesPerSecond =
                Stored(Checked(static_cast<long double>(bitrate) * 0.125));
            return Stored(Checked(Checked(Decimal(Control::DurationEdit) * 60) * bytesPerSecond));
        } catch (const Failure &failure) {
            Report(failure, calc::kVideoSizeSentence);
            return -1.0;
        }
    }

    int m_type;
    int m_sizeUnit;
    bool m_ignoreMax;
    std::string m_separator;
};

// ---- Output formats ----

// A whole number as WholeToText writes it, read back through the engine's own reader.
std::optional<std::int64_t> Number(std::string_view text) {
    // Twenty characters is the length of the lowest 64-bit number, -9223372036854775808, sign
    // included.
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    const std::size_t start = text[0] == '-' ? 1 : 0;
    // Turns away a lone minus sign and leading zeros such as 007, but lets a single 0 through.
    if (start == text.size() || (text[start] == '0' && text.size() > start + 1))
        return std::nullopt;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    }
    // This text passes the leading-zero test above, since nothing follows its zero, so it needs a
    // test of its own.
    if (text == "-0")
        return std::nullopt;
    // Digits of a permitted length can still exceed 64 bits, such as 9999999999999999999. Those
    // have to end in the reader's exception or in a text that does not come back the same.
    try {
        const std::int64_t value = calc::Whole64FromText(text);
        if (calc::WholeToText(value) != text)
            return std::nullopt;
        return value;
    } catch (const calc::Exception &) {
        return std::nullopt;
    }
}

// "<head><n><middle><m><tail>" with plain whole numbers; returns the numbers.
std::optional<std::pair<std::int64_t, std::int64_t>> SizeLine(std::string_view line,
                                                              std::string_view head,
                                                              std::string_view middle,
                                                              std::string_view tail) {
    // The length is tested before the tail is cut out, since a line shorter than the tail would
    // make the position wrap around. It also keeps head and tail from sharing characters.
    if (line.substr(0, head.size()) != head || line.size() < head.size() + tail.size() ||
        line.substr(line.size() - tail.size()) != tail)
        return std::nullopt;
    const std::string_view inner =
        line.substr(head.size(), line.size() - head.size() - tail.size());
    // A line with one number has no middle, and searching for an empty text would match at once
    // and leave the first number empty. The one number is returned twice instead.
    if (middle.empty()) {
        const auto n = Number(inner);
        if (!n)
            return std::nullopt;
        return std::make_pair(*n, *n);
    }
    // For "Audio size = 302400 KB (295 MB)" the inner part is "302400 KB (295", which splits into
    // 302400 and 295.
    const std::size_t at = inner.find(middle);
    if (at == std::string_view::npos)
        return std::nullopt;
    const auto a = Number(inner.substr(0, at));
    const auto b = Number(inner.substr(at + middle.size()));
    if (!a || !b)
        return std::nullopt;
    return std::make_pair(*a, *b);
}

// One recalculation with what it is checked against; the description is built on failure only.
struct Run {
    int type;
    int sizeUnit;
    bool ignoreMax;
    std::string separator;
    Texts before;
    Texts after;
    // Null until CompareWithModel sets it, and Fail reads through it, so no check may run before
    // that.
    const Model *model;
    // Points at the window's live list, so it shows the engine's reports once the run is over.
    const std::vector<calc::Report> *reports;

    [[noreturn]] void Fail(const char *what) const {
        std::string detail = "type " + std::to_string(type) + ", unit " + std::to_string(sizeUnit) +
                             ", ignore max " + std::to_string(ignoreMax) + ", separator '" +
                             separator + "'\nbefore:\n" + Describe(before) + "after:\n" +
                             Describe(after) + "expected:\n" + Describe(model->texts) +
                             "reports:\n";
        for (const calc::Report &r : *reports)
            detail += "  '" + r.message + "' / '" + r.sentence + "'\n";
        detail += "expected reports:\n";
        for (const calc::Report &r : model->reports)
            detail += "  '" + r.message + "' / '" + r.sentence + "'\n";
        ::Fail(what, detail);
    }
};

// An output written by this run has its exact format; one left alone keeps its old text.
void CheckFormats(const Run &run) {
    // Judged by a change of text, since a failed step may rightly leave arbitrary fuzzed text in a
    // label. An output rewritten with the same text is therefore not examined here.
    auto written = [&](Control c) { return run.after.at(c) != run.before.at(c); };
    for (Control c : {Control::DVDMaxLbl, Control::cDVDMaxLbl, Control::SVCDMaxLbl,
                      Control::OverheadEdit, Control::BitrateEdit, Control::BitrateBitsEdit}) {
        if (written(c) && !Number(run.after.at(c)))
            run.Fail("a numeric output is not a plain whole number");
    }
    if (written(Control::AudioFileSizeLbl) &&
        !SizeLine(run.after.at(Control::AudioFileSizeLbl), "Audio size = ", " KB (", " MB)"))
        run.Fail("the audio line is malformed");
    if (written(Control::DiskSpaceLbl) &&
        !SizeLine(run.after.at(Control::DiskSpaceLbl), "Video size = ", " KB (", " MB)"))
        run.Fail("the video line is malformed");
    if (written(Control::TotalISOSizeLbl) &&
        !SizeLine(run.after.at(Control::TotalISOSizeLbl), "Total ISO size = ", "", " MB"))
        run.Fail("the total line is malformed");
}

// Bitrate and sizes against values formed without any rounding points: rounding may move them
// by a hair, a wrapped-around number would be off by 2^32 or 2^64.
void CheckMagnitudes(const Run &run) {
    // Needs a run without reports: the model's raw values and the outputs read here are complete
    // only then.
    const Model &model = *run.model;
    const auto bits = Number(run.after.at(Control::BitrateBitsEdit));
    if (!bits)
        run.Fail("the bitrate in bits per second is not a whole number");
    long double expected = model.m_rawBitrate;
    // One bit per second allows for the truncation to a whole number; the two relative parts allow
    // for the roundings to double, whose single error is near 1e-16 of the value.
    long double slack = 1 + model.m_bitrateSlack * 1e-14L + std::fabs(expected) * 1e-14L;
    if (model.m_limited) {
        expected = static_cast<long double>(model.m_maximum);
        slack = 1 + std::fabs(expected) * 1e-15L;
    }
    // Written as a negated comparison so that a NaN on either side fails the check too.
    if (!(std::fabs(static_cast<long double>(*bits) - expected) <= slack))
        run.Fail("the bitrate in bits per second is far from its value");

    const auto audio =
        SizeLine(run.after.at(Control::AudioFileSizeLbl), "Audio size = ", " KB (", " MB)");
    const long double kb = model.m_rawAudioKb;
    const long double kbSlack = 1 + std::fabs(kb) * 1e-14L;
    // The megabyte figure is truncated on its own, so it gets a full unit of tolerance on top of
    // the scaled one.
    if (!audio || !(std::fabs(audio->first - kb) <= kbSlack) ||
        !(std::fabs(audio->second - kb / 1024) <= kbSlack / 1024 + 1))
        run.Fail("the audio size is far from its value");
}

void CompareWithModel(Window &window, calc::Engine &engine, int type, int sizeUnit, bool ignoreMax,
                      const std::string &separator) {
    // The snapshot and the model's run must come before the engine's, because the engine
    // overwrites the controls that both start from.
    Run run{type, sizeUnit, ignoreMax, separator, Snapshot(window), {}, nullptr, &window.reports};
    Model model(run.before, type, sizeUnit, ignoreMax, separator);
    model.CalculateBitrate();
    run.model = &model;

    // Without this a second comparison would still hold the first run's reports and fail on their
    // number.
    window.reports.clear();
    engine.CalculateBitrate();
    run.after = Snapshot(window);

    if (engine.Calculating())
        run.Fail("Calculating is still set after the run");
    for (const calc::Report &r : window.reports) {
        const std::string &s = r.sentence;
        if (r.message.empty() || (s != calc::kBitrateSentence && s != calc::kVideoSizeSentence &&
                                  s != calc::kMaxBitratesSentence && s != calc::kOverheadSentence))
            run.Fail("an error report is not a complete pair");
    }
    CheckFormats(run);
    // Equal counts have to be established before the loop below may index both lists with the same
    // number.
    if (window.reports.size() != model.reports.size())
        run.Fail("the error reports differ from the recalculation");
    for (std::size_t i = 0; i < model.reports.size(); ++i) {
        if (window.reports[i].message != model.reports[i].message ||
            window.reports[i].sentence != model.reports[i].sentence)
            run.Fail("the error reports differ from the recalculation");
    }
    // Inputs are in the map as well as outputs, so an engine that altered an input control would
    // fail here too.
    if (run.after != model.texts)
        run.Fail("the outputs differ from the recalculation");
    if (model.reports.empty())
        CheckMagnitudes(run);
}

// discplan-calc on the same texts: a normal exit, JSON that parses, exit code 1 iff there are
// reports or the plan leaves no room for video, and a run without reports answers that question.
void RunCommand(const std::vector<std::string> &texts, int type, bool ignoreMax,
                const std::string &separator) {
    static const char *const kOptions[] = {"duration", "audio", "tracks", "size", "discs", "free"};
    static const char *const kMedia[] = {"DVD", "cDVD", "SVCD", "DivX"};
    // Type -1 has no media name and would index before the array, so it is passed as the first
    // one.
    std::vector<std::string> args{"--json", std::string("--media=") + kMedia[type < 0 ? 0 : type]};
    for (std::size_t i = 0; i < texts.size() && i < 6; ++i) {
        if (texts[i] != "~")
            args.push_back(std::string("--") + kOptions[i] + "=" + texts[i]);
    }
    if (ignoreMax)
        args.emplace_back("--ignore-max");
    std::ostringstream out;
    std::ostringstream err;
    const int code = cli::RunCalcCommand(args, separator, out, err);
    if (code != 0 && code != 1)
        Fail("discplan-calc refused well-formed options", err.str());
    // With false as the last argument the parser returns a discarded value on bad JSON instead of
    // throwing, which the next test picks up.
    const auto json = nlohmann::json::parse(out.str(), nullptr, false);
    if (json.is_discarded() || !json.contains("reports"))
        Fail("discplan-calc wrote no JSON", out.str());
    const bool reported = !json["reports"].empty();
    const auto &fits = json["values"]["fits"];
    if (!reported && !fits.is_boolean())
        Fail("discplan-calc ran through without saying whether the plan fits", out.str());
    // A value of fits that is not a boolean compares unequal to false, so such a run has to earn
    // its exit code 1 through its reports.
    if ((reported || fits == false) != (code == 1))
        Fail("discplan-calc's exit code does not match its reports and fit", out.str());
    if (fits == false && !json.contains("error"))
        Fail("discplan-calc says the plan does not fit without saying why", out.str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 4)
        return 0;
    // The remainder gives 0 to 4, shifted to -1 to 3: a byte of 7 selects type 1. Index -1 is the
    // case of nothing chosen.
    const int type = data[0] % 5 - 1;
    const int sizeUnit = data[1] % 5 - 1;
    const int bitsIndex = data[2] % 3 - 1;
    const std::uint8_t flags = data[3];
    const bool ignoreMax = (flags & 1) != 0;
    const std::string separator = (flags & 2) != 0 ? "," : ".";

    std::vector<std::string> texts;
    const std::string_view rest(reinterpret_cast<const char *>(data + 4), size - 4);
    std::size_t start = 0;
    // A trailing separator yields one more, empty text: "90\n" gives "90" and "". An empty text is
    // set as such, unlike "~". Texts beyond the list of controls are dropped.
    while (!rest.empty() && start <= rest.size() && texts.size() < std::size(kFuzzedTexts)) {
        const std::size_t end = std::min(rest.find('\n', start), rest.size());
        texts.emplace_back(rest.substr(start, end - start));
        start = end + 1;
    }

    Window window;
    if ((flags & 8) != 0) {
        window.LoadPreset(type);
    } else {
        window.SetItemIndex(Control::TypeBox, type);
        window.SetItemIndex(Control::SizeBox, sizeUnit);
        window.SetItemIndex(Control::BitsPerKiloBox, bitsIndex);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Tested before the mapping below, which would otherwise turn the marker into an ordinary
        // character.
        if (texts[i] == "~")
            continue;
        if ((flags & 32) != 0) {
            static constexpr std::string_view kNumberCharacters = "0123456789.,eE+- $x";
            // The cast keeps the index from going negative where char is signed. There are 19
            // characters, so an "A", code 65, becomes character 8, an "8". The texts are changed
            // in place, so RunCommand later sees the mapped ones too.
            for (char &c : texts[i])
                c = kNumberCharacters[static_cast<unsigned char>(c) % kNumberCharacters.size()];
        }
        window.SetText(kFuzzedTexts[i], texts[i]);
    }
    window.ignoreMax = ignoreMax;

    calc::Engine engine(window, separator);
    window.engine = &engine;
    // Read back from the window instead of taken from the input byte, because a loaded preset
    // leaves that byte unused.
    const int unit = window.ItemIndex(Control::SizeBox);
    CompareWithModel(window, engine, type, unit, ignoreMax, separator);
    // This run starts from the texts the first one wrote, so its outputs serve as inputs here,
    // with a fresh model built from the new snapshot.
    if ((flags & 4) != 0)
        CompareWithModel(window, engine, type, unit, ignoreMax, separator);

    if ((flags & 16) != 0)
        RunCommand(texts, type, ignoreMax, separator);
    return 0;
}

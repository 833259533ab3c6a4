#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calc/Controls.h"
#include "text/Message.h"

namespace calc {

// One failure as the engine reported it: the texts of its two boxes, and the control whose
// text was being read when it was a conversion (or a number read back) that failed.
struct Failure {
    std::optional<Control> control;
    std::string message;
    std::string sentence;
    // The same two as patterns and arguments, to be shown in English or the user's language;
    // the message without the period that ReportMessage may add.
    text::Message saidMessage;
    text::Message saidSentence;
};

// The numbers a recalculation works out, filled in as the engine writes their texts, so that a
// program that wants numbers never reads them back out of a display text. What a run did not
// get to stays empty.
struct Results {
    std::optional<std::int64_t> maxKbps;  // the chosen media type's maximum video bitrate
    // The same maximum as the bitrate is capped at, in bits per second; empty for a type
    // without one.
    std::optional<std::int64_t> maxBitsPerSecond;
    std::optional<std::int32_t> discs;
    std::optional<std::int32_t> bitsPerKilobit;
    std::optional<double> discBytes;  // one disc
    std::optional<double> audioKbps;  // one track, as typed (the engine counts 1024 bits to it)
    std::optional<std::int32_t> tracks;
    std::optional<std::int64_t> overheadMb;
    std::optional<double> seconds;          // the running time the bitrate is formed over
    std::optional<double> totalBytes;       // discs x disc space
    std::optional<double> audioBytes;       // every track together
    std::optional<double> freeBytes;        // kept free, on all discs together
    std::optional<double> overheadBytes;    // the whole megabytes of overhead, in bytes
    std::optional<double> videoSpaceBytes;  // what is left for video before the cap
    std::optional<std::int64_t> bitrateKbps;
    std::optional<std::int64_t> bitrateBps;
    std::optional<std::int64_t> audioKb;
    std::optional<std::int64_t> audioMb;
    std::optional<std::int64_t> videoKb;
    std::optional<std::int64_t> videoMb;
    std::optional<std::int64_t> totalIsoMb;
    std::vector<Failure> failures;
};

}  // namespace calc

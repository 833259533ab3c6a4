#pragma once

// Quantities as a person reads them: running times, clocks, sizes, shares and bitrates, and the
// sentence that holds a made image against its disc. Every layer that shows one of these (the
// command, the hand-off's sentences, the windows) takes it from here, so that each is written
// one way. Values come in typed (durations, bytes); numbers with a fraction come out as
// `Decimal` arguments, which show the user's decimal symbol in `Local()` and a point in
// `English()`.

#include <chrono>
#include <cstdint>
#include <string>

#include "text/Message.h"

namespace text {

using Milliseconds = std::chrono::milliseconds;

// A number with `places` decimals ("35.2"), rounded to nearest.
Message Decimal(double value, int places);
// The shortest decimal that reads back as `value` ("42.5", "0.1").
Message ShortestDecimal(double value);

// A running time in minutes, as the main window's running time is typed: the shortest decimal
// that gives the milliseconds back ("42.5", "68.7").
Message Minutes(Milliseconds time);
// The same to the second ("0.08" for 5 s), as a running time read from files is given.
Message Minutes(std::chrono::seconds time);
// A clock to the second, rounded: "1:08:42".
Message Clock(Milliseconds time);
// A clock to the millisecond: "1:08:42.120".
Message ClockMilliseconds(Milliseconds time);

// Megabytes of 1024^2 bytes with one decimal: "4480.0 MB".
Message Megabytes(std::int64_t bytes);
// A share (0.997) as a percentage with one decimal: "99.7 %".
Message Percent(double share);
// A whole number of kilobits per second: "4500 kbit/s".
Message Kbps(std::int64_t kbps);

// A made image against its disc: "disc-1.iso: 26.0 MB of 26.2 MB (99.4 %), fits".
Message ImageAgainstDisc(const std::string &file, std::int64_t bytes, std::int64_t discBytes,
                         bool fits);

}  // namespace text

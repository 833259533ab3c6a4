#include "handoff/SetPlan.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "calc/Conversions.h"
#include "handoff/DvdNavigation.h"
#include "handoff/SvcdNavigation.h"
#include "text/Quantity.h"

namespace handoff {

namespace {

using std::chrono::milliseconds;
using text::Say;

milliseconds RunningTime(const Title &title) {
    return milliseconds(title.milliseconds);
}

// The most titles a disc of the media holds: a DVD 99, an SVCD 98 tracks (its list's numbers run
// to 99, and 1 plays all); a data disc any number.
std::size_t MostTitles(calc::MediaId media) {
    switch (media) {
        case calc::MediaId::DVD:
        case calc::MediaId::cDVD:
            return kMaxDiscTitles;
        case calc::MediaId::SVCD:
            return kMostSvcdListTracks;
        case calc::MediaId::DivX:
            break;
    }
    return static_cast<std::size_t>(-1);
}

// The fewest groups of consecutive titles, none longer than `longest` nor of more than `most`
// titles, that hold them all.
std::size_t GroupsNeeded(const std::vector<Title> &titles, milliseconds longest, std::size_t most) {
    std::size_t groups = 0;
    std::size_t inGroup = 0;
    milliseconds current{0};
    for (const Title &title : titles) {
        if (groups == 0 || current + RunningTime(title) > longest || inGroup == most) {
            ++groups;
            inGroup = 0;
            current = milliseconds{0};
        }
        current += RunningTime(title);
        ++inGroup;
    }
    return groups;
}

// Exactly `count` groups of consecutive titles, none longer than `longest` (which allows at most
// that many): each disc takes what fits, leaving a title for every disc after it.
std::vector<std::vector<std::size_t>> Split(const std::vector<Title> &titles, std::size_t count,
                                            milliseconds longest, std::size_t most) {
    std::vector<std::vector<std::size_t>> groups(count);
    std::size_t next = 0;
    for (std::size_t disc = 0; disc < count; ++disc) {
        milliseconds current{0};
        const std::size_t discsAfter = count - disc - 1;
        while (next < titles.size() && titles.size() - next > discsAfter &&
               groups[disc].size() < most &&
               (groups[disc].empty() || current + RunningTime(titles[next]) <= longest)) {
            current += RunningTime(titles[next]);
            groups[disc].push_back(next++);
        }
    }
    return groups;
}

// The shortest longest disc of any split into at most `count` groups: the lowest disc bitrate is
// the longest disc's, so this split makes it highest.
milliseconds ShortestLongestDisc(const std::vector<Title> &titles, std::size_t count,
                                 std::size_t most) {
    milliseconds low{0};
    milliseconds high{0};
    for (const Title &title : titles) {
        low = std::max(low, RunningTime(title));
        high += RunningTime(title);
    }
    while (low < high) {
        const milliseconds middle = low + (high - low) / 2;
        if (GroupsNeeded(titles, middle, most) <= count) {
            high = middle;
        } else {
            low = middle + milliseconds{1};
        }
    }
    return high;
}

void CheckTitles(const std::vector<Title> &titles) {
    if (titles.empty()) {
        throw SetError(Say("a set needs at least one title"));
    }
}

// A title that alone on a disc falls short of the bitrate asked for.
[[noreturn]] void TooSlowAlone(const Title &title, std::int64_t aloneKbps, double kbps) {
    char wanted[32];
    const auto end = std::to_chars(wanted, wanted + sizeof wanted, kbps).ptr;
    throw SetError(
        // TRANSLATORS: %1 names a title; %2 is the bitrate it gets alone on a disc, %3 how
        // much that is below %4, the bitrate asked for with --bitrate (all in kilobits per
        // second).
        Say("%1 alone on a disc gets %2 kilobits/second, %3 short of %4",
            {NamedTitle(title), text::Verbatim(std::to_string(aloneKbps)),
             text::DecimalDigits(calc::DecimalText(kbps - static_cast<double>(aloneKbps), ".")),
             text::DecimalDigits(std::string(wanted, end))}));
}

}  // namespace

SetPlan PlanOnDiscs(const std::vector<Title> &titles, const SetInputs &inputs, int discs) {
    CheckTitles(titles);
    if (discs < 1) {
        throw SetError(Say("a set needs at least one disc"));
    }
    // Every title must fit a disc of its own before any split can.
    for (std::size_t i = 0; i < titles.size(); ++i) {
        PlanDisc(titles, {i}, inputs);
    }
    const std::size_t count = std::min(titles.size(), static_cast<std::size_t>(discs));
    const std::size_t most = MostTitles(inputs.media);
    if (titles.size() > count * most) {
        const std::uint64_t needed = (titles.size() + most - 1) / most;
        throw SetError(
            // TRANSLATORS: %1 is a number of titles, %2 the most a disc holds, %3 the discs
            // they need.
            text::SayPlural(
                "%1 titles need at least %3 discs: a disc holds at most %2 titles",
                "%1 titles need at least %3 discs: a disc holds at most %2 titles", needed,
                {text::Verbatim(std::to_string(titles.size())),
                 text::Verbatim(std::to_string(most)), text::Verbatim(std::to_string(needed))}));
    }
    SetPlan plan;
    for (const std::vector<std::size_t> &group :
         Split(titles, count, ShortestLongestDisc(titles, count, most), most)) {
        plan.discs.push_back(PlanDisc(titles, group, inputs));
    }
    return plan;
}

SetPlan PlanFewestDiscs(const std::vector<Title> &titles, const SetInputs &inputs, double kbps) {
    CheckTitles(titles);
    SetPlan plan;
    std::size_t next = 0;
    while (next < titles.size()) {
        std::vector<std::size_t> group{next};
        DiscPlan disc = PlanDisc(titles, group, inputs);
        if (static_cast<double>(disc.bitrateKbps) < kbps) {
            TooSlowAlone(titles[next], disc.bitrateKbps, kbps);
        }
        // One more title while the disc still reaches the bitrate: the fewest discs, in order.
        while (group.back() + 1 < titles.size() && group.size() < MostTitles(inputs.media)) {
            std::vector<std::size_t> longer = group;
            longer.push_back(group.back() + 1);
            try {
                DiscPlan candidate = PlanDisc(titles, longer, inputs);
                if (static_cast<double>(candidate.bitrateKbps) < kbps) {
                    break;
                }
                group = longer;
                disc = std::move(candidate);
            } catch (const SetError &) {
                break;
            }
        }
        next = group.back() + 1;
        plan.discs.push_back(std::move(disc));
    }
    return plan;
}

SetPlan AtBitrate(const std::vector<Title> &titles, const SetPlan &plan, const SetInputs &inputs,
                  std::int64_t bitrateBps) {
    if (bitrateBps < 1) {
        throw SetError(Say("the video bitrate must be above 0"));
    }
    SetPlan chosen;
    for (const DiscPlan &disc : plan.discs) {
        chosen.discs.push_back(PlanDiscAtBitrate(titles, disc.titles, inputs, bitrateBps));
    }
    return chosen;
}

std::string MinutesText(std::int64_t milliseconds, const std::string &separator) {
    return calc::WithDecimalSeparator(
        text::Minutes(std::chrono::milliseconds(milliseconds)).English(), separator);
}

std::string ClockText(std::int64_t milliseconds) {
    return text::ClockMilliseconds(std::chrono::milliseconds(milliseconds)).English();
}

}  // namespace handoff

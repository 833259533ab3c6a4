/*
 * Reads the two subtitle options and applies them to one title's tracks. The parsers reduce what
 * the user wrote to two-letter codes, or throw ChoiceError; ChooseSubtitles then compares those
 * codes with the tracks' own. It picks the burned track first, because that track must be left out
 * of the kept ones.
 */
#include "handoff/SubtitleChoice.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "lang/Language.h"

namespace handoff {

using text::Say;
using text::Verbatim;

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::string LanguageOf(std::string_view option, std::string_view word) {
    // The lookup ignores spaces and tabs around the word, but the error quotes the word as the
    // user wrote it.
    if (auto two = TwoLetter(Trimmed(word))) {
        return *two;
    }
    throw ChoiceError(
        // TRANSLATORS: %1 is an option's name (--subtitles), kept as it stands; %2 is what the
        // user wrote in quotes. Language codes such as de and ger are never translated.
        Say("%1 takes languages of two or three letters such as de or ger; %2 is not one",
            {Verbatim(std::string(option)), Say("'%1'", {Verbatim(std::string(word))})}));
}

}  // namespace

std::optional<std::string> TwoLetter(std::string_view code) {
    return lang::TwoLetterCode(code);
}

std::optional<std::string> ThreeLetter(std::string_view code) {
    return lang::BibliographicCode(code);
}

// "all" and "none" count only as the whole value, in upper or lower case. Inside a list they are
// looked up as languages like any other word.
SubtitleLanguages ParseSubtitlesOption(std::string_view value) {
    const std::string word = Lower(Trimmed(value));
    if (word.empty() || word == "all") {
        return {};
    }
    SubtitleLanguages chosen{false, {}};
    if (word == "none") {
        return chosen;
    }
    std::size_t start = 0;
    // For "de,ger" the words start at 0 and 3; the last search finds no comma, is clamped to the
    // size 6, and start becomes 7, which ends the loop. With <= a trailing comma still yields an
    // empty word to look up, instead of being ignored.
    while (start <= value.size()) {
        const std::size_t comma = std::min(value.find(',', start), value.size());
        const std::string language = LanguageOf("--subtitles", value.substr(start, comma - start));
        // Different spellings can give one code: "de,ger" leaves a single "de".
        if (std::find(chosen.languages.begin(), chosen.languages.end(), language) ==
            chosen.languages.end()) {
            chosen.languages.push_back(language);
        }
        start = comma + 1;
    }
    return chosen;
}

std::optional<std::string> ParseBurnOption(std::string_view value) {
    if (Trimmed(value).empty()) {
        return std::nullopt;
    }
    // The value is taken as one word, so a list with commas is not split here.
    return LanguageOf("--burn-subtitles", value);
}

namespace {

// The track to draw into the picture: the first of the language flagged default, else the
// first of the language.
std::optional<SubtitleTrack> TrackToBurn(const std::vector<SubtitleTrack> &tracks,
                                         const std::string &language) {
    const SubtitleTrack *first = nullptr;
    for (const SubtitleTrack &track : tracks) {
        // A track with no language differs from every code, so it is never burned.
        if (track.kind == SubtitleTrack::Kind::Unknown || track.language != language) {
            continue;
        }
        if (track.isDefault) {
            return track;
        }
        if (first == nullptr) {
            first = &track;
        }
    }
    return first ? std::optional<SubtitleTrack>(*first) : std::nullopt;
}

bool Wanted(const SubtitleLanguages &keep, const SubtitleTrack &track) {
    if (keep.all) {
        return true;
    }
    // Tracks without a language are kept only under "all"; an empty list keeps nothing.
    return track.language && std::find(keep.languages.begin(), keep.languages.end(),
                                       *track.language) != keep.languages.end();
}

}  // namespace

SubtitleChoice ChooseSubtitles(std::string_view titleName, const std::vector<SubtitleTrack> &tracks,
                               const SubtitleLanguages &keep,
                               const std::optional<std::string> &burn) {
    SubtitleChoice choice;
    const text::Message title = Say("'%1'", {Verbatim(std::string(titleName))});
    if (burn) {
        // The search covers all the tracks, whatever `keep` says, so a language can be burned
        // without being kept.
        choice.burned = TrackToBurn(tracks, *burn);
        if (!choice.burned) {
            choice.warnings.push_back(
                // TRANSLATORS: %1 names a title (its file in quotes); %2 is a language code
                // such as de, kept as it stands.
                Say("%1 has no subtitles in %2 to draw into the picture",
                    {title, Verbatim(*burn)}));
        }
    }
    for (const SubtitleTrack &track : tracks) {
        // Compared by stream number, which must therefore be unique among the tracks. With two
        // "de" tracks, 0 and 1, and 1 flagged default, burning "de" under "all" burns 1 and still
        // keeps 0.
        if (choice.burned && track.streamIndex == choice.burned->streamIndex) {
            continue;
        }
        // Tested before the kind, so an unreadable track the user did not ask for causes no
        // warning.
        if (!Wanted(keep, track)) {
            continue;
        }
        if (track.kind == SubtitleTrack::Kind::Unknown) {
            choice.warnings.push_back(
                // TRANSLATORS: %1 names a title (its file in quotes); %2 is a number counting
                // the file's subtitle tracks from 1.
                Say("%1: subtitle track %2 is of a kind this program cannot read and is left out",
                    {title, Verbatim(std::to_string(track.streamIndex + 1))}));
            continue;
        }
        choice.kept.push_back(track);
    }
    return choice;
}

}  // namespace handoff

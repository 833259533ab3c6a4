#pragma once

// Which of a title's subtitle tracks go onto the disc as streams and which one is drawn into
// the picture, from --subtitles and --burn-subtitles.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "handoff/SubtitleTrack.h"
#include "text/Message.h"

namespace handoff {

// The two-letter code of a language named by two or three letters ("de", "ger" and "deu" all
// give "de"); none for a code it does not know.
std::optional<std::string> TwoLetter(std::string_view code);
// The three-letter code Matroska files carry (ISO 639-2/B, "ger") of such a language.
std::optional<std::string> ThreeLetter(std::string_view code);

struct SubtitleChoice {
    std::vector<SubtitleTrack> kept;      // source order
    std::optional<SubtitleTrack> burned;  // drawn into the picture, never kept as well
    std::vector<text::Message> warnings;  // e.g. no track of the language to burn
};

// The languages of a --subtitles or --burn-subtitles value as two-letter codes: "all" and
// "none" are none of them. Throws ChoiceError for a word that is no language.
struct SubtitleLanguages {
    bool all = true;
    std::vector<std::string> languages;  // when not all: the chosen ones (empty: none)
};

// A usage error: the value is not a choice of languages.
class ChoiceError : public std::runtime_error {
  public:
    explicit ChoiceError(text::Message sentence)
        : std::runtime_error(sentence.English()), m_sentence(std::move(sentence)) {}
    const text::Message &Sentence() const { return m_sentence; }

  private:
    text::Message m_sentence;
};

// "all", "none" or LANG[,LANG...]; an empty value is "all".
SubtitleLanguages ParseSubtitlesOption(std::string_view value);
// One language, or an empty value for no burning; none when nothing is to be burned.
std::optional<std::string> ParseBurnOption(std::string_view value);

// The choice for one title (`titleName` names it in warnings). `burn` is a two-letter code
// from ParseBurnOption. A track of an unknown kind is left out with a warning.
SubtitleChoice ChooseSubtitles(std::string_view titleName, const std::vector<SubtitleTrack> &tracks,
                               const SubtitleLanguages &keep,
                               const std::optional<std::string> &burn);

}  // namespace handoff

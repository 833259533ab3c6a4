#include "cli/DiscChoices.h"

#include <cmath>

#include "calc/Conversions.h"
#include "calc/Exceptions.h"
#include "text/Translate.h"

namespace cli {

namespace {

using text::Substitute;
using text::Tr;

// The first of these options given, without its "--"; null when none is.
const char *FirstGiven(const Options &options) {
    if (options.menu) {
        return "menu";
    }
    if (options.noMenu) {
        return "no-menu";
    }
    if (options.chapters) {
        return "chapters";
    }
    if (options.subtitles) {
        return "subtitles";
    }
    return options.burnSubtitles ? "burn-subtitles" : nullptr;
}

double ChapterMinutes(const std::string &typed, const std::string &separator) {
    double minutes = 0;
    try {
        minutes = calc::DecimalFromText(typed, separator);
    } catch (const calc::Exception &failure) {
        throw UsageError{"--chapters: " + calc::ReportMessage(Tr(failure.Message))};
    }
    if (!(minutes >= 0) || !std::isfinite(minutes)) {
        // TRANSLATORS: --chapters is an option name: keep it. 0 asks for no chapter marks.
        throw UsageError{Tr("--chapters takes the minutes between chapter marks, 0 or more")};
    }
    return minutes;
}

}  // namespace

bool AsksDiscChoices(const Options &options) {
    return FirstGiven(options) != nullptr;
}

DiscChoices CheckDiscChoices(const Options &options, bool forSet, const std::string &separator) {
    DiscChoices choices;
    if (const char *option = FirstGiven(options); option != nullptr && !forSet) {
        // TRANSLATORS: %1 is an option's name without its "--": that option is allowed only
        // together with --set or --make, which make discs of titles.
        throw UsageError{Substitute(Tr("--%1 goes with --set or --make"), {option})};
    }
    if (options.menu && options.noMenu) {
        // TRANSLATORS: The two options cannot be given together. Option names stay as they are.
        throw UsageError{Tr("--menu asks for a title menu and --no-menu for none: give one")};
    }
    if (options.menu || options.noMenu) {
        choices.menu = options.menu;
    }
    if (options.chapters) {
        choices.chapterMinutes = ChapterMinutes(*options.chapters, separator);
    }
    try {
        if (options.subtitles) {
            choices.subtitles = handoff::ParseSubtitlesOption(*options.subtitles);
        }
        if (options.burnSubtitles) {
            choices.burn = handoff::ParseBurnOption(*options.burnSubtitles);
        }
    } catch (const handoff::ChoiceError &failure) {
        throw UsageError{failure.Sentence().Local()};
    }
    return choices;
}

}  // namespace cli

// The user's language, read from the environment as gettext reads it.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "locale/Language.h"

namespace {

// Feeds the locale code invented environments through a reader function, so results do not depend
// on the variables of the process running the tests. The first suite checks the ordered list of
// names derived from those variables. The second goes one step further and checks which built
// catalogue is loaded for such a list, so it needs the catalogues to be built beforehand.
struct LanguageCase {
    const char *what;
    std::map<std::string, std::string> environment;
    std::vector<std::string> languages;
};

class RequestedLanguagesTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(RequestedLanguagesTest, FollowGettextsOrder) {
    const LanguageCase &c = GetParam();
    // Absent names give null while a variable set to nothing gives an empty string, so the empty
    // LC_ALL case differs from an unset one. The pointers lead into the parameter's own map, which
    // outlives the call.
    const auto read = [&c](const char *name) -> const char * {
        const auto at = c.environment.find(name);
        return at != c.environment.end() ? at->second.c_str() : nullptr;
    };
    EXPECT_EQ(discplan::RequestedLanguages(read), c.languages) << c.what;
}

// Each name is followed by its shorter forms before the next one starts: "pt_BR:ru::it" gives
// pt_BR, pt, ru, it, with the empty element skipped and LANG's de_DE not added. With a modifier,
// the territory is dropped last but one: sr_RS comes before sr@latin.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestedLanguagesTest,
    ::testing::Values(LanguageCase{"nothing set", {}, {}}, LanguageCase{"C", {{"LANG", "C"}}, {}},
                      LanguageCase{"POSIX", {{"LANG", "POSIX"}}, {}},
                      LanguageCase{"C.UTF-8", {{"LANG", "C.UTF-8"}}, {}},
                      LanguageCase{
                          "LANGUAGE is ignored under C", {{"LANG", "C"}, {"LANGUAGE", "de"}}, {}},
                      LanguageCase{"LANGUAGE is ignored under LC_ALL=C",
                                   {{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "de"}},
                                   {}},
                      LanguageCase{"LANG", {{"LANG", "de_DE.UTF-8"}}, {"de_DE", "de"}},
                      LanguageCase{"LC_MESSAGES wins over LANG",
                                   {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}},
                                   {"fr_FR", "fr"}},
                      LanguageCase{"LC_ALL wins over LC_MESSAGES",
                                   {{"LC_ALL", "pl_PL.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}},
                                   {"pl_PL", "pl"}},
                      LanguageCase{"an empty LC_ALL counts as unset",
                                   {{"LC_ALL", ""}, {"LANG", "nl_NL.UTF-8"}},
                                   {"nl_NL", "nl"}},
                      LanguageCase{"LANGUAGE wins, in its order",
                                   {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "pt_BR:ru::it"}},
                                   {"pt_BR", "pt", "ru", "it"}},
                      LanguageCase{"a modifier is kept, the character set dropped",
                                   {{"LANG", "sr_RS.UTF-8@latin"}},
                                   {"sr_RS@latin", "sr_RS", "sr@latin", "sr"}},
                      LanguageCase{"English", {{"LANG", "en_GB.UTF-8"}}, {"en_GB", "en"}}),
    [](const auto &info) { return std::to_string(info.index); });

struct ChoiceCase {
    const char *language;  // LANGUAGE
    // Empty when the English source texts are to be used.
    const char *chosen;
};

class ChosenCatalogueTest : public ::testing::TestWithParam<ChoiceCase> {};

// The first language that has a catalogue wins; English, asked for first, is the source texts.
TEST_P(ChosenCatalogueTest, IsTheFirstThatExists) {
    const ChoiceCase &c = GetParam();
    // LANG must name something other than C, or LANGUAGE would be ignored. The xx locale has no
    // catalogue, so it cannot supply a result when LANGUAGE is empty.
    const auto read = [&c](const char *name) -> const char * {
        const std::string_view n(name);
        return n == "LANG" ? "xx_XX.UTF-8" : n == "LANGUAGE" ? c.language : nullptr;
    };
    const discplan::UserCatalogue chosen =
        discplan::LoadUserCatalogue(DISCPLAN_BUILT_LOCALEDIR, read);
    EXPECT_EQ(chosen.language, c.chosen);
    EXPECT_EQ(chosen.catalogue.Entries().empty(), std::string(c.chosen).empty());
}

// de_AT falls back to de, but pt_PT shortens to pt and never reaches pt_BR. In "en:de" the search
// ends at English although a German catalogue exists.
INSTANTIATE_TEST_SUITE_P(Cases, ChosenCatalogueTest,
                         ::testing::Values(ChoiceCase{"de_AT", "de"}, ChoiceCase{"pt_BR", "pt_BR"},
                                           ChoiceCase{"pt_PT", ""}, ChoiceCase{"xx:ru", "ru"},
                                           ChoiceCase{"en:de", ""}, ChoiceCase{"en_US:fr", ""},
                                           ChoiceCase{"fr:en", "fr"}, ChoiceCase{"", ""}),
                         [](const auto &info) { return std::to_string(info.index); });

// Only the relative tail is compared, since the part before it depends on where the test program
// lies.
TEST(CatalogueDirectory, IsBesideTheProgram) {
    const std::string dir = discplan::CatalogueDirectory();
    EXPECT_NE(dir.find("/../share/locale"), std::string::npos) << dir;
}

}  // namespace

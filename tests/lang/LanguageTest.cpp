// The language table as files and users write codes.
#include "lang/Language.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct Code {
    const char *code;
    std::optional<std::string> twoLetter;
    std::optional<std::string> threeLetter;
};

void PrintTo(const Code &c, std::ostream *os) {
    *os << '"' << c.code << '"';
}

class LanguageCode : public testing::TestWithParam<Code> {};

TEST_P(LanguageCode, TwoAndThreeLetterForms) {
    EXPECT_EQ(lang::TwoLetterCode(GetParam().code), GetParam().twoLetter);
    EXPECT_EQ(lang::ThreeLetterCode(GetParam().code), GetParam().threeLetter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LanguageCode,
    testing::Values(
        // Bibliographic and terminologic codes alike, and the two-letter code itself.
        Code{"ger", "de", "deu"}, Code{"deu", "de", "deu"}, Code{"de", "de", "deu"},
        Code{"fre", "fr", "fra"}, Code{"fra", "fr", "fra"}, Code{"chi", "zh", "zho"},
        Code{"eng", "en", "eng"}, Code{"jpn", "ja", "jpn"},
        // As some muxers write them: in capitals.
        Code{"GER", "de", "deu"}, Code{"En", "en", "eng"},
        // A language without a two-letter code.
        Code{"gsw", std::nullopt, "gsw"},
        // Codes that name no language, and what no table holds.
        Code{"und", std::nullopt, std::nullopt}, Code{"mul", std::nullopt, std::nullopt},
        Code{"zxx", std::nullopt, std::nullopt}, Code{"mis", std::nullopt, std::nullopt},
        Code{"qaa", std::nullopt, std::nullopt}, Code{"xx", std::nullopt, std::nullopt},
        Code{"", std::nullopt, std::nullopt}, Code{"e", std::nullopt, std::nullopt},
        Code{"engl", std::nullopt, std::nullopt}, Code{"en-US", std::nullopt, std::nullopt},
        Code{"d\xc3\xa9", std::nullopt, std::nullopt}, Code{"e\n", std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<Code> &info) {
        std::string name = std::to_string(info.index) + "_";
        for (const char *c = info.param.code; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Matroska writes the bibliographic form: where a language has two, that one.
TEST(BibliographicCode, IsTheFormMatroskaCarries) {
    EXPECT_EQ(lang::BibliographicCode("de"), "ger");
    EXPECT_EQ(lang::BibliographicCode("deu"), "ger");
    EXPECT_EQ(lang::BibliographicCode("fra"), "fre");
    EXPECT_EQ(lang::BibliographicCode("en"), "eng");
    EXPECT_EQ(lang::BibliographicCode("gsw"), "gsw");
    EXPECT_EQ(lang::BibliographicCode("und"), std::nullopt);
}

TEST(SameLanguage, MatchesUserInputAgainstFileTags) {
    EXPECT_TRUE(lang::SameLanguage("de", "ger"));
    EXPECT_TRUE(lang::SameLanguage("deu", "ger"));
    EXPECT_TRUE(lang::SameLanguage("DE", "deu"));
    EXPECT_TRUE(lang::SameLanguage("gsw", "gsw"));
    EXPECT_FALSE(lang::SameLanguage("de", "gsw"));
    EXPECT_FALSE(lang::SameLanguage("de", "en"));
    // Not a language: never a match, even with itself.
    EXPECT_FALSE(lang::SameLanguage("und", "und"));
    EXPECT_FALSE(lang::SameLanguage("", ""));
    EXPECT_FALSE(lang::SameLanguage("xx", "xx"));
}

}  // namespace

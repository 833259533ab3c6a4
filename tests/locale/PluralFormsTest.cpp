// The rule that chooses a text's form for a number, read from a catalogue's header.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "locale/PluralForms.h"

namespace {

using discplan::PluralForms;

constexpr std::uint64_t kNumbers[] = {0, 1, 2, 3, 4, 5, 11, 12, 14, 21, 22, 25, 101, 111, 1000000};
constexpr std::size_t kCount = std::size(kNumbers);

constexpr const char *kGermanic = "nplurals=2; plural=(n != 1);";
constexpr const char *kRomance = "nplurals=2; plural=(n > 1);";
constexpr const char *kPolish =
    "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);";
constexpr const char *kRussian =
    "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
    "n%100>=20) ? 1 : 2);";

using Forms = std::array<std::size_t, kCount>;
constexpr Forms kEnglish = {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// The forms for kNumbers under each language's rule, as its header gives it.
TEST(PluralForms, ChoosesOurLanguagesForms) {
    const Forms romance = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const Forms polish = {2, 0, 1, 1, 1, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2};
    const Forms russian = {2, 0, 1, 1, 1, 2, 2, 2, 2, 0, 1, 2, 0, 2, 2};
    const struct {
        const char *language;
        const char *rule;
        std::size_t count;
        Forms forms;
    } cases[] = {
        {"de", kGermanic, 2, kEnglish},  {"es", kGermanic, 2, kEnglish},
        {"fr", kRomance, 2, romance},    {"it", kGermanic, 2, kEnglish},
        {"nl", kGermanic, 2, kEnglish},  {"pl", kPolish, 3, polish},
        {"pt_BR", kRomance, 2, romance}, {"ru", kRussian, 3, russian},
    };
    for (const auto &c : cases) {
        const auto rule = PluralForms::Parse(c.rule);
        ASSERT_TRUE(rule) << c.language;
        EXPECT_EQ(rule->Count(), c.count) << c.language;
        for (std::size_t i = 0; i < kCount; ++i) {
            EXPECT_EQ(rule->FormFor(kNumbers[i]), c.forms[i]) << c.language << " " << kNumbers[i];
        }
    }
}

// The Slavic rules over a long run of numbers, against the grammar written out in C++.
TEST(PluralForms, SlavicRulesHoldForEveryNumber) {
    const auto polish = PluralForms::Parse(kPolish);
    const auto russian = PluralForms::Parse(kRussian);
    ASSERT_TRUE(polish && russian);
    for (std::uint64_t n = 0; n < 2000; ++n) {
        const bool few = n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14);
        EXPECT_EQ(polish->FormFor(n), n == 1 ? 0U : few ? 1U : 2U) << n;
        EXPECT_EQ(russian->FormFor(n), n % 10 == 1 && n % 100 != 11 ? 0U : few ? 1U : 2U) << n;
    }
}

// Precedence and grouping as in C, read through expressions whose value is the form.
TEST(PluralForms, GroupsAsC) {
    const struct {
        const char *expression;
        std::uint64_t n;
        std::size_t form;
    } cases[] = {
        {"1 + 2 * 3", 0, 7},
        {"(1 + 2) * 3", 0, 9},
        {"7 - 2 - 1", 0, 4},
        {"8 / 2 / 2", 0, 2},
        {"n % 10 % 3", 27, 1},
        {"!0 + 1", 0, 2},
        {"!!n", 5, 1},
        {"1 < 2 == 1", 0, 1},
        {"2 >= 2 != 0", 0, 1},
        {"0 || 1 && 0", 0, 0},
        {"1 ? 2 : 0 ? 3 : 4", 0, 2},
        {"0 ? 2 : 0 ? 3 : 4", 0, 4},
        {"n ? n > 3 ? 5 : 6 : 7", 4, 5},
        {"\tn\n==\r 0 ? 10 : 20", 0, 10},
        {"n - 2 > n", 1, 1},  // unsigned, as gettext's arithmetic: 1 - 2 wraps around
        // The side not taken is never evaluated, so its division by zero does not count.
        {"n == 0 ? 0 : 60 / n", 0, 0},
        {"n != 0 && 60 / n > 5", 0, 0},
        {"n == 0 || 60 / n > 5", 0, 1},
    };
    for (const auto &c : cases) {
        const auto rule = PluralForms::Parse(std::string("nplurals=100; plural=") + c.expression);
        ASSERT_TRUE(rule) << c.expression;
        EXPECT_EQ(rule->FormFor(c.n), c.form) << c.expression;
    }
}

// Whatever cannot be read is refused whole, and the English rule stands in for it.
TEST(PluralForms, RefusesMalformedRules) {
    const std::string tooDeep = std::string(1000, '(') + "n" + std::string(1000, ')');
    const std::string tooManyNots = std::string(100000, '!') + "n";
    std::string tooLong = "n";
    for (int i = 0; i < 1000; ++i) {
        tooLong += "+n";
    }
    const std::vector<std::string> cases = {
        "nplurals=2; plural=;",
        "nplurals=2; plural=n +;",
        "nplurals=2; plural=(n != 1;",
        "nplurals=2; plural=n != 1);",
        "nplurals=2; plural=n ? 1;",
        "nplurals=2; plural=n ? 1 : ;",
        "nplurals=2; plural=n = 1;",
        "nplurals=2; plural=n & 1;",
        "nplurals=2; plural=n | 1;",
        "nplurals=2; plural=-n;",
        "nplurals=2; plural=x;",
        "nplurals=2; plural=n 1;",
        "nplurals=2; plural=n(1);",
        "nplurals=2; plural=18446744073709551616 > n;",  // one past the largest number
        "nplurals=2; plural=" + tooDeep,
        "nplurals=2; plural=" + tooManyNots,
        "nplurals=2; plural=" + tooLong,
        "plural=(n != 1);",
        "nplurals=2;",
        "nplurals=0; plural=0;",
        "nplurals=-1; plural=0;",
        "nplurals=two; plural=(n != 1);",
        "nplurals=101; plural=n;",
        "",
    };
    for (const std::string &value : cases) {
        EXPECT_FALSE(PluralForms::Parse(value)) << value.substr(0, 60);
        const PluralForms rule = PluralForms::FromHeader("Plural-Forms: " + value + "\n");
        EXPECT_EQ(rule.Count(), 2U) << value.substr(0, 60);
        for (std::size_t i = 0; i < kCount; ++i) {
            EXPECT_EQ(rule.FormFor(kNumbers[i]), kEnglish[i]) << value.substr(0, 60);
        }
    }
}

// A rule that reads but cannot answer for a number answers the English rule for it alone.
TEST(PluralForms, FallsBackForNumbersItCannotAnswer) {
    const struct {
        const char *value;
        std::uint64_t n;
        std::size_t form;
    } cases[] = {
        {"nplurals=2; plural=n / 0;", 1, 0},
        {"nplurals=2; plural=n % (n - n);", 7, 1},
        {"nplurals=3; plural=n + 5;", 0, 1},
        {"nplurals=3; plural=n + 5;", 1, 0},
        {"nplurals=3; plural=n - 2;", 1, 0},  // wraps to a huge number
        {"nplurals=3; plural=n - 2;", 4, 2},  // but answers where it can
        {"nplurals=3; plural=10 / (n - 3);", 3, 1},
        {"nplurals=3; plural=10 / (n - 3);", 8, 2},
        {"nplurals=1; plural=1;", 1, 0},
    };
    for (const auto &c : cases) {
        const auto rule = PluralForms::Parse(c.value);
        ASSERT_TRUE(rule) << c.value;
        EXPECT_EQ(rule->FormFor(c.n), c.form) << c.value << " " << c.n;
    }
}

// Rules well within the bounds, longer and deeper than any language's, are read.
TEST(PluralForms, ReadsLongRules) {
    const auto arabic = PluralForms::Parse(
        "nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : "
        "n%100>=11 ? 4 : 5;");
    ASSERT_TRUE(arabic);
    const std::uint64_t numbers[] = {0, 1, 2, 3, 11, 100, 102, 103, 111};
    const std::size_t forms[] = {0, 1, 2, 3, 4, 5, 5, 3, 4};
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        EXPECT_EQ(arabic->FormFor(numbers[i]), forms[i]) << numbers[i];
    }
    const auto nested = PluralForms::Parse("nplurals=2; plural=" + std::string(15, '(') + "n != 1" +
                                           std::string(15, ')') + ";");
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->FormFor(2), 1U);
}

// The field is found among the header's others, whatever their order; without it, English.
TEST(PluralForms, ReadsTheHeaderField) {
    const auto count = [](const char *header) { return PluralForms::FromHeader(header).Count(); };
    EXPECT_EQ(count("Content-Type: text/plain; charset=UTF-8\n"
                    "Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 ? 1 : 2);\n"
                    "X-Generator: hand\n"),
              3U);
    EXPECT_EQ(count("Plural-Forms:   plural=n%3 ;nplurals = 3 ;"), 3U);
    EXPECT_EQ(count("Content-Type: text/plain; charset=UTF-8\n"), 2U);
    EXPECT_EQ(count("X-Plural-Forms: nplurals=3; plural=n%3;\n"), 2U);
    EXPECT_EQ(count(""), 2U);
    EXPECT_EQ(PluralForms::FromHeader("Plural-Forms: nplurals=2; plural=n > 1;").FormFor(0), 0U);
    EXPECT_EQ(PluralForms().FormFor(0), 1U);
}

}  // namespace

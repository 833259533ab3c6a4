// Reading gettext catalogues, and what every built catalogue must keep of its English texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "locale/Catalogue.h"
#include "locale/Messages.h"
#include "text/Translate.h"

namespace {

// A .mo file as msgfmt writes it (without the optional hash table), in either byte order.
std::string MakeMo(std::vector<std::pair<std::string, std::string>> entries, bool bigEndian) {
    std::sort(entries.begin(), entries.end());
    std::string out;
    auto word = [&out, bigEndian](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            const int shift = bigEndian ? 24 - 8 * i : 8 * i;
            out += static_cast<char>((v >> shift) & 0xff);
        }
    };
    const auto n = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t originals = 28, translations = originals + 8 * n;
    std::uint32_t text = translations + 8 * n;
    word(0x950412de);
    word(0);
    word(n);
    word(originals);
    word(translations);
    word(0);
    word(0);
    std::string strings;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto &[english, translation] : entries) {
            const std::string &s = pass == 0 ? english : translation;
            word(static_cast<std::uint32_t>(s.size()));
            word(text);
            text += static_cast<std::uint32_t>(s.size() + 1);
            strings += s;
            strings += '\0';
        }
    }
    return out + strings;
}

const std::vector<std::pair<std::string, std::string>> kEntries = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"&Duration:", "&Dauer:"},
    {"Menu\x04Open", "Öffnen (Menü)"},
    {"Open", "Öffnen"},
    {std::string("%1 disc\0%1 discs", 16), std::string("%1 Disc\0%1 Discs", 16)},
};

// Every text a catalogue translates, plain or with a number.
std::size_t TextCount(const discplan::Catalogue &catalogue) {
    return catalogue.Entries().size() + catalogue.PluralEntries().size();
}

TEST(Catalogue, ReadsEitherByteOrder) {
    for (const bool bigEndian : {false, true}) {
        const auto catalogue = discplan::Catalogue::FromBytes(MakeMo(kEntries, bigEndian));
        ASSERT_TRUE(catalogue) << bigEndian;
        EXPECT_EQ(catalogue->Translate("&Duration:"), "&Dauer:");
        EXPECT_EQ(catalogue->Translate("Open"), "Öffnen");
        EXPECT_EQ(catalogue->Translate("Not there"), "Not there");
        EXPECT_EQ(*catalogue->Find("Open", "Menu"), "Öffnen (Menü)");
        EXPECT_EQ(*catalogue->Find("Open", "Other"), "Öffnen");
        EXPECT_EQ(catalogue->Translate("%1 disc"), "%1 Disc");  // a plural's singular
        EXPECT_EQ(catalogue->TranslatePlural("%1 disc", "%1 discs", 2), "%1 Discs");
        EXPECT_EQ(catalogue->Entries().size(), 3U);
        EXPECT_EQ(TextCount(*catalogue), kEntries.size() - 1);  // no header
    }
}

// A damaged file (cut anywhere, or with an offset past its end) is refused, never read past.
TEST(Catalogue, RefusesDamagedFiles) {
    const std::string whole = MakeMo(kEntries, false);
    // The last text's closing NUL is not part of it, so only shorter cuts lose something.
    for (std::size_t length = 0; length + 1 < whole.size(); ++length) {
        const auto cut = discplan::Catalogue::FromBytes(std::string_view(whole).substr(0, length));
        EXPECT_FALSE(cut && TextCount(*cut) == kEntries.size() - 1) << length;
    }
    std::string wrong = whole;
    wrong[35] = '\x7f';  // the high byte of the first original's offset: far past the end
    EXPECT_FALSE(discplan::Catalogue::FromBytes(wrong));
    EXPECT_FALSE(discplan::Catalogue::FromBytes("not a catalogue at all"));
    EXPECT_FALSE(discplan::Catalogue::Load("/nonexistent/discplan.mo"));
}

// A header entry, with a Plural-Forms field when there is a rule.
std::string Header(const std::string &rule) {
    std::string header = "Content-Type: text/plain; charset=UTF-8\n";
    if (!rule.empty()) {
        header += "Plural-Forms: " + rule + "\n";
    }
    return header;
}

// Texts as a .mo file holds a plural entry's: one after the other, separated by NUL.
std::string Joined(std::initializer_list<std::string_view> texts) {
    std::string joined;
    for (const std::string_view text : texts) {
        joined += text;
        joined += '\0';
    }
    joined.pop_back();
    return joined;
}

const std::string kDisc = Joined({"%1 disc", "%1 discs"});

// Polish and Russian have three forms: for 1 (and in Russian 21, 101, ...), for 2-4 and 22-24
// and so on, and for the rest.
TEST(Catalogue, ChoosesTheLanguagesForm) {
    const struct {
        const char *rule;
        std::string forms;
        std::vector<std::pair<std::uint64_t, std::string_view>> expected;
    } cases[] = {
        {"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
         Joined({"%1 płyta", "%1 płyty", "%1 płyt"}),
         {{1, "%1 płyta"},
          {2, "%1 płyty"},
          {5, "%1 płyt"},
          {21, "%1 płyt"},
          {22, "%1 płyty"},
          {25, "%1 płyt"}}},
        {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
         "(n%100<10 || n%100>=20) ? 1 : 2);",
         Joined({"%1 диск", "%1 диска", "%1 дисков"}),
         {{1, "%1 диск"},
          {2, "%1 диска"},
          {5, "%1 дисков"},
          {21, "%1 диск"},
          {22, "%1 диска"},
          {25, "%1 дисков"}}},
    };
    for (const bool bigEndian : {false, true}) {
        for (const auto &c : cases) {
            const auto catalogue = discplan::Catalogue::FromBytes(
                MakeMo({{"", Header(c.rule)}, {kDisc, c.forms}}, bigEndian));
            ASSERT_TRUE(catalogue);
            EXPECT_EQ(catalogue->Rule().Count(), 3U);
            for (const auto &[n, form] : c.expected) {
                EXPECT_EQ(catalogue->TranslatePlural("%1 disc", "%1 discs", n), form) << n;
            }
        }
    }
}

// English stands in where the catalogue cannot answer: no entry for the texts, a form it
// lacks or left empty, or a header without a rule (or with one that cannot be read), which
// leaves the English rule choosing among the translation's forms.
TEST(Catalogue, AnswersEnglishWhereItCannot) {
    const std::string polish =
        "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);";
    const std::string german = Joined({"%1 Disc", "%1 Discs"});
    const struct {
        std::vector<std::pair<std::string, std::string>> entries;
        std::string_view singular, plural;
        std::uint64_t n;
        std::string_view expected;
    } cases[] = {
        {{{"", Header("")}, {kDisc, german}}, "%1 disc", "%1 discs", 1, "%1 Disc"},
        {{{"", Header("")}, {kDisc, german}}, "%1 disc", "%1 discs", 0, "%1 Discs"},
        {{{kDisc, german}}, "%1 disc", "%1 discs", 5, "%1 Discs"},  // no header at all
        {{{"", Header("nplurals=2; plural=n/0;")}, {kDisc, german}},
         "%1 disc",
         "%1 discs",
         5,
         "%1 Discs"},
        {{{"", Header("nplurals=2; plural=(n;")}, {kDisc, german}},
         "%1 disc",
         "%1 discs",
         1,
         "%1 Disc"},
        {{{"", Header(polish)}, {kDisc, german}}, "%1 disc", "%1 discs", 5, "%1 discs"},
        {{{"", Header(polish)}, {kDisc, german}}, "%1 disc", "%1 discs", 2, "%1 Discs"},
        {{{"", Header(polish)}, {kDisc, Joined({"%1 płyta", "", "%1 płyt"})}},
         "%1 disc",
         "%1 discs",
         3,
         "%1 discs"},
        {{{"", Header("")}, {kDisc, german}}, "%1 disc", "%1 disks", 1, "%1 disc"},
        {{{"", Header("")}, {kDisc, german}}, "%1 file", "%1 files", 1, "%1 file"},
        {{{"", Header("")}, {"Open", "Öffnen"}}, "Open", "Opens", 2, "Opens"},
    };
    for (const auto &c : cases) {
        const auto catalogue = discplan::Catalogue::FromBytes(MakeMo(c.entries, false));
        ASSERT_TRUE(catalogue);
        EXPECT_EQ(catalogue->TranslatePlural(c.singular, c.plural, c.n), c.expected)
            << c.singular << " " << c.plural << " " << c.n;
    }
}

// A plain text and a text with a number may share their English singular: each lookup finds
// its own, whichever comes first in the file.
TEST(Catalogue, KeepsPlainAndPluralEntriesApart) {
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"", Header("nplurals=2; plural=(n != 1);")},
        {"%1 disc", "Eine Disc: %1"},
        {kDisc, Joined({"%1 Disc", "%1 Discs"})},
    };
    for (const bool bigEndian : {false, true}) {
        const auto catalogue = discplan::Catalogue::FromBytes(MakeMo(entries, bigEndian));
        ASSERT_TRUE(catalogue);
        EXPECT_EQ(catalogue->Translate("%1 disc"), "Eine Disc: %1");
        EXPECT_EQ(*catalogue->Find("%1 disc", "Menu"), "Eine Disc: %1");
        EXPECT_EQ(catalogue->TranslatePlural("%1 disc", "%1 discs", 1), "%1 Disc");
        EXPECT_EQ(catalogue->TranslatePlural("%1 disc", "%1 discs", 3), "%1 Discs");
        EXPECT_EQ(catalogue->Entries().size(), 1U);
        EXPECT_EQ(catalogue->PluralEntries().size(), 1U);
        EXPECT_FALSE(catalogue->Empty());
    }
    EXPECT_TRUE(discplan::Catalogue().Empty());
}

// The process's catalogue answers through the program's translation hooks.
TEST(Messages, AnswerThePluralHook) {
    const auto russian = discplan::Catalogue::FromBytes(
        MakeMo({{"", Header("nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && "
                            "n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);")},
                {kDisc, Joined({"%1 диск", "%1 диска", "%1 дисков"})}},
               false));
    ASSERT_TRUE(russian);
    discplan::UseCatalogue({"ru", *russian});
    text::SetTranslateHooks(&discplan::Translate, &discplan::TranslatePlural);
    EXPECT_EQ(text::TrPlural("%1 disc", "%1 discs", 21), "%1 диск");
    EXPECT_EQ(text::TrPlural("%1 disc", "%1 discs", 12), "%1 дисков");
    EXPECT_EQ(text::TrPlural("%1 file", "%1 files", 1), "%1 file");
    discplan::UseCatalogue({});
    EXPECT_EQ(text::TrPlural("%1 disc", "%1 discs", 21), "%1 discs");
    text::SetTranslateHooks(nullptr, nullptr);
}

TEST(Substitute, FillsNumberedPlaceholdersInAnyOrder) {
    EXPECT_EQ(text::Substitute("Audio size = %1 KB (%2 MB)", {"201600", "196"}),
              "Audio size = 201600 KB (196 MB)");
    EXPECT_EQ(text::Substitute("%2 vor %1", {"a", "b"}), "b vor a");
    EXPECT_EQ(text::Substitute("100%% of %1, %3 stays", {"x"}), "100% of x, %3 stays");
    EXPECT_EQ(text::Substitute("trailing %", {}), "trailing %");
}

std::vector<std::string> Languages() {
    std::vector<std::string> languages;
    std::ifstream file(DISCPLAN_LINGUAS);
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line[0] != '#') {
            languages.push_back(line);
        }
    }
    return languages;
}

std::multiset<std::string> Placeholders(const std::string &text) {
    std::multiset<std::string> found;
    static const std::regex placeholder("%[1-9]");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
         it != std::sregex_iterator(); ++it) {
        found.insert(it->str());
    }
    return found;
}

bool HasMnemonic(const std::string &text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&') {
            if (text[i + 1] != '&') {
                return true;
            }
            ++i;
        }
    }
    return false;
}

// What a translation must keep of its English text besides its placeholders: a mnemonic where
// there is one, the spaces the layout puts at its ends, and the list form of the desktop
// keywords.
void ExpectKeepsItsShape(const std::string &english, const std::string &translation,
                         const std::string &where) {
    ASSERT_FALSE(translation.empty()) << where;
    EXPECT_EQ(HasMnemonic(translation), HasMnemonic(english)) << where;
    EXPECT_EQ(translation.front() == ' ', english.front() == ' ') << where;
    EXPECT_EQ(translation.back() == ' ', english.back() == ' ') << where;
    EXPECT_EQ(translation.back() == ';', english.back() == ';') << where;
}

// Each form of a text with a number keeps what its English plural keeps; a form may leave out
// the number as the English singular does ("one disc").
void ExpectPluralKeeps(const discplan::Catalogue &catalogue, const std::string &lang) {
    for (const auto &entry : catalogue.PluralEntries()) {
        const std::string where = lang + ": " + entry.plural;
        EXPECT_EQ(entry.forms.size(), catalogue.Rule().Count()) << where;
        for (const std::string &form : entry.forms) {
            ExpectKeepsItsShape(entry.plural, form, where);
            const auto placeholders = Placeholders(form);
            EXPECT_TRUE(placeholders == Placeholders(entry.plural) ||
                        placeholders == Placeholders(entry.singular))
                << where << ": " << form;
        }
    }
}

// The form each language's header chooses for 0, 1, 2, 5 and 21.
std::vector<std::size_t> BuiltForms(const std::string &lang) {
    if (lang == "fr" || lang == "pt_BR") {
        return {0, 0, 1, 1, 1};
    }
    if (lang == "pl") {
        return {2, 0, 1, 2, 2};
    }
    if (lang == "ru") {
        return {2, 0, 1, 2, 0};
    }
    return {1, 0, 1, 1, 1};
}

TEST(BuiltCatalogues, KeepWhatTheirTextsNeed) {
    const std::vector<std::string> languages = Languages();
    ASSERT_EQ(languages.size(), 8U);
    for (const std::string &lang : languages) {
        const auto catalogue = discplan::Catalogue::Load(std::string(DISCPLAN_BUILT_LOCALEDIR) +
                                                         "/" + lang + "/LC_MESSAGES/discplan.mo");
        ASSERT_TRUE(catalogue) << lang;
        EXPECT_FALSE(catalogue->Entries().empty()) << lang;
        for (const auto &[english, translation] : catalogue->Entries()) {
            const std::string where = lang + ": " + english;
            ExpectKeepsItsShape(english, translation, where);
            EXPECT_EQ(Placeholders(translation), Placeholders(english)) << where;
        }
        ExpectPluralKeeps(*catalogue, lang);
        std::vector<std::size_t> forms;
        for (const std::uint64_t n : {0, 1, 2, 5, 21}) {
            forms.push_back(catalogue->Rule().FormFor(n));
        }
        EXPECT_EQ(forms, BuiltForms(lang)) << lang;
    }
}

}  // namespace

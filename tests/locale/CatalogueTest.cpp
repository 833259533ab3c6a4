// Reading gettext catalogues, and what every built catalogue must keep of its English texts.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "calc/Translate.h"
#include "locale/Catalogue.h"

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
    {"%1 disc", std::string("%1 Disc\0%1 Discs", 16)},
};

TEST(Catalogue, ReadsEitherByteOrder) {
    for (const bool bigEndian : {false, true}) {
        const auto catalogue = discplan::Catalogue::FromBytes(MakeMo(kEntries, bigEndian));
        ASSERT_TRUE(catalogue) << bigEndian;
        EXPECT_EQ(catalogue->Translate("&Duration:"), "&Dauer:");
        EXPECT_EQ(catalogue->Translate("Open"), "Öffnen");
        EXPECT_EQ(catalogue->Translate("Not there"), "Not there");
        EXPECT_EQ(*catalogue->Find("Open", "Menu"), "Öffnen (Menü)");
        EXPECT_EQ(*catalogue->Find("Open", "Other"), "Öffnen");
        EXPECT_EQ(catalogue->Translate("%1 disc"), "%1 Disc");        // a plural's singular
        EXPECT_EQ(catalogue->Entries().size(), kEntries.size() - 1);  // no header
    }
}

// A damaged file (cut anywhere, or with an offset past its end) is refused, never read past.
TEST(Catalogue, RefusesDamagedFiles) {
    const std::string whole = MakeMo(kEntries, false);
    // The last text's closing NUL is not part of it, so only shorter cuts lose something.
    for (std::size_t length = 0; length + 1 < whole.size(); ++length) {
        const auto cut = discplan::Catalogue::FromBytes(std::string_view(whole).substr(0, length));
        EXPECT_FALSE(cut && cut->Entries().size() == kEntries.size() - 1) << length;
    }
    std::string wrong = whole;
    wrong[35] = '\x7f';  // the high byte of the first original's offset: far past the end
    EXPECT_FALSE(discplan::Catalogue::FromBytes(wrong));
    EXPECT_FALSE(discplan::Catalogue::FromBytes("not a catalogue at all"));
    EXPECT_FALSE(discplan::Catalogue::Load("/nonexistent/discplan.mo"));
}

TEST(Substitute, FillsNumberedPlaceholdersInAnyOrder) {
    EXPECT_EQ(calc::Substitute("Audio size = %1 KB (%2 MB)", {"201600", "196"}),
              "Audio size = 201600 KB (196 MB)");
    EXPECT_EQ(calc::Substitute("%2 vor %1", {"a", "b"}), "b vor a");
    EXPECT_EQ(calc::Substitute("100%% of %1, %3 stays", {"x"}), "100% of x, %3 stays");
    EXPECT_EQ(calc::Substitute("trailing %", {}), "trailing %");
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

// What a translation must keep of its English text: the placeholders, a mnemonic where there
// is one, the spaces the layout puts at its ends, and the list form of the desktop keywords.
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
            ASSERT_FALSE(translation.empty()) << where;
            EXPECT_EQ(Placeholders(translation), Placeholders(english)) << where;
            EXPECT_EQ(HasMnemonic(translation), HasMnemonic(english)) << where;
            EXPECT_EQ(translation.front() == ' ', english.front() == ' ') << where;
            EXPECT_EQ(translation.back() == ' ', english.back() == ' ') << where;
            EXPECT_EQ(translation.back() == ';', english.back() == ';') << where;
        }
    }
}

}  // namespace

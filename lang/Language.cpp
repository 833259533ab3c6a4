/*
 * Maps a language code in any of its spellings to one row of a constant table and reads the wanted
 * form from that row. The four public functions share Find, which normalises the code through
 * Lower first, so they accept the same input and treat unknown codes alike.
 */
#include "lang/Language.h"

#include <algorithm>
#include <iterator>

namespace lang {
namespace {

struct Row {
    std::string_view terminologic;   // "deu"
    std::string_view bibliographic;  // "ger"; empty when it is the terminologic one
    std::string_view twoLetter;      // "de"; empty when the language has none
};

constexpr Row kRows[] = {
#include "lang/LanguageTable.inc"
};

// Codes in the table that stand for no single language.
constexpr std::string_view kNoLanguage[] = {"und", "mul", "zxx", "mis"};

// Converts ASCII letters by hand, so the process locale has no influence. "DE" gives "de"; "d",
// "deut" and "d1" give nothing.
std::optional<std::string> Lower(std::string_view code) {
    if (code.size() < 2 || code.size() > 3) {
        return std::nullopt;
    }
    std::string lower;
    for (const char c : code) {
        if (c >= 'A' && c <= 'Z') {
            lower += static_cast<char>(c - 'A' + 'a');
        } else if (c >= 'a' && c <= 'z') {
            lower += c;
        } else {
            return std::nullopt;
        }
    }
    return lower;
}

const Row *Find(std::string_view code) {
    const std::optional<std::string> lower = Lower(code);
    if (!lower || std::find(std::begin(kNoLanguage), std::end(kNoLanguage), *lower) !=
                      std::end(kNoLanguage)) {
        return nullptr;
    }
    // The length picks the column, so "de" is compared with twoLetter only. An empty column can't
    // match, as the code has two or three letters here.
    const auto found = std::find_if(std::begin(kRows), std::end(kRows), [&](const Row &row) {
        return lower->size() == 2 ? row.twoLetter == *lower
                                  : row.terminologic == *lower || row.bibliographic == *lower;
    });
    return found == std::end(kRows) ? nullptr : &*found;
}

}  // namespace

std::optional<std::string> TwoLetterCode(std::string_view code) {
    const Row *row = Find(code);
    if (row == nullptr || row->twoLetter.empty()) {
        return std::nullopt;
    }
    return std::string(row->twoLetter);
}

std::optional<std::string> ThreeLetterCode(std::string_view code) {
    const Row *row = Find(code);
    if (row == nullptr) {
        return std::nullopt;
    }
    return std::string(row->terminologic);
}

std::optional<std::string> BibliographicCode(std::string_view code) {
    const Row *row = Find(code);
    if (row == nullptr) {
        return std::nullopt;
    }
    return std::string(row->bibliographic.empty() ? row->terminologic : row->bibliographic);
}

bool SameLanguage(std::string_view first, std::string_view second) {
    const Row *one = Find(first);
    // Rows are compared by address. The null check keeps two unknown codes, both null, from
    // counting as alike.
    return one != nullptr && one == Find(second);
}

}  // namespace lang

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "locale/PluralForms.h"

namespace discplan {

// One language's messages, read from a gettext .mo file: English text in, translation out, and
// for a text with a number the form the header's Plural-Forms rule chooses. Nothing else of
// gettext is needed, so the file is read whole and looked up here rather than through the C
// library, whose choice depends on the system having the user's locale generated.
class Catalogue {
  public:
    // A text with a number: its English singular and plural, and the language's forms.
    struct PluralEntry {
        std::string singular;
        std::string plural;
        std::vector<std::string> forms;
    };

    // An empty catalogue: every text stays English.
    Catalogue() = default;

    // The catalogue in the .mo file at `path`, or nothing when it cannot be read or is not a
    // well-formed .mo file.
    static std::optional<Catalogue> Load(const std::string &path);
    static std::optional<Catalogue> FromBytes(std::string_view bytes);

    // The translation of `english`, or nullptr when the catalogue has none. A context is tried
    // first as gettext keys it ("context\x04english"), then the text alone. Without a plain
    // entry, a text with a number whose singular is `english` answers its first form, as
    // gettext does.
    const std::string *Find(std::string_view english, std::string_view context = {}) const;

    // The translation, or `english` itself.
    std::string_view Translate(std::string_view english) const;

    // The form for `n` of the entry with this singular and plural; English (the singular for
    // 1, else the plural) when there is no such entry or its form is missing or empty.
    std::string_view TranslatePlural(std::string_view singular, std::string_view plural,
                                     std::uint64_t n) const;

    // Every plain (English, translation) pair, the header entry left out.
    const std::vector<std::pair<std::string, std::string>> &Entries() const { return m_entries; }
    // Every text with a number.
    const std::vector<PluralEntry> &PluralEntries() const { return m_plurals; }
    // Whether it translates nothing at all.
    bool Empty() const { return m_entries.empty() && m_plurals.empty(); }

    // The header's rule for choosing a form; English when it has none that can be read.
    const PluralForms &Rule() const { return m_rule; }

  private:
    // One entry of the file: the header, a plain text or a text with a number.
    void Add(std::string english, std::string translation);
    const PluralEntry *FindPlural(std::string_view singular) const;

    std::vector<std::pair<std::string, std::string>> m_entries;  // sorted by English
    std::vector<PluralEntry> m_plurals;                          // sorted by singular, plural
    PluralForms m_rule;
};

}  // namespace discplan

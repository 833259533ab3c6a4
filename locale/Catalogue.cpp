/*
 * Parses a gettext .mo file from memory into two sorted vectors, one of plain texts and one of
 * texts with a number, and answers lookups by binary search. Load reads the file and FromBytes
 * checks and decodes it, passing its entries to Add, which sorts them by kind and takes the plural
 * rule from the header entry. The vectors are sorted only after the last Add, and the lookups
 * depend on that order. Texts that aren't found fall back to the caller's English.
 */
#include "locale/Catalogue.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <tuple>

namespace discplan {

namespace {

// The first word as read in little-endian order; a big-endian file shows the same bytes reversed.
constexpr std::uint32_t kMagic = 0x950412deU;
constexpr std::uint32_t kSwappedMagic = 0xde120495U;

std::uint32_t Swap(std::uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0xff00U) | ((value << 8) & 0xff0000U) | (value << 24);
}

// The forms of a plural entry, which a .mo file holds one after the other, each ended by NUL.
// No rule chooses beyond the last form it may have, so further ones are not kept.
std::vector<std::string> SplitForms(std::string_view text) {
    std::vector<std::string> parts;
    while (parts.size() < PluralForms::kMaxForms) {
        const std::size_t end = text.find('\0');
        // Without a further NUL, `end` is npos and substr takes the rest. An empty text therefore
        // still gives one empty form, and Find relies on that when it calls front().
        parts.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(end + 1);
    }
    return parts;
}

// Compares by singular alone, which suits a vector sorted by singular first: lower_bound lands on
// the first of several entries that share one.
bool BySingular(const Catalogue::PluralEntry &entry, std::string_view singular) {
    return std::string_view(entry.singular) < singular;
}

}  // namespace

std::optional<Catalogue> Catalogue::Load(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        return std::nullopt;
    }
    return FromBytes(bytes);
}

std::optional<Catalogue> Catalogue::FromBytes(std::string_view bytes) {
    bool swapped = false;
    // Every offset and length is checked against the file, so a damaged file is refused
    // rather than read past its end.
    auto word = [&](std::size_t at, std::uint32_t &out) {
        // The order of the two tests matters: the subtraction would wrap around if `at` lay past
        // the end. In 20 bytes, 16 is the last position that passes.
        if (at > bytes.size() || bytes.size() - at < 4) {
            return false;
        }
        std::uint32_t value = 0;
        // Builds the value from the highest byte down, so the result doesn't depend on the host's
        // byte order: the bytes de 12 04 95 give 0x950412de.
        for (int i = 3; i >= 0; --i) {
            value =
                (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        }
        out = swapped ? Swap(value) : value;
        return true;
    };
    std::uint32_t magic = 0;
    if (!word(0, magic) || (magic != kMagic && magic != kSwappedMagic)) {
        return std::nullopt;
    }
    // Set only once the magic number has been read unswapped; `word` holds this flag by reference,
    // so the reads that follow are swapped when needed.
    swapped = magic == kSwappedMagic;
    std::uint32_t revision = 0, count = 0, originals = 0, translations = 0;
    // The upper 16 bits are the major revision, of which 0 and 1 are accepted; the minor one is
    // ignored.
    if (!word(4, revision) || (revision >> 16) > 1 || !word(8, count) || !word(12, originals) ||
        !word(16, translations)) {
        return std::nullopt;
    }
    // A table holds 8 bytes per text, its length and then its offset, so the text with index 3 is
    // described at table + 24.
    auto text = [&](std::size_t table, std::uint32_t index, std::string &out) {
        std::uint32_t length = 0, offset = 0;
        const std::size_t at = table + std::size_t{index} * 8;
        if (!word(at, length) || !word(at + 4, offset) || offset > bytes.size() ||
            bytes.size() - offset < length) {
            return false;
        }
        out.assign(bytes.substr(offset, length));
        return true;
    };
    Catalogue catalogue;
    // The count comes from the file, so it is capped by what the file could hold: an entry takes 8
    // bytes in both tables. A file of 1000 bytes reserves at most 62 entries, whatever count it
    // states.
    catalogue.m_entries.reserve(std::min<std::size_t>(count, bytes.size() / 16));
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string english, translation;
        if (!text(originals, i, english) || !text(translations, i, translation)) {
            return std::nullopt;
        }
        catalogue.Add(std::move(english), std::move(translation));
    }
    std::sort(catalogue.m_entries.begin(), catalogue.m_entries.end());
    // Ordering by singular and then plural puts entries with the same singular side by side, which
    // TranslatePlural needs for its scan.
    std::sort(catalogue.m_plurals.begin(), catalogue.m_plurals.end(),
              [](const PluralEntry &a, const PluralEntry &b) {
                  return std::tie(a.singular, a.plural) < std::tie(b.singular, b.plural);
              });
    return catalogue;
}

// Tells the kinds of entry apart by the English text: empty is the header, one containing NUL has
// a plural, anything else is plain. It appends without sorting, so the caller must sort
// afterwards.
void Catalogue::Add(std::string english, std::string translation) {
    if (english.empty()) {
        m_rule = PluralForms::FromHeader(translation);
        return;
    }
    const std::size_t nul = english.find('\0');
    if (nul == std::string::npos) {
        // Cuts the translation at its first NUL; without one, find gives npos and min keeps the
        // full size.
        translation.resize(std::min(translation.size(), translation.find('\0')));
        m_entries.emplace_back(std::move(english), std::move(translation));
        return;
    }
    // "singular\0plural" in, "form0\0form1\0..." out.
    const std::string_view key(english);
    // These are views into `english`, which is why it is copied from here and not moved. A further
    // NUL ends the plural text.
    const std::string_view plural = key.substr(nul + 1);
    m_plurals.push_back({std::string(key.substr(0, nul)),
                         std::string(plural.substr(0, plural.find('\0'))),
                         SplitForms(translation)});
}

const Catalogue::PluralEntry *Catalogue::FindPlural(std::string_view singular) const {
    const auto at = std::lower_bound(m_plurals.begin(), m_plurals.end(), singular, BySingular);
    return at != m_plurals.end() && at->singular == singular ? &*at : nullptr;
}

const std::string *Catalogue::Find(std::string_view english, std::string_view context) const {
    auto lookup = [this](std::string_view key) -> const std::string * {
        const auto at = std::lower_bound(
            m_entries.begin(), m_entries.end(), key,
            [](const std::pair<std::string, std::string> &entry, std::string_view wanted) {
                return std::string_view(entry.first) < wanted;
            });
        if (at != m_entries.end() && at->first == key) {
            return &at->second;
        }
        const PluralEntry *plural = FindPlural(key);
        // A plural entry whose first form is empty counts as not translated.
        return plural != nullptr && !plural->forms.front().empty() ? &plural->forms.front()
                                                                   : nullptr;
    };
    if (!context.empty()) {
        std::string key(context);
        key += '\x04';
        key += english;
        if (const std::string *found = lookup(key)) {
            return found;
        }
    }
    return lookup(english);
}

// The view points either into the catalogue or into the caller's own text, so it must outlive
// neither.
std::string_view Catalogue::Translate(std::string_view english) const {
    const std::string *found = Find(english);
    return found != nullptr ? std::string_view(*found) : english;
}

std::string_view Catalogue::TranslatePlural(std::string_view singular, std::string_view plural,
                                            std::uint64_t n) const {
    auto at = std::lower_bound(m_plurals.begin(), m_plurals.end(), singular, BySingular);
    // Several entries may share a singular and differ in the plural, so the scan goes on until the
    // singular changes.
    for (; at != m_plurals.end() && at->singular == singular; ++at) {
        if (at->plural != plural) {
            continue;
        }
        const std::size_t form = m_rule.FormFor(n);
        // The rule and the entry come from separate parts of the file and may disagree: form 2 of
        // an entry with two forms falls back to English.
        if (form < at->forms.size() && !at->forms[form].empty()) {
            return at->forms[form];
        }
        break;
    }
    return n == 1 ? singular : plural;
}

}  // namespace discplan

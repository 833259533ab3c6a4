#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace discplan {

// One language's messages, read from a gettext .mo file: English text in, translation out.
// Nothing else of gettext is needed (no plural forms), so the file is read whole and looked up
// here rather than through the C library, whose choice depends on the system having the user's
// locale generated.
class Catalogue {
  public:
    // An empty catalogue: every text stays English.
    Catalogue() = default;

    // The catalogue in the .mo file at `path`, or nothing when it cannot be read or is not a
    // well-formed .mo file.
    static std::optional<Catalogue> Load(const std::string &path);
    static std::optional<Catalogue> FromBytes(std::string_view bytes);

    // The translation of `english`, or nullptr when the catalogue has none. A context is tried
    // first as gettext keys it ("context\x04english"), then the text alone.
    const std::string *Find(std::string_view english, std::string_view context = {}) const;

    // The translation, or `english` itself.
    std::string_view Translate(std::string_view english) const;

    // Every (English, translation) pair, the header entry left out.
    const std::vector<std::pair<std::string, std::string>> &Entries() const { return m_entries; }

  private:
    std::vector<std::pair<std::string, std::string>> m_entries;  // sorted by English
};

}  // namespace discplan

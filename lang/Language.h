#pragma once
// Language codes as media files and users write them: ISO 639-2 three-letter codes, in both
// their bibliographic ("ger") and terminologic ("deu") forms, and ISO 639-1 two-letter codes
// ("de"). The table comes from Debian's iso-codes at build time.
#include <optional>
#include <string>
#include <string_view>

namespace lang {

// The two-letter code of a language given by any of its codes, in any case: "ger", "deu",
// "DE" and "de" all give "de". Empty for a code the table does not know and for languages
// without a two-letter code, which includes the codes that name no language ("und", "mul",
// "zxx", "mis").
std::optional<std::string> TwoLetterCode(std::string_view code);

// The terminologic three-letter code of a language given by any of its codes, in any case:
// "de", "ger" and "deu" all give "deu", "gsw" gives "gsw". Empty for an unknown code and for
// the codes that name no language.
std::optional<std::string> ThreeLetterCode(std::string_view code);

// The bibliographic three-letter code (ISO 639-2/B), the form Matroska files carry: "de",
// "deu" and "ger" all give "ger"; "eng" gives "eng". Empty as ThreeLetterCode is.
std::optional<std::string> BibliographicCode(std::string_view code);

// Whether two codes name the same language, for matching what a user typed against what a
// file says: "de", "ger" and "deu" are alike. Unknown codes and those that name no language
// match nothing.
bool SameLanguage(std::string_view first, std::string_view second);

}  // namespace lang

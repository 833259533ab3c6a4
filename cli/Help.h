#pragma once

// discplan-calc --help: the option table and the paragraphs, laid out for a terminal of 80
// columns in every language.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The help text of --help.
std::string Help();

// How many columns a UTF-8 text takes on a terminal: one per character.
std::size_t Columns(std::string_view utf8);
// `text` broken at its spaces into lines of at most `width` columns (a word wider than that
// gets a line of its own); its line breaks stay, a final one ends the text.
std::vector<std::string> WrapText(std::string_view text, std::size_t width);

}  // namespace cli

#pragma once

// The reader's sentences are written in English; the program may hand in a translation. media
// knows no catalogue and no other library of ours: the hook is its only door to one.

#include <initializer_list>
#include <string>
#include <string_view>

namespace media {

// Answers the translation of an English text. A program that uses calc hands in calc::Tr, so
// that one catalogue, and calc's UntranslatedScope for scripts' output, serve both.
using TranslateHook = std::string (*)(std::string_view english);

// None means English.
void SetTranslateHook(TranslateHook hook);

// The translation of `english` through the hook; the message template collects its literals.
std::string Tr(std::string_view english);

// `pattern` with %1 ... %9 replaced by the arguments, in any order; "%%" is one "%".
std::string Substitute(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace media

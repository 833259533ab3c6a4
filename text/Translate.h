#pragma once

// Every text of ours is written in English; the program that runs us may hand in a translation.
// Nothing below the entry routines knows a catalogue: these hooks are the only door to one, set
// once at start-up, and every layer that speaks (the engine, the media reader, the hand-off,
// discplan-calc) goes through them.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// Answers the translation of an English text (which it may return unchanged). It must stay
// valid while the program runs.
using TranslateHook = std::string_view (*)(std::string_view english);
// Answers the form of a text with a number that the language uses for `n`.
using PluralHook = std::string_view (*)(std::string_view singular, std::string_view plural,
                                        std::uint64_t n);

// Set once at start-up, before any text is made; none means English.
void SetTranslateHooks(TranslateHook translate, PluralHook plural);

// The translation of `english` through the hook. Literals are marked by calling this (the
// message template collects them).
std::string Tr(std::string_view english);

// The translation of a text that holds a number, in the form the language uses for `n`
// (English: the singular for 1, else the plural).
std::string TrPlural(std::string_view singular, std::string_view plural, std::uint64_t n);

// While it lives, Tr() answers English: for output that scripts read, whose texts must not
// change with the user's language.
class UntranslatedScope {
  public:
    UntranslatedScope();
    ~UntranslatedScope();
    UntranslatedScope(const UntranslatedScope &) = delete;
    UntranslatedScope &operator=(const UntranslatedScope &) = delete;

  private:
    TranslateHook m_saved;
    PluralHook m_savedPlural;
};

// The decimal symbol that numbers with a fraction show in a message's `Local()` ("," in a
// German locale). Set at start-up beside the translation hooks; none means ".".
void SetDecimalSymbol(std::string symbol);
const std::string &DecimalSymbol();

// While it lives, `Local()` writes numbers with `symbol` (a command given a separator of its own,
// a test); it puts back the one it found.
class DecimalSymbolScope {
  public:
    explicit DecimalSymbolScope(std::string symbol);
    ~DecimalSymbolScope();
    DecimalSymbolScope(const DecimalSymbolScope &) = delete;
    DecimalSymbolScope &operator=(const DecimalSymbolScope &) = delete;

  private:
    std::string m_saved;
};

// Marks a literal for the template without translating it where it stands.
constexpr const char *TrNoop(const char *english) {
    return english;
}

// `pattern` with %1 ... %9 replaced by the arguments, in any order; "%%" is one "%".
std::string Substitute(std::string_view pattern, std::initializer_list<std::string_view> args);
std::string Substitute(std::string_view pattern, const std::vector<std::string> &args);

}  // namespace text

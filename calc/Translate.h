#pragma once

// The engine's texts are written in English; the program that runs it may hand in a
// translation. The engine knows no catalogue: the hook is its only door to one.

#include <initializer_list>
#include <string>
#include <string_view>

namespace calc {

// Answers the translation of an English text (which it may return unchanged). It must stay
// valid while the program runs.
using TranslateHook = std::string_view (*)(std::string_view english);

// Set once at start-up, before any text is made; none means English.
void SetTranslateHook(TranslateHook hook);

// The translation of `english` through the hook. Literals are marked by calling this (the
// message template collects them).
std::string Tr(std::string_view english);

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
};

// Marks a literal for the template without translating it where it stands.
constexpr const char *TrNoop(const char *english) {
    return english;
}

// `pattern` with %1 ... %9 replaced by the arguments, in any order; "%%" is one "%".
std::string Substitute(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace calc

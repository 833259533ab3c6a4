#pragma once

// A sentence kept as its English pattern and its arguments, so that one run can show it twice:
// in English for output that scripts read (JSON) and in the user's language for a person
// (standard error, the terminal). Arguments are sentences of their own or verbatim texts such
// as a file's name.

#include <cstdint>
#include <string>
#include <vector>

namespace text {

class Message {
  public:
    Message() = default;

    // The English text of the message, and the same through the translation hooks.
    std::string English() const { return Render(false); }
    std::string Local() const { return Render(true); }
    bool Empty() const { return m_pattern.empty() && m_args.empty(); }

  private:
    friend Message Say(const char *pattern, std::vector<Message> args);
    friend Message SayPlural(const char *singular, const char *plural, std::uint64_t n,
                             std::vector<Message> args);
    friend Message Verbatim(std::string text);
    friend Message DecimalDigits(std::string digits);
    friend Message Fixed(const char *pattern, std::vector<Message> args);
    friend Message Sentence(Message message);

    std::string Render(bool local) const;

    std::string m_pattern;        // English; the singular of a plural message
    std::string m_plural;         // empty for a message without a number
    std::uint64_t m_count = 0;    // what chooses the plural form
    bool m_verbatim = false;      // shown as it stands, never translated
    bool m_decimal = false;       // verbatim digits whose point is the user's decimal symbol
    bool m_fixed = false;         // a pattern of punctuation, the same in every language
    bool m_period = false;        // ends with a period unless it ends in punctuation
    std::vector<Message> m_args;  // %1 ... %9
};

// A translatable pattern with its arguments (the message template collects the pattern).
Message Say(const char *pattern, std::vector<Message> args = {});
// A pattern with a number in it, in the form the language uses for `n`.
Message SayPlural(const char *singular, const char *plural, std::uint64_t n,
                  std::vector<Message> args = {});
// A text shown as it stands in every language.
Message Verbatim(std::string text);
// A number written with a point ("35.2"): the point as it stands in `English()`, the user's
// decimal symbol in `Local()`.
Message DecimalDigits(std::string digits);
// A pattern that is the same in every language ("%1: %2"), with arguments that may not be.
Message Fixed(const char *pattern, std::vector<Message> args);
// The message as a sentence: a period added when it ends in a character that sorts after "."
// (so "abc" shows "abc.", while "abc." or "abc!" stay).
Message Sentence(Message message);

// That rule on a text.
std::string WithPeriod(std::string text);

}  // namespace text

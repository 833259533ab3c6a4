/*
 * Builds messages as trees and turns them into text on demand. The free functions only fill in
 * fields; Render does the work, passing one `local` flag down to each argument. Translations and
 * the decimal symbol are looked up at rendering, so a message built earlier follows the settings
 * of that moment.
 */
#include "text/Message.h"

#include <utility>

#include "text/Translate.h"

namespace text {

std::string WithPeriod(std::string text) {
    // The cast keeps UTF-8 bytes from 0x80 up above '.', so a text ending in "é" gets its period
    // even where char is signed.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
        text += '.';
    }
    return text;
}

std::string Message::Render(bool local) const {
    // The flag is cleared on a copy, or this call would recurse forever. The period is judged on
    // the finished text, after translation and arguments.
    if (m_period) {
        Message plain = *this;
        plain.m_period = false;
        return WithPeriod(plain.Render(local));
    }
    if (m_verbatim) {
        // With "," as the symbol, "35.2" becomes "35,2".
        if (m_decimal && local && DecimalSymbol() != ".") {
            std::string digits;
            for (const char c : m_pattern) {
                digits += c == '.' ? DecimalSymbol() : std::string(1, c);
            }
            return digits;
        }
        return m_pattern;
    }
    std::string pattern;
    if (m_plural.empty()) {
        pattern = local && !m_fixed ? Tr(m_pattern) : m_pattern;
    } else if (local) {
        pattern = TrPlural(m_pattern, m_plural, m_count);
    } else {
        // A count of 0 takes the plural.
        pattern = m_count == 1 ? m_pattern : m_plural;
    }
    // Without arguments Substitute is skipped, so "%%" stays two signs here.
    if (m_args.empty()) {
        return pattern;
    }
    std::vector<std::string> args;
    args.reserve(m_args.size());
    for (const Message &arg : m_args) {
        args.push_back(arg.Render(local));
    }
    return Substitute(pattern, args);
}

Message Say(const char *pattern, std::vector<Message> args) {
    Message message;
    message.m_pattern = pattern;
    message.m_args = std::move(args);
    return message;
}

Message SayPlural(const char *singular, const char *plural, std::uint64_t n,
                  std::vector<Message> args) {
    Message message = Say(singular, std::move(args));
    message.m_plural = plural;
    message.m_count = n;
    return message;
}

Message Fixed(const char *pattern, std::vector<Message> args) {
    Message message = Say(pattern, std::move(args));
    message.m_fixed = true;
    return message;
}

Message Sentence(Message message) {
    message.m_period = true;
    return message;
}

Message Verbatim(std::string text) {
    Message message;
    message.m_pattern = std::move(text);
    message.m_verbatim = true;
    return message;
}

Message DecimalDigits(std::string digits) {
    Message message = Verbatim(std::move(digits));
    message.m_decimal = true;
    return message;
}

}  // namespace text

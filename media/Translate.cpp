/*
 * Turns English text into the shown sentence through one process-wide hook, and fills numbered
 * placeholders in a single left-to-right pass.
 */
#include "media/Translate.h"

#include <atomic>

namespace media {

namespace {
std::atomic<TranslateHook> g_hook{nullptr};
}

void SetTranslateHook(TranslateHook hook) {
    g_hook.store(hook);
}

std::string Tr(std::string_view english) {
    // Loaded once, so the null test and the call see the same hook even if another thread stores a
    // new one between them.
    const TranslateHook hook = g_hook.load();
    return hook != nullptr ? hook(english) : std::string(english);
}

std::string Substitute(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size()) {
            const char next = pattern[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (next >= '1' && next <= '9') {
                const auto index = static_cast<std::size_t>(next - '1');
                // With two arguments "%3" gives index 2, fails here and is copied as written.
                if (index < args.size()) {
                    out += *(args.begin() + index);
                    ++i;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

}  // namespace media

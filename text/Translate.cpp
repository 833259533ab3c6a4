/*
 * Keeps the process-wide translation hooks and decimal symbol, and fills numbered placeholders in
 * patterns. Tr and TrPlural load their hook on each call and fall back to the English given when
 * none is set. The scope objects save the current state and put it back on destruction, so they
 * must end in reverse order of creation.
 */
#include "text/Translate.h"

#include <atomic>
#include <utility>

namespace text {

namespace {

std::atomic<TranslateHook> g_hook{nullptr};
std::atomic<PluralHook> g_plural{nullptr};

// Makes a single pass, so a "%2" inside an inserted argument is not expanded. For "%1 %" with
// "99.7", the placeholder is replaced and the last sign, having no successor, is copied: "99.7 %".
template <typename Args>
std::string SubstituteArgs(std::string_view pattern, const Args &args) {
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
                // A placeholder without an argument stays in the text as written.
                if (index < args.size()) {
                    // An initializer_list has no operator[], so begin() plus an offset serves both
                    // argument types.
                    out += *(args.begin() + static_cast<std::ptrdiff_t>(index));
                    ++i;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

}  // namespace

void SetTranslateHooks(TranslateHook translate, PluralHook plural) {
    g_hook.store(translate);
    g_plural.store(plural);
}

std::string Tr(std::string_view english) {
    const TranslateHook hook = g_hook.load();
    return std::string(hook != nullptr ? hook(english) : english);
}

std::string TrPlural(std::string_view singular, std::string_view plural, std::uint64_t n) {
    const PluralHook hook = g_plural.load();
    if (hook != nullptr) {
        return std::string(hook(singular, plural, n));
    }
    return std::string(n == 1 ? singular : plural);
}

// Each exchange reads and clears its hook in one step.
UntranslatedScope::UntranslatedScope()
    : m_saved(g_hook.exchange(nullptr)), m_savedPlural(g_plural.exchange(nullptr)) {}

UntranslatedScope::~UntranslatedScope() {
    g_hook.store(m_saved);
    g_plural.store(m_savedPlural);
}

std::string Substitute(std::string_view pattern, std::initializer_list<std::string_view> args) {
    return SubstituteArgs(pattern, args);
}

std::string Substitute(std::string_view pattern, const std::vector<std::string> &args) {
    return SubstituteArgs(pattern, args);
}

namespace {

// Being a local static, the symbol is initialised on first use, whatever the order of other static
// initialisers.
std::string &Symbol() {
    static std::string symbol = ".";
    return symbol;
}

}  // namespace

void SetDecimalSymbol(std::string symbol) {
    Symbol() = std::move(symbol);
}

// The reference follows later changes; copy it to keep a value.
const std::string &DecimalSymbol() {
    return Symbol();
}

DecimalSymbolScope::DecimalSymbolScope(std::string symbol) : m_saved(Symbol()) {
    Symbol() = std::move(symbol);
}

DecimalSymbolScope::~DecimalSymbolScope() {
    Symbol() = std::move(m_saved);
}

}  // namespace text

/*
 * Works out which languages the user wants from environment variables and loads the first
 * catalogue that can be read. RequestedLanguages turns the variables into an ordered list of names
 * with fallbacks, and LoadUserCatalogue tries these in turn under a directory such as the one
 * CatalogueDirectory derives from the program's own path. The environment comes in through a
 * function, so a caller can supply other values.
 */
#include "locale/Language.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string_view>

namespace discplan {

namespace {

// "pt_BR.UTF-8@x" -> pt_BR@x, pt_BR, pt@x, pt.
void AddWithFallbacks(std::string_view name, std::vector<std::string> &out) {
    std::string_view modifier;
    if (const auto at = name.find('@'); at != std::string_view::npos) {
        modifier = name.substr(at);
        name = name.substr(0, at);
    }
    // The modifier, with its '@', is already cut off, so dropping the character set here doesn't
    // lose it.
    name = name.substr(0, name.find('.'));
    const std::string_view language = name.substr(0, name.find('_'));
    if (language.empty()) {
        return;
    }
    // Keeps the first place of a repeated name: "de_DE:de" gives de_DE, de.
    auto add = [&out](std::string candidate) {
        for (const std::string &known : out) {
            if (known == candidate) {
                return;
            }
        }
        out.push_back(std::move(candidate));
    };
    if (!modifier.empty()) {
        add(std::string(name) + std::string(modifier));
    }
    add(std::string(name));
    if (name != language) {
        if (!modifier.empty()) {
            add(std::string(language) + std::string(modifier));
        }
        add(std::string(language));
    }
}

// Tests for the separator too, so a longer code that merely begins with "en" isn't taken for
// English.
bool IsEnglish(std::string_view language) {
    return language == "en" || language.starts_with("en_") || language.starts_with("en@");
}

}  // namespace

const char *ProcessEnvironment(const char *name) {
    return std::getenv(name);
}

std::vector<std::string> RequestedLanguages(const EnvironmentReader &environment) {
    auto value = [&environment](const char *name) -> std::string_view {
        const char *v = environment(name);
        return v != nullptr ? std::string_view(v) : std::string_view();
    };
    std::string_view messages;
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messages = value(name);
        if (!messages.empty()) {
            break;
        }
    }
    std::vector<std::string> languages;
    // This comes before LANGUAGE is read, so LANGUAGE has no effect in the C locale.
    if (messages.empty() || messages == "C" || messages == "POSIX" || messages.starts_with("C.")) {
        return languages;
    }
    std::string_view list = value("LANGUAGE");
    if (list.empty()) {
        list = messages;
    }
    while (!list.empty()) {
        const auto colon = list.find(':');
        AddWithFallbacks(list.substr(0, colon), languages);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return languages;
}

UserCatalogue LoadUserCatalogue(const std::string &localeDir,
                                const EnvironmentReader &environment) {
    for (const std::string &language : RequestedLanguages(environment)) {
        if (IsEnglish(language)) {
            // English needs no catalogue, so the search ends here: "en:de" stays English even
            // where a German catalogue exists.
            break;
        }
        if (auto catalogue =
                Catalogue::Load(localeDir + "/" + language + "/LC_MESSAGES/discplan.mo")) {
            return {language, std::move(*catalogue)};
        }
    }
    return {};
}

std::string CatalogueDirectory() {
    std::array<char, 4096> path{};
    // readlink doesn't write a terminating NUL, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) {
        return DISCPLAN_LOCALEDIR;
    }
    std::string program(path.data(), static_cast<std::size_t>(length));
    // Keeps the slash, so the relative path can be appended directly: "/usr/bin/x" becomes
    // "/usr/bin/".
    program.resize(program.rfind('/') + 1);
    return program + DISCPLAN_LOCALEDIR_FROM_BINDIR;
}

}  // namespace discplan

/*
 * Holds the process's one catalogue and forwards lookups to it; UseCatalogue replaces it, and
 * without that call it is empty and texts stay English.
 */
#include "locale/Messages.h"

#include <utility>

namespace discplan {

namespace {
UserCatalogue &Current() {
    static UserCatalogue current;
    return current;
}
}  // namespace

void UseCatalogue(UserCatalogue catalogue) {
    // Assigns into the same object: references to it stay valid, but views of its earlier texts
    // don't.
    Current() = std::move(catalogue);
}

const UserCatalogue &CurrentCatalogue() {
    return Current();
}

void UseUserLanguage() {
    UseCatalogue(LoadUserCatalogue(CatalogueDirectory()));
}

std::string_view Translate(std::string_view english) {
    return Current().catalogue.Translate(english);
}

std::string_view TranslatePlural(std::string_view singular, std::string_view plural,
                                 std::uint64_t n) {
    return Current().catalogue.TranslatePlural(singular, plural, n);
}

}  // namespace discplan

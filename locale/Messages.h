#pragma once

#include <cstdint>
#include <string_view>

#include "locale/Language.h"

namespace discplan {

// The process's catalogue, chosen once at start-up; until then every text is English.
void UseCatalogue(UserCatalogue catalogue);
const UserCatalogue &CurrentCatalogue();

// Chooses the user's catalogue from the environment and the installed (or built) catalogues,
// uses it, and hands it to the engine. Call once before any text is made.
void UseUserLanguage();

// The translation of `english` in the process's catalogue, or `english`. The view stays valid
// while the catalogue is in use.
std::string_view Translate(std::string_view english);

// The form for `n` of a text with a number in the process's catalogue, or English (the
// singular for 1, else the plural). The view stays valid while the catalogue is in use.
std::string_view TranslatePlural(std::string_view singular, std::string_view plural,
                                 std::uint64_t n);

}  // namespace discplan

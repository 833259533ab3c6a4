#pragma once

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

}  // namespace discplan

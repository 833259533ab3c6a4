#pragma once

#include <functional>
#include <string>
#include <vector>

#include "locale/Catalogue.h"

namespace discplan {

// Reads one environment variable: its value, or nullptr when it is not set.
using EnvironmentReader = std::function<const char *(const char *name)>;
// The process environment.
const char *ProcessEnvironment(const char *name);

// The languages the user asks for, best first, as gettext reads them: the locale of messages
// is the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty; when it is C or POSIX
// (or C.UTF-8) the answer is none (English). Otherwise LANGUAGE, a list separated by colons,
// wins over it when set. Each name is followed by its fallbacks, without the character set:
// "pt_BR.UTF-8@x" asks for pt_BR@x, pt_BR, pt@x, pt.
std::vector<std::string> RequestedLanguages(const EnvironmentReader &environment);

struct UserCatalogue {
    std::string language;  // e.g. "de" or "pt_BR"; empty for English
    Catalogue catalogue;   // empty for English
};

// The catalogue of the first requested language that has one in `localeDir`
// (LANGUAGE/LC_MESSAGES/discplan.mo); English when English comes first or no language has one.
UserCatalogue LoadUserCatalogue(const std::string &localeDir,
                                const EnvironmentReader &environment = ProcessEnvironment);

// Where the program's catalogues are: beside the running program as installed
// (bin/../share/locale), which in the build folder is where the build puts them too.
std::string CatalogueDirectory();

}  // namespace discplan

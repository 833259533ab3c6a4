#include "locale/DecimalSeparator.h"

#include <langinfo.h>
#include <locale.h>

namespace discplan {

std::string UserDecimalSeparator() {
    // A private locale object: the process-wide locale is left as it is.
    locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (numeric == static_cast<locale_t>(0)) {
        return ".";
    }
    const char *radix = nl_langinfo_l(RADIXCHAR, numeric);
    std::string separator = (radix != nullptr && *radix != '\0') ? radix : ".";
    freelocale(numeric);
    return separator;
}

}  // namespace discplan

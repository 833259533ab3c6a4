// The program file's version record, kept in a section of its own so that it can be read
// without running the program:  readelf -p .discplan.version discplan

#include "version.h"

#define DISCPLAN_RECORD_ENTRY(key, value) key "=" value "\n"

extern "C" {
[[gnu::used, gnu::section(".discplan.version")]] const char discplan_version_record[] =
    DISCPLAN_RECORD_ENTRY("FileVersion", DISCPLAN_VERSION)
        DISCPLAN_RECORD_ENTRY("ProductVersion", DISCPLAN_VERSION)
            DISCPLAN_RECORD_ENTRY("FileDescription", DISCPLAN_DESCRIPTION)
                DISCPLAN_RECORD_ENTRY("CompanyName", DISCPLAN_COMPANY)
                    DISCPLAN_RECORD_ENTRY("InternalName", DISCPLAN_INTERNAL_NAME)
                        DISCPLAN_RECORD_ENTRY("OriginalFilename", DISCPLAN_ORIGINAL_FILENAME)
                            DISCPLAN_RECORD_ENTRY("ProductName", DISCPLAN_PRODUCT_NAME);
}

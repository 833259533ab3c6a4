#pragma once
// The libraries' handles closed by their own functions, and a logger that keeps their words
// off standard output: the plain open calls print a banner there, which would break a
// program's JSON.
#include "disc/Library.h"

#include <cstdarg>
#include <memory>
#include <string>

namespace disc::library {

// What the libraries said, the last error kept for a sentence.
struct Log {
    std::string lastError;
};

extern const dvd_logger_cb kReadLogger;
extern const dvdnav_logger_cb kNavLogger;

struct CloseReader {
    void operator()(dvd_reader_t *dvd) const { ReadFunctions().close(dvd); }
};
struct CloseIfo {
    void operator()(ifo_handle_t *ifo) const { ReadFunctions().ifoClose(ifo); }
};
struct CloseFile {
    void operator()(dvd_file_t *file) const { ReadFunctions().closeFile(file); }
};
struct CloseNav {
    void operator()(dvdnav_t *nav) const { NavFunctions().close(nav); }
};

using Reader = std::unique_ptr<dvd_reader_t, CloseReader>;
using Ifo = std::unique_ptr<ifo_handle_t, CloseIfo>;
using File = std::unique_ptr<dvd_file_t, CloseFile>;
using Navigator = std::unique_ptr<dvdnav_t, CloseNav>;

}  // namespace disc::library

#pragma once
// libdvdread and libdvdnav as this folder calls them: their functions found in the libraries
// loaded on first use, so that a program that reads no disc maps neither. Only the types come
// from their headers.
#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/nav_read.h>

namespace disc::library {

struct Read {
    decltype(&::DVDOpen2) open;
    decltype(&::DVDClose) close;
    decltype(&::ifoOpen) ifoOpen;
    decltype(&::ifoClose) ifoClose;
    decltype(&::DVDOpenFile) openFile;
    decltype(&::DVDCloseFile) closeFile;
    decltype(&::DVDReadBlocks) readBlocks;
    decltype(&::navRead_PCI) readPci;
};

struct Nav {
    decltype(&::dvdnav_open2) open;
    decltype(&::dvdnav_close) close;
    decltype(&::dvdnav_get_next_block) nextBlock;
    decltype(&::dvdnav_still_skip) stillSkip;
    decltype(&::dvdnav_wait_skip) waitSkip;
    decltype(&::dvdnav_current_title_info) titleInfo;
    decltype(&::dvdnav_get_current_nav_pci) pci;
    decltype(&::dvdnav_button_select_and_activate) activate;
    decltype(&::dvdnav_next_pg_search) nextProgram;
    decltype(&::dvdnav_err_to_string) error;
};

// The functions, loaded once for the life of the program; throws DvdError when a library or
// one of its functions is missing.
const Read &ReadFunctions();
const Nav &NavFunctions();

}  // namespace disc::library

#include "disc/Library.h"

#include "disc/Dvd.h"

#include <dlfcn.h>
#include <mutex>
#include <string>

namespace disc::library {
namespace {

// By soname, from the system's library folders: the packages libdvdread8 and libdvdnav4.
constexpr const char *kReadName = "libdvdread.so.8";
constexpr const char *kNavName = "libdvdnav.so.4";

[[noreturn]] void Fail(const std::string &problem) {
    throw DvdError(
        // TRANSLATORS: The DVD reader: the part of the program that reads a made DVD image back as
        // a player would, with system libraries loaded when needed. %1 is the system's reason, in
        // English.
        text::Say("The DVD reader could not be loaded: %1.", {text::Verbatim(problem)}));
}

void *Open(const char *name) {
    void *handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char *error = ::dlerror();
        Fail(error != nullptr ? error : name);
    }
    return handle;
}

// Fills `function` with the symbol of that name.
template <typename Function>
void Find(void *handle, const char *name, Function &function) {
    void *symbol = ::dlsym(handle, name);
    if (symbol == nullptr) {
        Fail(std::string(name) + " is missing");
    }
    function = reinterpret_cast<Function>(symbol);
}

Read LoadRead() {
    void *handle = Open(kReadName);
    Read read{};
    Find(handle, "DVDOpen2", read.open);
    Find(handle, "DVDClose", read.close);
    Find(handle, "ifoOpen", read.ifoOpen);
    Find(handle, "ifoClose", read.ifoClose);
    Find(handle, "DVDOpenFile", read.openFile);
    Find(handle, "DVDCloseFile", read.closeFile);
    Find(handle, "DVDReadBlocks", read.readBlocks);
    Find(handle, "navRead_PCI", read.readPci);
    return read;
}

Nav LoadNav() {
    void *handle = Open(kNavName);
    Nav nav{};
    Find(handle, "dvdnav_open2", nav.open);
    Find(handle, "dvdnav_close", nav.close);
    Find(handle, "dvdnav_get_next_block", nav.nextBlock);
    Find(handle, "dvdnav_still_skip", nav.stillSkip);
    Find(handle, "dvdnav_wait_skip", nav.waitSkip);
    Find(handle, "dvdnav_current_title_info", nav.titleInfo);
    Find(handle, "dvdnav_get_current_nav_pci", nav.pci);
    Find(handle, "dvdnav_button_select_and_activate", nav.activate);
    Find(handle, "dvdnav_next_pg_search", nav.nextProgram);
    Find(handle, "dvdnav_err_to_string", nav.error);
    return nav;
}

// A library that failed to load is tried again on the next call (call_once leaves its flag
// unset when the call throws), so that its sentence is given every time rather than once.
template <typename Functions, typename Load>
const Functions &Loaded(Load load) {
    static std::once_flag once;
    static Functions functions{};
    std::call_once(once, [&] { functions = load(); });
    return functions;
}

}  // namespace

const Read &ReadFunctions() {
    return Loaded<Read>(LoadRead);
}
const Nav &NavFunctions() {
    return Loaded<Nav>(LoadNav);
}

}  // namespace disc::library

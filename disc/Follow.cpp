#include "disc/Follow.h"

#include "disc/Handles.h"

#include <array>
#include <cstdint>

namespace disc {
namespace {

using library::NavFunctions;

// Enough for first play, a menu and every title of a full disc, since each title is left by
// its programs rather than read to its end; a disc that loops for ever stops here.
constexpr long kMaxEvents = 200'000;

struct Player {
    dvdnav_t *nav;
    DvdInfo &info;
    bool pressed = false;
    int current = 0;  // the title being played; 0 outside titles
};

[[noreturn]] void Stuck(const Player &player) {
    throw DvdError(text::Say(
        // TRANSLATORS: %1 is a DVD image's file name, %2 the DVD library's reason, in English.
        "A player could not go on reading %1: %2.",
        {text::Verbatim(player.info.name), text::Verbatim(NavFunctions().error(player.nav))}));
}

// A menu's navigation packet: the first one is pressed, a later one ends the run.
bool AtMenu(Player &player) {
    pci_t *pci = NavFunctions().pci(player.nav);
    const int buttons =
        pci != nullptr && (pci->hli.hl_gi.hli_ss & 3) != 0 ? pci->hli.hl_gi.btn_ns & 0x3f : 0;
    if (buttons == 0) {
        return false;
    }
    if (player.pressed) {
        player.info.ending = Ending::Menu;
        return true;
    }
    if (player.info.firstButtonPlays.empty()) {
        player.info.startsInMenu = true;
        player.info.firstMenuButtons = buttons;
    }
    player.pressed = true;
    if (NavFunctions().activate(player.nav, pci, 1) != DVDNAV_STATUS_OK) {
        Stuck(player);
    }
    return false;
}

// A new cell: a title entered is recorded, and its programs are skipped so that the player
// reaches the end of the title (and its commands) without reading the whole picture.
void AtCell(Player &player) {
    int32_t title = 0;
    int32_t part = 0;
    if (NavFunctions().titleInfo(player.nav, &title, &part) != DVDNAV_STATUS_OK || title <= 0) {
        player.current = 0;
        return;
    }
    if (title != player.current) {
        player.current = title;
        player.info.firstButtonPlays.push_back(title);
        player.pressed = true;
    }
    NavFunctions().nextProgram(player.nav);
}

}  // namespace

void Follow(const std::string &path, DvdInfo &info) {
    library::Log log;
    dvdnav_t *opened = nullptr;
    if (NavFunctions().open(&opened, &log, &library::kNavLogger, path.c_str()) !=
        DVDNAV_STATUS_OK) {
        // TRANSLATORS: %1 is a DVD image's file name, %2 the DVD library's reason, in English.
        throw DvdError(text::Say("A player could not open %1: %2.",
                                 {text::Verbatim(info.name), text::Verbatim(log.lastError)}));
    }
    const library::Navigator nav(opened);
    Player player{nav.get(), info};
    std::array<std::uint8_t, DVD_VIDEO_LB_LEN> block{};
    for (long event = 0; event < kMaxEvents; ++event) {
        int32_t kind = 0;
        int32_t length = 0;
        if (NavFunctions().nextBlock(nav.get(), block.data(), &kind, &length) != DVDNAV_STATUS_OK) {
            Stuck(player);
        }
        switch (kind) {
            case DVDNAV_NAV_PACKET:
                if (player.current == 0 && AtMenu(player)) {
                    return;
                }
                break;
            case DVDNAV_CELL_CHANGE:
                AtCell(player);
                break;
            case DVDNAV_STILL_FRAME:
                NavFunctions().stillSkip(nav.get());
                break;
            case DVDNAV_WAIT:
                NavFunctions().waitSkip(nav.get());
                break;
            case DVDNAV_STOP:
                info.ending = Ending::Stop;
                return;
            default:
                break;
        }
    }
    info.ending = Ending::Unfinished;
}

}  // namespace disc

/*
 * Drives libdvdnav block by block as a player would, and copies a single title's blocks through
 * libdvdread. PlayOn is the engine: FirstPlay and Activate both hand over to it, and it reads
 * until a menu with buttons shows, the player stops or the bound is reached. Position, the title
 * playing and the menu's button count live in the viewer between calls, so each call carries on
 * where the last one ended. PullTitle shares none of that state and opens the image for itself.
 */
#include "tests/encode/DvdViewer.h"

#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include <array>
#include <cstdarg>
#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace encodetest {
namespace {

// libdvdnav's words stay off the test's output.
void Quiet(void *, dvdnav_logger_level_t, const char *, va_list) {}
// The two libraries have level types of their own, so one callback cannot serve both.
void QuietRead(void *, dvd_logger_level_t, const char *, va_list) {}
const dvdnav_logger_cb kQuiet{Quiet};
const dvd_logger_cb kQuietRead{QuietRead};

// Two letters packed into one number, the first in the high byte: 0x6465 gives "de". Both 0 and
// 0xffff count as no language.
std::string Language(std::uint16_t code) {
    if (code == 0xffff || code == 0) {
        return {};
    }
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
}

void Check(dvdnav_t *nav, dvdnav_status_t status, const char *what) {
    if (status != DVDNAV_STATUS_OK) {
        throw std::runtime_error(std::string(what) + ": " + dvdnav_err_to_string(nav));
    }
}

// The low two bits of hli_ss are zero when the block carries no highlight, and then btn_ns is not
// looked at. The button count is its low six bits.
int MenuButtons(dvdnav_t *nav) {
    const pci_t *pci = dvdnav_get_current_nav_pci(nav);
    if (pci == nullptr || (pci->hli.hl_gi.hli_ss & 3) == 0) {
        return 0;
    }
    return pci->hli.hl_gi.btn_ns & 0x3f;
}

}  // namespace

DvdViewer::DvdViewer(const std::string &image) {
    if (dvdnav_open2(&m_nav, nullptr, &kQuiet, image.c_str()) != DVDNAV_STATUS_OK) {
        throw std::runtime_error("libdvdnav could not open " + image);
    }
}

DvdViewer::~DvdViewer() {
    dvdnav_close(m_nav);
}

void DvdViewer::PreferAudio(const std::string &language) {
    Check(m_nav, dvdnav_audio_language_select(m_nav, const_cast<char *>(language.c_str())),
          "audio language");
}

void DvdViewer::PreferSubtitles(const std::string &language) {
    Check(m_nav, dvdnav_spu_language_select(m_nav, const_cast<char *>(language.c_str())),
          "subtitle language");
}

// Nothing is rewound here, so this is the disc's start only on a fresh viewer.
Played DvdViewer::FirstPlay(long maxBlocks) {
    return PlayOn(maxBlocks);
}

Played DvdViewer::Activate(int button, long maxBlocks) {
    if (m_buttons == 0) {
        throw std::runtime_error("no menu is showing");
    }
    Check(m_nav,
          dvdnav_button_select_and_activate(m_nav, dvdnav_get_current_nav_pci(m_nav), button),
          "pressing a button");
    // PlayOn sets the count only when it finds a menu; left as it was, InMenu would still hold
    // after a stop or the bound.
    m_buttons = 0;
    return PlayOn(maxBlocks);
}

int DvdViewer::Highlighted() const {
    int32_t button = 0;
    dvdnav_get_current_highlight(m_nav, &button);
    return button;
}

void DvdViewer::Up() {
    dvdnav_upper_button_select(m_nav, dvdnav_get_current_nav_pci(m_nav));
}
void DvdViewer::Down() {
    dvdnav_lower_button_select(m_nav, dvdnav_get_current_nav_pci(m_nav));
}
void DvdViewer::Left() {
    dvdnav_left_button_select(m_nav, dvdnav_get_current_nav_pci(m_nav));
}
void DvdViewer::Right() {
    dvdnav_right_button_select(m_nav, dvdnav_get_current_nav_pci(m_nav));
}

// Called at each cell change, but a title is noted only when its number differs from the last.
// Outside titles m_current falls back to 0, so a title played again after a menu is noted again,
// while one that restarts itself directly is not.
void DvdViewer::Entered(Played &played) {
    int32_t title = 0;
    int32_t part = 0;
    if (dvdnav_current_title_info(m_nav, &title, &part) != DVDNAV_STATUS_OK || title <= 0) {
        m_current = 0;
        return;
    }
    if (title == m_current) {
        return;
    }
    m_current = title;
    played.titles.push_back(title);
    const int8_t audio = dvdnav_get_active_audio_stream(m_nav);
    // An empty string stands in for a missing stream, keeping the three lists the same length.
    played.audio.push_back(audio < 0 ? "" : Language(dvdnav_audio_stream_to_lang(m_nav, audio)));
    const int8_t spu = dvdnav_get_active_spu_stream(m_nav);
    played.spu.push_back(spu < 0 ? "" : Language(dvdnav_spu_stream_to_lang(m_nav, spu)));
}

Played DvdViewer::PlayOn(long maxBlocks) {
    Played played;
    std::array<std::uint8_t, DVD_VIDEO_LB_LEN> block{};
    // Each pass counts, also those that bring an event and no data. Running out leaves landing at
    // its default, Bound.
    for (long n = 0; n < maxBlocks; ++n) {
        int32_t event = 0;
        int32_t length = 0;
        Check(m_nav, dvdnav_get_next_block(m_nav, block.data(), &event, &length), "reading");
        switch (event) {
            case DVDNAV_CELL_CHANGE:
                Entered(played);
                break;
            case DVDNAV_NAV_PACKET:
                // Inside a title m_buttons is left untouched. A menu without buttons gives 0 and
                // plays on, so its commands can run.
                if (m_current == 0 && (m_buttons = MenuButtons(m_nav)) > 0) {
                    played.landing = Landing::Menu;
                    return played;
                }
                break;
            case DVDNAV_STILL_FRAME:
                // Stills and waits are repeated by libdvdnav until they are skipped.
                dvdnav_still_skip(m_nav);
                break;
            case DVDNAV_WAIT:
                dvdnav_wait_skip(m_nav);
                break;
            case DVDNAV_STOP:
                played.landing = Landing::Stop;
                return played;
            default:  // DVDNAV_HOP_CHANNEL and the rest need nothing of a viewer
                break;
        }
    }
    return played;
}

long PullTitle(const std::string &image, int title, const std::string &out) {
    using Reader = std::unique_ptr<dvd_reader_t, decltype(&DVDClose)>;
    using Ifo = std::unique_ptr<ifo_handle_t, decltype(&ifoClose)>;
    using File = std::unique_ptr<dvd_file_t, decltype(&DVDCloseFile)>;
    // Declared first and so destroyed last: the handles below must close before their reader does.
    const Reader dvd(DVDOpen2(nullptr, &kQuietRead, image.c_str()), DVDClose);
    const Ifo vmg(dvd ? ifoOpen(dvd.get(), 0) : nullptr, ifoClose);
    if (!vmg || title < 1 || title > vmg->tt_srpt->nr_of_srpts) {
        throw std::runtime_error("no title " + std::to_string(title) + " in " + image);
    }
    // Title numbers run across the disc, while vts_ttn counts within the title set: title 3 of the
    // test's menu disc is title 2 of set 2. Both start at 1, hence the subtractions.
    const title_info_t &entry = vmg->tt_srpt->title[title - 1];
    const Ifo vts(ifoOpen(dvd.get(), entry.title_set_nr), ifoClose);
    const File vob(DVDOpenFile(dvd.get(), entry.title_set_nr, DVD_READ_TITLE_VOBS), DVDCloseFile);
    if (!vts || !vob) {
        throw std::runtime_error("title set unreadable in " + image);
    }
    const int pgcn = vts->vts_ptt_srpt->title[entry.vts_ttn - 1].ptt[0].pgcn;
    const pgc_t &pgc = *vts->vts_pgcit->pgci_srp[pgcn - 1].pgc;
    std::ofstream file(out, std::ios::binary);
    std::array<unsigned char, DVD_VIDEO_LB_LEN> block{};
    long copied = 0;
    for (int cell = 0; cell < pgc.nr_of_cells; ++cell) {
        const cell_playback_t &playback = pgc.cell_playback[cell];
        // The last sector belongs to the cell: 0 to 9 copies ten blocks.
        for (uint32_t sector = playback.first_sector; sector <= playback.last_sector; ++sector) {
            if (DVDReadBlocks(vob.get(), static_cast<int>(sector), 1, block.data()) != 1) {
                throw std::runtime_error("unreadable block in " + image);
            }
            file.write(reinterpret_cast<const char *>(block.data()), block.size());
            ++copied;
        }
    }
    return copied;
}

}  // namespace encodetest

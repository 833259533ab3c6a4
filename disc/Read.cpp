// The disc's tables as libdvdread reads them: titles, title sets and the buttons of each menu.
// Every count and index comes from the image, so each is checked before it is followed.
#include "disc/Dvd.h"
#include "disc/Follow.h"
#include "disc/Handles.h"

#include <array>
#include <cstdint>
#include <filesystem>

namespace disc {
namespace {

using library::ReadFunctions;

// A path ending in a slash has an empty last component, so the whole path is used and sentences
// still have a name to show.
std::string FileName(const std::string &path) {
    const std::filesystem::path name = std::filesystem::path(path).filename();
    return name.empty() ? path : name.string();
}

// Two lower-case letters, or empty.
std::string Language(unsigned langType, std::uint16_t code) {
    // The first letter is in the high byte: 0x656e splits into 0x65 and 0x6e, which is "en". A
    // type other than 1 means that no language is given, whatever the code holds.
    const char first = static_cast<char>(code >> 8);
    const char second = static_cast<char>(code & 0xff);
    if (langType != 1 || first < 'a' || first > 'z' || second < 'a' || second > 'z') {
        return {};
    }
    return {first, second};
}

// Two format codes are both MPEG audio and share one name; a code not listed becomes "other" and
// is no failure.
std::string Codec(unsigned format) {
    switch (format) {
        case 0:
            return "ac3";
        case 2:
        case 3:
            return "mpeg";
        case 4:
            return "lpcm";
        case 6:
            return "dts";
        default:
            return "other";
    }
}

// Each half of the byte is one decimal digit, so 0x59 gives 5 * 10 + 9 = 59.
int FromBcd(std::uint8_t value) {
    return (value >> 4) * 10 + (value & 0x0f);
}

std::chrono::milliseconds Length(const dvd_time_t &time) {
    // The frame byte holds two things: the frame rate in its top two bits and the frame count, as
    // two decimal digits, in the low six. For 0xd5 the rate bits are 3 and the count is 15, so the
    // frames add 15 * 1000 / 29.97, cut to 500 ms.
    const int frames = FromBcd(time.frame_u & 0x3f);
    const double rate = (time.frame_u >> 6) == 3 ? 30000.0 / 1001.0 : 25.0;
    const auto seconds =
        (FromBcd(time.hour) * 60 + FromBcd(time.minute)) * 60 + FromBcd(time.second);
    return std::chrono::milliseconds(static_cast<std::int64_t>(seconds) * 1000 +
                                     static_cast<std::int64_t>(frames * 1000 / rate));
}

TitleSet ReadTitleSet(int number, const vtsi_mat_t &mat) {
    TitleSet set;
    set.number = number;
    const auto &video = mat.vts_video_attr;
    set.shape = video.display_aspect_ratio == 0   ? Shape::Standard
                : video.display_aspect_ratio == 3 ? Shape::Wide
                                                  : Shape::Other;
    // 4:3 pictures say "not specified" (3); a wide one is letterboxed, panned or both.
    set.letterbox =
        set.shape == Shape::Wide && (video.permitted_df == 0 || video.permitted_df == 2);
    // The value 0 permits both ways of showing a wide picture and so sets both flags; 1 sets only
    // this one and 2 only letterbox.
    set.panScan = set.shape == Shape::Wide && (video.permitted_df == 0 || video.permitted_df == 1);
    // The count comes from the disc but the attribute table has 8 entries, so the second bound
    // keeps the index inside it; the subpicture loop does the same with 32. The channel field
    // holds one less than the number of channels: 5 means 6.
    for (unsigned i = 0; i < mat.nr_of_vts_audio_streams && i < 8; ++i) {
        const audio_attr_t &audio = mat.vts_audio_attr[i];
        set.audio.push_back({Language(audio.lang_type, audio.lang_code), Codec(audio.audio_format),
                             audio.channels + 1});
    }
    for (unsigned i = 0; i < mat.nr_of_vts_subp_streams && i < 32; ++i) {
        const subp_attr_t &subp = mat.vts_subp_attr[i];
        set.subpictures.push_back({Language(subp.type, subp.lang_code), subp.code_extension == 9});
    }
    return set;
}

// The running time of a title set's title: its first part's program chain.
std::chrono::milliseconds TitleLength(const ifo_handle_t &vts, int ttn) {
    const vts_ptt_srpt_t *parts = vts.vts_ptt_srpt;
    const pgcit_t *chains = vts.vts_pgcit;
    // Title numbers count from 1. The range test must come before the entry is looked up, since
    // the last condition already indexes with ttn - 1. A zero length stands for a title whose
    // tables do not lead to a program chain.
    if (parts == nullptr || chains == nullptr || ttn < 1 || ttn > parts->nr_of_srpts ||
        parts->title[ttn - 1].nr_of_ptts == 0) {
        return std::chrono::milliseconds(0);
    }
    // Chain numbers count from 1 as well. Only the chain of the first part is timed, so time in
    // further chains of the same title is not added.
    const int pgcn = parts->title[ttn - 1].ptt[0].pgcn;
    if (pgcn < 1 || pgcn > chains->nr_of_pgci_srp || chains->pgci_srp[pgcn - 1].pgc == nullptr) {
        return std::chrono::milliseconds(0);
    }
    return Length(chains->pgci_srp[pgcn - 1].pgc->playback_time);
}

// The buttons of the menu whose first cell starts at `sector`: its first block is a navigation
// pack whose presentation control packet (at byte 0x2d) holds the highlight's buttons.
int Buttons(dvd_file_t *vob, std::uint32_t sector) {
    std::array<unsigned char, DVD_VIDEO_LB_LEN> block{};
    if (ReadFunctions().readBlocks(vob, static_cast<int>(sector), 1, block.data()) != 1) {
        return 0;
    }
    // The pack header starts with 00 00 01 ba, and the packet at 0x26 must be a private stream 2
    // one (00 00 01 bf) with substream 0, the control packet. Other blocks hold no button data, so
    // they count as no buttons.
    const bool nav = block[0] == 0 && block[1] == 0 && block[2] == 1 && block[3] == 0xba &&
                     block[0x26] == 0 && block[0x27] == 0 && block[0x28] == 1 &&
                     block[0x29] == 0xbf && block[0x2c] == 0;
    if (!nav) {
        return 0;
    }
    pci_t pci{};
    ReadFunctions().readPci(&pci, block.data() + 0x2d);
    // The low two bits of the status are zero when there is no highlight, and the button count
    // then means nothing. The count itself is the low six bits of its byte.
    return (pci.hli.hl_gi.hli_ss & 3) != 0 ? pci.hli.hl_gi.btn_ns & 0x3f : 0;
}

// The pages with buttons among the menus of the disc (0) or of a title set.
void AddMenuPages(dvd_reader_t *dvd, int number, const ifo_handle_t &ifo, std::vector<int> &pages) {
    if (ifo.pgci_ut == nullptr || ifo.pgci_ut->nr_of_lus == 0 || ifo.pgci_ut->lu == nullptr) {
        return;
    }
    // Only the first language unit is read, so a menu repeated for other languages is counted
    // once.
    const pgcit_t *chains = ifo.pgci_ut->lu[0].pgcit;
    const library::File vob(ReadFunctions().openFile(dvd, number, DVD_READ_MENU_VOBS));
    if (chains == nullptr || vob == nullptr) {
        return;
    }
    // A chain without cells has no first sector to look at. Chains whose first block shows no
    // buttons are left out, so each number stored is at least 1.
    for (unsigned i = 0; i < chains->nr_of_pgci_srp; ++i) {
        const pgc_t *pgc = chains->pgci_srp[i].pgc;
        if (pgc == nullptr || pgc->nr_of_cells == 0 || pgc->cell_playback == nullptr) {
            continue;
        }
        if (const int buttons = Buttons(vob.get(), pgc->cell_playback[0].first_sector);
            buttons > 0) {
            pages.push_back(buttons);
        }
    }
}

// The library may fail without logging an error, or open the disc and lack a needed table; the
// sentence then gets a general reason.
[[noreturn]] void Unreadable(const DvdInfo &info, const library::Log &log) {
    const std::string reason = log.lastError.empty() ? "no DVD-Video found" : log.lastError;
    // TRANSLATORS: %1 is a file's name, %2 the DVD library's reason, in English.
    throw DvdError(text::Say("%1 could not be read as a DVD: %2.",
                             {text::Verbatim(info.name), text::Verbatim(reason)}));
}

void ReadTables(const std::string &path, DvdInfo &info) {
    // The log is declared before the reader because locals are destroyed in reverse order: the
    // library holds a pointer to it until the reader is closed. The table handles come after the
    // reader for the same reason and are closed first.
    library::Log log;
    const library::Reader dvd(ReadFunctions().open(&log, &library::kReadLogger, path.c_str()));
    if (dvd == nullptr) {
        Unreadable(info, log);
    }
    const library::Ifo vmg(ReadFunctions().ifoOpen(dvd.get(), 0));
    if (vmg == nullptr || vmg->vmgi_mat == nullptr || vmg->tt_srpt == nullptr) {
        Unreadable(info, log);
    }
    AddMenuPages(dvd.get(), 0, *vmg, info.menuPages);
    const int sets = vmg->vmgi_mat->vmg_nr_of_title_sets;
    // The sets stay open because the title loop below looks up running times in them. A set that
    // cannot be read ends the whole reading, so there are no gaps and set n is at index n - 1.
    std::vector<library::Ifo> vts;
    for (int number = 1; number <= sets && number <= 99; ++number) {
        vts.emplace_back(ReadFunctions().ifoOpen(dvd.get(), number));
        if (vts.back() == nullptr || vts.back()->vtsi_mat == nullptr) {
            Unreadable(info, log);
        }
        info.titleSets.push_back(ReadTitleSet(number, *vts.back()->vtsi_mat));
        AddMenuPages(dvd.get(), number, *vts.back(), info.menuPages);
    }
    const tt_srpt_t &titles = *vmg->tt_srpt;
    for (int i = 0; i < titles.nr_of_srpts && titles.title != nullptr; ++i) {
        const title_info_t &entry = titles.title[i];
        Title title{i + 1, entry.title_set_nr, entry.nr_of_ptts, std::chrono::milliseconds(0)};
        // A title that names a set outside those read is still listed, with a zero length. Its
        // number within the set, vts_ttn, differs from its number on the disc and is the one the
        // set's tables use.
        if (entry.title_set_nr >= 1 && entry.title_set_nr <= static_cast<int>(vts.size())) {
            title.length = TitleLength(*vts[entry.title_set_nr - 1], entry.vts_ttn);
        }
        info.titles.push_back(title);
    }
}

}  // namespace

DvdInfo ReadDvd(const std::string &path) {
    DvdInfo info;
    // The name is set first because the errors thrown from here on, in both readings, quote it.
    info.name = FileName(path);
    std::error_code error;
    // With an error code given, a missing path yields a status that fails both tests below, so the
    // caller gets a DvdError and no filesystem exception.
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::is_regular_file(status) && !std::filesystem::is_directory(status)) {
        throw DvdError(text::Say(
            // TRANSLATORS: %1 is a file's name; what is neither is refused as a DVD to read.
            "%1 is neither a DVD image nor a folder.", {text::Verbatim(info.name)}));
    }
    // The tables come first, so a file that is no DVD is refused with the reader's sentence before
    // a player is started. Their handles are closed on return, and Follow opens the path again for
    // itself.
    ReadTables(path, info);
    Follow(path, info);
    return info;
}

}  // namespace disc

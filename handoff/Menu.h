#pragma once

// The title menu of a DVD: a still page with "Play all" first and a button per title, in pages
// when there are more titles than one page holds, drawn by real tools only. Per page one ffmpeg
// command draws the background still (an MPEG-2 clip; every name read from a file of its own
// with expansion off, so that nothing in a name is interpreted), one draws the highlight and
// select pictures, and spumux puts the buttons into the still.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "handoff/TvStandard.h"
#include "handoff/run/Step.h"

namespace handoff {

// Titles a page shows: at the size below, with "Play all" above them and "Previous"/"Next"
// below, ten rows fill the title-safe area of a PAL or NTSC frame.
inline constexpr std::size_t kTitlesPerPage = 8;

// The font the menu is drawn with (Debian's fonts-dejavu-core).
inline constexpr const char *kMenuFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

enum class ButtonAction { PlayAll, Title, Previous, Next };

struct Box {
    int x0 = 0;  // inclusive; even, as spumux wants them
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};

struct MenuButton {
    std::string name;  // "b1", "b2", ... on its page, for spumux and dvdauthor alike
    ButtonAction action = ButtonAction::Title;
    std::size_t title = 0;  // for ButtonAction::Title: the title's index in the disc's order
    std::string label;      // what the still shows: one line, cut to fit
    Box box;
    int textX = 0;
    int textY = 0;
    // The buttons the remote's arrows move to.
    std::string up, down, left, right;
};

struct MenuPage {
    std::vector<MenuButton> buttons;
};

struct MenuLayout {
    TvStandard tv = TvStandard::Pal;
    int width = 720;
    int height = 576;
    int fontSize = 26;
    std::vector<MenuPage> pages;
};

// Whether a disc of `titles` titles gets a menu: as the user asked, else when it holds more
// than one.
bool WantsMenu(std::size_t titles, std::optional<bool> asked);

// A name as one line of at most `widthPixels` at `fontSize`: newlines and other control
// characters turned into spaces, bytes that are not UTF-8 into U+FFFD, and a long name cut
// with "…". The width is an estimate that errs toward cutting.
std::string MenuLabel(const std::string &name, int widthPixels, int fontSize);

// The menu of titles named `names` (in the disc's order) in the standard's frame, 4:3; the
// words "Play all", "Previous" and "Next" in the user's language.
MenuLayout LayOutMenu(const std::vector<std::string> &names, TvStandard tv);

// The page's file as dvdauthor takes it, inside `folder`: "disc-1/menu-1.mpg".
std::string MenuPageFile(const std::string &folder, std::size_t page);

// The spumux description of a page: its highlight pictures and its buttons.
std::string SpumuxXml(const MenuLayout &menu, std::size_t page, const std::string &folder);

// The steps that make every page of the menu of disc `disc` inside `folder`, the disc's folder
// relative to the job's folder the steps run in: for each page its still, its highlights and
// its buttons, every file named "menu-PAGE...".
std::vector<Step> MenuSteps(const MenuLayout &menu, int disc, const std::string &folder);

// The page's still as the television shows it, before anything is made: the same drawing as
// the disc's still, as one PNG picture of square pixels (4:3 at the frame's height) at `png`,
// relative to where the step runs, like `folder`, where its label files are written.
Step MenuPreviewStep(const MenuLayout &menu, std::size_t page, const std::string &folder,
                     const std::string &png);

// What a menu of `pages` pages adds to a disc's image, in bytes: its stills with their
// buttons, and the menu's part of the VMGM's files; measured on authored discs, rounded up.
std::int64_t MenuBytes(std::size_t pages);

}  // namespace handoff

#include "handoff/Menu.h"

#include <stdexcept>

#include "text/Message.h"

namespace handoff {

namespace {

// Rows of a page: "Play all", kTitlesPerPage titles, "Previous"/"Next".
constexpr int kRows = static_cast<int>(kTitlesPerPage) + 2;
constexpr int kTextInset = 12;

int Even(int value) {
    return value - value % 2;
}

// One code point from `text` at `at`, moving `at` past it; U+FFFD for a byte that starts no
// valid UTF-8 sequence.
char32_t NextCodePoint(const std::string &text, std::size_t &at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const int length = lead < 0x80                   ? 1
                       : lead >= 0xc2 && lead < 0xe0 ? 2
                       : lead >= 0xe0 && lead < 0xf0 ? 3
                       : lead >= 0xf0 && lead < 0xf5 ? 4
                                                     : 0;
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
        ++at;
        return 0xfffd;
    }
    char32_t point = length == 1 ? lead : lead & (0x7f >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(at + static_cast<std::size_t>(i)) & 0xc0) != 0x80) {
            ++at;
            return 0xfffd;
        }
        point = (point << 6) | (byte(at + static_cast<std::size_t>(i)) & 0x3f);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < least[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) {
        ++at;
        return 0xfffd;
    }
    at += static_cast<std::size_t>(length);
    return point;
}

void AppendUtf8(std::string &text, char32_t point) {
    if (point < 0x80) {
        text += static_cast<char>(point);
    } else if (point < 0x800) {
        text += static_cast<char>(0xc0 | (point >> 6));
        text += static_cast<char>(0x80 | (point & 0x3f));
    } else if (point < 0x10000) {
        text += static_cast<char>(0xe0 | (point >> 12));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
        text += static_cast<char>(0x80 | (point & 0x3f));
    } else {
        text += static_cast<char>(0xf0 | (point >> 18));
        text += static_cast<char>(0x80 | ((point >> 12) & 0x3f));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
        text += static_cast<char>(0x80 | (point & 0x3f));
    }
}

bool IsLineBreakOrControl(char32_t point) {
    return point < 0x20 || (point >= 0x7f && point < 0xa0) || point == 0x2028 || point == 0x2029;
}

// A glyph's advance in hundredths of the font size, on the wide side of the font's own widths
// (a label cut a little early is better than one running off the screen): capitals up to 0.82
// of the size, small letters and digits up to 0.68, a few letters and signs narrow, and every
// other sign ('@', '%', '~', other scripts) a whole size.
int Advance(char32_t point) {
    if (point == 'M' || point == 'W' || point == 'm' || point == 'w') {
        return 100;
    }
    if (point == ' ' || point == 'i' || point == 'j' || point == 'l' || point == 'I' ||
        point == '.' || point == ',' || point == ':' || point == ';' || point == '\'' ||
        point == '!' || point == '|') {
        return 40;
    }
    if (point >= 'A' && point <= 'Z') {
        return 82;
    }
    if ((point >= 'a' && point <= 'z') || (point >= '0' && point <= '9')) {
        return 68;
    }
    return 100;
}

}  // namespace

bool WantsMenu(std::size_t titles, std::optional<bool> asked) {
    return asked.value_or(titles > 1) && titles > 0;
}

std::string MenuLabel(const std::string &name, int widthPixels, int fontSize) {
    const long budget = 100L * widthPixels;
    const long ellipsis = 100L * fontSize;
    std::string label;
    std::string kept;  // the label as far as it leaves room for the ellipsis
    long used = 0;
    for (std::size_t at = 0; at < name.size();) {
        char32_t point = NextCodePoint(name, at);
        if (IsLineBreakOrControl(point)) {
            point = ' ';
        }
        used += static_cast<long>(Advance(point)) * fontSize;
        if (used > budget) {
            while (!kept.empty() && kept.back() == ' ') {
                kept.pop_back();
            }
            return kept + "\u2026";
        }
        AppendUtf8(label, point);
        if (used + ellipsis <= budget) {
            kept = label;
        }
    }
    return label;
}

namespace {

struct Frame {
    int left, right, top, rowHeight;
};

// The title-safe area: a tenth of the frame in from every edge.
Frame SafeArea(const MenuLayout &menu) {
    const int top = Even((menu.height + 9) / 10);
    const int rowHeight = Even((menu.height - 2 * top) / kRows);
    return {menu.width / 10, menu.width - menu.width / 10, top, rowHeight};
}

MenuButton ButtonAt(const MenuLayout &menu, int row, int left, int right, std::string label) {
    const Frame frame = SafeArea(menu);
    const int top = frame.top + row * frame.rowHeight;
    MenuButton button;
    button.box = {Even(left), top + 2, Even(right), top + frame.rowHeight - 2};
    button.textX = left + kTextInset;
    button.textY = top + (frame.rowHeight - menu.fontSize) / 2;
    button.label = MenuLabel(label, right - left - 2 * kTextInset, menu.fontSize);
    return button;
}

// Names the buttons and links them: up and down through all in order (round), left and right
// to "Previous" and "Next" where the page has them.
void Link(MenuPage &page) {
    const std::size_t count = page.buttons.size();
    std::string previous, next;
    for (std::size_t i = 0; i < count; ++i) {
        page.buttons[i].name = "b" + std::to_string(i + 1);
        if (page.buttons[i].action == ButtonAction::Previous) {
            previous = page.buttons[i].name;
        } else if (page.buttons[i].action == ButtonAction::Next) {
            next = page.buttons[i].name;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        MenuButton &button = page.buttons[i];
        button.up = page.buttons[(i + count - 1) % count].name;
        button.down = page.buttons[(i + 1) % count].name;
        const bool isNavigation =
            button.action == ButtonAction::Previous || button.action == ButtonAction::Next;
        button.left = isNavigation || previous.empty() ? button.name : previous;
        button.right = isNavigation || next.empty() ? button.name : next;
        if (button.action == ButtonAction::Previous && !next.empty()) {
            button.right = next;
        }
        if (button.action == ButtonAction::Next && !previous.empty()) {
            button.left = previous;
        }
    }
}

MenuPage LayOutPage(const MenuLayout &menu, const std::vector<std::string> &names, std::size_t page,
                    std::size_t pages) {
    const Frame frame = SafeArea(menu);
    MenuPage made;
    if (page == 0) {
        // TRANSLATORS: The first button of a DVD's title menu: plays every title in order.
        made.buttons.push_back(
            ButtonAt(menu, 0, frame.left, frame.right, text::Say("Play all").Local()));
        made.buttons.back().action = ButtonAction::PlayAll;
    }
    const std::size_t first = page * kTitlesPerPage;
    for (std::size_t i = first; i < names.size() && i < first + kTitlesPerPage; ++i) {
        made.buttons.push_back(
            ButtonAt(menu, static_cast<int>(i - first) + 1, frame.left, frame.right, names[i]));
        made.buttons.back().title = i;
    }
    const int middle = Even(menu.width / 2);
    if (page > 0) {
        // TRANSLATORS: A button of a DVD's title menu: shows the page of titles before this one.
        made.buttons.push_back(
            ButtonAt(menu, kRows - 1, frame.left, middle - 4, text::Say("Previous").Local()));
        made.buttons.back().action = ButtonAction::Previous;
    }
    if (page + 1 < pages) {
        // TRANSLATORS: A button of a DVD's title menu: shows the next page of titles.
        made.buttons.push_back(
            ButtonAt(menu, kRows - 1, middle + 4, frame.right, text::Say("Next").Local()));
        made.buttons.back().action = ButtonAction::Next;
    }
    Link(made);
    return made;
}

}  // namespace

MenuLayout LayOutMenu(const std::vector<std::string> &names, TvStandard tv) {
    if (names.empty()) {
        throw std::invalid_argument("a menu needs a title");
    }
    MenuLayout menu;
    menu.tv = tv;
    menu.height = tv == TvStandard::Ntsc ? 480 : 576;
    // About 57 % of a row: a twentieth of the picture's height or more, read from a sofa.
    menu.fontSize = SafeArea(menu).rowHeight * 57 / 100;
    const std::size_t pages = (names.size() + kTitlesPerPage - 1) / kTitlesPerPage;
    for (std::size_t page = 0; page < pages; ++page) {
        menu.pages.push_back(LayOutPage(menu, names, page, pages));
    }
    return menu;
}

std::string MenuPageFile(const std::string &folder, std::size_t page) {
    return folder + "/menu-" + std::to_string(page + 1) + ".mpg";
}

}  // namespace handoff

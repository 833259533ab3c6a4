// The commands that draw a menu's pages: still, highlights and buttons.

#include <cstdio>

#include "handoff/Ffmpeg.h"
#include "handoff/Menu.h"
#include "handoff/Xml.h"

namespace handoff {

namespace {

constexpr const char *kBackground = "0x1c2541";

std::string Number(int value) {
    return std::to_string(value);
}

std::string PageName(const std::string &folder, std::size_t page, const std::string &what) {
    return folder + "/menu-" + std::to_string(page + 1) + "-" + what;
}

std::string Size(const MenuLayout &menu) {
    return Number(menu.width) + "x" + Number(menu.height);
}

// The page's drawing: every label read from its own file (written by `step`) and drawn as it
// stands. Our own names only go into the filter, so nothing in it needs escaping.
std::string StillFilter(const MenuLayout &menu, std::size_t page, const std::string &folder,
                        Step &step) {
    std::string filter;
    const std::vector<MenuButton> &buttons = menu.pages[page].buttons;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const std::string file = PageName(folder, page, "label-" + std::to_string(i + 1) + ".txt");
        step.writes.push_back({file, buttons[i].label});
        filter += std::string(filter.empty() ? "" : ",") + "drawtext=fontfile=" + kMenuFont +
                  ":textfile=" + file +
                  ":expansion=none:fontcolor=white:fontsize=" + Number(menu.fontSize) +
                  ":x=" + Number(buttons[i].textX) + ":y=" + Number(buttons[i].textY);
    }
    return filter;
}

std::string Background(const MenuLayout &menu) {
    return std::string("color=c=") + kBackground + ":s=" + Size(menu) +
           ":r=" + (menu.tv == TvStandard::Ntsc ? "30000/1001" : "25");
}

// The still: the background with every label.
Step StillStep(const MenuLayout &menu, std::size_t page, const std::string &folder) {
    Step step;
    const std::string filter = StillFilter(menu, page, folder, step);
    const bool ntsc = menu.tv == TvStandard::Ntsc;
    const std::string still = PageName(folder, page, "still.mpg");
    // One group of pictures of the still (0.6 s; a second one would cost another whole
    // picture), with silence: players keep to a menu with an audio stream better.
    step.arguments = {"ffmpeg",
                      "-nostdin",
                      "-v",
                      "error",
                      "-n",
                      "-f",
                      "lavfi",
                      "-i",
                      Background(menu),
                      "-f",
                      "lavfi",
                      "-i",
                      "anullsrc=r=48000:cl=stereo",
                      "-vf",
                      filter,
                      "-t",
                      "0.6",
                      "-target",
                      ntsc ? "ntsc-dvd" : "pal-dvd",
                      "-aspect",
                      "4:3",
                      "-b:a",
                      "64k",
                      AsFileUrl(still)};
    step.outputs = {still};
    return step;
}

std::string Boxes(const MenuPage &page, const char *colour) {
    std::string boxes;
    for (const MenuButton &button : page.buttons) {
        boxes += "drawbox=x=" + Number(button.box.x0) + ":y=" + Number(button.box.y0) +
                 ":w=" + Number(button.box.x1 - button.box.x0) +
                 ":h=" + Number(button.box.y1 - button.box.y0) + ":t=4:color=" + colour + ",";
    }
    // Black is the one colour the frame has besides the boxes: it becomes transparent.
    return boxes + "format=rgba,colorkey=black:0.01:0";
}

// The highlight (moved onto) and select (pressed) pictures: a frame around every button, in
// one colour on transparency, which spumux cuts per button.
Step HighlightStep(const MenuLayout &menu, std::size_t page, const std::string &folder) {
    const std::string highlight = PageName(folder, page, "highlight.png");
    const std::string select = PageName(folder, page, "select.png");
    const MenuPage &buttons = menu.pages[page];
    Step step;
    step.arguments = {"ffmpeg",
                      "-nostdin",
                      "-v",
                      "error",
                      "-n",
                      "-f",
                      "lavfi",
                      "-i",
                      "color=c=black:s=" + Size(menu),
                      "-filter_complex",
                      "[0]split=2[h][s];[h]" + Boxes(buttons, "yellow") + "[ho];[s]" +
                          Boxes(buttons, "orange") + "[so]",
                      "-map",
                      "[ho]",
                      "-frames:v",
                      "1",
                      AsFileUrl(highlight),
                      "-map",
                      "[so]",
                      "-frames:v",
                      "1",
                      AsFileUrl(select)};
    step.outputs = {highlight, select};
    return step;
}

// spumux reads the still on its standard input and writes the page to its standard output, files
// the runner opens; the XML names the page's TV standard.
Step ButtonsStep(const MenuLayout &menu, std::size_t page, const std::string &folder) {
    const std::string xml = PageName(folder, page, "buttons.xml");
    const std::string out = MenuPageFile(folder, page);
    Step step;
    step.writes = {{xml, SpumuxXml(menu, page, folder)}};
    step.arguments = {"spumux", "-m", "dvd", "--", xml};
    step.standardInput = PageName(folder, page, "still.mpg");
    step.standardOutput = out;
    step.outputs = {out};
    return step;
}

}  // namespace

std::string SpumuxXml(const MenuLayout &menu, std::size_t page, const std::string &folder) {
    std::string xml = std::string("<subpictures format=\"") +
                      (menu.tv == TvStandard::Ntsc ? "NTSC" : "PAL") +
                      "\">\n  <stream>\n    <spu start=\"00:00:00.00\" force=\"yes\" "
                      "highlight=\"" +
                      XmlEscaped(PageName(folder, page, "highlight.png")) + "\" select=\"" +
                      XmlEscaped(PageName(folder, page, "select.png")) + "\">\n";
    for (const MenuButton &b : menu.pages[page].buttons) {
        xml += "      <button name=\"" + b.name + "\" x0=\"" + Number(b.box.x0) + "\" y0=\"" +
               Number(b.box.y0) + "\" x1=\"" + Number(b.box.x1) + "\" y1=\"" + Number(b.box.y1) +
               "\" up=\"" + b.up + "\" down=\"" + b.down + "\" left=\"" + b.left + "\" right=\"" +
               b.right + "\"/>\n";
    }
    return xml + "    </spu>\n  </stream>\n</subpictures>\n";
}

Step MenuPreviewStep(const MenuLayout &menu, std::size_t page, const std::string &folder,
                     const std::string &png) {
    Step step;
    // The frame is stored 720 wide and shown 4:3: square pixels at the frame's height.
    const std::string filter = StillFilter(menu, page, folder, step) +
                               ",scale=" + Number(menu.height * 4 / 3) + ":" + Number(menu.height) +
                               ",setsar=1";
    step.arguments = {"ffmpeg", "-nostdin",       "-v",  "error", "-n",        "-f", "lavfi",
                      "-i",     Background(menu), "-vf", filter,  "-frames:v", "1",  "-update",
                      "1",      AsFileUrl(png)};
    step.kind = StepKind::Menu;
    step.outputs = {png};
    return step;
}

std::int64_t MenuBytes(std::size_t pages) {
    // The densest page measured (every row full of wide letters) makes a still of 172 KiB and
    // spumux adds its buttons' pictures: 192 KiB covers it; each page's commands and buttons may
    // take a sector more in the VMGM's IFO and its backup.
    constexpr std::int64_t kPerPage = 192 * 1024 + 2 * 2048;
    // The dispatch to every title, in the same two files.
    constexpr std::int64_t kNavigation = 2 * 2 * 2048;
    return pages == 0 ? 0 : kNavigation + kPerPage * static_cast<std::int64_t>(pages);
}

std::vector<Step> MenuSteps(const MenuLayout &menu, int disc, const std::string &folder) {
    std::vector<Step> steps;
    for (std::size_t page = 0; page < menu.pages.size(); ++page) {
        for (Step step : {StillStep(menu, page, folder), HighlightStep(menu, page, folder),
                          ButtonsStep(menu, page, folder)}) {
            step.kind = StepKind::Menu;
            step.disc = disc;
            steps.push_back(std::move(step));
        }
    }
    return steps;
}

}  // namespace handoff

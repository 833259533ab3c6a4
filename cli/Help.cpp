#include "cli/Help.h"

#include <algorithm>

#include "cli/OptionTable.h"
#include "text/Translate.h"

namespace cli {

namespace {

// The help is laid out for a terminal of 80 columns: no line is longer than this, so none
// wraps at the terminal's edge.
constexpr std::size_t kHelpWidth = 79;
// Where the option table's descriptions start, and their continuation lines.
constexpr std::size_t kDescriptionColumn = 30;

// The help's table: each option's names and argument, then what it does, wrapped within the
// description column. A name too wide for its column gets a line of its own.
std::string OptionLines() {
    const std::string indent(kDescriptionColumn, ' ');
    std::string lines;
    for (const OptionRow &row : OptionTable()) {
        std::string name = "  " + std::string(row.shortName != nullptr ? row.shortName : "") +
                           (row.shortName != nullptr ? ", --" : "--") + row.name;
        if (row.argument != nullptr) {
            name += " " + row.argument();
        }
        const std::vector<std::string> description =
            WrapText(text::Tr(row.help), kHelpWidth - kDescriptionColumn);
        const std::size_t width = Columns(name);
        const bool ownLine = width + 2 > kDescriptionColumn;
        lines += ownLine ? name + "\n" : name + std::string(kDescriptionColumn - width, ' ');
        for (std::size_t i = 0; i < description.size(); ++i) {
            lines += (i > 0 || ownLine ? indent : "") + description[i] + "\n";
        }
    }
    return lines;
}

// A paragraph of the help wrapped within the terminal's width.
std::string Paragraph(const std::string &text) {
    std::string lines;
    for (const std::string &line : WrapText(text, kHelpWidth)) {
        lines += line + "\n";
    }
    return lines;
}

}  // namespace

std::size_t Columns(std::string_view utf8) {
    // Every byte but a continuation byte (10xxxxxx) starts a character.
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::vector<std::string> WrapText(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    // A line break of the text stands; a final one ends the text.
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    std::size_t start = 0;
    do {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view paragraph = text.substr(start, end - start);
        std::string line;
        std::size_t lineWidth = 0;
        bool any = false;
        // Words are separated by spaces alone: a no-break space keeps its words together.
        for (std::size_t at = 0; at <= paragraph.size();) {
            const std::size_t space = std::min(paragraph.find(' ', at), paragraph.size());
            const std::string_view word = paragraph.substr(at, space - at);
            at = space + 1;
            if (word.empty()) {
                continue;
            }
            const std::size_t wordWidth = Columns(word);
            if (any && lineWidth + 1 + wordWidth > width) {
                lines.push_back(line);
                line.clear();
                lineWidth = 0;
                any = false;
            }
            if (any) {
                line += ' ';
                ++lineWidth;
            }
            line += word;
            lineWidth += wordWidth;
            any = true;
        }
        lines.push_back(line);
        start = end + 1;
    } while (start <= text.size());
    return lines;
}

namespace {

// The paragraphs after the option table.
std::string Notes() {
    return Paragraph(text::Tr(
               // TRANSLATORS: A paragraph of --help, written as one line: the program wraps it to
               // the terminal's width. Option names (--name), TEXT, LC_NUMERIC and LC_ALL=C are
               // typed as they stand: keep them.
               "Every option also takes the --name=TEXT form, so that any text can be given, an "
               "empty one or one starting with \"-\" included; \"--\" ends the options. Texts "
               "are used exactly as typed; numbers use the decimal symbol of the current locale "
               "(LC_NUMERIC), the presets' numbers included; scripts that want a point set "
               "LC_ALL=C.\n")) +
           "\n" +
           Paragraph(text::Tr(
               // TRANSLATORS: A paragraph of --help, written as one line: the program wraps it.
               // "--solve discs", "--solve duration" and "--bitrate KBPS" are typed as they stand:
               // keep them.
               "--solve discs gives the fewest discs (1 to 99), --solve duration the longest "
               "running time in whole seconds, at which the calculation gives at least "
               "--bitrate KBPS.\n")) +
           "\n" +
           Paragraph(text::Tr(
               // TRANSLATORS: A paragraph of --help, written as one line: the program wraps it.
               // Option names and INPUT (the word that stands for the input file in the commands)
               // stay as they are. "exits 1": ends with the exit status 1.
               "--ffmpeg prints only the two commands, pass 1 then pass 2, quoted for a POSIX "
               "shell; the input is the --source (INPUT without one). They never replace an "
               "existing file unless --overwrite is given. --check-fit takes the files after the "
               "options (a name starting with \"-\" after \"--\") and exits 1 when they do not "
               "fit.\n")) +
           "\n" +
           Paragraph(text::Tr(
               // TRANSLATORS: A paragraph of --help, written as one line: the program wraps it.
               // Option names stay as they are.
               "--source reads a video file's running time (from its container, or estimated "
               "from its bitrate); given more than once, the files' total. --source-audio also "
               "sets --tracks and --audio from their audio streams, every track at the highest "
               "bitrate found.\n")) +
           "\n" +
           Paragraph(
               // TRANSLATORS: Introduces an example line of JSON that follows on the next line and
               // is not translated.
               text::Tr("A --batch line is an object whose keys are the long option names, for "
                        "example\n")) +
           "  {\"media\": \"SVCD\", \"duration\": \"45\", \"ignore-max\": true}\n"
           "\n" +
           Paragraph(text::Tr(
               // TRANSLATORS: A paragraph of --help, written as one line: the program wraps it. 0,
               // 1 and 2 are the exit statuses of the program.
               "Exit status: 0 when nothing was reported, 1 when the calculation reported a "
               "failure, its plan leaves no room for video, a solve found no answer or a "
               "--source file could not be read, 2 for a usage error.\n"));
}

}  // namespace

std::string Help() {
    // TRANSLATORS: The first lines of --help. Keep the line break; the program wraps each line to
    // the terminal's width.
    const std::string help = Paragraph(text::Tr("Usage: discplan-calc [OPTION]...\n"
                                                "Works out the video bitrate that fills the discs, "
                                                "as Discplan's window does.\n")) +
                             "\n" + OptionLines();
    // Option names, arguments and examples are not translated: the completion reads them here.
    return help + "\n" + Notes();
}

}  // namespace cli

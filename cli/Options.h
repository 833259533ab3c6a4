#pragma once

// discplan-calc's options: one table that the help, the reader of the command line, the batch
// keys and the inputs all follow, the options a command gives, and the lookups of list items
// by name.

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/Controls.h"
#include "text/Translate.h"

namespace cli {

struct UsageError {
    std::string what;
};

// Whether two names are the same but for the case of their letters.
bool SameName(const std::string &a, const char *b);

template <typename Table>
int IndexOf(const Table &table, const std::string &value, const char *what) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (SameName(value, table[i].name)) {
            return static_cast<int>(i);
        }
    }
    // TRANSLATORS: %1 is what was asked for, already translated: "media type" or "unit"; %2 is the
    // value typed, which is none of its names. Word it so that either fits, for instance "%1:
    // unknown value '%2'".
    throw UsageError{text::Substitute(text::Tr("unknown %1 '%2'"), {text::Tr(what), value})};
}

struct Options {
    std::map<std::string, std::string> values;  // options that take a text
    bool ignoreMax = false;
    bool json = false;
    bool explain = false;
    bool batch = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> sources;  // --source, in the order given
    bool sourceAudio = false;
    bool ffmpeg = false;
    bool overwrite = false;
    bool checkFit = false;
    bool set = false;
    std::vector<std::string> files;  // the operands, which --check-fit and --set take
};

// One option of the command line, also a key of a batch line unless it says otherwise.
struct OptionRow {
    const char *name = nullptr;  // without the leading "--"
    // What follows the name in the help: a placeholder, or the choices of a table; nothing for a
    // flag.
    std::string (*argument)() = nullptr;
    const char *help = nullptr;
    bool Options::*flag = nullptr;         // the field a flag sets
    std::optional<calc::Control> input{};  // the input whose text the option sets
    bool inBatch = true;
    const char *shortName = nullptr;  // the one short spelling, shown before the long one
    // The list a repeatable option adds its texts to; such an option has no single value.
    std::vector<std::string> Options::*list = nullptr;
};

std::span<const OptionRow> OptionTable();

// The row of an option by its long name, or null.
const OptionRow *FindOption(const std::string &name);
// The option that sets an input's text, or null.
const OptionRow *OptionOf(calc::Control input);

// The help text of --help, laid out for a terminal of 80 columns in every language.
std::string Help();

// How many columns a UTF-8 text takes on a terminal: one per character.
std::size_t Columns(std::string_view utf8);
// `text` broken at its spaces into lines of at most `width` columns (a word wider than that
// gets a line of its own); its line breaks stay, a final one ends the text.
std::vector<std::string> WrapText(std::string_view text, std::size_t width);

bool TakesValue(const std::string &name);
// The field of a flag option, or null when `name` is none.
bool *Flag(Options &options, const std::string &name);

// Reads the command line into `options`; throws UsageError.
void Parse(const std::vector<std::string> &args, Options &options);

// Gives an option that takes a text its text: a repeatable one adds it to its list.
void SetValue(Options &options, const OptionRow &row, std::string text);

// The text given to an option that takes one, if it was given.
std::optional<std::string> Value(const Options &options, const std::string &name);

}  // namespace cli

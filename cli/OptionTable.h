#pragma once

// discplan-calc's options: one table that the help, the reader of the command line, the batch
// keys and the inputs all follow.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "calc/Controls.h"
#include "cli/Options.h"

namespace cli {

// One option of the command line, also a key of a batch line unless it says otherwise. It is a
// switch (`flag` or `mode`), takes a text (`text`) or adds texts to a list (`list`).
struct OptionRow {
    const char *name = nullptr;  // without the leading "--"
    // What follows the name in the help: a placeholder, or the choices of a table; nothing for a
    // switch.
    std::string (*argument)() = nullptr;
    const char *help = nullptr;
    bool Options::*flag = nullptr;         // the field a switch that changes how it runs sets
    std::optional<Mode> mode{};            // the mode a switch asks for
    std::optional<calc::Control> input{};  // the input whose text the option sets
    bool inBatch = true;
    const char *shortName = nullptr;  // the one short spelling, shown before the long one
    std::optional<std::string> Options::*text = nullptr;  // the field of its text
    // The list a repeatable option adds its texts to; such an option has no single value.
    std::vector<std::string> Options::*list = nullptr;
};

std::span<const OptionRow> OptionTable();

// The row of an option by its long name, or null.
const OptionRow *FindOption(const std::string &name);
// The option that sets an input's text, or null.
const OptionRow *OptionOf(calc::Control input);

// Whether the option takes a text (once, or again for more).
bool TakesValue(const OptionRow &row);

// Gives an option that takes a text its text: a repeatable one adds it to its list.
void SetValue(Options &options, const OptionRow &row, std::string text);

}  // namespace cli

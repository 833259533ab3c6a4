#include "cli/Parse.h"

#include <algorithm>

#include "cli/OptionTable.h"
#include "text/Translate.h"

namespace cli {

namespace {

// What the program does when asked for two of Help, Version and Batch: the first of them.
Mode Before(Mode program, Mode asked) {
    for (Mode first : {Mode::Help, Mode::Version, Mode::Batch}) {
        if (program == first || asked == first) {
            return first;
        }
    }
    return program;
}

// "--name TEXT" or "--name=TEXT": the text as it stands. Returns the index of the last word
// taken.
std::size_t ReadLong(const std::vector<std::string> &args, std::size_t i, Options &options,
                     Mode &program) {
    const std::string &arg = args[i];
    const std::size_t equals = arg.find('=');
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const OptionRow *row = FindOption(name);
    if (row != nullptr && TakesValue(*row)) {
        if (equals != std::string::npos) {
            SetValue(options, *row, arg.substr(equals + 1));
        } else if (i + 1 < args.size()) {
            SetValue(options, *row, args[++i]);
        } else {
            // TRANSLATORS: %1 is an option's name as typed, without its "--".
            throw UsageError{text::Substitute(text::Tr("option '--%1' needs a value"), {name})};
        }
        return i;
    }
    if (row == nullptr) {
        // TRANSLATORS: %1 is a word typed after "--" that is no option's name.
        throw UsageError{text::Substitute(text::Tr("unknown option '--%1'"), {name})};
    }
    if (equals != std::string::npos) {
        // TRANSLATORS: %1 is the name of an option that stands alone, without a value, but
        // "--name=value" was typed.
        throw UsageError{text::Substitute(text::Tr("option '--%1' takes no value"), {name})};
    }
    if (row->flag != nullptr) {
        options.*(row->flag) = true;
    } else if (*row->mode == Mode::Help || *row->mode == Mode::Version ||
               *row->mode == Mode::Batch) {
        program = Before(program, *row->mode);
    } else {
        Ask(options, *row->mode, true);
    }
    return i;
}

}  // namespace

// A hand-written reader: every option is long and spelled out in full, "--name TEXT" and
// "--name=TEXT" take the text as it stands, and the only short option is -h.
Mode Parse(const std::vector<std::string> &args, Options &options) {
    Mode program = Mode::Plan;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--") {
            options.files.insert(options.files.end(), args.begin() + static_cast<long>(i) + 1,
                                 args.end());
            break;
        }
        const std::span<const OptionRow> table = OptionTable();
        const auto shortRow = std::find_if(table.begin(), table.end(), [&](const auto &row) {
            return row.shortName != nullptr && arg == row.shortName;
        });
        if (shortRow != table.end()) {
            program = Before(program, *shortRow->mode);
            continue;
        }
        if (arg.rfind("--", 0) == 0) {
            i = ReadLong(args, i, options, program);
            continue;
        }
        // A name starting with "-" goes after "--".
        if (arg.size() > 1 && arg[0] == '-') {
            // TRANSLATORS: %1 is a word of the command line that is no option and is not
            // expected there.
            throw UsageError{text::Substitute(text::Tr("unexpected argument '%1'"), {arg})};
        }
        options.files.push_back(arg);
    }
    if (!options.files.empty() && !Asks(options, Mode::CheckFit) && !Asks(options, Mode::Set)) {
        throw UsageError{
            // TRANSLATORS: %1 is a word of the command line that is no option and is not expected
            // there.
            text::Substitute(text::Tr("unexpected argument '%1'"), {options.files.front()})};
    }
    return program == Mode::Plan ? options.mode : program;
}

}  // namespace cli

#pragma once

// discplan-calc's options: what the command line (or a batch line) gives, the hand-written
// reader of the command line, the help text and the lookups of list items by name.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace discplan::calccmd {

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
    throw UsageError{"unknown " + std::string(what) + " '" + value + "'"};
}

struct Options {
    std::map<std::string, std::string> values;  // options that take a text
    bool ignoreMax = false;
    bool json = false;
    bool explain = false;
    bool batch = false;
    bool help = false;
    bool version = false;
    bool ffmpeg = false;
    bool overwrite = false;
    bool checkFit = false;
    std::vector<std::string> files;  // the operands, which only --check-fit takes
};

// The help text of --help.
std::string Help();

// The names of the options that take a text.
const std::vector<std::string> &ValueOptions();
bool TakesValue(const std::string &name);
// The field of a flag option, or null when `name` is none.
bool *Flag(Options &options, const std::string &name);

// Reads the command line into `options`; throws UsageError.
void Parse(const std::vector<std::string> &args, Options &options);

// The text given to an option that takes one, if it was given.
std::optional<std::string> Value(const Options &options, const std::string &name);

}  // namespace discplan::calccmd

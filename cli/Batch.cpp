#include "cli/Batch.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>

#include "calc/Conversions.h"
#include "cli/Check.h"
#include "cli/OptionTable.h"
#include "cli/RunCommand.h"
#include "text/Translate.h"

namespace cli {

namespace {

using text::Substitute;
using text::Tr;

// The JSON object of a batch line; throws UsageError when the line is none.
Json BatchObject(const std::string &line) {
    Json object;
    try {
        object = Json::parse(line);
    } catch (const Json::out_of_range &) {
        // nlohmann reads a number beyond a double's range as an error of its own.
        throw UsageError{Tr("a number is out of JSON's range")};
    } catch (const Json::exception &) {
        throw UsageError{Tr("not a JSON object")};
    }
    if (!object.is_object()) {
        throw UsageError{Tr("not a JSON object")};
    }
    return object;
}

// One key of a batch line into the options.
void SetBatchKey(Options &options, const std::string &key, const Json &value,
                 const std::string &separator) {
    if (key == "files") {
        // The operands of the command line: the titles of "set".
        const Json items = value.is_array() ? value : Json::array({value});
        options.files.clear();
        for (const Json &item : items) {
            if (!item.is_string()) {
                throw UsageError{Substitute(Tr("'%1' needs a text or a list of texts"), {key})};
            }
            options.files.push_back(item.get<std::string>());
        }
        return;
    }
    const OptionRow *row = FindOption(key);
    if (row != nullptr && !row->inBatch) {
        // TRANSLATORS: %1 is a key of a JSON object read by --batch: an option's name, which is not
        // allowed there.
        throw UsageError{Substitute(Tr("'%1' has no place in a batch line"), {key})};
    }
    if (row != nullptr && row->list != nullptr) {
        // A text or a list replaces the command line's.
        const Json items = value.is_array() ? value : Json::array({value});
        (options.*(row->list)).clear();
        for (const Json &item : items) {
            if (!item.is_string()) {
                throw UsageError{Substitute(Tr("'%1' needs a text or a list of texts"), {key})};
            }
            SetValue(options, *row, item.get<std::string>());
        }
    } else if (row != nullptr && TakesValue(*row)) {
        if (value.is_string()) {
            SetValue(options, *row, value.get<std::string>());
        } else if (value.is_number()) {
            SetValue(options, *row, calc::WithDecimalSeparator(value.dump(), separator));
        } else {
            // TRANSLATORS: %1 is a key of a JSON object read by --batch (an option's name); true
            // and false are JSON's words: keep them.
            throw UsageError{Substitute(Tr("'%1' needs a text or a number"), {key})};
        }
    } else if (row != nullptr) {
        if (!value.is_boolean()) {
            throw UsageError{Substitute(Tr("'%1' needs true or false"), {key})};
        }
        if (row->flag != nullptr) {
            options.*(row->flag) = value.get<bool>();
        } else {
            Ask(options, *row->mode, value.get<bool>());
        }
    } else {
        // TRANSLATORS: %1 is a key of a JSON object read by --batch that is no option's name.
        throw UsageError{Substitute(Tr("unknown option '%1'"), {key})};
    }
}

// One batch line: its options over those of the command line.
Outcome BatchLine(const std::string &line, const Options &defaults, const std::string &separator) {
    Options options = defaults;
    const Json object = BatchObject(line);
    for (const auto &[key, value] : object.items()) {
        SetBatchKey(options, key, value, separator);
    }
    return RunCommand(options, Check(options, separator), separator);
}

// Whether a batch line holds nothing but blanks; such a line is skipped.
bool Blank(const std::string &line) {
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

}  // namespace

int RunBatch(const Options &defaults, const std::string &separator, std::istream &in,
             std::ostream &out) {
    int code = 0;
    std::string line;
    for (std::int64_t number = 1; std::getline(in, line); ++number) {
        if (Blank(line)) {
            continue;
        }
        Json result;
        result["line"] = number;
        try {
            const Outcome outcome = BatchLine(line, defaults, separator);
            result.update(outcome.json);
            code = std::max(code, outcome.code);
        } catch (const UsageError &usage) {
            result["ok"] = false;
            result["error"] = usage.what;
            code = 2;
        }
        // Texts are the user's own bytes; a byte that is not UTF-8 must not stop the output.
        out << result.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    }
    return code;
}

}  // namespace cli

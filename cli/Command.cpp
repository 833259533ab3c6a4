// discplan-calc's entry: the help, the version, one command, or --batch's lines.

#include "cli/Command.h"

#include <iostream>

#include "cli/Batch.h"
#include "cli/Check.h"
#include "cli/Help.h"
#include "cli/Make.h"
#include "cli/Parse.h"
#include "cli/RunCommand.h"
#include "text/Translate.h"
#include "version.h"

namespace cli {

namespace {

// One command: checked in the user's language, run once, its JSON in English (scripts read
// it) and its sentences for standard error in the user's language (a person reads them).
int RunOne(const Options &options, const std::string &separator, std::ostream &out,
           std::ostream &err) {
    const Request request = Check(options, separator);
    if (request.folder && options.make) {
        return RunMake(options, request, separator, out, err);
    }
    Outcome outcome;
    if (options.json) {
        const text::UntranslatedScope english;
        outcome = RunCommand(options, request, separator);
    } else {
        outcome = RunCommand(options, request, separator);
    }
    err << ErrorLines(outcome);
    // Texts are the user's own bytes; a byte that is not UTF-8 must not stop the output.
    out << (options.json ? outcome.json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n"
                         : outcome.lines);
    return outcome.code;
}

}  // namespace

int RunCalcCommand(const std::vector<std::string> &args, const std::string &decimalSeparator,
                   std::istream &in, std::ostream &out, std::ostream &err) {
    // Sizes, shares and times in sentences show the same decimal symbol as the numbers typed.
    const text::DecimalSymbolScope scope(decimalSeparator);
    try {
        Options options;
        switch (Parse(args, options)) {
            case Mode::Help:
                out << Help();
                return 0;
            case Mode::Version:
                out << "discplan-calc " << DISCPLAN_VERSION << "\n";
                return 0;
            case Mode::Batch: {
                const text::UntranslatedScope english;
                return RunBatch(options, decimalSeparator, in, out);
            }
            default:
                return RunOne(options, decimalSeparator, out, err);
        }
    } catch (const UsageError &usage) {
        // TRANSLATORS: %1 is a message about a mistake on the command line; the reader is pointed
        // to the help.
        err << "discplan-calc: "
            << text::Substitute(text::Tr("%1 (see discplan-calc --help)"), {usage.what}) << "\n";
        return 2;
    }
}

int RunCalcCommand(const std::vector<std::string> &args, const std::string &decimalSeparator,
                   std::ostream &out, std::ostream &err) {
    return RunCalcCommand(args, decimalSeparator, std::cin, out, err);
}

}  // namespace cli

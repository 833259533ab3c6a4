// A discplan-calc built without libavformat keeps --source in its options and says plainly,
// when it is used, that this build cannot read video files.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/Command.h"

namespace {

TEST(CalcSourceUnavailable, SaysSoInOneLine) {
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"--source", "film.mkv"},
          std::vector<std::string>{"--source", "film.mkv", "--source-audio", "--json"}}) {
        std::ostringstream out, err;
        EXPECT_EQ(cli::RunCalcCommand(args, ".", out, err), 1);
        EXPECT_EQ(err.str(),
                  "discplan-calc: --source: this build of discplan-calc cannot read video files "
                  "(it was built without FFmpeg's libavformat)\n");
    }
}

}  // namespace

#pragma once

// The DVD images a run made, read back as a player reads them: what each shows, and whether it
// plays as its authoring planned. libdvdread and libdvdnav are loaded by the first reading, so
// a window that makes no DVD never maps them.

#include <QString>
#include <QStringList>

#include <filesystem>

#include "handoff/DiscSteps.h"

namespace discplan {

struct ReadBack {
    QStringList lines;  // one per DVD image: "disc-1.iso: menu with Play all and 3 titles; ..."
    QString failure;    // why an image does not play as planned; empty when all do
};

// Nothing for media other than DVD.
ReadBack ReadBackDiscs(const handoff::DiscJob &job, const std::filesystem::path &folder);

}  // namespace discplan

#include "cli/CheckFitReport.h"

#include "handoff/CheckFit.h"
#include "text/Quantity.h"

namespace cli {

namespace {

using Json = nlohmann::ordered_json;
using text::Say;
using text::SayPlural;
using text::Verbatim;

struct Report {
    const handoff::Fit &fit;
    const std::vector<handoff::EncodedFile> &files;
    int discs;

    text::Message Mb(std::int64_t sectors) const {
        return text::Megabytes(sectors * fit.sectorBytes);
    }
};

// The disc lines, and the discs of the JSON result.
void AddDiscs(const Report &report, HandOff &handOff) {
    const handoff::Fit &fit = report.fit;
    Json &json = handOff.json;
    json["discs"] = Json::array();
    for (std::size_t d = 0; d < fit.discs.size(); ++d) {
        const handoff::Disc &disc = fit.discs[d];
        Json onDisc = Json::array();
        std::int64_t fileSectors = 0;
        for (std::size_t index : disc.files) {
            onDisc.push_back({{"path", report.files[index].path},
                              {"bytes", report.files[index].bytes},
                              {"sectors", fit.fileSectors[index]}});
            fileSectors += fit.fileSectors[index];
        }
        json["discs"].push_back({{"files", onDisc},
                                 {"used_bytes", disc.usedSectors * fit.sectorBytes},
                                 {"left_bytes", disc.leftSectors * fit.sectorBytes}});
        // TRANSLATORS: A line of --check-fit: %1 is the disc's number, %2 the number of discs; %3,
        // %4 and %5 are sizes with their units ("4.2 GB"): the files on the disc, the room the file
        // system and authoring take, and what is left free.
        handOff.lines += Say("Disc %1 of %2: %3 of files, %4 for the file system and authoring, "
                             "%5 left",
                             {Verbatim(std::to_string(d + 1)),
                              Verbatim(std::to_string(report.discs)), report.Mb(fileSectors),
                              report.Mb(fit.allowanceSectors), report.Mb(disc.leftSectors)})
                             .Local() +
                         "\n";
        for (std::size_t index : disc.files) {
            handOff.lines += "  " + report.Mb(fit.fileSectors[index]).Local() + "  " +
                             report.files[index].path + "\n";
        }
    }
}

// Why the files do not fit, in one sentence.
text::Message Overflow(const Report &report) {
    const handoff::Fit &fit = report.fit;
    std::vector<text::Message> names;
    for (std::size_t i = 0; i < fit.unplaced.size(); ++i) {
        const std::size_t index = fit.unplaced[i];
        names.push_back(Say(
            // TRANSLATORS: %1 is a file's name, %2 its size with its unit.
            "'%1' (%2)", {Verbatim(report.files[index].path), report.Mb(fit.fileSectors[index])}));
    }
    const auto count = static_cast<std::uint64_t>(report.discs);
    const text::Message needed = report.Mb(fit.neededSectors);
    const text::Message capacity = report.Mb(fit.capacitySectors);
    const text::Message discs = Verbatim(std::to_string(report.discs));
    const text::Message taken =
        fit.neededSectors > fit.capacitySectors
            ? SayPlural(
                  // TRANSLATORS: %1 is the size the files need, %2 the size of all the discs
                  // together, %3 the number of discs, %4 how much too much; sizes come with their
                  // units.
                  "they take %1 of the %2 on %3 disc, file system and authoring included "
                  "(%4 over).",
                  "they take %1 of the %2 on %3 discs, file system and authoring included "
                  "(%4 over).",
                  count,
                  {needed, capacity, discs, report.Mb(fit.neededSectors - fit.capacitySectors)})
            : SayPlural(
                  // TRANSLATORS: %1 is the size the files need, %2 the size of all the discs
                  // together, %3 the number of discs; sizes come with their units.
                  "they take %1 of the %2 on %3 disc, file system and authoring included, "
                  "but whole files do not divide that way.",
                  "they take %1 of the %2 on %3 discs, file system and authoring "
                  "included, but whole files do not divide that way.",
                  count, {needed, capacity, discs});
    if (names.empty()) {
        // TRANSLATORS: %1 is one of the sentences "they take %1 of the %2 on %3 discs, ...".
        return Say("The files do not fit: %1", {taken});
    }
    text::Message list = names.front();
    for (std::size_t i = 1; i < names.size(); ++i) {
        list = text::Fixed("%1, %2", {list, names[i]});
    }
    // TRANSLATORS: %1 names the files that fit on no disc; %2 is one of the sentences "they take %1
    // of the %2 on %3 discs, ...".
    return Say("The files do not fit: no disc has room for %1; %2", {list, taken});
}

}  // namespace

HandOff CheckFitHandOff(calc::MediaId media, std::optional<double> discBytes,
                        std::optional<std::int32_t> discs, std::optional<double> seconds,
                        const std::vector<std::string> &paths) {
    HandOff handOff;
    if (!discBytes || !(*discBytes > 0) || !discs || !seconds) {
        handOff.error = text::Fixed("--check-fit: %1", {Say("the plan names no disc size, "
                                                            "number of discs or running time")});
        return handOff;
    }
    std::vector<handoff::EncodedFile> files;
    try {
        files = handoff::ReadSizes(paths);
    } catch (const handoff::UnusableFile &failure) {
        handOff.error = text::Fixed("--check-fit: %1", {failure.Sentence()});
        return handOff;
    }
    const handoff::Fit fit = handoff::CheckFit(files, media, *discBytes, *discs, *seconds);
    const Report report{fit, files, *discs};
    const std::int64_t sector = fit.sectorBytes;
    Json &json = handOff.json;
    json["fits"] = fit.fits;
    json["sector_bytes"] = sector;
    json["disc_bytes"] = fit.discSectors * sector;
    json["allowance_bytes"] = fit.allowanceSectors * sector;
    AddDiscs(report, handOff);
    json["unplaced"] = Json::array();
    for (std::size_t index : fit.unplaced) {
        json["unplaced"].push_back({{"path", files[index].path}, {"bytes", files[index].bytes}});
    }
    json["needed_bytes"] = fit.neededSectors * sector;
    json["capacity_bytes"] = fit.capacitySectors * sector;
    json["left_bytes"] = (fit.capacitySectors - fit.neededSectors) * sector;
    if (!fit.fits) {
        const text::Message sentence = Overflow(report);
        handOff.lines += sentence.Local() + "\n";
        handOff.error = text::Fixed("--check-fit: %1", {sentence});
        return handOff;
    }
    handOff.ok = true;
    handOff.lines +=
        SayPlural(
            // TRANSLATORS: %1 is the size the files need, %2 the size of all the discs together, %3
            // the number of discs, %4 what is left free; sizes come with their units.
            "The files fit: they take %1 of the %2 on %3 disc, file system and authoring "
            "included; %4 left.",
            "The files fit: they take %1 of the %2 on %3 discs, file system and authoring "
            "included; %4 left.",
            static_cast<std::uint64_t>(*discs),
            {report.Mb(fit.neededSectors), report.Mb(fit.capacitySectors),
             Verbatim(std::to_string(*discs)), report.Mb(fit.capacitySectors - fit.neededSectors)})
            .Local() +
        "\n";
    return handOff;
}

}  // namespace cli

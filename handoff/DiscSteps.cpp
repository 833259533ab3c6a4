#include "handoff/DiscSteps.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "handoff/Ffmpeg.h"

namespace handoff {

namespace {

// A name of ours from the user's: letters, digits, '.', '_' and '-' kept, the rest '_'; never
// starting with '-' or '.', and short.
std::string SafeStem(const std::string &path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    std::string stem;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        stem += plain ? c : '_';
        if (stem.size() == 40) {
            break;
        }
    }
    while (!stem.empty() && (stem.front() == '-' || stem.front() == '.')) {
        stem.erase(stem.begin());
    }
    return stem.empty() ? "title" : stem;
}

std::string TwoDigits(std::size_t number) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%02zu", number);
    return digits;
}

const char *Extension(const DiscJob &job) {
    if (job.media != calc::MediaId::DivX) {
        return ".mpg";
    }
    return job.codec == Codec::H264 ? ".mkv" : ".avi";
}

// The two passes of one title at a video bitrate.
std::array<Step, 2> TitlePasses(const DiscJob &job, int disc, std::size_t title,
                                std::int64_t bitrateBps) {
    const DiscPlan &plan = job.plan.discs[static_cast<std::size_t>(disc - 1)];
    EncodePlan encode;
    encode.media = job.media;
    encode.codec = job.codec;
    encode.videoBitsPerSecond = bitrateBps;
    encode.maxBitsPerSecond = plan.engine.maxBitsPerSecond;
    encode.tracks = plan.engine.tracks.value_or(0);
    encode.audioKbps = encode.tracks > 0 ? plan.engine.audioKbps.value_or(0) : 0;
    encode.tv = job.tv;
    encode.input = job.inputs[title];
    encode.output = TitleFile(job, disc, title);
    // Beside the encodes the statistics would end up on a data disc.
    encode.passLogPrefix = "passes/" + TwoDigits(title + 1);
    const std::array<Arguments, 2> arguments = TwoPasses(encode);
    Step step;
    step.disc = disc;
    step.title = static_cast<int>(title + 1);
    step.titleName = job.titles[title].file;
    step.seconds = static_cast<double>(job.titles[title].milliseconds) / 1000;
    step.progress = true;
    step.bitrateBps = bitrateBps;
    std::array<Step, 2> passes{step, step};
    passes[0].kind = StepKind::Pass1;
    passes[0].arguments = arguments[0];
    passes[0].outputs = {encode.passLogPrefix + "-0.log"};
    passes[1].kind = StepKind::Pass2;
    passes[1].arguments = arguments[1];
    passes[1].outputs = {encode.output};
    return passes;
}

void AddPasses(const DiscJob &job, int disc, std::size_t title, std::vector<Step> &steps) {
    const std::int64_t bitrate = job.plan.discs[static_cast<std::size_t>(disc - 1)].bitrateBps;
    const std::array<Step, 2> passes = TitlePasses(job, disc, title, bitrate);
    steps.insert(steps.end(), passes.begin(), passes.end());
}

// The authoring of one disc and its image.
void AddDisc(const DiscJob &job, int disc, std::vector<Step> &steps) {
    const std::string folder = DiscFolder(disc);
    const std::vector<std::string> image = ImageFiles(job.media, disc);
    Step author;
    author.kind = StepKind::Author;
    author.disc = disc;
    Step make = author;
    make.kind = StepKind::Image;
    make.outputs = image;
    if (job.media == calc::MediaId::DVD || job.media == calc::MediaId::cDVD) {
        const std::string xml = folder + "/dvdauthor.xml";
        author.writes = {{xml, DvdAuthorXml(job, disc)}};
        author.arguments = {"dvdauthor", "-x", xml};
        author.outputs = {folder + "/dvd"};
        make.arguments = {
            "genisoimage", "-quiet", "-dvd-video",   "-V", "DISC_" + std::to_string(disc),
            "-o",          image[0], folder + "/dvd"};
        steps.push_back(author);
        steps.push_back(make);
        return;
    }
    std::vector<std::string> files;
    for (std::size_t title : job.plan.discs[static_cast<std::size_t>(disc - 1)].titles) {
        files.push_back(TitleFile(job, disc, title));
    }
    if (job.media == calc::MediaId::SVCD) {
        // vcdimager takes its description on the command line: the tracks in order.
        make.arguments = {"vcdimager", "-t", "svcd", "-c", image[1], "-b", image[0], "--"};
        make.arguments.insert(make.arguments.end(), files.begin(), files.end());
    } else {
        // The disc's folder holds its encodes and nothing else.
        make.arguments = {"xorriso", "-as",    "mkisofs", "-quiet",
                          "-J",      "-r",     "-V",      "DISC_" + std::to_string(disc),
                          "-o",      image[0], folder};
    }
    steps.push_back(make);
}

}  // namespace

DiscJob JobOf(calc::MediaId media, TvStandard tv, Codec codec, std::vector<Title> titles,
              SetPlan plan) {
    DiscJob job{media, tv, codec, std::move(titles), std::move(plan), {}};
    for (const Title &title : job.titles) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(title.file, error);
        job.inputs.push_back(error ? title.file : absolute.lexically_normal().string());
    }
    return job;
}

std::string DiscFolder(int disc) {
    return "disc-" + std::to_string(disc);
}

std::string TitleFile(const DiscJob &job, int disc, std::size_t title) {
    return DiscFolder(disc) + "/" + TwoDigits(title + 1) + "-" + SafeStem(job.titles[title].file) +
           Extension(job);
}

std::vector<std::string> ImageFiles(calc::MediaId media, int disc) {
    if (media == calc::MediaId::SVCD) {
        return {"disc-" + std::to_string(disc) + ".bin", "disc-" + std::to_string(disc) + ".cue"};
    }
    return {"disc-" + std::to_string(disc) + ".iso"};
}

std::string DvdAuthorXml(const DiscJob &job, int disc) {
    const std::string format = job.tv == TvStandard::Ntsc ? "ntsc" : "pal";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dvdauthor dest=\"" +
                      XmlEscaped(DiscFolder(disc) + "/dvd") + "\">\n  <vmgm>\n    <menus>\n" +
                      "      <video format=\"" + format + "\"/>\n    </menus>\n  </vmgm>\n" +
                      "  <titleset>\n    <titles>\n      <video format=\"" + format + "\"/>\n";
    for (std::size_t title : job.plan.discs[static_cast<std::size_t>(disc - 1)].titles) {
        xml += "      <pgc>\n        <vob file=\"" + XmlEscaped(TitleFile(job, disc, title)) +
               "\"/>\n      </pgc>\n";
    }
    return xml + "    </titles>\n  </titleset>\n</dvdauthor>\n";
}

Step PassAtBitrate(const DiscJob &job, const Step &pass, std::int64_t bitrateBps) {
    if ((pass.kind != StepKind::Pass1 && pass.kind != StepKind::Pass2) || pass.title < 1) {
        throw std::invalid_argument("only a title's pass has a bitrate: " + pass.Key());
    }
    const std::array<Step, 2> passes =
        TitlePasses(job, pass.disc, static_cast<std::size_t>(pass.title - 1), bitrateBps);
    return passes[pass.kind == StepKind::Pass1 ? 0 : 1];
}

std::vector<Step> MakeSteps(const DiscJob &job) {
    std::vector<Step> steps;
    for (std::size_t d = 0; d < job.plan.discs.size(); ++d) {
        const int disc = static_cast<int>(d + 1);
        for (std::size_t title : job.plan.discs[d].titles) {
            AddPasses(job, disc, title, steps);
        }
        AddDisc(job, disc, steps);
    }
    return steps;
}

namespace {

// A here-document's end marker that no line of the text is.
std::string EndMarker(const std::string &text) {
    std::string marker = "DISCPLAN_END";
    while (("\n" + text).find("\n" + marker + "\n") != std::string::npos) {
        marker += "_";
    }
    return marker;
}

}  // namespace

std::string ShellScript(const std::vector<Step> &steps, const DiscJob &job,
                        const std::string &folder) {
    std::string script =
        "#!/bin/sh\n"
        "# Made by discplan-calc: run with sh. Everything is made inside the folder below, and\n"
        "# nothing that exists is replaced (set -C, ffmpeg -n, mkdir without -p).\n"
        "set -eu\nset -C\n[ -d " +
        ShellQuote(folder) + " ] || mkdir -- " + ShellQuote(folder) + "\ncd -- " +
        ShellQuote(folder) + "\nmkdir passes";
    for (std::size_t d = 0; d < job.plan.discs.size(); ++d) {
        script += " " + DiscFolder(static_cast<int>(d + 1));
    }
    script += "\n";
    for (const Step &step : steps) {
        for (const FileToWrite &file : step.writes) {
            const std::string marker = EndMarker(file.text);
            script += "cat > " + ShellQuote(file.name) + " <<'" + marker + "'\n" + file.text +
                      (file.text.empty() || file.text.back() != '\n' ? "\n" : "") + marker + "\n";
        }
        script += ShellLine(step.arguments) + "\n";
    }
    return script;
}

}  // namespace handoff

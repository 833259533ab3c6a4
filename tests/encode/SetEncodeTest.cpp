// discplan-calc --set against the real tools: titles of different lengths planned onto two
// discs, the printed script run with sh (or the JSON argument lists without a shell), and every
// disc's image measured: on the disc, as full as the plan says, its titles in order, and
// --check-fit agreeing with it. Then a set whose names mean something to a shell, to ffmpeg
// and to XML; and nothing written outside the folder the discs are made in.

#include <gtest/gtest.h>

#include "tests/encode/Programs.h"

#include <sys/wait.h>
#include <unistd.h>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <nlohmann/json.hpp>

namespace {

using encodetest::Ran;
using encodetest::ReadAll;
using encodetest::RunProgram;

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Arguments = std::vector<std::string>;
using Environment = std::map<std::string, std::string>;

void WriteAll(const fs::path &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A member of the JSON a program printed; null when it printed no such thing.
Json Member(const Ran &ran, const char *key) {
    const Json json = Json::parse(ran.out, nullptr, false);
    return json.is_object() && json.contains(key) ? json[key] : Json();
}

Ran Calc(Arguments arguments, const fs::path &dir, const fs::path &logs) {
    arguments.insert(arguments.begin(), DISCPLAN_CALC_EXE);
    return RunProgram(arguments, dir, logs, {{"LC_ALL", "C"}});
}

// A hard clip: noise over a test pattern at the PAL DVD's size, and a tone.
void MakeClip(const std::string &name, int seconds, const fs::path &dir, const fs::path &logs) {
    const std::string length = std::to_string(seconds);
    const Ran made =
        RunProgram({"ffmpeg",
                    "-nostdin",
                    "-v",
                    "error",
                    "-f",
                    "lavfi",
                    "-i",
                    "testsrc2=size=720x576:rate=25:duration=" + length + ",noise=alls=30:allf=t+u",
                    "-f",
                    "lavfi",
                    "-i",
                    "sine=frequency=440:sample_rate=48000:duration=" + length,
                    "-c:v",
                    "libx264",
                    "-preset",
                    "ultrafast",
                    "-c:a",
                    "aac",
                    "-f",
                    "matroska",
                    "file:" + name},
                   dir, logs);
    ASSERT_EQ(made.code, 0) << made.err;
}

// Every path under `root` but `skip`, with what says it changed.
std::map<std::string, std::string> Listing(const fs::path &root, const fs::path &skip) {
    std::map<std::string, std::string> listing;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        if (it->path() == skip) {
            it.disable_recursion_pending();
            continue;
        }
        std::string state = it->is_directory() ? "folder" : std::to_string(it->file_size());
        state += " " + std::to_string(it->last_write_time().time_since_epoch().count());
        listing[fs::relative(it->path(), root).string()] = state;
    }
    return listing;
}

// The video stream's packets: their bytes and, one a frame, their number.
struct Video {
    std::int64_t bytes = 0;
    int frames = 0;
};

Video MeasureVideo(const fs::path &file, const fs::path &logs) {
    const Ran packets =
        RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                    "packet=size", "-of", "csv=p=0", "file:" + file.string()},
                   logs, logs);
    EXPECT_EQ(packets.code, 0) << packets.err;
    Video video;
    std::istringstream in(packets.out);
    for (std::string line; std::getline(in, line); ++video.frames) {
        video.bytes += std::stoll(line);
    }
    return video;
}

// A share as a percentage with two decimals, signed for a difference: "+0.22 %", "99.94 %".
std::string Percent(double share, bool difference = true) {
    char text[32];
    std::snprintf(text, sizeof text, difference ? "%+.2f %%" : "%.2f %%", share * 100);
    return text;
}

std::string Shortest(double number) {
    char digits[32];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

bool HaveXmllint(const fs::path &logs) {
    return RunProgram({"xmllint", "--version"}, logs, logs).code == 0;
}

// The mistakes an unescaped name would make, found without xmllint: an '&' that starts no
// entity, a '<' inside an attribute value, a tag left open.
std::string XmlProblem(const std::string &xml) {
    char quote = 0;
    bool inTag = false;
    for (std::size_t i = 0; i < xml.size(); ++i) {
        const char c = xml[i];
        if (c == '&') {
            const std::size_t end = xml.find(';', i);
            const std::string entity = end == std::string::npos ? "" : xml.substr(i, end - i + 1);
            if (entity != "&amp;" && entity != "&lt;" && entity != "&gt;" && entity != "&quot;" &&
                entity != "&apos;") {
                return "a raw '&' at " + std::to_string(i);
            }
        } else if (quote != 0) {
            if (c == '<') {
                return "a '<' in an attribute value at " + std::to_string(i);
            }
            quote = c == quote ? 0 : quote;
        } else if (inTag && (c == '"' || c == '\'')) {
            quote = c;
        } else if (c == '<') {
            if (inTag) {
                return "a '<' inside a tag at " + std::to_string(i);
            }
            inTag = true;
        } else if (c == '>') {
            inTag = false;
        }
    }
    return inTag || quote != 0 ? "a tag left open" : "";
}

std::string XmlUnescaped(const std::string &text) {
    static const std::map<std::string, char> kEntities{
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool replaced = false;
        for (const auto &[entity, c] : kEntities) {
            if (text.compare(i, entity.size(), entity) == 0) {
                plain += c;
                i += entity.size() - 1;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            plain += text[i];
        }
    }
    return plain;
}

// The files a dvdauthor description plays, in order.
std::vector<std::string> VobFiles(const std::string &xml) {
    std::vector<std::string> files;
    // dvdauthor's titles, or vcdxbuild's sequences.
    const std::string open =
        xml.find("<videocd") != std::string::npos ? "<sequence-item src=\"" : "<vob file=\"";
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at)) {
        at += open.size();
        files.push_back(XmlUnescaped(xml.substr(at, xml.find('"', at) - at)));
    }
    return files;
}

std::string FromHex(const std::string &hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// A disc's encoded files, in order, as its titles name them.
std::vector<std::string> Outputs(const Json &disc) {
    std::vector<std::string> outputs;
    for (const Json &title : disc["titles"]) {
        outputs.push_back(title["output"]);
    }
    return outputs;
}

// The disc's authoring as the JSON gives it and as it lies in the folder: for DVD a
// well-formed description naming the disc's encodes in order, for SVCD the tracks in order.
void CheckAuthoring(const Json &disc, const fs::path &folder, const fs::path &logs) {
    const Json &author = disc["author"];
    const std::vector<std::string> outputs = Outputs(disc);
    if (author["files"].empty()) {
        const Arguments command = author["commands"].back();
        ASSERT_GE(command.size(), outputs.size());
        EXPECT_EQ(
            Arguments(command.end() - static_cast<std::ptrdiff_t>(outputs.size()), command.end()),
            outputs);
        return;
    }
    // The description the authoring tool reads comes last, after the menu's files.
    ASSERT_FALSE(author["files"].empty()) << author;
    const std::string name = author["files"].back()["name"];
    const std::string text = author["files"].back()["text"];
    EXPECT_EQ(ReadAll(folder / name), text) << name;
    EXPECT_EQ(XmlProblem(text), "") << text;
    if (HaveXmllint(logs)) {
        WriteAll(logs / "author.xml", text);
        const Ran lint =
            RunProgram({"xmllint", "--noout", (logs / "author.xml").string()}, logs, logs);
        EXPECT_EQ(lint.code, 0) << lint.err << text;
    }
    // The titles in order, after the menu's pages.
    std::vector<std::string> titles = VobFiles(text);
    titles.erase(std::remove_if(titles.begin(), titles.end(),
                                [](const std::string &vob) {
                                    return vob.find("/menu-") != std::string::npos;
                                }),
                 titles.end());
    EXPECT_EQ(titles, outputs) << text;
}

struct SetCase {
    const char *name;
    Arguments plan;     // the disc's options, without --discs
    bool throughShell;  // run the printed script; else the JSON lists, no shell
};

void PrintTo(const SetCase &c, std::ostream *out) {
    *out << c.name;
}

class SetEncode : public testing::TestWithParam<SetCase> {};

// Five titles of different lengths onto two discs: each disc's image on the disc and nearly
// as full as the plan lets it be, the titles in order, --check-fit agreeing.
TEST_P(SetEncode, EveryDiscFitsFullAndInOrder) {
    const SetCase &c = GetParam();
    const fs::path root = fs::path(DISCPLAN_ENCODE_WORK) / (std::string("set-") + c.name);
    const fs::path home = root / "home";  // the user's folder: the clips, the discs' folder
    const fs::path logs = root;           // ours: what the programs print
    fs::remove_all(root);
    fs::create_directories(home);
    const std::vector<std::pair<std::string, int>> clips{{"six.mkv", 6},
                                                         {"eight.mkv", 8},
                                                         {"eleven.mkv", 11},
                                                         {"fourteen.mkv", 14},
                                                         {"nineteen.mkv", 19}};
    Arguments files;
    for (const auto &[name, seconds] : clips) {
        MakeClip(name, seconds, home, logs);
        ASSERT_FALSE(HasFatalFailure());
        files.push_back(name);
    }
    const std::string out = "out";
    const auto before = Listing(home, home / out);

    Arguments set = c.plan;
    set.insert(set.end(), {"--discs", "2", "--set", "--ffmpeg", "--output", out});
    Arguments asJson = set;
    asJson.insert(asJson.end(), {"--json", "--"});
    asJson.insert(asJson.end(), files.begin(), files.end());
    const Ran planned = Calc(asJson, home, logs);
    ASSERT_EQ(planned.code, 0) << planned.err;
    const Json plan = Member(planned, "set");
    ASSERT_TRUE(plan.is_object()) << planned.out;
    ASSERT_EQ(plan["discs"].size(), 2U) << plan;

    // Whole titles, in order: the first disc starts with the first file.
    Arguments order;
    for (const Json &disc : plan["discs"]) {
        for (const Json &title : disc["titles"]) {
            order.push_back(title["file"]);
        }
    }
    EXPECT_EQ(order, files);

    const fs::path folder = plan["folder"].get<std::string>();
    EXPECT_EQ(fs::weakly_canonical(folder), fs::weakly_canonical(home / out));
    if (c.throughShell) {
        set.push_back("--");
        set.insert(set.end(), files.begin(), files.end());
        const Ran printed = Calc(set, home, logs);
        ASSERT_EQ(printed.code, 0) << printed.err;
        WriteAll(logs / "discs.sh", printed.out);
        const Ran ran = RunProgram({"sh", (logs / "discs.sh").string()}, home, logs);
        ASSERT_EQ(ran.code, 0) << ran.err;
    } else {
        // As a program would: the folders, then each disc's passes, descriptions and commands.
        fs::create_directory(folder);
        for (const Json &sub : plan["folders"]) {
            fs::create_directory(folder / sub.get<std::string>());
        }
        for (const Json &disc : plan["discs"]) {
            std::vector<Arguments> commands;
            for (const Json &title : disc["titles"]) {
                commands.insert(commands.end(), title["ffmpeg"].begin(), title["ffmpeg"].end());
            }
            for (const Json &file : disc["author"]["files"]) {
                WriteAll(
                    folder / file["name"].get<std::string>(),
                    file.contains("hex") ? FromHex(file["hex"]) : file["text"].get<std::string>());
            }
            for (const Arguments &command : commands) {
                const Ran ran = RunProgram(command, folder, logs);
                ASSERT_EQ(ran.code, 0) << command[0] << "\n" << ran.err;
            }
            // A command with standard input and output reads and writes files of the folder.
            const Json &author = disc["author"];
            ASSERT_EQ(author["io"].size(), author["commands"].size()) << author;
            for (std::size_t i = 0; i < author["commands"].size(); ++i) {
                const Json &io = author["io"][i];
                testsupport::RunOptions options;
                options.dir = folder;
                if (!io.is_null()) {
                    options.input = ReadAll(folder / io["stdin"].get<std::string>());
                }
                const testsupport::Ran ran =
                    testsupport::RunProgram(author["commands"][i], options);
                ASSERT_TRUE(ran.exited && ran.code == 0) << author["commands"][i] << "\n"
                                                         << ran.err;
                if (!io.is_null()) {
                    WriteAll(folder / io["stdout"].get<std::string>(), ran.out);
                }
            }
        }
    }
    EXPECT_EQ(Listing(home, home / out), before) << "written outside " << out;

    for (std::size_t d = 0; d < plan["discs"].size(); ++d) {
        const Json &disc = plan["discs"][d];
        SCOPED_TRACE("disc " + std::to_string(d + 1));
        CheckAuthoring(disc, folder, logs);
        const fs::path image = folder / disc["image"][0].get<std::string>();
        ASSERT_TRUE(fs::is_regular_file(image)) << image;
        // SVCD: 2352-byte raw sectors that carry 2324 bytes each.
        const bool raw = image.extension() == ".bin";
        const auto imageBytes = static_cast<std::int64_t>(fs::file_size(image));
        const std::int64_t carried = raw ? imageBytes / 2352 * 2324 : imageBytes;
        const std::int64_t discBytes = disc["disc_bytes"];
        const std::int64_t mayFill = discBytes - disc["kept_free_bytes"].get<std::int64_t>();
        const std::int64_t sector = raw ? 2324 : 2048;
        const std::int64_t predicted = disc["predicted_image_bytes"];
        const double fill = static_cast<double>(carried) / static_cast<double>(mayFill);
        EXPECT_LE(carried, discBytes) << "the image is larger than the disc";
        EXPECT_GE(fill, 0.97);

        // --check-fit on the disc's encodes, with the disc's running time.
        const double seconds = disc["seconds"];
        Arguments check = c.plan;
        check.insert(check.end(), {"--discs", "1", "--duration", Shortest(seconds / 60), "--json",
                                   "--check-fit", "--"});
        for (const std::string &output : Outputs(disc)) {
            check.push_back(out + "/" + output);
        }
        const Ran checked = Calc(check, home, logs);
        const Json fit = Member(checked, "check_fit");
        ASSERT_TRUE(fit.is_object()) << checked.out << checked.err;
        EXPECT_TRUE(fit["fits"].get<bool>()) << fit;
        EXPECT_EQ(checked.code, fit["fits"] == true ? 0 : 1) << checked.err;
        // --check-fit knows the encodes only: an SVCD's selection list adds 76 sectors to them.
        const std::int64_t list =
            std::string(c.name) == "SVCD" && !disc["menu"].is_null() ? 76 * 2324 : 0;
        const std::int64_t needed = fit["needed_bytes"];
        EXPECT_NEAR(static_cast<double>(needed + list), static_cast<double>(carried), 4.0 * sector);

        const std::int64_t bitrate = disc["bitrate_bps"];
        std::ostringstream titles;
        for (const Json &title : disc["titles"]) {
            const double planned =
                static_cast<double>(bitrate) * title["seconds"].get<double>() / 8;
            const Video video = MeasureVideo(folder / title["output"].get<std::string>(), logs);
            titles << "; " << title["file"].get<std::string>() << " " << title["seconds"] << " s, "
                   << video.frames << " frames: video " << video.bytes << " B for "
                   << static_cast<std::int64_t>(planned) << " B planned ("
                   << Percent(static_cast<double>(video.bytes) / planned - 1) << ")";
        }
        std::cout << "[figures] " << c.name << " disc " << d + 1 << ": " << seconds << " s at "
                  << bitrate << " bit/s (lowered by " << disc["lowered_by_bps"] << "); image "
                  << carried << " B" << (raw ? " carried" : "") << " of " << discBytes
                  << " B, the plan may fill " << mayFill << " B: fill " << Percent(fill, false)
                  << "; predicted " << predicted << " B, image minus prediction "
                  << (carried - predicted) / sector << " sectors; check-fit "
                  << (fit["fits"] == true ? "fits" : "does not fit") << ", needs " << needed << " B"
                  << titles.str() << "\n";
    }
    if (!HasFailure()) {
        fs::remove_all(root);  // the clips and the discs take a few hundred MB
    }
}

INSTANTIATE_TEST_SUITE_P(
    MediaTypes, SetEncode,
    testing::Values(
        // Nothing kept free: the image must fit the disc on the prediction alone.
        SetCase{"DVD", {"--media", "DVD", "--size", "25", "--unit", "MB", "--free", "0"}, true},
        SetCase{"SVCD", {"--media", "SVCD", "--size", "8", "--unit", "MB", "--free", "0"}, true},
        // A megabyte kept free, and the JSON lists run without a shell.
        SetCase{"cDVD", {"--media", "cDVD", "--size", "25", "--unit", "MB", "--free", "1"}, false}),
    [](const testing::TestParamInfo<SetCase> &info) { return std::string(info.param.name); });

// Names that a shell, ffmpeg and XML each read as something else: the script made from them
// runs, its tools get the names only as ffmpeg's inputs, and what it writes has names of ours.
TEST(SetNames, ReachFfmpegOnlyAsItsInputs) {
    const fs::path root = fs::path(DISCPLAN_ENCODE_WORK) / "set-names";
    const fs::path home = root / "home";
    const fs::path logs = root;
    fs::remove_all(root);
    fs::create_directories(home);
    const Arguments names{"-it's \"one\".mkv", "a & b <c> .mkv", "$HOME `x`;\nnew line.mkv"};
    for (const std::string &name : names) {
        MakeClip(name, 3, home, logs);
        ASSERT_FALSE(HasFatalFailure());
    }
    const std::string out = "-out 'a' \"b\" & <c>";
    const auto before = Listing(home, home / out);

    Arguments set{"--media", "DVD",     "--size", "10",    "--unit",   "MB",       "--free",
                  "1",       "--discs", "2",      "--set", "--ffmpeg", "--output", out};
    Arguments asJson = set;
    asJson.insert(asJson.end(), {"--json", "--"});
    asJson.insert(asJson.end(), names.begin(), names.end());
    set.push_back("--");
    set.insert(set.end(), names.begin(), names.end());
    const Ran planned = Calc(asJson, home, logs);
    ASSERT_EQ(planned.code, 0) << planned.err;
    const Json plan = Member(planned, "set");
    ASSERT_TRUE(plan.is_object()) << planned.out;
    ASSERT_EQ(plan["discs"].size(), 2U) << plan;
    const Ran printed = Calc(set, home, logs);
    ASSERT_EQ(printed.code, 0) << printed.err;
    WriteAll(logs / "discs.sh", printed.out);

    // The commands as sh hands them to the tools, run with stand-ins in a folder of our own.
    const fs::path dry = root / "dry";
    fs::create_directories(dry);
    WriteAll(logs / "record.sh",
             "record() { printf '%s\\0' \"$@\" >>\"$DISCPLAN_RECORD\"; printf '\\0' "
             ">>\"$DISCPLAN_RECORD\"; }\n"
             // ffmpeg's stand-in makes its output, which the menu's buttons step reads.
             "ffmpeg() { record ffmpeg \"$@\"; for last; do :; done;\n"
             "  case $last in -) ;; file:*) : >\"${last#file:}\" ;; *) : >\"$last\" ;; esac; }\n"
             "spumux() { record spumux \"$@\"; }\n"
             "dvdauthor() { record dvdauthor \"$@\"; }\n"
             "genisoimage() { record genisoimage \"$@\"; }\n"
             "vcdimager() { record vcdimager \"$@\"; }\n"
             "xorriso() { record xorriso \"$@\"; }\n"
             ". \"$1\"\n");
    const Ran recorded =
        RunProgram({"sh", (logs / "record.sh").string(), (logs / "discs.sh").string()}, dry, logs,
                   {{"DISCPLAN_RECORD", (logs / "commands").string()}});
    ASSERT_EQ(recorded.code, 0) << recorded.err;
    std::vector<Arguments> commands(1);
    const std::string words = ReadAll(logs / "commands");
    for (std::size_t start = 0, end; (end = words.find('\0', start)) != std::string::npos;
         start = end + 1) {
        if (end == start) {
            commands.emplace_back();
        } else {
            commands.back().push_back(words.substr(start, end - start));
        }
    }
    commands.pop_back();

    // The script's commands are the JSON lists, in order.
    std::vector<Arguments> listed;
    for (const Json &disc : plan["discs"]) {
        for (const Json &title : disc["titles"]) {
            listed.insert(listed.end(), title["ffmpeg"].begin(), title["ffmpeg"].end());
        }
        listed.insert(listed.end(), disc["author"]["commands"].begin(),
                      disc["author"]["commands"].end());
    }
    EXPECT_EQ(commands, listed);

    // A name reaches a tool once a pass, as ffmpeg's input and as nothing else.
    const fs::path absoluteHome = fs::canonical(home);
    std::map<std::string, int> uses;
    for (const Arguments &command : commands) {
        for (std::size_t w = 0; w < command.size(); ++w) {
            for (const std::string &name : names) {
                if (command[w].find(name) == std::string::npos) {
                    continue;
                }
                ++uses[name];
                EXPECT_EQ(command[0], "ffmpeg");
                EXPECT_EQ(command[w], "file:" + (absoluteHome / name).string());
                EXPECT_TRUE(w > 0 && command[w - 1] == "-i") << command[w];
            }
        }
    }
    for (const std::string &name : names) {
        EXPECT_EQ(uses[name], 2) << name;
    }

    // Now for real, with sh, as a user would.
    const Ran ran = RunProgram({"sh", (logs / "discs.sh").string()}, home, logs);
    ASSERT_EQ(ran.code, 0) << ran.err;
    EXPECT_EQ(Listing(home, home / out), before) << "written outside the folder";
    const fs::path folder = home / out;
    EXPECT_EQ(fs::weakly_canonical(plan["folder"].get<std::string>()),
              fs::weakly_canonical(folder));
    for (std::size_t d = 0; d < plan["discs"].size(); ++d) {
        const Json &disc = plan["discs"][d];
        SCOPED_TRACE("disc " + std::to_string(d + 1));
        CheckAuthoring(disc, folder, logs);
        EXPECT_TRUE(fs::is_regular_file(folder / disc["image"][0].get<std::string>()));
        for (const std::string &output : Outputs(disc)) {
            EXPECT_TRUE(fs::is_regular_file(folder / output)) << output;
        }
    }
    // Inside the folder only names of ours: nothing a shell or a tool could misread.
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        const std::string path = fs::relative(entry.path(), folder).string();
        EXPECT_EQ(path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "0123456789._-/"),
                  std::string::npos)
            << path;
        EXPECT_NE(entry.path().filename().string().front(), '-') << path;
    }
    if (!HasFailure()) {
        fs::remove_all(root);
    }
}

}  // namespace

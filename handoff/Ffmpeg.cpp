#include "handoff/Ffmpeg.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace handoff {

namespace {

std::string Whole(std::int64_t value) {
    return std::to_string(value);
}

// The shortest text that reads back as the same number: "224", "224.5".
std::string Shortest(double value) {
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

void Add(Arguments &arguments, std::initializer_list<std::string> words) {
    arguments.insert(arguments.end(), words);
}

// What both passes say about the video: the target first, so that what follows overrides it.
void VideoArguments(Arguments &arguments, const EncodePlan &plan, const Encoder &encoder) {
    if (plan.videoGraph.empty()) {
        Add(arguments, {"-map", "0:v:0"});
    } else {
        Add(arguments, {"-filter_complex", plan.videoGraph, "-map", "[v]"});
    }
    if (encoder.palTarget != nullptr) {
        Add(arguments,
            {"-target", plan.tv == TvStandard::Ntsc ? encoder.ntscTarget : encoder.palTarget});
    }
    if (encoder.videoCodec != nullptr) {
        Add(arguments, {"-c:v", encoder.videoCodec});
    }
    if (encoder.fourcc != nullptr) {
        Add(arguments, {"-vtag", encoder.fourcc});
    }
    // Bits per second, so that no one reads a 1024-bit kilobit as ffmpeg's 1000-bit one.
    Add(arguments, {"-b:v", Whole(plan.videoBitsPerSecond)});
    // With the stream named, as the target names it: a plain -maxrate would lose to the target's.
    if (plan.maxBitsPerSecond) {
        // The rate control refuses a maximum below the bitrate, which only a plan that ignores
        // the media's maximum has.
        Add(arguments,
            {"-maxrate:v", Whole(std::max(*plan.maxBitsPerSecond, plan.videoBitsPerSecond))});
    }
    if (encoder.bufferBits != nullptr) {
        Add(arguments, {"-bufsize:v", encoder.bufferBits});
    }
    // The null muxer of pass 1 would pass frames through where the result's muxer repeats or
    // drops them to the target's rate; the passes must count the same frames.
    Add(arguments, {"-fps_mode", "cfr"});
    arguments.insert(arguments.end(), plan.videoOptions.begin(), plan.videoOptions.end());
}

}  // namespace

const Encoder &EncoderFor(calc::MediaId media, Codec codec) {
    if (codec == Codec::H264) {
        if (media != calc::MediaId::DivX) {
            throw std::invalid_argument("H.264 is made for the data disc only");
        }
        return kH264Encoder;
    }
    return EncoderFor(media);
}

std::array<Arguments, 2> TwoPasses(const EncodePlan &plan) {
    const Encoder *encoder = &EncoderFor(plan.media, plan.codec);
    if (plan.input.empty() || plan.output.empty() || plan.passLogPrefix.empty()) {
        throw std::invalid_argument("an ffmpeg command needs an input, an output and a log name");
    }
    // -nostdin: ffmpeg would otherwise read keys from the terminal or eat a script's input.
    Arguments first{"ffmpeg", "-nostdin", "-i", AsFileUrl(plan.input)};
    VideoArguments(first, plan, *encoder);
    // The statistics depend on the video alone; the null muxer writes nothing.
    Add(first, {"-an", "-pass", "1", "-passlogfile", plan.passLogPrefix, "-f", "null", "-"});

    Arguments second{"ffmpeg", "-nostdin", plan.overwrite ? "-y" : "-n", "-i",
                     AsFileUrl(plan.input)};
    second.insert(second.end(), plan.extraInputs.begin(), plan.extraInputs.end());
    VideoArguments(second, plan, *encoder);
    // Every planned track, by number: a source with fewer stops ffmpeg with a clear message
    // rather than giving a result that is not the plan.
    for (int track = 0; track < plan.tracks; ++track) {
        Add(second, {"-map", "0:a:" + Whole(track)});
    }
    if (plan.tracks > 0) {
        Add(second, {"-c:a", encoder->audioCodec, "-b:a", Shortest(plan.audioKbps) + "k"});
    } else {
        Add(second, {"-an"});
    }
    second.insert(second.end(), plan.extraOptions.begin(), plan.extraOptions.end());
    Add(second, {"-pass", "2", "-passlogfile", plan.passLogPrefix, "-f", encoder->format,
                 AsFileUrl(plan.output)});
    return {first, second};
}

std::string AsFileUrl(const std::string &path) {
    return "file:" + path;
}

std::string ShellQuote(const std::string &word) {
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("_-+=:,./@%").find(c) != std::string_view::npos;
    });
    if (plain) {
        return word;
    }
    // Inside single quotes only the quote itself is special: close, escape it, reopen.
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') {
            quoted.append("'\\''");
        } else {
            quoted.push_back(c);
        }
    }
    quoted.push_back('\'');
    return quoted;
}

std::string ShellLine(const Arguments &arguments) {
    // Appended in place: GCC 12 at -O3 takes a temporary "" or " " + word for overlapping
    // copies (a false -Wrestrict).
    std::string line;
    for (const std::string &word : arguments) {
        if (!line.empty()) {
            line.push_back(' ');
        }
        line.append(ShellQuote(word));
    }
    return line;
}

std::string DefaultOutput(const std::string &input, const Encoder &encoder) {
    const std::size_t slash = input.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = input.rfind('.');
    // A dot that starts the name (".hidden") or lies in a folder's name is no extension.
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    std::string output = (hasExtension ? input.substr(0, dot) : input) + encoder.extension;
    if (output == input) {
        output += encoder.extension;
    }
    return output;
}

std::string DefaultPassLogPrefix(const std::string &output) {
    return output + ".pass";
}

}  // namespace handoff

/*
 * Builds the steps that add one subtitle track to a title's MPEG as a stream of pictures.
 * AddPictureStream lines them up: ffmpeg draws the track as Targa frames, a step of our own
 * reduces them and writes a script with their times, and spumux multiplexes the result. The steps
 * share nothing but file names, all made by PictureFiles, so each must run after the ones whose
 * files it reads. Some steps also carry a function that does their work in the folder it is given.
 */
#include "handoff/SubtitlePictureSteps.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "handoff/SubtitlePictures.h"
#include "handoff/SubtitleSpans.h"
#include "handoff/Xml.h"

namespace handoff {

namespace {

namespace fs = std::filesystem;

// The names one track's steps make, from the title's MPEG's stem and the stream's number.
struct PictureFiles {
    // All names grow from one stem, so two tracks of a title must have different stems. The
    // frames' times lie inside the frames' folder, and the finished MPEG is the next track's
    // input.
    explicit PictureFiles(const std::string &stem)
        : ass(stem + ".ass"),
          spans(stem + ".spans"),
          canvasTimes(stem + ".ffconcat"),
          frames(stem + "-frames"),
          framecrc(stem + "-frames/times.framecrc"),
          pictures(stem + "-pictures"),
          xml(stem + "-spu.xml"),
          mpeg(stem + ".mpg") {}
    std::string ass, spans, canvasTimes, frames, framecrc, pictures, xml, mpeg;
};

// The title's picture inside its frame, and the bars around it see-through.
std::string Scaled(const FrameShape &frame) {
    return "scale=" + std::to_string(frame.pictureWidth) + ":" +
           std::to_string(frame.pictureHeight);
}
// The bars are see-through only if the frames already have an alpha channel, so both graphs
// convert to rgba or bgra before they pad.
std::string Padded(const FrameShape &frame) {
    return "pad=" + std::to_string(frame.width) + ":" + std::to_string(frame.height) +
           ":(ow-iw)/2:(oh-ih)/2:color=black@0";
}

// The picture's width as a viewer sees it, in square pixels: libass draws the letters for it.
int DisplayWidth(const FrameShape &frame) {
    // Adding half the divisor rounds to the nearest: 720 pixels of 64/45 give (46080 + 22) / 45 =
    // 1024.
    return (frame.pictureWidth * frame.sampleAspectNum + frame.sampleAspectDen / 2) /
           frame.sampleAspectDen;
}

// One line for each span: frame, start and end. SpansOf reads the same three numbers in the same
// order, so the two must change together.
std::string SpansText(const std::vector<Span> &spans) {
    std::string text;
    for (const Span &span : spans) {
        text += std::to_string(span.frame) + " " + std::to_string(span.startMs) + " " +
                std::to_string(span.endMs) + "\n";
    }
    return text;
}

std::vector<Span> SpansOf(const std::string &text) {
    std::vector<Span> spans;
    std::istringstream in(text);
    Span span;
    // Stops at the first text that is not three numbers; a file holding just a newline gives no
    // spans.
    while (in >> span.frame >> span.startMs >> span.endMs) {
        spans.push_back(span);
    }
    return spans;
}

// When the script's lines change: the times libass draws them at.
Step AssTimes(const DvdSubtitleTitle &title, const SubtitleTrack &track, const std::string &n,
              const PictureFiles &files) {
    Step step = SubtitleStep(title, track, TrackStage::Clean, "s" + n + "-times");
    step.arguments = {"discplan-calc", "--subtitle-times", files.ass, files.spans};
    step.outputs = {files.spans, files.canvasTimes};
    // Captured by value, since the function runs after the references given to AssTimes may be
    // gone.
    step.work = [title, track, files](const fs::path &folder) {
        const AssSpans spans = AssDialogueSpans(ReadWholeFile(folder / files.ass), title.pictureMs);
        // A script with nothing to show leaves one newline, which SpansOf reads as no spans.
        WriteNewFile(folder / files.spans, spans.spans.empty() ? "\n" : SpansText(spans.spans));
        // Only the last part of the frames' folder is used: ffmpeg's concat reader resolves names
        // relative to the list's own folder, and the list lies beside the frames' folder. DrawAss
        // supplies the canvas itself.
        WriteNewFile(
            folder / files.canvasTimes,
            CanvasTimes(spans.spans, fs::path(files.frames).filename().string() + "/canvas.png"));
        return CleaningWarnings(title, track, spans.spans.size(), spans.outside, 0);
    };
    return step;
}

Step DrawAss(const DvdSubtitleTitle &title, const SubtitleTrack &track, const std::string &n,
             const PictureFiles &files) {
    const FrameShape &frame = title.frame;
    Step step = SubtitleStep(title, track, TrackStage::Draw, "s" + n + "-draw");
    // The tiny clear canvas is scaled to the picture and given an alpha channel, and alpha=1 makes
    // the letters opaque on it. original_size is the picture in square pixels, without which the
    // letters would be drawn for the wrong shape. The trim drops the first frame, so the second
    // one the list yields becomes 00001.tga.
    const std::string graph =
        "[0:v]" + Scaled(frame) +
        ",format=rgba,setsar=1,subtitles=filename=" + FilterGraphValue(files.ass) +
        ":alpha=1:original_size=" + std::to_string(DisplayWidth(frame)) + "x" +
        std::to_string(frame.pictureHeight) + "," + Padded(frame) + ",trim=start_frame=1[o]";
    // Passthrough keeps ffmpeg from repeating or dropping frames to even out the rate; either
    // would put the file numbers out of step with the spans.
    step.arguments = {"ffmpeg",
                      "-nostdin",
                      "-y",
                      "-f",
                      "concat",
                      "-i",
                      files.canvasTimes,
                      "-filter_complex",
                      graph,
                      "-map",
                      "[o]",
                      "-fps_mode",
                      "passthrough",
                      "-c:v",
                      "targa",
                      "-pix_fmt",
                      "bgra",
                      "-f",
                      "image2",
                      files.frames + "/%05d.tga"};
    step.outputs = {files.frames};
    // Written into the frames' folder, which the step thereby gets.
    step.writes = {{files.frames + "/canvas.png",
                    IndexedPng(2, 2, std::vector<std::uint8_t>(4, 0), {Rgba{0, 0, 0, 0}})}};
    step.progress = true;
    step.seconds = static_cast<double>(title.pictureMs) / 1000.0;
    return step;
}

// A picture track drawn as video: a frame at each change, and each frame's time in ms.
Step DrawPictures(const DvdSubtitleTitle &title, const SubtitleTrack &track, const std::string &n,
                  const PictureFiles &files) {
    const FrameShape &frame = title.frame;
    Step step = SubtitleStep(title, track, TrackStage::Draw, "s" + n + "-draw");
    // The split sends the same frames to the Targa files and to the list of times, so an entry in
    // one matches a file in the other. The time base of 1/1000 makes the listed times
    // milliseconds.
    const std::string graph = "[0:s:" + std::to_string(track.streamIndex) + "]settb=1/1000," +
                              Scaled(frame) + ",format=bgra," + Padded(frame) + ",split[o][t]";
    step.arguments = {"ffmpeg",
                      "-nostdin",
                      "-y",
                      "-i",
                      AsFileUrl(title.input),
                      "-filter_complex",
                      graph,
                      "-map",
                      "[o]",
                      "-fps_mode",
                      "passthrough",
                      "-c:v",
                      "targa",
                      "-f",
                      "image2",
                      files.frames + "/%05d.tga",
                      "-map",
                      "[t]",
                      "-fps_mode",
                      "passthrough",
                      "-enc_time_base",
                      "1:1000",
                      "-f",
                      "framecrc",
                      files.framecrc};
    // The times inside the frames' folder: the runner makes the folder around them.
    step.outputs = {files.frames, files.framecrc};
    step.progress = true;
    step.seconds = static_cast<double>(title.pictureMs) / 1000.0;
    return step;
}

// Turns a number counted from 0 into ffmpeg's file numbering, which starts at 1: frame 0 is
// "/00001". The caller adds the extension.
std::string FrameName(const std::string &folder, std::size_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/%05zu", frame + 1);
    return folder + name;
}

// The frames reduced to four colours, and spumux's script that shows them at their times.
Step ReduceStep(const DvdSubtitleTitle &title, const SubtitleTrack &track, const std::string &n,
                const PictureFiles &files, bool decoded) {
    Step step = SubtitleStep(title, track, TrackStage::Draw, "s" + n + "-pictures");
    // A decoded track has its times from ffmpeg's frame list, an ASS track from the spans AssTimes
    // wrote. The same flag must choose the parser below, as the two formats differ.
    const std::string times = decoded ? files.framecrc : files.spans;
    step.arguments = {"discplan-calc", "--subtitle-pictures", times,
                      files.frames,    files.pictures,        files.xml};
    step.outputs = {files.pictures, files.xml};
    step.work = [title, track, files, times, decoded](const fs::path &folder) {
        const std::string text = ReadWholeFile(folder / times);
        const std::vector<Span> spans =
            decoded ? DecodedSpans(text, title.pictureMs) : SpansOf(text);
        // Makes the last folder only, so the one that contains it must exist.
        fs::create_directory(folder / files.pictures);
        std::string spus;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            // The frame to read comes from the span, while the PNG is named by the span's place in
            // the list; the two numbers need not agree.
            const Subpicture picture = ReduceToFourColours(ReadTarga(
                ReadWholeFile(folder / (FrameName(files.frames, spans[i].frame) + ".tga"))));
            if (picture.png.empty()) {
                continue;
            }
            const std::string png = FrameName(files.pictures, i) + ".png";
            WriteNewFile(folder / png, picture.png);
            const bool joined = i + 1 < spans.size() && spans[i + 1].startMs == spans[i].endMs;
            // A picture that the next one follows at once is not ended: spumux would have the
            // two overlap by a rounding.
            spus += "    <spu start=\"" + SpumuxClock(spans[i].startMs) + "\"" +
                    (joined ? "" : " end=\"" + SpumuxClock(spans[i].endMs) + "\"") + " image=\"" +
                    XmlEscaped(png) + "\" xoffset=\"" + std::to_string(picture.x) +
                    "\" yoffset=\"" + std::to_string(picture.y) + "\"" +
                    (track.forced ? " force=\"yes\"" : "") + "/>\n";
        }
        const bool pal = title.standard == TvStandard::Pal;
        // With no pictures at all the file holds a single newline and no XML. Otherwise the format
        // follows the title's TV standard.
        WriteNewFile(folder / files.xml, spus.empty()
                                             ? std::string("\n")
                                             : std::string("<subpictures format=\"") +
                                                   (pal ? "PAL" : "NTSC") + "\">\n  <stream>\n" +
                                                   spus + "  </stream>\n</subpictures>\n");
        return std::vector<text::Message>{};
    };
    return step;
}

}  // namespace

// Fills in what the steps of a track have in common; the caller adds the arguments and outputs.
// The track number counts from 1 here, while streamIndex counts from 0, and a missing language
// becomes empty text.
Step SubtitleStep(const DvdSubtitleTitle &title, const SubtitleTrack &track, TrackStage stage,
                  const std::string &part) {
    Step step;
    step.kind = StepKind::Subtitle;
    step.disc = title.disc;
    step.title = title.title;
    step.titleName = title.titleName;
    step.part = part;
    step.track = {track.streamIndex + 1, track.language.value_or(""), stage};
    return step;
}

// The format is given to ffmpeg both as the encoder and as the container, so it must be a name
// that is valid for both, as "ass" is.
Step ExtractTrack(const DvdSubtitleTitle &title, const SubtitleTrack &track,
                  const std::string &part, const std::string &to, const std::string &format) {
    Step step = SubtitleStep(title, track, TrackStage::Extract, part);
    step.arguments = {"ffmpeg",
                      "-nostdin",
                      "-y",
                      "-i",
                      AsFileUrl(title.input),
                      "-map",
                      "0:s:" + std::to_string(track.streamIndex),
                      "-c:s",
                      format,
                      "-f",
                      format,
                      AsFileUrl(to)};
    step.outputs = {to};
    return step;
}

// A file that cannot be opened throws with its path, while an empty one gives an empty string.
std::string ReadWholeFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        throw std::system_error(errno, std::generic_category(), "'" + path.string() + "'");
    }
    return bytes;
}

void WriteNewFile(const fs::path &path, const std::string &bytes) {
    // O_EXCL makes the open fail if the name exists, even as a symbolic link, so an earlier file
    // is never overwritten. Running a step's work again therefore needs its old outputs gone.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    std::size_t done = 0;
    // One write may take only part of the bytes, so the loop goes on from where it stopped. A call
    // interrupted by a signal adds nothing and is tried again.
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno != EINTR) {
            break;
        }
        done += written < 0 ? 0 : static_cast<std::size_t>(written);
    }
    // Saved before close, which may change errno.
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    if (fd < 0 || done < bytes.size()) {
        throw std::system_error(error, std::generic_category(), "'" + path.string() + "'");
    }
}

// Call once for each track, with a different `n` each time: it names the files and is the stream
// number given to spumux. out.mpeg must already name the MPEG to add to.
void AddPictureStream(const DvdSubtitleTitle &title, const SubtitleTrack &track,
                      const std::string &n, DvdSubtitles &out) {
    // Built from title.mpeg and not from out.mpeg, so names do not pile up: "t1.mpg" gives
    // "t1-s0", then "t1-s1".
    const std::string stem = title.mpeg.substr(0, title.mpeg.rfind('.')) + "-s" + n;
    const PictureFiles files(stem);
    // Every kind but Ass goes to ffmpeg as pictures, so a text track of another kind does not
    // belong here.
    const bool decoded = track.kind != SubtitleTrack::Kind::Ass;
    if (decoded) {
        out.steps.push_back(DrawPictures(title, track, n, files));
    } else {
        out.steps.push_back(ExtractTrack(title, track, "s" + n + "-extract", files.ass, "ass"));
        out.steps.push_back(AssTimes(title, track, n, files));
        out.steps.push_back(DrawAss(title, track, n, files));
    }
    out.steps.push_back(ReduceStep(title, track, n, files, decoded));
    Step mux = SubtitleStep(title, track, TrackStage::Draw, "s" + n + "-spumux");
    mux.arguments = {"spumux", "-s", n, files.xml};
    // Reads the MPEG the previous track left, which is why out.mpeg is replaced only afterwards.
    // From "t1.mpg", track 0 writes "t1-s0.mpg" and track 1 reads that and writes "t1-s1.mpg",
    // which then holds both streams.
    mux.standardInput = out.mpeg;
    mux.standardOutput = files.mpeg;
    mux.addsFrom = files.xml;
    mux.outputs = {files.mpeg};
    out.steps.push_back(mux);
    out.mpeg = files.mpeg;
    out.streams.push_back(track);
}

}  // namespace handoff

#pragma once
// Reads the running time and the audio streams of video files with libavformat, demultiplexing
// only. Files are opened here (regular files only) and handed to libavformat as bytes, so no
// protocol, device or second file can be reached from a name or from a file's contents.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "text/Message.h"

namespace media {

class ByteSource;

struct AudioStream {
    std::string codec;                    // libavcodec's short name: "ac3", "opus", "aac"
    std::optional<int> channels;          // empty when the file does not say
    std::optional<std::int64_t> bitrate;  // bits per second; empty when the file does not say
    std::string language;    // ISO 639-2 as the file writes it ("ger" or "deu"); empty if untagged
    bool isDefault = false;  // marked as the track to play by default
};

enum class SubtitleKind {
    Text,     // SubRip, ASS/SSA, WebVTT, mov_text
    Picture,  // DVD, Blu-ray (PGS), DVB
    Unknown,  // a codec this program does not know
};

struct SubtitleStream {
    SubtitleKind kind = SubtitleKind::Unknown;
    std::string codec;     // libavcodec's short name: "subrip", "ass", "dvd_subtitle", ...
    std::string language;  // ISO 639-2 as the file writes it; empty if untagged
    bool isDefault = false;
    bool forced = false;  // to be shown without the viewer asking (foreign-language lines)
    int height = 0;       // pictures: the height of the frame they were drawn for; 0 unknown
    // What Matroska muxers write of each track (NUMBER_OF_FRAMES, NUMBER_OF_BYTES): its
    // number of cues and their bytes; empty when the file does not say.
    std::optional<std::int64_t> cues;
    std::optional<std::int64_t> bytes;
};

struct Chapter {
    std::int64_t startMicroseconds = 0;
    std::int64_t endMicroseconds = 0;
    std::string title;  // empty when the file gives none
};

// The picture as stored and as it is meant to be shown.
struct Picture {
    int width = 0;  // coded size in pixels
    int height = 0;
    int sampleAspectNum = 1;  // the shape of one pixel, width:height; 1:1 when unstated
    int sampleAspectDen = 1;
    int rotation = 0;  // clockwise degrees to turn the picture for display: 0, 90, 180 or 270
    // The display shape after the pixel shape and the rotation, reduced: 16:9, 4:3, 9:16.
    int displayAspectNum = 0;
    int displayAspectDen = 0;
};

struct FileInfo {
    std::string path;
    // The running time: the picture's where there is one, else the container's.
    std::int64_t microseconds = 0;
    bool estimated = false;  // true when worked out from the bitrate, not stated
    std::vector<AudioStream> audio;
    std::optional<double> frameRate;  // frames per second of the picture, when it says
    std::string title;                // the file's own title tag; empty when it has none
    std::vector<Chapter> chapters;
    std::optional<Picture> picture;  // empty for audio only, or when the size is unknown
    std::vector<SubtitleStream> subtitles;
    // The container's running time when another track (subtitles, audio) runs past the
    // picture by more than half a second; the title is still the picture's length.
    std::optional<std::int64_t> longerTrackMicroseconds;
};

struct Sources {
    std::vector<FileInfo> files;
    std::int64_t microseconds = 0;  // the files' total running time
    bool estimated = false;         // true when any file's running time is estimated
};

enum class Cause {
    Missing,     // does not exist
    NotRegular,  // a directory, FIFO, device or socket
    Empty,
    Playlist,    // refers to other files, which are never followed
    NotMedia,    // not a media file this program can read
    NoDuration,  // no running time stated or estimable
    TooLarge,    // would need more reading than the bounds allow
    Unreadable,  // the system refused to open or read it
};

// One sentence naming the file and the cause.
class ReadError : public std::runtime_error {
  public:
    ReadError(Cause cause, text::Message sentence)
        : std::runtime_error(sentence.Local()), m_cause(cause), m_sentence(std::move(sentence)) {}
    Cause cause() const { return m_cause; }
    // The sentence as a pattern and its arguments, to be shown in English or translated.
    const text::Message &Sentence() const { return m_sentence; }

  private:
    Cause m_cause;
    text::Message m_sentence;
};

// Bounds on what one file may cost; the defaults read a few MB at most.
struct Limits {
    std::int64_t probeBytes = 5'000'000;  // format detection and stream analysis
    std::int64_t analyzeMicroseconds = 5'000'000;
    unsigned maxStreams = 64;
    std::int64_t maxBytesRead = 64'000'000;  // all reading of one file, end included
    int maxSeconds = 10;                     // wall-clock bound for one file
};

// What passed through to libavformat, for the benchmark.
struct ReadStats {
    std::int64_t bytesRead = 0;
    int seeks = 0;
};

// The core: reads one file's bytes from any source. name is only used in sentences.
FileInfo ReadSource(ByteSource &source, const std::string &name, const Limits &limits = {},
                    ReadStats *stats = nullptr);

// Opens path (following symbolic links to a regular file) and reads it.
FileInfo ReadFile(const std::string &path, const Limits &limits = {}, ReadStats *stats = nullptr);

// Reads every file in order; the first failure is thrown and no partial result is returned.
Sources ReadFiles(const std::vector<std::string> &paths, const Limits &limits = {});

// Whole seconds, rounded to the nearest, as H:MM:SS ("1:58:12", "0:00:03").
std::string ClockText(std::int64_t microseconds);

// The running time in minutes, with a point: the shortest text that reads back to the same
// whole number of seconds ("118.2" for 1:58:12, "0.08" for 5 seconds).
std::string MinutesText(std::int64_t microseconds);

// What was read, for a status line: "film.mkv, 1:58:12 (estimated)" or "2 files, 1:58:12".
std::string Summary(const Sources &sources);

}  // namespace media

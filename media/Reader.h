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
};

struct FileInfo {
    std::string path;
    std::int64_t microseconds = 0;  // running time
    bool estimated = false;         // true when worked out from the bitrate, not stated
    std::vector<AudioStream> audio;
    std::optional<double> frameRate;  // frames per second of the picture, when it says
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

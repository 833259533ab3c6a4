// The libavformat side of the reader: one source's bytes in, an opened file out, read within
// bounds and through nothing but our own byte source.
#include "media/Demux.h"
#include "media/ByteSource.h"
#include "media/Reader.h"
#include "text/Translate.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
}

namespace media {

namespace detail {

bool NamesInclude(const char *names, std::string_view wanted) {
    std::string_view list = names ? names : "";
    while (!list.empty()) {
        const auto comma = list.find(',');
        if (list.substr(0, comma) == wanted) {
            return true;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        list.remove_prefix(comma + 1);
    }
    return false;
}

std::string Quoted(const std::string &name) {
    return "\"" + name + "\"";
}

// `sentence` names the file as %1.
[[noreturn]] void Fail(Cause cause, const std::string &name, const char *sentence) {
    throw ReadError(cause, text::Say(sentence, {text::Verbatim(Quoted(name))}));
}

}  // namespace detail

namespace {

using detail::Fail;
using detail::NamesInclude;

constexpr int kBufferSize = 32 * 1024;

// Demuxers whose input names other files or network streams. They are refused before their
// header is parsed; the refused io_open and the empty protocol list stop any that slip by.
constexpr std::string_view kReferringFormats[] = {
    "hls", "dash", "concat", "imf", "sdp", "image2", "webm_dash_manifest"};

struct Feed {
    ByteSource *source;
    const Limits *limits;
    ReadStats stats;
    bool overRead = false;
    bool triedOtherFile = false;
    std::chrono::steady_clock::time_point deadline;
    bool timedOut = false;
};

int ReadPacket(void *opaque, std::uint8_t *buffer, int size) {
    auto &feed = *static_cast<Feed *>(opaque);
    const std::int64_t allowed = feed.limits->maxBytesRead - feed.stats.bytesRead;
    if (allowed <= 0) {
        feed.overRead = true;
        return AVERROR(EFBIG);
    }
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size, allowed));
    const std::int64_t got = feed.source->Read(buffer, want);
    if (got < 0) {
        return static_cast<int>(got);
    }
    if (got == 0) {
        return AVERROR_EOF;
    }
    feed.stats.bytesRead += got;
    return static_cast<int>(got);
}

std::int64_t SeekPacket(void *opaque, std::int64_t offset, int whence) {
    auto &feed = *static_cast<Feed *>(opaque);
    ByteSource &source = *feed.source;
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) {
        return source.Size();
    }
    std::int64_t target = offset;
    if (whence == SEEK_CUR) {
        target += source.Position();
    } else if (whence == SEEK_END) {
        target += source.Size();
    } else if (whence != SEEK_SET) {
        return AVERROR(EINVAL);
    }
    if (!source.Seek(target)) {
        return AVERROR(EINVAL);
    }
    ++feed.stats.seeks;
    return target;
}

int RefuseOpen(AVFormatContext *context, AVIOContext **, const char *, int, AVDictionary **) {
    static_cast<Feed *>(context->opaque)->triedOtherFile = true;
    return AVERROR(EPERM);
}

int PastDeadline(void *opaque) {
    auto &feed = *static_cast<Feed *>(opaque);
    if (std::chrono::steady_clock::now() > feed.deadline) {
        feed.timedOut = true;
    }
    return feed.timedOut ? 1 : 0;
}

struct IoDeleter {
    void operator()(AVIOContext *io) const {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

// A context that avformat_open_input has not opened yet.
struct UnopenedDeleter {
    void operator()(AVFormatContext *context) const { avformat_free_context(context); }
};

struct FormatDeleter {
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};

using Io = std::unique_ptr<AVIOContext, IoDeleter>;
using Unopened = std::unique_ptr<AVFormatContext, UnopenedDeleter>;
using Opened = std::unique_ptr<AVFormatContext, FormatDeleter>;

bool RefersToOtherFiles(const AVInputFormat *format) {
    return std::any_of(std::begin(kReferringFormats), std::end(kReferringFormats),
                       [&](std::string_view name) { return NamesInclude(format->name, name); });
}

// Why libavformat gave up, from what the feed saw first and from its error code.
[[noreturn]] void FailRead(const Feed &feed, const std::string &name, int error) {
    if (feed.overRead) {
        Fail(Cause::TooLarge, name,
             // TRANSLATORS: %1 is a video file's name, already in double quotes, here and in the
             // sentences below. The bounds: the limits of time and memory the program allows the
             // reading.
             text::TrNoop("%1 could not be read within the bounds this program sets."));
    }
    if (feed.timedOut) {
        // TRANSLATORS: %1 is a video file's name, already in double quotes.
        Fail(Cause::TooLarge, name, text::TrNoop("%1 took too long to read."));
    }
    if (feed.triedOtherFile) {
        Fail(Cause::Playlist, name,
             // TRANSLATORS: %1 is a video file's name, already in double quotes.
             text::TrNoop("%1 refers to other files, which this program does not open."));
    }
    if (error == AVERROR(EIO) || error == AVERROR(EACCES)) {
        // TRANSLATORS: %1 is a video file's name, already in double quotes.
        Fail(Cause::Unreadable, name, text::TrNoop("%1 could not be read."));
    }
    // TRANSLATORS: %1 is a file's name, already in double quotes.
    Fail(Cause::NotMedia, name, text::TrNoop("%1 is not a media file this program can read."));
}

void SilenceLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// Our own AVIOContext over the feed's source: libavformat reads nothing else.
Io NewIo(Feed &feed) {
    auto *buffer = static_cast<unsigned char *>(av_malloc(kBufferSize));
    if (!buffer) {
        throw std::bad_alloc();
    }
    Io io(avio_alloc_context(buffer, kBufferSize, 0, &feed, ReadPacket, nullptr, SeekPacket));
    if (!io) {
        av_free(buffer);
        throw std::bad_alloc();
    }
    return io;
}

// A context that reads through io only, within the limits, and opens no other file.
Unopened NewContext(AVIOContext *io, Feed &feed, const Limits &limits) {
    Unopened context(avformat_alloc_context());
    if (!context) {
        throw std::bad_alloc();
    }
    context->pb = io;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    context->opaque = &feed;
    context->io_open = RefuseOpen;
    context->interrupt_callback = {PastDeadline, &feed};
    context->probesize = limits.probeBytes;
    context->format_probesize =
        static_cast<int>(std::min<std::int64_t>(limits.probeBytes, 1 << 20));
    context->max_analyze_duration = limits.analyzeMicroseconds;
    context->max_streams = static_cast<int>(limits.maxStreams);
    // No protocol at all: nested demuxers that open files by name find none allowed.
    if (av_opt_set(context.get(), "protocol_whitelist", "none", 0) < 0) {
        throw std::bad_alloc();
    }
    return context;
}

// One dictionary of decoder options per stream, as avformat_find_stream_info takes them.
class StreamOptions {
  public:
    explicit StreamOptions(unsigned count) : m_options(count, nullptr) {}
    ~StreamOptions() {
        for (AVDictionary *&options : m_options) {
            av_dict_free(&options);
        }
    }
    StreamOptions(const StreamOptions &) = delete;
    StreamOptions &operator=(const StreamOptions &) = delete;
    AVDictionary **Get() { return m_options.empty() ? nullptr : m_options.data(); }
    void Set(unsigned stream, const char *key, const char *value) {
        if (av_dict_set(&m_options[stream], key, value, 0) < 0) {
            throw std::bad_alloc();
        }
    }

  private:
    std::vector<AVDictionary *> m_options;
};

// Stream analysis decodes a few pictures of each video stream to learn what the container may
// already say, and for H.264 at high resolutions that is most of a file's reading (zeroed
// frame buffers, decoder set-up). Matroska states the picture's size and display shape in its
// track header, and those are what FFmpeg itself goes by, so its pictures are not decoded: the
// decoder skips every frame, the pixel format (which nothing here reads) is marked as known, and
// the first timestamp is not waited for, since an undecoded H.264 stream with reordered frames
// never gets one. Other containers, whose picture size or shape may only be in the bitstream
// (MPEG transport streams, MP4 without a pixel aspect box), are analysed in full.
void PrepareAnalysis(AVFormatContext &context, StreamOptions &options) {
    if (!NamesInclude(context.iformat->name, "matroska")) {
        return;
    }
    bool skipped = false;
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        AVCodecParameters &codec = *context.streams[i]->codecpar;
        if (codec.codec_type == AVMEDIA_TYPE_VIDEO && codec.width > 0 && codec.height > 0) {
            if (codec.format < 0) {
                codec.format = AV_PIX_FMT_YUV420P;
            }
            options.Set(i, "skip_frame", "all");
            skipped = true;
        }
    }
    if (skipped && av_opt_set_int(&context, "max_ts_probe", 1, 0) < 0) {
        throw std::bad_alloc();
    }
}

// Detects the format, refuses the ones that name other files, then opens the header and
// analyses the streams.
Opened Open(Unopened unopened, const Feed &feed, const std::string &name) {
    const AVInputFormat *format = nullptr;
    int result = av_probe_input_buffer2(unopened->pb, &format, "", unopened.get(), 0,
                                        static_cast<unsigned>(unopened->format_probesize));
    if (result < 0 || !format) {
        FailRead(feed, name, result);
    }
    if (RefersToOtherFiles(format)) {
        Fail(Cause::Playlist, name,
             text::TrNoop(
                 // TRANSLATORS: %1 is a file's name, already in double quotes.
                 "%1 is a playlist or refers to other files, which this program does not open."));
    }
    // On failure avformat_open_input frees the context; the custom AVIOContext stays ours.
    AVFormatContext *raw = unopened.release();
    result = avformat_open_input(&raw, "", format, nullptr);
    if (result < 0) {
        FailRead(feed, name, result);
    }
    Opened context(raw);
    StreamOptions options(context->nb_streams);
    PrepareAnalysis(*context, options);
    result = avformat_find_stream_info(context.get(), options.Get());
    if (result < 0 || feed.overRead || feed.timedOut) {
        FailRead(feed, name, result);
    }
    return context;
}

}  // namespace

FileInfo ReadSource(ByteSource &source, const std::string &name, const Limits &limits,
                    ReadStats *stats) {
    SilenceLibraryOnce();
    if (source.Size() == 0) {
        // TRANSLATORS: %1 is a file's name, already in double quotes.
        Fail(Cause::Empty, name, text::TrNoop("%1 is empty."));
    }
    Feed feed{&source, &limits,
              {},      false,
              false,   std::chrono::steady_clock::now() + std::chrono::seconds(limits.maxSeconds),
              false};
    // The counts go out however the read ends, failures included.
    struct StatsOut {
        Feed &feed;
        ReadStats *out;
        ~StatsOut() {
            if (out) {
                *out = feed.stats;
            }
        }
    } statsOut{feed, stats};

    // Declared first so that it outlives the context that reads through it.
    const Io io = NewIo(feed);
    Opened context = Open(NewContext(io.get(), feed, limits), feed, name);
    return detail::Describe(*context, name);
}

}  // namespace media

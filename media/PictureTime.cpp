// How long a file's picture runs, apart from its other tracks: a subtitle cue or an audio track
// that runs on past the last picture makes the container's running time longer than the film.
#include "media/Demux.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <string_view>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace media::detail {
namespace {

// The reading of packet times near the end stops after this much, whatever it found.
constexpr std::int64_t kScanBytes = 8'000'000;
constexpr int kScanPackets = 20'000;
// How far before the end the scan starts: past the last picture in all but broken files.
constexpr std::int64_t kScanBackMicroseconds = 30'000'000;

std::optional<std::int64_t> StreamDuration(const AVStream &video) {
    if (video.duration == AV_NOPTS_VALUE || video.duration <= 0 || video.time_base.den <= 0) {
        return std::nullopt;
    }
    return av_rescale_q(video.duration, video.time_base, AV_TIME_BASE_Q);
}

// Matroska muxers write each track's length as a tag: "00:00:03.000000000".
std::optional<std::int64_t> DurationTag(const AVStream &video) {
    const AVDictionaryEntry *entry = av_dict_get(video.metadata, "DURATION", nullptr, 0);
    if (entry == nullptr || entry->value == nullptr) {
        return std::nullopt;
    }
    const std::string_view text = entry->value;
    const char *at = text.data();
    const char *end = text.data() + text.size();
    std::int64_t parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const auto [next, error] = std::from_chars(at, end, parts[i]);
        if (error != std::errc() || parts[i] < 0 || (i < 2 && (next == end || *next != ':'))) {
            return std::nullopt;
        }
        at = i < 2 ? next + 1 : next;
    }
    if (parts[0] > 1'000'000 || parts[1] > 59 || parts[2] > 59) {
        return std::nullopt;
    }
    std::int64_t micros = ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * 1'000'000;
    if (at != end) {
        if (*at != '.') {
            return std::nullopt;
        }
        std::int64_t scale = 100'000;
        for (++at; at != end; ++at) {
            if (*at < '0' || *at > '9') {
                return std::nullopt;
            }
            micros += (*at - '0') * scale;
            scale /= 10;
        }
    }
    return micros > 0 ? std::optional(micros) : std::nullopt;
}

struct PacketDeleter {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};

// The end of the last picture, from the packet times from a little before the end on.
std::optional<std::int64_t> LastPictureEnd(AVFormatContext &context, const AVStream &video) {
    const std::int64_t start = context.start_time == AV_NOPTS_VALUE ? 0 : context.start_time;
    const std::int64_t target =
        start + std::max<std::int64_t>(0, context.duration - kScanBackMicroseconds);
    if (av_seek_frame(&context, -1, target, AVSEEK_FLAG_BACKWARD) < 0) {
        return std::nullopt;
    }
    const std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!packet) {
        return std::nullopt;
    }
    const std::int64_t from = avio_tell(context.pb);
    std::optional<std::int64_t> last;
    for (int count = 0; count < kScanPackets && avio_tell(context.pb) - from < kScanBytes;
         ++count) {
        if (av_read_frame(&context, packet.get()) < 0) {
            break;
        }
        if (packet->stream_index == video.index && packet->pts != AV_NOPTS_VALUE) {
            const std::int64_t end = packet->pts + std::max<std::int64_t>(0, packet->duration);
            last = std::max(last.value_or(end), end);
        }
        av_packet_unref(packet.get());
    }
    if (!last) {
        return std::nullopt;
    }
    return av_rescale_q(*last, video.time_base, AV_TIME_BASE_Q) - start;
}

}  // namespace

std::optional<std::int64_t> PictureMicroseconds(AVFormatContext &context, const AVStream &video,
                                                bool matroska) {
    // Matroska has no duration of its own for a track: what the stream shows there is the
    // container's, copied.
    if (!matroska) {
        if (auto duration = StreamDuration(video)) {
            return duration;
        }
    } else if (auto tagged = DurationTag(video)) {
        return tagged;
    }
    return LastPictureEnd(context, video);
}

}  // namespace media::detail

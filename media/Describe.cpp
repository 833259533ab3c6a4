// What an opened file holds, as the program wants it: running time, the picture's shape, the
// audio and subtitle streams with their languages, chapters and the file's own title. Read from
// the headers and the stream analysis; nothing is decoded here.
#include "media/Demux.h"
#include "text/Translate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
}

namespace media::detail {
namespace {

// Another track may run past the picture by this much before the title is cut to the picture:
// audio commonly ends a few frames after the last picture.
constexpr std::int64_t kLongerTrackSlack = 500'000;

std::optional<std::int64_t> PositiveNumber(const char *text) {
    if (!text) {
        return std::nullopt;
    }
    const std::string_view view(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (error != std::errc() || end != view.data() + view.size() || value <= 0) {
        return std::nullopt;
    }
    return value;
}

// Matroska muxers write the measured bitrate as a statistics tag, "BPS" or "BPS-<language>".
std::optional<std::int64_t> StatisticsBitrate(const AVDictionary *tags) {
    if (const auto *entry = av_dict_get(tags, "BPS", nullptr, 0)) {
        if (auto value = PositiveNumber(entry->value)) {
            return value;
        }
    }
    const AVDictionaryEntry *entry = nullptr;
    while ((entry = av_dict_get(tags, "BPS-", entry, AV_DICT_IGNORE_SUFFIX))) {
        if (auto value = PositiveNumber(entry->value)) {
            return value;
        }
    }
    return std::nullopt;
}

AudioStream DescribeAudio(const AVStream &stream, bool matroska) {
    const AVCodecParameters &codec = *stream.codecpar;
    AudioStream audio;
    audio.codec = avcodec_get_name(codec.codec_id);
    if (codec.ch_layout.nb_channels > 0) {
        audio.channels = codec.ch_layout.nb_channels;
    }
    if (codec.bit_rate > 0) {
        audio.bitrate = codec.bit_rate;
    } else if (matroska) {
        audio.bitrate = StatisticsBitrate(stream.metadata);
    }
    if (!audio.bitrate && audio.channels && codec.sample_rate > 0) {
        // Uncompressed audio (DVD's LPCM) states no bitrate: it follows from its sample format.
        const int bits = av_get_bits_per_sample(codec.codec_id);
        if (bits > 0) {
            audio.bitrate = std::int64_t{bits} * codec.sample_rate * *audio.channels;
        }
    }
    return audio;
}
std::string Tag(const AVDictionary *tags, const char *key) {
    const AVDictionaryEntry *entry = av_dict_get(tags, key, nullptr, 0);
    return entry != nullptr && entry->value != nullptr ? entry->value : "";
}

AudioStream DescribeAudioStream(const AVStream &stream, bool matroska) {
    AudioStream audio = DescribeAudio(stream, matroska);
    audio.language = Tag(stream.metadata, "language");
    audio.isDefault = (stream.disposition & AV_DISPOSITION_DEFAULT) != 0;
    return audio;
}

SubtitleKind KindOf(AVCodecID codec) {
    switch (codec) {
        case AV_CODEC_ID_SUBRIP:
        case AV_CODEC_ID_SRT:
        case AV_CODEC_ID_TEXT:
        case AV_CODEC_ID_SSA:
        case AV_CODEC_ID_ASS:
        case AV_CODEC_ID_WEBVTT:
        case AV_CODEC_ID_MOV_TEXT:
            return SubtitleKind::Text;
        case AV_CODEC_ID_DVD_SUBTITLE:
        case AV_CODEC_ID_HDMV_PGS_SUBTITLE:
        case AV_CODEC_ID_DVB_SUBTITLE:
            return SubtitleKind::Picture;
        default:
            return SubtitleKind::Unknown;
    }
}

// A count a Matroska muxer wrote among a track's tags, under its name alone or with the tag's
// language after it ("NUMBER_OF_FRAMES-eng").
std::optional<std::int64_t> CountTag(const AVDictionary *tags, const char *key) {
    const AVDictionaryEntry *entry = av_dict_get(tags, key, nullptr, AV_DICT_IGNORE_SUFFIX);
    if (entry == nullptr || entry->value == nullptr) {
        return std::nullopt;
    }
    const std::string_view name = entry->key;
    const std::string_view value = entry->value;
    std::int64_t count = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
    const bool named = name.size() == std::strlen(key) || name[std::strlen(key)] == '-';
    if (!named || error != std::errc() || end != value.data() + value.size() || count < 0) {
        return std::nullopt;
    }
    return count;
}

SubtitleStream DescribeSubtitle(const AVStream &stream) {
    SubtitleStream subtitle;
    subtitle.kind = KindOf(stream.codecpar->codec_id);
    subtitle.codec = avcodec_get_name(stream.codecpar->codec_id);
    subtitle.language = Tag(stream.metadata, "language");
    subtitle.isDefault = (stream.disposition & AV_DISPOSITION_DEFAULT) != 0;
    subtitle.forced = (stream.disposition & AV_DISPOSITION_FORCED) != 0;
    subtitle.cues = CountTag(stream.metadata, "NUMBER_OF_FRAMES");
    subtitle.bytes = CountTag(stream.metadata, "NUMBER_OF_BYTES");
    subtitle.height =
        subtitle.kind == SubtitleKind::Picture ? std::max(stream.codecpar->height, 0) : 0;
    return subtitle;
}

// Clockwise quarter turns from the display matrix, as players turn the picture.
int Rotation(const AVStream &stream) {
    const std::uint8_t *matrix =
        av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (matrix == nullptr) {
        return 0;
    }
    // av_display_rotation_get gives the counter-clockwise angle.
    const double angle = -av_display_rotation_get(reinterpret_cast<const std::int32_t *>(matrix));
    if (!std::isfinite(angle)) {
        return 0;
    }
    const long quarters = std::lround(angle / 90);
    return static_cast<int>(((quarters % 4) + 4) % 4) * 90;
}

std::optional<Picture> DescribePicture(const AVStream &stream) {
    const AVCodecParameters &codec = *stream.codecpar;
    if (codec.width <= 0 || codec.height <= 0) {
        return std::nullopt;
    }
    Picture picture;
    picture.width = codec.width;
    picture.height = codec.height;
    // The container's pixel shape wins over the bitstream's, as players take it.
    AVRational sample = stream.sample_aspect_ratio;
    if (sample.num <= 0 || sample.den <= 0) {
        sample = codec.sample_aspect_ratio;
    }
    if (sample.num > 0 && sample.den > 0) {
        picture.sampleAspectNum = sample.num;
        picture.sampleAspectDen = sample.den;
    }
    picture.rotation = Rotation(stream);
    std::int64_t across = std::int64_t{picture.width} * picture.sampleAspectNum;
    std::int64_t down = std::int64_t{picture.height} * picture.sampleAspectDen;
    if (picture.rotation % 180 != 0) {
        std::swap(across, down);
    }
    const std::int64_t common = std::gcd(across, down);
    picture.displayAspectNum = static_cast<int>(across / common);
    picture.displayAspectDen = static_cast<int>(down / common);
    return picture;
}

std::int64_t Microseconds(std::int64_t time, AVRational base) {
    return av_rescale_q(time, base, AV_TIME_BASE_Q);
}

std::vector<Chapter> Chapters(const AVFormatContext &context) {
    std::vector<Chapter> chapters;
    for (unsigned i = 0; i < context.nb_chapters; ++i) {
        const AVChapter &chapter = *context.chapters[i];
        if (chapter.start == AV_NOPTS_VALUE || chapter.time_base.den <= 0) {
            continue;
        }
        Chapter read;
        read.startMicroseconds = Microseconds(chapter.start, chapter.time_base);
        read.endMicroseconds = chapter.end == AV_NOPTS_VALUE
                                   ? read.startMicroseconds
                                   : Microseconds(chapter.end, chapter.time_base);
        read.title = Tag(chapter.metadata, "title");
        chapters.push_back(std::move(read));
    }
    return chapters;
}

// The running time: the picture's when another track runs on well past it, else the
// container's, which also holds the last picture's own duration and the audio's tail.
void SetRunningTime(AVFormatContext &context, const AVStream *video, bool matroska,
                    FileInfo &info) {
    info.microseconds = context.duration;
    info.estimated = context.duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
    if (video == nullptr) {
        return;
    }
    const std::optional<std::int64_t> picture = PictureMicroseconds(context, *video, matroska);
    if (picture && *picture > 0 && context.duration - *picture > kLongerTrackSlack) {
        info.longerTrackMicroseconds = context.duration;
        info.microseconds = *picture;
    }
}

}  // namespace

FileInfo Describe(AVFormatContext &context, const std::string &name) {
    const bool matroska = NamesInclude(context.iformat->name, "matroska");
    FileInfo info;
    info.path = name;
    const AVStream *video = nullptr;
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVStream &stream = *context.streams[i];
        const AVMediaType type = stream.codecpar->codec_type;
        if (type == AVMEDIA_TYPE_AUDIO) {
            info.audio.push_back(DescribeAudioStream(stream, matroska));
        } else if (type == AVMEDIA_TYPE_SUBTITLE) {
            info.subtitles.push_back(DescribeSubtitle(stream));
        } else if (type == AVMEDIA_TYPE_VIDEO &&
                   !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC) && video == nullptr) {
            video = &stream;
        }
    }
    if (video != nullptr) {
        // The picture's rate: the average where the file states one, else the base.
        const AVRational rate = video->avg_frame_rate.num > 0 && video->avg_frame_rate.den > 0
                                    ? video->avg_frame_rate
                                    : video->r_frame_rate;
        if (rate.num > 0 && rate.den > 0) {
            info.frameRate = av_q2d(rate);
        }
        info.picture = DescribePicture(*video);
    } else if (info.audio.empty()) {
        Fail(Cause::NotMedia, name, text::TrNoop("%1 is not a media file this program can read."));
    }
    if (context.duration == AV_NOPTS_VALUE || context.duration <= 0) {
        // TRANSLATORS: %1 is a video file's name, already in double quotes.
        Fail(Cause::NoDuration, name, text::TrNoop("%1 does not say how long it runs."));
    }
    info.title = Tag(context.metadata, "title");
    info.chapters = Chapters(context);
    SetRunningTime(context, video, matroska, info);
    return info;
}

}  // namespace media::detail

/*
 * Encodes described clips in memory with FFmpeg: painted RGBA frames become FFV1 video, each tone
 * becomes a 16-bit PCM sine track, and a NUT container holds them. WriteVideoFile opens the
 * encoders and streams, writes the header, then sends each frame's picture and matching sound
 * through Drain, and finally flushes the encoders and writes the trailer. Muxing owns the FFmpeg
 * objects for the whole run. An empty vector means that the description was rejected or a step
 * failed.
 */
#include "tools/lib/VideoFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace tools {

void VideoPicture::Fill(std::array<uint8_t, 4> colour) { FillRect(0, 0, width, height, colour); }

// Clips the right and bottom edges to the picture; a rectangle that starts outside it draws
// nothing, since the loops never run.
void VideoPicture::FillRect(uint32_t x, uint32_t y, uint32_t w, uint32_t h, std::array<uint8_t, 4> colour) {
    const uint32_t right = std::min(width, x + w);
    const uint32_t bottom = std::min(height, y + h);
    for (uint32_t row = y; row < bottom; ++row) {
        for (uint32_t column = x; column < right; ++column) {
            std::memcpy(&rgba[(static_cast<size_t>(row) * width + column) * 4], colour.data(), 4);
        }
    }
}

// Frame numbers start at 1, as in the paint callback. At 30 frames per second, 0.5 seconds gives
// frame 16. Times before the start give 1 and times past the end give the last frame.
uint32_t VideoFrameAt(const VideoDescription& description, float seconds) {
    if (description.frameRateDiv == 0 || description.frames == 0) {
        return 1;
    }
    const double frame = std::floor(static_cast<double>(seconds) * description.frameRate / description.frameRateDiv);
    return static_cast<uint32_t>(std::clamp(frame + 1.0, 1.0, static_cast<double>(description.frames)));
}

namespace {

constexpr size_t kIoBufferSize = 64 * 1024;

// The AVIO write callback: opaque is the output vector, and returning size reports that the whole
// buffer was taken.
int WriteToVector(void* opaque, uint8_t* buffer, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(opaque);
    out->insert(out->end(), buffer, buffer + size);
    return size;
}

// Everything one write needs, freed in one place.
struct Muxing {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* videoEncoder = nullptr;
    std::vector<AVCodecContext*> soundEncoders;
    SwsContext* converter = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;

    // Runs on every return, so it has to cope with a half-built state; the FFmpeg free functions
    // used without a check accept null. The I/O buffer is freed through io->buffer, because
    // avio_context_free leaves it alone and the library may have replaced the one first allocated.
    ~Muxing() {
        for (AVCodecContext*& encoder : soundEncoders) {
            avcodec_free_context(&encoder);
        }
        avcodec_free_context(&videoEncoder);
        sws_freeContext(converter);
        av_frame_free(&picture);
        av_frame_free(&sound);
        av_packet_free(&packet);
        if (format != nullptr) {
            avformat_free_context(format);
        }
        if (io != nullptr) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
};

// Moves all finished packets from one encoder to the container. It has to run after each frame
// sent, so that the encoder can accept the next one.
bool Drain(Muxing& muxing, AVCodecContext* encoder, AVStream* stream) {
    for (;;) {
        const int received = avcodec_receive_packet(encoder, muxing.packet);
        // EAGAIN means the encoder wants more input, EOF that it has been flushed completely; both
        // are a normal end.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return true;
        }
        if (received < 0) {
            return false;
        }
        // The encoder counts in its own time base, while avformat_write_header may have given the
        // stream another.
        av_packet_rescale_ts(muxing.packet, encoder->time_base, stream->time_base);
        muxing.packet->stream_index = stream->index;
        // This call takes over the packet's data and leaves the packet blank, so the same one
        // serves the next round.
        if (av_interleaved_write_frame(muxing.format, muxing.packet) < 0) {
            return false;
        }
    }
}

// The outer loop runs over the preferences, so their order wins over the order in which the codec
// lists its formats. A codec without a list gives AV_PIX_FMT_NONE, which the caller treats as
// failure.
AVPixelFormat ChooseRgbFormat(const AVCodec* codec) {
    const AVPixelFormat preferred[] = {AV_PIX_FMT_0RGB32, AV_PIX_FMT_RGB32, AV_PIX_FMT_BGR0, AV_PIX_FMT_RGB24};
    for (AVPixelFormat format : preferred) {
        for (const AVPixelFormat* offered = codec->pix_fmts; offered != nullptr && *offered != AV_PIX_FMT_NONE;
             ++offered) {
            if (*offered == format) {
                return format;
            }
        }
    }
    return AV_PIX_FMT_NONE;
}

// Counts samples from the start of the clip, rounded down. Taking each frame's share as a
// difference of two totals keeps sound and picture from drifting apart: at 48000 Hz and 30000/1001
// frames per second the totals are 1601 and 3203, so the first frame gets 1601 samples and the
// second 1602.
uint64_t SoundSamplesUntil(const VideoDescription& description, uint64_t frames) {
    return frames * description.sampleRate * description.frameRateDiv / description.frameRate;
}

}  // namespace

std::vector<uint8_t> WriteVideoFile(const VideoDescription& description) {
    std::vector<uint8_t> file;
    // The rates end up as divisors and time bases, so zero is refused before anything is
    // allocated.
    if (description.width == 0 || description.height == 0 || description.frames == 0 ||
        description.frameRate == 0 || description.frameRateDiv == 0 || description.sampleRate == 0 ||
        (description.channels != 1 && description.channels != 2)) {
        return {};
    }
    // Declared after file, so it is destroyed first and the vector outlives the I/O context that
    // points to it.
    Muxing muxing;
    const AVOutputFormat* container = av_guess_format("nut", nullptr, nullptr);
    const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    const AVCodec* soundCodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (container == nullptr || videoCodec == nullptr || soundCodec == nullptr ||
        avformat_alloc_output_context2(&muxing.format, container, nullptr, nullptr) < 0) {
        return {};
    }
    // No version strings: the same description always gives the same bytes.
    muxing.format->flags |= AVFMT_FLAG_BITEXACT;
    auto* ioBuffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    // The 1 opens the context for writing. There is no seek callback, so the output can only grow
    // forwards. Once this succeeds the buffer belongs to the context; until then it has to be
    // freed by hand.
    muxing.io = avio_alloc_context(ioBuffer, kIoBufferSize, 1, &file, nullptr, WriteToVector, nullptr);
    if (muxing.io == nullptr) {
        av_free(ioBuffer);
        return {};
    }
    muxing.format->pb = muxing.io;

    const AVPixelFormat pixelFormat = ChooseRgbFormat(videoCodec);
    muxing.videoEncoder = avcodec_alloc_context3(videoCodec);
    if (pixelFormat == AV_PIX_FMT_NONE || muxing.videoEncoder == nullptr) {
        return {};
    }
    AVCodecContext* video = muxing.videoEncoder;
    video->width = static_cast<int>(description.width);
    video->height = static_cast<int>(description.height);
    video->pix_fmt = pixelFormat;
    // One tick lasts one frame, which is why the frame index can serve directly as the timestamp
    // below.
    video->time_base = AVRational{static_cast<int>(description.frameRateDiv), static_cast<int>(description.frameRate)};
    video->framerate = AVRational{static_cast<int>(description.frameRate), static_cast<int>(description.frameRateDiv)};
    video->thread_count = 1;
    video->flags |= AV_CODEC_FLAG_BITEXACT;
    // Containers with this flag keep the codec's setup data in their header, and the encoder has
    // to know that before it is opened.
    if (muxing.format->oformat->flags & AVFMT_GLOBALHEADER) {
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (avcodec_open2(video, videoCodec, nullptr) < 0) {
        return {};
    }
    AVStream* videoStream = avformat_new_stream(muxing.format, nullptr);
    // The parameters are copied after opening, when the encoder has filled in its setup data, and
    // before the header is written from them.
    if (videoStream == nullptr || avcodec_parameters_from_context(videoStream->codecpar, video) < 0) {
        return {};
    }
    videoStream->time_base = video->time_base;
    videoStream->avg_frame_rate = video->framerate;

    std::vector<AVStream*> soundStreams;
    for (size_t track = 0; track < description.tones.size(); ++track) {
        AVCodecContext* sound = avcodec_alloc_context3(soundCodec);
        if (sound == nullptr) {
            return {};
        }
        // Handed to muxing at once, so that the returns below free it.
        muxing.soundEncoders.push_back(sound);
        sound->sample_fmt = AV_SAMPLE_FMT_S16;
        sound->sample_rate = static_cast<int>(description.sampleRate);
        av_channel_layout_default(&sound->ch_layout, static_cast<int>(description.channels));
        sound->time_base = AVRational{1, static_cast<int>(description.sampleRate)};
        sound->flags |= AV_CODEC_FLAG_BITEXACT;
        if (avcodec_open2(sound, soundCodec, nullptr) < 0) {
            return {};
        }
        AVStream* stream = avformat_new_stream(muxing.format, nullptr);
        if (stream == nullptr || avcodec_parameters_from_context(stream->codecpar, sound) < 0) {
            return {};
        }
        stream->time_base = sound->time_base;
        soundStreams.push_back(stream);
    }
    // All streams have to exist by now, and the packets can only follow the header.
    if (avformat_write_header(muxing.format, nullptr) < 0) {
        return {};
    }

    muxing.picture = av_frame_alloc();
    muxing.sound = av_frame_alloc();
    muxing.packet = av_packet_alloc();
    if (muxing.picture == nullptr || muxing.sound == nullptr || muxing.packet == nullptr) {
        return {};
    }
    muxing.picture->format = pixelFormat;
    muxing.picture->width = video->width;
    muxing.picture->height = video->height;
    // Allocates from the format and size just set, so those assignments come first.
    if (av_frame_get_buffer(muxing.picture, 0) < 0) {
        return {};
    }
    // Source and target have the same size, so this converts only the pixel format.
    muxing.converter = sws_getContext(video->width, video->height, AV_PIX_FMT_RGBA, video->width, video->height,
                                      pixelFormat, SWS_POINT, nullptr, nullptr, nullptr);
    if (muxing.converter == nullptr) {
        return {};
    }

    VideoPicture canvas;
    canvas.width = description.width;
    canvas.height = description.height;
    std::vector<int16_t> samples;
    for (uint32_t frameIndex = 0; frameIndex < description.frames; ++frameIndex) {
        // Every frame starts as opaque black, so nothing a callback painted earlier carries over.
        canvas.rgba.assign(static_cast<size_t>(canvas.width) * canvas.height * 4, 0);
        for (size_t pixel = 3; pixel < canvas.rgba.size(); pixel += 4) {
            canvas.rgba[pixel] = 255;
        }
        if (description.paint) {
            description.paint(frameIndex + 1, canvas);
        }
        // The encoder may still hold a reference to the last picture; this gives the frame a
        // buffer of its own before it is overwritten.
        if (av_frame_make_writable(muxing.picture) < 0) {
            return {};
        }
        const uint8_t* sourcePlanes[1] = {canvas.rgba.data()};
        const int sourceStrides[1] = {static_cast<int>(canvas.width * 4)};
        sws_scale(muxing.converter, sourcePlanes, sourceStrides, 0, video->height, muxing.picture->data,
                  muxing.picture->linesize);
        muxing.picture->pts = frameIndex;
        if (avcodec_send_frame(video, muxing.picture) < 0 || !Drain(muxing, video, videoStream)) {
            return {};
        }

        // Each track's sound for this frame's span.
        const uint64_t first = SoundSamplesUntil(description, frameIndex);
        const uint64_t last = SoundSamplesUntil(description, frameIndex + 1ull);
        const int count = static_cast<int>(last - first);
        // With a very low sample rate a frame's span can hold no samples, and then no sound is
        // sent for it.
        for (size_t track = 0; track < soundStreams.size() && count > 0; ++track) {
            AVCodecContext* sound = muxing.soundEncoders[track];
            // Drops the previous buffer, which the encoder may still reference. It also clears the
            // frame's settings, so they are all set again.
            av_frame_unref(muxing.sound);
            muxing.sound->format = AV_SAMPLE_FMT_S16;
            muxing.sound->sample_rate = sound->sample_rate;
            muxing.sound->nb_samples = count;
            if (av_channel_layout_copy(&muxing.sound->ch_layout, &sound->ch_layout) < 0 ||
                av_frame_get_buffer(muxing.sound, 0) < 0) {
                return {};
            }
            auto* out = reinterpret_cast<int16_t*>(muxing.sound->data[0]);
            const double tone = description.tones[track];
            // The clamp keeps the peak at 32767 or less, so the cast to int16_t cannot overflow;
            // 0.4 peaks near 13107.
            const double amplitude = std::clamp(description.toneAmplitude, 0.0f, 1.0f) * 32767.0;
            for (int index = 0; index < count; ++index) {
                // Time is counted from the start of the clip, not of the frame, so the sine runs
                // on without a jump at frame borders.
                const double time = static_cast<double>(first + static_cast<uint64_t>(index)) / description.sampleRate;
                const auto value =
                    static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * 3.14159265358979323846 * tone * time)));
                for (uint32_t channel = 0; channel < description.channels; ++channel) {
                    out[static_cast<size_t>(index) * description.channels + channel] = value;
                }
            }
            // The sound time base is one sample, so the first sample's index is the timestamp.
            muxing.sound->pts = static_cast<int64_t>(first);
            if (avcodec_send_frame(sound, muxing.sound) < 0 || !Drain(muxing, sound, soundStreams[track])) {
                return {};
            }
        }
    }
    // A null frame tells the encoder that no more input comes; Drain then collects what it held
    // back. This has to happen before the trailer.
    avcodec_send_frame(video, nullptr);
    if (!Drain(muxing, video, videoStream)) {
        return {};
    }
    for (size_t track = 0; track < soundStreams.size(); ++track) {
        avcodec_send_frame(muxing.soundEncoders[track], nullptr);
        if (!Drain(muxing, muxing.soundEncoders[track], soundStreams[track])) {
            return {};
        }
    }
    if (av_write_trailer(muxing.format) < 0) {
        return {};
    }
    // Pushes what is left in the I/O buffer into file before it is returned; the destructor does
    // not flush.
    avio_flush(muxing.io);
    return file;
}

// Wraps the tone in a small 8 by 8 video at 30 frames per second. The length is rounded to whole
// frames, with one as the minimum: 1.5 seconds gives 45 frames, 0.01 seconds gives 1.
std::vector<uint8_t> WriteToneStreamFile(float toneHz, float seconds, float amplitude) {
    VideoDescription description;
    description.width = 8;
    description.height = 8;
    description.frameRate = 30;
    description.frameRateDiv = 1;
    description.frames = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(seconds * 30.0f)));
    description.tones = {toneHz};
    description.toneAmplitude = amplitude;
    return WriteVideoFile(description);
}

// ---- The demo disc's videos --------------------------------------------------------------------------------

namespace {

// A slate: a background colour with a bar that sweeps across, so that moving frames are easy to see.
VideoDescription Slate(std::array<uint8_t, 4> background, std::array<uint8_t, 4> bar, uint32_t frames, float tone) {
    VideoDescription description;
    description.width = 320;
    description.height = 240;
    description.frameRate = 30;
    description.frames = frames;
    description.tones = {tone};
    description.toneAmplitude = 0.4f;
    // Captures by value, because the callback runs after Slate has returned.
    description.paint = [background, bar, frames](uint32_t frame, VideoPicture& picture) {
        picture.Fill(background);
        // Moves the 32-pixel bar from the left edge to the right one: with 60 frames and a width
        // of 320, frame 1 gives x = 0 and frame 60 gives 288. The max avoids a division by zero
        // for a single frame.
        const uint32_t x = (frame - 1) * (picture.width - 32) / std::max<uint32_t>(1, frames - 1);
        picture.FillRect(x, picture.height / 2 - 16, 32, 32, bar);
    };
    return description;
}

}  // namespace

// Pairs disc paths with descriptions and encodes nothing itself. Each slate has its own background
// and tone, so the videos can be told apart by eye and ear.
std::vector<DemoVideo> MakeDemoVideos() {
    std::vector<DemoVideo> videos;
    videos.push_back({"FMV/ntsc/splash/kodar.bik", Slate({20, 40, 120, 255}, {255, 255, 255, 255}, 60, 440.0f)});
    videos.push_back({"FMV/ntsc/cutscene/prologue.bik", Slate({90, 20, 20, 255}, {255, 220, 0, 255}, 60, 330.0f)});
    videos.push_back({"FMV/ntsc/attract/attract.bik", Slate({10, 80, 30, 255}, {255, 255, 255, 255}, 90, 550.0f)});
    // The name comes from DemoLevelOpeningVideoName instead of a literal, so this path follows
    // whatever that function returns.
    videos.push_back({std::string("FMV/ntsc/cutscene/") + DemoLevelOpeningVideoName() + ".bik",
                      Slate({200, 0, 160, 255}, {0, 255, 255, 255}, 60, 660.0f)});
    return videos;
}

}  // namespace tools

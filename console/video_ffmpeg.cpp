// The video kit's FFmpeg back end. Disc data is outside input: the demuxer reads only the video's
// region of its disc file through a custom I/O context, and only the demuxers and decoders named in
// the whitelists below are ever tried (the kit's own format, and the tools' container: NUT holding
// FFV1 pictures and 16-bit PCM sound). Frame sizes, rates and counts are checked before use; the
// exact frame count is counted from the video packets at open.
//
// Picture and sound are decoded on the thread that steps the video (the main thread); only opens may
// run elsewhere. The sound goes to a 16-bit PCM voice of the console's sound library, resampled to its
// 32 kHz stereo output, in step with the frames: each DoFrame queues the sound up to its frame's end.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "console/audio.h"
#include "console/os.h"
#include "console/video.h"

namespace console::video {
namespace {

// Exactly these demuxers and decoders: the kit's format, and the container the tools write.
constexpr const char* kDemuxerWhitelist = "bink,nut";
constexpr const char* kCodecWhitelist = "binkvideo,binkaudio_rdft,binkaudio_dct,ffv1,pcm_s16le";
constexpr const char* kAllowedDemuxers[] = {"bink", "nut"};
constexpr const char* kAllowedCodecs[] = {"binkvideo", "binkaudio_rdft", "binkaudio_dct", "ffv1", "pcm_s16le"};

// The tools' container begins with this text; a sound bank entry puts the 4-byte "BIK" tag before it.
constexpr char kContainerMagic[] = "nut/multimedia container";
constexpr uint32_t kBankTagSize = 4;

constexpr int kIoBufferSize = 32 * 1024;
// Read-ahead bounds: video packets waiting while the sound is sought, and decoded sound not yet queued.
constexpr size_t kMaxPendingVideoPackets = 256;
constexpr size_t kMaxBufferedSoundFrames = audio::kOutputRate * 10;
// Frame rates outside this range are refused (frames per second).
constexpr double kMinFramesPerSecond = 0.01;
constexpr double kMaxFramesPerSecond = 1000.0;
constexpr uint32_t kVoicePriority = audio::kPriorityHighest;

std::mutex g_statisticsLock;
Statistics g_statistics;
std::atomic<uint32_t> g_nextSoundTrack{0};
thread_local std::string t_lastError;

void SetError(const char* text) { t_lastError = text; }

template <typename T>
void Count(T Statistics::*field, T amount = 1) {
    std::lock_guard<std::mutex> guard(g_statisticsLock);
    g_statistics.*field += amount;
}

bool IsAllowed(const char* name, const char* const* list, size_t count) {
    if (name == nullptr) {
        return false;
    }
    for (size_t index = 0; index < count; ++index) {
        if (std::strcmp(name, list[index]) == 0) {
            return true;
        }
    }
    return false;
}

// ---- The video's region of its disc file ------------------------------------------------------------

struct Region {
    disc::FileInfo file;
    uint32_t base = 0;
    uint32_t size = 0;
    uint32_t position = 0;
};

int ReadRegion(void* opaque, uint8_t* buffer, int bufferSize) {
    auto* region = static_cast<Region*>(opaque);
    if (bufferSize <= 0) {
        return AVERROR(EINVAL);
    }
    if (region->position >= region->size) {
        return AVERROR_EOF;
    }
    const uint32_t wanted = std::min<uint32_t>(static_cast<uint32_t>(bufferSize), region->size - region->position);
    const int32_t got = disc::ReadDirect(region->file, buffer, static_cast<int32_t>(wanted),
                                         region->base + region->position);
    if (got < 0) {
        return AVERROR(EIO);
    }
    if (got == 0) {
        return AVERROR_EOF;
    }
    region->position += static_cast<uint32_t>(got);
    return got;
}

int64_t SeekRegion(void* opaque, int64_t offset, int whence) {
    auto* region = static_cast<Region*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) {
        return region->size;
    }
    int64_t target = 0;
    switch (whence) {
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = static_cast<int64_t>(region->position) + offset;
            break;
        case SEEK_END:
            target = static_cast<int64_t>(region->size) + offset;
            break;
        default:
            return AVERROR(EINVAL);
    }
    if (target < 0 || target > static_cast<int64_t>(region->size)) {
        return AVERROR(EINVAL);
    }
    region->position = static_cast<uint32_t>(target);
    return target;
}

// ---- One demuxer over a region --------------------------------------------------------------------------

struct Demuxer {
    Region region;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;

    Demuxer() = default;
    Demuxer(const Demuxer&) = delete;
    Demuxer& operator=(const Demuxer&) = delete;
    ~Demuxer() { Close(); }

    bool Open(const Region& source) {
        Close();
        region = source;
        region.position = 0;
        auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
        if (buffer == nullptr) {
            SetError("out of memory");
            return false;
        }
        io = avio_alloc_context(buffer, kIoBufferSize, 0, &region, ReadRegion, nullptr, SeekRegion);
        if (io == nullptr) {
            av_free(buffer);
            SetError("out of memory");
            return false;
        }
        format = avformat_alloc_context();
        if (format == nullptr) {
            SetError("out of memory");
            return false;
        }
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "format_whitelist", kDemuxerWhitelist, 0);
        av_dict_set(&options, "codec_whitelist", kCodecWhitelist, 0);
        const int opened = avformat_open_input(&format, nullptr, nullptr, &options);
        av_dict_free(&options);
        if (opened < 0) {
            format = nullptr;  // freed by the failed open; the I/O context is ours
            SetError("not a video the kit can open");
            return false;
        }
        const size_t demuxerCount = sizeof(kAllowedDemuxers) / sizeof(kAllowedDemuxers[0]);
        if (format->iformat == nullptr || !IsAllowed(format->iformat->name, kAllowedDemuxers, demuxerCount)) {
            SetError("container not allowed");
            return false;
        }
        if (avformat_find_stream_info(format, nullptr) < 0) {
            SetError("unreadable stream information");
            return false;
        }
        return true;
    }

    void Close() {
        if (format != nullptr) {
            avformat_close_input(&format);
        }
        if (io != nullptr) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
};

bool IsCodecAllowed(const AVCodecParameters* parameters) {
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    const size_t codecCount = sizeof(kAllowedCodecs) / sizeof(kAllowedCodecs[0]);
    return codec != nullptr && IsAllowed(codec->name, kAllowedCodecs, codecCount);
}

AVCodecContext* OpenDecoder(const AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) {
        return nullptr;
    }
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    if (decoder == nullptr) {
        return nullptr;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "codec_whitelist", kCodecWhitelist, 0);
    // One thread: the same video decodes to the same pictures on every run.
    av_dict_set(&options, "threads", "1", 0);
    if (avcodec_parameters_to_context(decoder, stream->codecpar) < 0 || avcodec_open2(decoder, codec, &options) < 0) {
        av_dict_free(&options);
        avcodec_free_context(&decoder);
        return nullptr;
    }
    av_dict_free(&options);
    return decoder;
}

// ---- An open video ---------------------------------------------------------------------------------------

class Video final : public BINK {
public:
    Region source;
    bool ownsFile = false;
    Demuxer demuxer;
    int videoStream = -1;
    int audioStream = -1;
    // Opened for its sound alone: picture packets are dropped as they are read, nothing is decoded or
    // scaled for them.
    bool soundOnly = false;
    AVCodecContext* videoDecoder = nullptr;
    AVCodecContext* audioDecoder = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    bool resamplerFailed = false;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::deque<AVPacket*> pendingVideo;
    bool demuxEnded = false;
    bool videoFlushed = false;

    std::vector<uint8_t> picture;
    bool havePicture = false;
    uint32_t decodedFrame = 0;  // frames decoded since the demuxer (re)started

    // Sound at 32 kHz stereo, interleaved; soundRead frames of it are used up. soundPosition counts the
    // frames taken (queued or dropped) since the start of the video's current pass.
    std::vector<int16_t> sound;
    size_t soundRead = 0;
    uint64_t soundPosition = 0;
    uint64_t dropSoundUntil = 0;

    audio::Voice* voice = nullptr;
    int32_t volume = kFullVolume;

    // The video's clock: the OS time (not the 32-bit tick, which wraps after 70.7 s) at which it started,
    // and the frames advanced since. A video of any length, or a stream looping for ever, stays in step.
    uint64_t clockStartTime = 0;
    uint64_t clockFrames = 0;

    ~Video() override { Release(); }

    void Release() {
        FreeVoice();
        FreeDecoders();
        sws_freeContext(scaler);
        scaler = nullptr;
        swr_free(&resampler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        demuxer.Close();
        if (ownsFile) {
            disc::Close(&source.file);
            ownsFile = false;
        }
    }

    // The queued video packets and both decoders: what a restart from the first frame makes again.
    void FreeDecoders() {
        for (AVPacket*& pending : pendingVideo) {
            av_packet_free(&pending);
        }
        pendingVideo.clear();
        if (videoDecoder != nullptr) {
            avcodec_free_context(&videoDecoder);
        }
        if (audioDecoder != nullptr) {
            avcodec_free_context(&audioDecoder);
        }
    }

    void FreeVoice() {
        if (voice != nullptr) {
            audio::MixReleaseChannel(voice);
            audio::FreeVoice(voice);
            voice = nullptr;
        }
    }

    static void OnVoiceDropped(audio::Voice* /*dropped*/, uintptr_t context) {
        reinterpret_cast<Video*>(context)->voice = nullptr;
    }

    // frames x perSecond x FrameRateDiv / FrameRate without overflow: the rate's two terms come from the
    // file and may each be up to 2^31.
    uint64_t ScaleByFrameTime(uint64_t frames, uint64_t perSecond) const {
        const unsigned __int128 scaled = static_cast<unsigned __int128>(frames) * perSecond * FrameRateDiv / FrameRate;
        return scaled > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(scaled);
    }
    uint64_t TicksForFrames(uint64_t frames) const { return ScaleByFrameTime(frames, os::kTicksPerSecond); }
    // Sound frames (32 kHz) from the start of the pass to the end of frame number frameNumber.
    uint64_t SoundUntilEndOf(uint64_t frameNumber) const { return ScaleByFrameTime(frameNumber, audio::kOutputRate); }
    uint64_t ElapsedTicks() const {
        const uint64_t now = os::GetTime();
        return now > clockStartTime ? now - clockStartTime : 0;  // a test's time source may start lower
    }
    void RestartClock() {
        clockStartTime = os::GetTime();
        clockFrames = 0;
    }

    // Starts (or restarts) demuxing and decoding from the first frame.
    bool StartDecoding() {
        FreeDecoders();
        swr_free(&resampler);
        resamplerFailed = false;
        demuxEnded = false;
        videoFlushed = false;
        decodedFrame = 0;
        sound.clear();
        soundRead = 0;
        soundPosition = 0;
        dropSoundUntil = 0;
        if (!demuxer.Open(source)) {
            return false;
        }
        if (videoStream >= static_cast<int>(demuxer.format->nb_streams) ||
            (audioStream >= 0 && audioStream >= static_cast<int>(demuxer.format->nb_streams))) {
            SetError("streams changed");
            return false;
        }
        if (soundOnly) {
            if (audioStream >= 0) {
                audioDecoder = OpenDecoder(demuxer.format->streams[audioStream]);
            }
            return true;
        }
        videoDecoder = OpenDecoder(demuxer.format->streams[videoStream]);
        if (videoDecoder == nullptr) {
            SetError("no picture decoder");
            return false;
        }
        if (audioStream >= 0) {
            // A sound track that will not decode leaves the video silent.
            audioDecoder = OpenDecoder(demuxer.format->streams[audioStream]);
        }
        return true;
    }

    void DecodeSound(AVPacket* soundPacket) {
        if (audioDecoder == nullptr || avcodec_send_packet(audioDecoder, soundPacket) < 0) {
            return;
        }
        while (avcodec_receive_frame(audioDecoder, frame) == 0) {
            AppendSound(frame);
            av_frame_unref(frame);
        }
    }

    void AppendSound(AVFrame* decoded) {
        if (resampler == nullptr && !resamplerFailed) {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (decoded->sample_rate <= 0 || decoded->ch_layout.nb_channels <= 0 ||
                swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, audio::kOutputRate, &decoded->ch_layout,
                                    static_cast<AVSampleFormat>(decoded->format), decoded->sample_rate, 0,
                                    nullptr) < 0 ||
                swr_init(resampler) < 0) {
                swr_free(&resampler);
                resamplerFailed = true;
            }
        }
        if (resampler == nullptr || decoded->nb_samples <= 0) {
            return;
        }
        const size_t buffered = (sound.size() / 2) - soundRead;
        if (buffered > kMaxBufferedSoundFrames) {
            return;  // far ahead of the pictures: a malformed file; the surplus is not kept
        }
        if (soundRead > 0 && soundRead * 2 >= sound.size() / 2) {
            sound.erase(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(soundRead * 2));
            soundRead = 0;
        }
        const int room = swr_get_out_samples(resampler, decoded->nb_samples);
        if (room <= 0) {
            return;
        }
        const size_t oldSize = sound.size();
        sound.resize(oldSize + static_cast<size_t>(room) * 2);
        uint8_t* output = reinterpret_cast<uint8_t*>(sound.data() + oldSize);
        const int converted = swr_convert(resampler, &output, room,
                                          const_cast<const uint8_t**>(decoded->extended_data), decoded->nb_samples);
        sound.resize(oldSize + static_cast<size_t>(std::max(converted, 0)) * 2);
    }

    // Reads one packet from the demuxer: a picture packet is returned, a sound packet decoded. Null at
    // the end of the data (or on a read error, which ends it too).
    AVPacket* ReadPacket(bool* gotPicture) {
        *gotPicture = false;
        if (demuxEnded) {
            return nullptr;
        }
        if (av_read_frame(demuxer.format, packet) < 0) {
            demuxEnded = true;
            if (audioDecoder != nullptr) {
                DecodeSound(nullptr);
            }
            return nullptr;
        }
        if (packet->stream_index == videoStream && !soundOnly) {
            AVPacket* picturePacket = av_packet_alloc();
            if (picturePacket != nullptr) {
                av_packet_move_ref(picturePacket, packet);
                *gotPicture = true;
                return picturePacket;
            }
        } else if (packet->stream_index == audioStream) {
            DecodeSound(packet);
        }
        av_packet_unref(packet);
        return nullptr;
    }

    AVPacket* NextPicturePacket() {
        if (!pendingVideo.empty()) {
            AVPacket* next = pendingVideo.front();
            pendingVideo.pop_front();
            return next;
        }
        while (!demuxEnded) {
            bool gotPicture = false;
            AVPacket* next = ReadPacket(&gotPicture);
            if (gotPicture) {
                return next;
            }
        }
        return nullptr;
    }

    // Decodes the next picture into frame; false at the end of the pictures.
    bool DecodeNextPicture() {
        for (;;) {
            const int received = avcodec_receive_frame(videoDecoder, frame);
            if (received == 0) {
                ++decodedFrame;
                return true;
            }
            if (received != AVERROR(EAGAIN)) {
                return false;
            }
            AVPacket* next = NextPicturePacket();
            if (next == nullptr) {
                if (videoFlushed) {
                    return false;
                }
                videoFlushed = true;
                avcodec_send_packet(videoDecoder, nullptr);
                continue;
            }
            // A packet the decoder refuses is skipped; the next one is tried.
            avcodec_send_packet(videoDecoder, next);
            av_packet_free(&next);
        }
    }

    bool ConvertPicture() {
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                      static_cast<int>(Width), static_cast<int>(Height), AV_PIX_FMT_RGBA, SWS_POINT,
                                      nullptr, nullptr, nullptr);
        if (scaler == nullptr || frame->width <= 0 || frame->height <= 0) {
            return false;
        }
        picture.resize(static_cast<size_t>(Width) * Height * 4);
        uint8_t* planes[4] = {picture.data(), nullptr, nullptr, nullptr};
        int strides[4] = {static_cast<int>(Width * 4), 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        havePicture = true;
        return true;
    }

    void EnsureVoice() {
        if (voice != nullptr || audioDecoder == nullptr || !audio::IsInitialised()) {
            return;
        }
        voice = audio::AcquireVoice(kVoicePriority, OnVoiceDropped, reinterpret_cast<uintptr_t>(this));
        if (voice == nullptr) {
            return;
        }
        if (!audio::SetVoicePcmQueue(voice, 2)) {
            audio::FreeVoice(voice);
            voice = nullptr;
            return;
        }
        audio::SetVoiceSrcRatio(voice, 1.0f);
        audio::MixInitChannel(voice, 0, InputLevel(), audio::kLevelOff, audio::kLevelOff, audio::kLevelOff, 64, 127, 0);
        audio::SetVoiceState(voice, Paused != 0 ? audio::kVoiceStopped : audio::kVoiceRunning);
        audio::MixUpdateSettings();
    }

    int32_t InputLevel() const {
        if (volume <= 0) {
            return audio::kLevelOff;
        }
        const double decibels = 20.0 * std::log10(static_cast<double>(volume) / kFullVolume);
        return std::max(audio::kLevelOff, static_cast<int32_t>(std::lround(decibels * 10.0)));
    }

    // Queues the sound up to the end of the current frame.
    void QueueSound() {
        if (audioDecoder == nullptr) {
            return;
        }
        const uint64_t target = SoundUntilEndOf(FrameNum);
        while (soundPosition + ((sound.size() / 2) - soundRead) < target && !demuxEnded &&
               pendingVideo.size() < kMaxPendingVideoPackets) {
            bool gotPicture = false;
            AVPacket* ahead = ReadPacket(&gotPicture);
            if (gotPicture) {
                pendingVideo.push_back(ahead);
            }
        }
        EnsureVoice();
        size_t available = (sound.size() / 2) - soundRead;
        // Sound before a Goto's frame is dropped.
        if (soundPosition < dropSoundUntil) {
            const size_t dropped = static_cast<size_t>(std::min<uint64_t>(dropSoundUntil - soundPosition, available));
            soundRead += dropped;
            soundPosition += dropped;
            available -= dropped;
        }
        if (soundPosition >= target || available == 0) {
            return;
        }
        const uint32_t wanted = static_cast<uint32_t>(std::min<uint64_t>(target - soundPosition, available));
        uint32_t taken = wanted;
        if (voice != nullptr) {
            taken = audio::QueueVoicePcm(voice, sound.data() + soundRead * 2, wanted);
        }
        soundRead += taken;
        soundPosition += taken;
        Count(&Statistics::samplesQueued, static_cast<uint64_t>(taken));
    }
};

Video* AsVideo(BINK* handle) { return static_cast<Video*>(handle); }

// Fills the video's fields from the demuxer's streams, counting the frames. False (with the error
// set) for anything the kit refuses.
bool Describe(Video& video) {
    Demuxer counter;
    if (!counter.Open(video.source)) {
        return false;
    }
    const int videoStream = av_find_best_stream(counter.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoStream < 0) {
        SetError("no pictures");
        return false;
    }
    const AVStream* stream = counter.format->streams[videoStream];
    if (!IsCodecAllowed(stream->codecpar)) {
        SetError("picture codec not allowed");
        return false;
    }
    const int width = stream->codecpar->width;
    const int height = stream->codecpar->height;
    if (width <= 0 || height <= 0 || static_cast<uint32_t>(width) > kMaxFrameWidth ||
        static_cast<uint32_t>(height) > kMaxFrameHeight) {
        SetError("frame size out of range");
        return false;
    }
    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) {
        rate = stream->r_frame_rate;
    }
    if (rate.num <= 0 || rate.den <= 0) {
        SetError("no frame rate");
        return false;
    }
    const double framesPerSecond = static_cast<double>(rate.num) / rate.den;
    if (framesPerSecond < kMinFramesPerSecond || framesPerSecond > kMaxFramesPerSecond) {
        SetError("frame rate out of range");
        return false;
    }

    // The sound track asked for: the n-th sound stream, else the first one.
    int audioStream = -1;
    const uint32_t wantedTrack = g_nextSoundTrack.load();
    uint32_t soundIndex = 0;
    for (unsigned index = 0; index < counter.format->nb_streams; ++index) {
        const AVCodecParameters* parameters = counter.format->streams[index]->codecpar;
        if (parameters->codec_type != AVMEDIA_TYPE_AUDIO || !IsCodecAllowed(parameters)) {
            continue;
        }
        if (audioStream < 0 || soundIndex == wantedTrack) {
            audioStream = static_cast<int>(index);
        }
        if (soundIndex == wantedTrack) {
            break;
        }
        ++soundIndex;
    }

    uint32_t frames = 0;
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) {
        SetError("out of memory");
        return false;
    }
    while (frames < 0xFFFFFFFFu && av_read_frame(counter.format, packet) >= 0) {
        if (packet->stream_index == videoStream) {
            ++frames;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (frames == 0) {
        SetError("no frames");
        return false;
    }

    video.Width = static_cast<uint32_t>(width);
    video.Height = static_cast<uint32_t>(height);
    video.Frames = frames;
    video.FrameNum = 1;
    video.FrameRate = static_cast<uint32_t>(rate.num);
    video.FrameRateDiv = static_cast<uint32_t>(rate.den);
    video.videoStream = videoStream;
    video.audioStream = audioStream;
    return true;
}

class FFmpegKit final : public Kit {
public:
    FFmpegKit() { av_log_set_level(AV_LOG_QUIET); }

    BINK* Open(const char* name, uint32_t flags) override {
        disc::FileInfo file;
        if (!disc::Open(name, &file)) {
            SetError("file not found");
            Count(&Statistics::failedOpens);
            return nullptr;
        }
        BINK* video = OpenSource(file, 0, file.length, true, flags);
        if (video == nullptr) {
            disc::Close(&file);
        }
        return video;
    }

    BINK* OpenRegion(const disc::FileInfo& file, uint32_t offset, uint32_t size, uint32_t flags) override {
        if (offset > file.length || (size != 0 && static_cast<uint64_t>(offset) + size > file.length)) {
            SetError("region outside the file");
            Count(&Statistics::failedOpens);
            return nullptr;
        }
        return OpenSource(file, offset, size != 0 ? size : file.length - offset, false, flags);
    }

    const char* GetError() override { return t_lastError.c_str(); }

    void Close(BINK* handle) override {
        if (handle == nullptr) {
            return;
        }
        delete AsVideo(handle);
        Count(&Statistics::closes);
    }

    bool Wait(BINK* handle) override {
        Video* video = AsVideo(handle);
        if (video == nullptr || video->Paused != 0) {
            return true;
        }
        return video->ElapsedTicks() < video->TicksForFrames(video->clockFrames);
    }

    bool DoFrame(BINK* handle) override {
        Video* video = AsVideo(handle);
        if (video == nullptr) {
            return false;
        }
        if (video->soundOnly) {
            video->QueueSound();
            return true;
        }
        bool decoded = video->havePicture && video->decodedFrame == video->FrameNum;
        while (!decoded && video->decodedFrame < video->FrameNum) {
            if (!video->DecodeNextPicture()) {
                break;
            }
            if (video->decodedFrame == video->FrameNum) {
                decoded = video->ConvertPicture();
                av_frame_unref(video->frame);
                Count(&Statistics::framesDecoded);
            } else {
                av_frame_unref(video->frame);
            }
        }
        video->QueueSound();
        return decoded;
    }

    void NextFrame(BINK* handle) override {
        Video* video = AsVideo(handle);
        if (video == nullptr) {
            return;
        }
        ++video->clockFrames;
        if (video->FrameNum < video->Frames) {
            ++video->FrameNum;
            return;
        }
        // Past the last frame the video goes round to its first, its sound running on without a gap.
        video->FrameNum = 1;
        if (!video->StartDecoding()) {
            video->demuxEnded = true;
        }
    }

    bool ShouldSkip(BINK* handle) override {
        Video* video = AsVideo(handle);
        if (video == nullptr || video->Paused != 0 || video->FrameNum >= video->Frames) {
            return false;
        }
        return video->ElapsedTicks() >= video->TicksForFrames(video->clockFrames + 1);
    }

    void Pause(BINK* handle, bool pause) override {
        Video* video = AsVideo(handle);
        if (video == nullptr) {
            return;
        }
        if (!pause && video->Paused != 0) {
            video->RestartClock();
        }
        video->Paused = pause ? 1 : 0;
        if (video->voice != nullptr) {
            audio::SetVoiceState(video->voice, pause ? audio::kVoiceStopped : audio::kVoiceRunning);
        }
    }

    void Goto(BINK* handle, uint32_t frameNumber) override {
        Video* video = AsVideo(handle);
        if (video == nullptr) {
            return;
        }
        const uint32_t target = std::clamp<uint32_t>(frameNumber, 1, video->Frames);
        if (video->voice != nullptr) {
            audio::ClearVoicePcm(video->voice);
        }
        video->havePicture = false;
        video->FrameNum = target;
        if (!video->StartDecoding()) {
            video->demuxEnded = true;
        }
        video->dropSoundUntil = video->SoundUntilEndOf(target - 1);
        video->RestartClock();
    }

    void SetVolume(BINK* handle, uint32_t /*track*/, int32_t volume) override {
        Video* video = AsVideo(handle);
        if (video == nullptr) {
            return;
        }
        video->volume = std::clamp(volume, 0, kFullVolume);
        if (video->voice != nullptr) {
            audio::MixSetInput(video->voice, video->InputLevel());
            audio::MixUnMute(video->voice);
            audio::MixUpdateSettings();
        }
    }

    void SetSoundTrack(uint32_t count, const uint32_t* tracks) override {
        g_nextSoundTrack.store(count > 0 && tracks != nullptr ? tracks[0] : 0);
    }

    bool GetPicture(BINK* handle, Picture* out) override {
        Video* video = AsVideo(handle);
        if (video == nullptr || out == nullptr || !video->havePicture) {
            return false;
        }
        out->pixels = video->picture.data();
        out->width = video->Width;
        out->height = video->Height;
        out->stride = video->Width * 4;
        return true;
    }

private:
    BINK* OpenSource(const disc::FileInfo& file, uint32_t offset, uint32_t size, bool ownsFile, uint32_t flags) {
        auto* video = new Video;
        video->soundOnly = (flags & kOpenSoundOnly) != 0;
        video->source.file = file;
        video->source.base = offset;
        video->source.size = size;
        // A sound bank's entry keeps its 4-byte tag in front of the tools' container.
        char head[kBankTagSize + sizeof(kContainerMagic) - 1] = {};
        if (size >= sizeof(head) && disc::ReadDirect(file, head, sizeof(head), offset) == static_cast<int32_t>(sizeof(head)) &&
            std::memcmp(head, "BIK", 3) == 0 &&
            std::memcmp(head + kBankTagSize, kContainerMagic, sizeof(kContainerMagic) - 1) == 0) {
            video->source.base += kBankTagSize;
            video->source.size -= kBankTagSize;
        }
        video->frame = av_frame_alloc();
        video->packet = av_packet_alloc();
        if (video->frame == nullptr || video->packet == nullptr || !Describe(*video) || !video->StartDecoding()) {
            delete video;  // the caller closes a file it gave
            Count(&Statistics::failedOpens);
            return nullptr;
        }
        video->ownsFile = ownsFile;
        video->RestartClock();
        Count(&Statistics::opens);
        return video;
    }
};

}  // namespace

Kit& GetFFmpegKit() {
    static FFmpegKit kit;
    return kit;
}

namespace {

// Linking this back end makes it the program's default kit before main runs.
[[maybe_unused]] const bool g_installedAsDefault = (SetDefaultKit(&GetFFmpegKit()), true);

}  // namespace

Statistics GetStatistics() {
    std::lock_guard<std::mutex> guard(g_statisticsLock);
    return g_statistics;
}

void ResetStatistics() {
    std::lock_guard<std::mutex> guard(g_statisticsLock);
    g_statistics = Statistics{};
}

}  // namespace console::video

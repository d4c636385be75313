// Host stand-in for the video kit: opens a video from a disc file (whole, or a region of it at a byte
// offset), steps it frame by frame against the OS clock, hands out the decoded picture as RGBA rows and
// plays the video's sound through a 16-bit PCM voice of the console's sound library.
//
// The kit is an interface: the FFmpeg back end serves the game (a library of its own, so that programs
// that play no video load none of FFmpeg's libraries), tests install doubles with SetKit. The
// FFmpeg back end opens the kit's own format and the one container the tools write (see
// video_ffmpeg.cpp for the exact whitelist of demuxers and codecs); disc data is outside input, so no
// other demuxer or codec is ever probed. A region that starts with a sound bank's "BIK" tag followed by
// the tools' container is opened past the 4-byte tag.
#pragma once

#include <cstdint>

#include "console/disc.h"

// One open video. The kit owns it between an Open and its Close; callers read these fields and never
// write them. Frame numbers count from 1: FrameNum is the frame the next DoFrame decodes.
struct BINK {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Frames = 0;        // exact number of frames
    uint32_t FrameNum = 1;      // 1 .. Frames
    uint32_t FrameRate = 0;     // frames per second = FrameRate / FrameRateDiv, both non-zero
    uint32_t FrameRateDiv = 0;
    uint32_t Paused = 0;        // non-zero while paused

    virtual ~BINK() = default;
};

namespace console::video {

// Largest frame the kit opens: a video whose frame is larger is refused.
constexpr uint32_t kMaxFrameWidth = 1024;
constexpr uint32_t kMaxFrameHeight = 1024;
// Full volume on the kit's scale.
constexpr int32_t kFullVolume = 32768;

// Open flags: accepted and kept for the record; the host back end needs none of them but the last.
constexpr uint32_t kOpenFromRegion = 0x00A00000u;
constexpr uint32_t kOpenFmv = 0x4400u;
constexpr uint32_t kReopenFmv = 0x4000u;
// Only the sound is wanted (a music stream): the picture track paces the frames but is never decoded,
// and GetPicture has nothing to give.
constexpr uint32_t kOpenSoundOnly = 0x00010000u;

// A decoded picture: Width x Height RGBA pixels, rows top to bottom, stride bytes apart. Valid until the
// next DoFrame, Goto or Close of that video.
struct Picture {
    const uint8_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;
};

class Kit {
public:
    virtual ~Kit() = default;

    // Opens a whole disc file by name (resolved inside the disc folder). Null on failure (see GetError).
    virtual BINK* Open(const char* name, uint32_t flags) = 0;
    // Opens the region [offset, offset + size) of an open disc file; size 0 runs to the file's end. The
    // kit reads the file through its own copy of the descriptor and never closes it: the caller closes
    // the file after closing the video. Null on failure. May run on a thread other than the main one.
    virtual BINK* OpenRegion(const disc::FileInfo& file, uint32_t offset, uint32_t size, uint32_t flags) = 0;
    // Why the last open on this thread failed.
    virtual const char* GetError() = 0;
    // Closes a video and frees its sound voice. Null is ignored.
    virtual void Close(BINK* video) = 0;

    // True while it is not yet time for the next frame (or the video is paused).
    virtual bool Wait(BINK* video) = 0;
    // Decodes frame FrameNum (its picture and the sound up to its end, which goes to the voice).
    virtual bool DoFrame(BINK* video) = 0;
    // Moves to the next frame (after the last one: stays at the last).
    virtual void NextFrame(BINK* video) = 0;
    // True when the picture has fallen behind the sound by more than a frame.
    virtual bool ShouldSkip(BINK* video) = 0;
    // Pauses (true) or resumes (false) picture and sound.
    virtual void Pause(BINK* video, bool pause) = 0;
    // Goes to a frame (1-based); the sound restarts there.
    virtual void Goto(BINK* video, uint32_t frame) = 0;
    // Volume of a sound track, 0 .. kFullVolume (more is clamped).
    virtual void SetVolume(BINK* video, uint32_t track, int32_t volume) = 0;
    // Chooses the sound tracks the next Open plays (the first given; none: track 0).
    virtual void SetSoundTrack(uint32_t count, const uint32_t* tracks) = 0;
    // The picture of the last decoded frame; false before the first DoFrame.
    virtual bool GetPicture(BINK* video, Picture* picture) = 0;
};

// The kit in use: one installed with SetKit, else the default back end. SetKit(nullptr) restores the
// default. The default is the FFmpeg back end in programs that link the console_ffmpeg library (it
// installs itself as they start); in others it is a kit that refuses every open.
Kit& GetKit();
void SetKit(Kit* kit);
void SetDefaultKit(Kit* kit);

// The FFmpeg back end and its counters (tests and benchmarks): only in programs that link console_ffmpeg.
Kit& GetFFmpegKit();
struct Statistics {
    uint64_t opens = 0;
    uint64_t failedOpens = 0;
    uint64_t closes = 0;
    uint64_t framesDecoded = 0;
    uint64_t samplesQueued = 0;  // stereo sample frames handed to the voices
};
Statistics GetStatistics();
void ResetStatistics();

}  // namespace console::video

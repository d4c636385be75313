// Writes the video files the console's video kit plays on the host: the NUT container holding FFV1
// pictures (lossless, so a test can find a frame's exact colours on screen) and 16-bit PCM sound. The
// frames are described by a callback that paints RGBA8 pixels; the sound is a sine tone per sound track
// (silence when its frequency is 0):
//
//     tools::VideoDescription video;
//     video.width = 64; video.height = 48; video.frames = 30;
//     video.paint = [](uint32_t frame, tools::VideoPicture& picture) { picture.Fill({255, 0, 0, 255}); };
//     video.tones = {440.0f};
//     std::vector<uint8_t> file = tools::WriteVideoFile(video);
//
// Sound streams (music, ambience, streamed sounds) are videos too: a tiny picture and a tone.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tools {

struct VideoPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;  // width x height x 4, rows top to bottom

    void Fill(std::array<uint8_t, 4> colour);
    void FillRect(uint32_t x, uint32_t y, uint32_t w, uint32_t h, std::array<uint8_t, 4> colour);
};

struct VideoDescription {
    uint32_t width = 64;
    uint32_t height = 48;
    uint32_t frameRate = 30;  // frames per second = frameRate / frameRateDiv
    uint32_t frameRateDiv = 1;
    uint32_t frames = 30;
    std::function<void(uint32_t frame, VideoPicture& picture)> paint;  // null: black
    // One sound track per entry: a sine tone of that frequency in Hz (0: silence). No entries: no sound.
    std::vector<float> tones;
    float toneAmplitude = 0.5f;  // 0 .. 1 of full scale
    uint32_t sampleRate = 32000;
    uint32_t channels = 2;
};

// The whole file; empty when the description cannot be written (no frames, a zero rate or size).
std::vector<uint8_t> WriteVideoFile(const VideoDescription& description);

// A sound-only stream: an 8 x 8 black picture at 30 frames per second for the tone's duration.
std::vector<uint8_t> WriteToneStreamFile(float toneHz, float seconds, float amplitude = 0.5f);

// The frame whose picture is shown at a time in seconds (1-based, clamped to the video).
uint32_t VideoFrameAt(const VideoDescription& description, float seconds);

// ---- The demo disc's videos -----------------------------------------------------------------------------
// Disc names of the front end's videos (the splash and prologue logos, the attract video) and the demo
// level's opening video, which its video trigger plays from the cutscene videos; all under "FMV/ntsc/".
struct DemoVideo {
    std::string discName;  // e.g. "FMV/ntsc/splash/kodar.bik"
    VideoDescription description;
};
std::vector<DemoVideo> MakeDemoVideos();
// The opening video of the demo level (played by its video trigger): its name as the trigger names it.
// Defined here, so that the trigger's writer does not link the video writer (and FFmpeg) for a name.
inline const char* DemoLevelOpeningVideoName() { return "demo_intro"; }

}  // namespace tools

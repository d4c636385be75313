// The demo level's music and ambience: one adaptive track, "demo_theme" (tempo 120, four beats a bar),
// with a two-second intro and a looping mood, and one music zone over the hall that starts it in mood 4
// as soon as the camera stands there; a level-wide wind and a drone in the side room. Every file is a
// tone stream of its own pitch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ToneStream.h"

namespace tools {

struct DemoMusicNames {
    static constexpr const char* kTrack = "demo_theme";
    static constexpr const char* kIntro = "sounds\\music\\demo_intro.wav";
    static constexpr const char* kMood = "sounds\\music\\demo_mood.wav";
    static constexpr float kIntroHz = 523.0f;
    static constexpr float kMoodHz = 330.0f;
    static constexpr float kIntroSeconds = 2.0f;
    static constexpr float kMoodSeconds = 4.0f;
    static constexpr uint32_t kHallZoneID = 1;
    static constexpr const char* kWind = "sounds\\ambience\\demo_wind.wav";
    static constexpr const char* kSideRoom = "sounds\\ambience\\demo_sideroom.wav";
    static constexpr float kWindHz = 200.0f;
    static constexpr float kSideRoomHz = 880.0f;
    static constexpr float kWindVolume = 0.6f;
};

class DemoMusicWriter {
public:
    // The music chunk (tracks and the hall's zone) and the ambience chunk, appended to a level.
    static void Add(ChunkWriter& chunks);
    // The music files' streams, by their names on the disc.
    static std::vector<ToneStream> Files();
};

}  // namespace tools

#include "tools/lib/DemoMusicWriter.h"

#include <bit>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/AtmosphereWriter.h"
#include "tools/lib/MusicZoneWriter.h"

namespace tools {

void DemoMusicWriter::Add(ChunkWriter& chunks) {
    const uint32_t trackId = Tavik_GetHashID(DemoMusicNames::kTrack);
    MusicStateRecord track;
    track.name = DemoMusicNames::kTrack;
    track.word = trackId;
    track.abc = {0.0f, 120.0f, 4.0f};         // no idle limit; tempo and beats of mood 4
    track.four = {120.0f, 4.0f, 120.0f, 4.0f};  // moods 7 and 10
    track.level = 1.0f;
    track.count = 4;  // the default state: mood 4
    track.groups[0] = {0, 1, 0.0f, 0.5f};   // intro: file 0
    track.groups[1] = {0, 0, 0.0f, 1.0f};   // ending of mood 4: no file, a one-second fade
    track.groups[4] = {1, 1, 0.5f, 1.0f};   // mood 4: file 1
    track.files = {{DemoMusicNames::kIntro, 1.0f}, {DemoMusicNames::kMood, 1.0f}};

    // The hall (20 by 20, walls 5 high about the origin); the side room beyond x = 10 is outside.
    MusicZoneRecord hall;
    hall.id = DemoMusicNames::kHallZoneID;
    hall.name = "hall";
    hall.volumes = {{{-10.0f, 10.0f, -20.0f, 20.0f, -10.0f, 10.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
    hall.levels[0] = {.threshold = 0, .holdTime = 0.0f, .actions = 0x12, .trackId = trackId};  // play, mood 4
    AtmosphereWriter::MetaMusic(chunks, {track}, 6, MusicZoneWriter::Section({hall}));

    // The wind everywhere; in the side room (10 to 20 along x) a drone over it.
    BackgroundSoundsRecord ambience;
    ambience.defaultVolume = DemoMusicNames::kWindVolume;
    ambience.defaultFileName = DemoMusicNames::kWind;
    BackgroundSoundRecord sideRoom;
    sideRoom.value = std::bit_cast<uint32_t>(0.8f);
    sideRoom.first = {12.0f, 18.0f, -5.0f, 0.0f, -3.0f, 3.0f};
    sideRoom.second = {10.0f, 20.0f, -6.0f, 1.0f, -5.0f, 5.0f};
    sideRoom.fileName = DemoMusicNames::kSideRoom;
    sideRoom.volume = Tavik_Bounding_Box(10.0f, 20.0f, -6.0f, 1.0f, -5.0f, 5.0f);
    ambience.sounds = {sideRoom};
    AtmosphereWriter::BackgroundSounds(chunks, ambience, 4);
}

std::vector<ToneStream> DemoMusicWriter::Files() {
    return {
        {"sounds/music/demo_intro.bik", DemoMusicNames::kIntroHz, DemoMusicNames::kIntroSeconds},
        {"sounds/music/demo_mood.bik", DemoMusicNames::kMoodHz, DemoMusicNames::kMoodSeconds},
        {"sounds/ambience/demo_wind.bik", DemoMusicNames::kWindHz, 4.0f, 0.3f},
        {"sounds/ambience/demo_sideroom.bik", DemoMusicNames::kSideRoomHz, 4.0f, 0.3f},
    };
}

}  // namespace tools

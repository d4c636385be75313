// The demo level's opening cutscene, "demo_intro": a six-second scene that starts with the level. A
// camera on a track looks at a target that follows the soldier, who walks on two blended tracks with a
// small crate on his right-hand marker; a crate stands in for the level's plain prop (hidden while the
// scene plays); a second camera waits. Its events fade in, show a subtitle, widen the view, switch
// cameras and fire a trigger; a controller with a start check plays it; its end block and its trigger
// event each count a counter up to its threshold of 1, which the log shows. The sound track is a tone.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/ChunkWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/ToneStream.h"

namespace tools {

struct DemoCutsceneNames {
    static constexpr const char* kCutscene = "demo_intro";
    static constexpr const char* kSoundTrack = "sounds\\cutscene\\demo_intro.wav";
    // The track is spoken: the game looks for it in the speech folder of the current language.
    static constexpr const char* kSoundTrackFiles[] = {"sounds/speech/English/cutscene/demo_intro.bik",
                                                       "sounds/speech/french/cutscene/demo_intro.bik",
                                                       "sounds/speech/spanish/cutscene/demo_intro.bik"};
    static constexpr const char* kMarker = "prop_r";
    static constexpr float kDuration = 6.0f;
    static constexpr float kToneHz = 330.0f;
    static constexpr uint32_t kControllerGuid = 5870;
    static constexpr uint32_t kEndCounterGuid = 5871;
    static constexpr uint32_t kTriggerCounterGuid = 5872;
    // Blocks of static-message set 0 after the trigger circuit's ten.
    static constexpr uint16_t kEndBlock = 10;
    static constexpr uint16_t kTriggerBlock = 11;
    static constexpr uint16_t kCountedBlock = 12;
};

class DemoCutsceneWriter {
public:
    // The cutscene's chunks (CUTS, its actors with their tracks and attachment, its events).
    static void Add(ChunkWriter& chunks);
    // The controller and the two counters.
    static void AddEntities(ChunkWriter& chunks);
    // The cutscene's message blocks, in block order from kEndBlock.
    static std::vector<std::vector<StaticMessageRecord>> MessageBlocks();
    // The sound track's stream files, one for each language on the disc.
    static std::vector<ToneStream> SoundTrackFiles();
};

}  // namespace tools

// The demo level's enemy waves. "demo_wave" starts with the level: two soldiers run across the hall on
// four-second tracks, a trigger event marks 3.0 s, and each soldier is removed at the end of its track
// (flag 0x1000); the log shows each one made and then destroyed.
// "demo_wave_kinds" also starts with the level, far south of the hall (beyond the reach of the NPCs'
// guns), beside the route "train" whose actor "engine" runs east: one NPC of each of the eight kinds
// with an entity. The flak cannon, the Zovadaz soldier and both dropships are told to fire (the dropships'
// missiles fly at the engine), the traitor general's dropship loses its three plates, and from 6.0 s a
// blow each half second kills them one after the other: the soldiers play their death animation and
// fade, the others go at once.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/ChunkWriter.h"
#include "tools/lib/EntityFileWriter.h"

namespace tools {

struct DemoWaveNames {
    static constexpr const char* kWave = "demo_wave";
    static constexpr uint32_t kControllerGuid = 5880;
    static constexpr float kTrackSeconds = 4.0f;
    static constexpr float kTriggerTime = 3.0f;

    static constexpr const char* kKindsWave = "demo_wave_kinds";
    static constexpr const char* kTrainRoute = "train";
    static constexpr const char* kTrainEngine = "engine";
    static constexpr uint32_t kKindsControllerGuid = 6040;
    static constexpr uint32_t kTrainControllerGuid = 6041;
    static constexpr uint32_t kTrainGuid = 6042;
    // The NPCs' entities, one a kind in kind order (kind 4 has none): 6050 SandR ... 6057 traitor general.
    static constexpr uint32_t kFirstKindGuid = 6050;
    static constexpr uint32_t kKindCount = 8;
    static constexpr int32_t kKinds[kKindCount] = {0, 1, 2, 3, 5, 6, 7, 8};
    static constexpr float kFiringTime = 1.0f;
    // The traitor general's dropship is told to fire later, a second after the level's opening cutscene
    // gives the camera back (the attack dropship holds its fire until then), so that the two craft's
    // missiles, both aimed at the engine, do not meet on their way.
    static constexpr float kLateFiringTime = 7.0f;
    static constexpr float kFirstBlowTime = 6.0f;
    static constexpr float kBlowInterval = 0.5f;
};

class DemoWaveWriter {
public:
    // The waves' chunks (CUTS, their NPC actors with their tracks, their events) and the train's route.
    static void Add(ChunkWriter& chunks);
    // The controllers that play them at the level's start.
    static void AddEntities(ChunkWriter& chunks);
    // The kinds wave's block of the level's static messages (the plates and the killing blows); its
    // trigger event names it by number.
    static std::vector<std::vector<StaticMessageRecord>> MessageBlocks();
};

}  // namespace tools

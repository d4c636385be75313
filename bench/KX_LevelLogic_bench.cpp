// A frame of the level's trigger and volume work against the same tests made on every frame.
// BM_LevelLogic_Frame: 50 advanced volume triggers (players and NPCs), 20 counted volume triggers
// (players, NPCs and decoys) and 20 damage volumes (players and NPCs), with 200 NPCs and 4 players, each
// trigger and volume scanning the NPCs on its own frame in eight as the game does.
// BM_LevelLogic_Frame_Ref: the same frame with every trigger and volume scanning on every frame.
// Counter `worst_of_8_us`: the slowest of the eight frame phases (the frames differ by which triggers
// and volumes scan on them), in microseconds per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/entities/KX_ServerEntity_AdvancedVolumeTrigger.h"
#include "game/entities/KX_ServerEntity_CountedVolumeTrigger.h"
#include "game/entities/KX_ServerEntity_DamageVolume.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/LevelLogicRecordWriter.h"
#include "tools/lib/VolumeTimeTriggerWriter.h"

namespace {

constexpr uint32_t kAdvanced = 50;
constexpr uint32_t kCounted = 20;
constexpr uint32_t kDamage = 20;
constexpr uint32_t kNPCs = 200;
constexpr uint32_t kPlayers = 4;
constexpr float kFrameStep = 1.0f / 30.0f;

// Builds an entity that reads its record from the loader's stream.
template <class T>
T* Build(uint32_t guid, const std::vector<uint8_t>& record) {
    tools::ChunkWriter chunk;
    chunk.Begin("TEST").Bytes(record.data(), record.size()).End();
    Tavik_Chunk_Memory_Stream stream(chunk.Data().data(), static_cast<uint32_t>(chunk.Size()));
    Tavik_Chunk_Header header;
    stream.ReadChunk_GetNextID(header);
    stream.ReadChunk_GetNextHeader(header, Tavik_Chunk_Header::COMMON_SIZE);
    return new T(guid, stream);
}

// A 4 m box on a wide grid, away from the actors (who stand in a 20 x 10 m patch at the origin), as most
// of a level's volumes are on most frames.
std::array<float, 6> BoxAt(uint32_t index) {
    const float x = 40.0f + 10.0f * static_cast<float>(index % 10);
    const float z = 40.0f + 10.0f * static_cast<float>(index / 10);
    return {x, x + 4.0f, -3.0f, 1.0f, z, z + 4.0f};
}

struct LevelLogicWorld {
    BenchEntityWorld world;
    std::vector<KX_ServerEntity_AdvancedVolumeTrigger*> advanced;
    std::vector<KX_ServerEntity_CountedVolumeTrigger*> counted;
    std::vector<KX_ServerEntity_DamageVolume*> damage;

    LevelLogicWorld() {
        Tavik_Timers::s_fGameTime = kFrameStep;
        for (uint32_t index = 0; index < kPlayers; ++index) {
            KX_ServerActor_Player::Create(1000 + index, {static_cast<float>(index), 0.0f, -2.0f}, Tavik_Matrix_3x3(), false);
        }
        for (uint32_t index = 0; index < kNPCs; ++index) {
            KX_ServerActor_NPC* const npc = new KX_ServerActor_NPC(42000 + index);
            npc->SetPosition({static_cast<float>(index % 20), 0.0f, static_cast<float>(index / 20)});
        }
        uint32_t guid = 60000;
        for (uint32_t index = 0; index < kAdvanced; ++index) {
            const std::array<float, 6> box = BoxAt(index);
            std::vector<uint8_t> record = tools::VolumeTimeTriggerWriter::AdvancedVolumeTriggerRecord(
                {}, {}, {.objectMask = 0x3, .volumes = {{.box = box}}});
            tools::LevelLogicRecordWriter::Words(record, {0, 0x80000000u});
            advanced.push_back(Build<KX_ServerEntity_AdvancedVolumeTrigger>(guid++, record));
        }
        for (uint32_t index = 0; index < kCounted; ++index) {
            std::vector<uint8_t> record = tools::VolumeTimeTriggerWriter::CountedVolumeTriggerRecord(
                {}, {}, {.objectMask = 0x13, .volumes = {{.box = BoxAt(kAdvanced + index)}}});
            tools::LevelLogicRecordWriter::Words(record, {0, 0x80000000u, 0});
            counted.push_back(Build<KX_ServerEntity_CountedVolumeTrigger>(guid++, record));
        }
        for (uint32_t index = 0; index < kDamage; ++index) {
            const std::vector<uint8_t> record = tools::LevelLogicRecordWriter::DamageVolume(
                {.box = BoxAt(kAdvanced + kCounted + index), .damage = 1.0f, .flags = 0x40000000u, .targets = 0x3});
            KX_ServerEntity_DamageVolume* const volume = new KX_ServerEntity_DamageVolume(guid++);
            Tavik_DataReader reader(record.data(), static_cast<uint32_t>(record.size()));
            volume->InitialiseFromChunkBuffer(reader);
            damage.push_back(volume);
        }
    }

    // One frame: every trigger's test and every volume's update. With everyFrame each sees its own
    // frame, so every one of them scans.
    void Frame(uint32_t frame, bool everyFrame) {
        for (KX_ServerEntity_AdvancedVolumeTrigger* trigger : advanced) {
            Tavik_Timers::s_uFrameNumber = everyFrame ? trigger->GetUpdateSlot() : frame;
            benchmark::DoNotOptimize(trigger->IsVolumeOccupied());
        }
        for (KX_ServerEntity_CountedVolumeTrigger* trigger : counted) {
            Tavik_Timers::s_uFrameNumber = everyFrame ? trigger->GetUpdateSlot() : frame;
            benchmark::DoNotOptimize(trigger->GetTriggerObjectCount());
        }
        for (KX_ServerEntity_DamageVolume* volume : damage) {
            Tavik_Timers::s_uFrameNumber = everyFrame ? volume->GetUpdateSlot() : frame;
            volume->Update();
        }
    }
};

void RunFrames(benchmark::State& state, bool everyFrame) {
    LevelLogicWorld level;
    std::array<double, 8> phaseSeconds{};
    std::array<uint64_t, 8> phaseFrames{};
    uint32_t frame = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        level.Frame(frame, everyFrame);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        phaseSeconds[frame % 8] += seconds;
        ++phaseFrames[frame % 8];
        ++frame;
    }
    double worst = 0.0;
    for (uint32_t phase = 0; phase < 8; ++phase) {
        if (phaseFrames[phase] > 0) {
            worst = std::max(worst, phaseSeconds[phase] / static_cast<double>(phaseFrames[phase]));
        }
    }
    state.counters["worst_of_8_us"] = worst * 1.0e6;
}

void BM_LevelLogic_Frame(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_LevelLogic_Frame)->Unit(benchmark::kMicrosecond);

void BM_LevelLogic_Frame_Ref(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_LevelLogic_Frame_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace

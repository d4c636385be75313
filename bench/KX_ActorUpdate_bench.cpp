// The client half of the actor update record.
// BM_ActorUpdate_10000To200: 10,000 actor updates (0x8043) handed to 200 client actors, 50 each, as the
// router delivers them: each record is read from its 52 bytes, the pose goes to the renderable, health,
// anim flags, weapon and skin are applied, every fifth update loses a little health (the hurt-sound
// path), every tenth arrives late. The actors have a skin with an animation table and a sound set.
// Counters: `ns_per_update`, and `of_frame_budget`, the share of a 33.3 ms frame the 10,000 take.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "tools/lib/OneBoneSkin.h"

namespace {

constexpr uint32_t kFirstGuid = 42000;
constexpr uint32_t kActors = 200;
constexpr uint32_t kUpdates = 10000;
constexpr double kFrameBudgetSeconds = 1.0 / 30.0;
constexpr const char* kSkin = "bench_update_skin";

void MakeSkinAndTable() {
    tools::NewOneBoneSkin(kSkin);
    if (Tavik_AnimTable* const table = Tavik_AnimTable_System::s_xHandler.AddNewTable(Tavik_GetHashID(kSkin), 4, 3)) {
        table->EnsureStateGrid(0);
    }
}

// The 52-byte record of one update.
std::vector<uint8_t> Record(uint32_t actor, uint32_t round) {
    KX_Message_Actor_ClientUpdate update;
    update.m_xPosition = Tavik_Vector_3(static_cast<float>(actor % 20) + 0.1f * static_cast<float>(round), 0.0f,
                                        static_cast<float>(actor / 20));
    update.m_fYaw = 0.05f * static_cast<float>(round % 60);
    update.m_fHealth = 100.0f - static_cast<float>(round / 5);
    update.m_xAnimFlags.SetWord(0, round & 0xFFu);
    update.m_uSkin = Tavik_GetHashID(kSkin);
    update.m_ucCharacterType = 4;
    update.m_usFlags = KX_Message_Actor_ClientUpdate::FLAG_ACTIVE;
    std::vector<uint8_t> bytes(KX_Message_Actor_ClientUpdate::kDataSize);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    update.Write(writer);
    return bytes;
}

void BM_ActorUpdate_10000To200(benchmark::State& state) {
    const BenchEntityWorld world;
    Tavik_Animation_System::Initialise();
    MakeSkinAndTable();
    Tavik_Timers::s_fGameTime = 1.0f / 30.0f;

    std::vector<KX_ClientEntity_Actor*> actors;
    for (uint32_t index = 0; index < kActors; ++index) {
        Tavik_Entity_System::NextClientGuid = kFirstGuid + index;
        auto* const actor = new KX_ClientEntity_Actor();
        actor->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f, Tavik_GetHashID(kSkin));
        actors.push_back(actor);
    }
    // The records are made once; the messages point at them as received messages point at their data.
    const uint32_t rounds = kUpdates / kActors;
    std::vector<std::vector<uint8_t>> records;
    records.reserve(kUpdates);
    for (uint32_t round = 0; round < rounds; ++round) {
        for (uint32_t index = 0; index < kActors; ++index) {
            records.push_back(Record(index, round));
        }
    }

    float time = 1.0f;
    uint64_t batches = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (uint32_t update = 0; update < kUpdates; ++update) {
            Tavik_Message message;
            message.m_usID = KX_Message_Actor_ClientUpdate::kMessageID;
            // Every tenth update is late: it moves the actor but changes nothing else.
            message.m_fTime = update % 10 == 9 ? time - 1.0f : time;
            message.m_uSize = KX_Message_Actor_ClientUpdate::kDataSize;
            message.m_pData = records[update].data();
            actors[update % kActors]->HandleMessage(&message);
            if (update % kActors == kActors - 1) {
                time += 1.0f / 30.0f;
                ++Tavik_Timers::s_uFrameNumber;
            }
        }
        ++batches;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perBatch = batches == 0 ? 0.0 : seconds / static_cast<double>(batches);
    state.counters["ns_per_update"] = perBatch * 1.0e9 / kUpdates;
    state.counters["of_frame_budget"] = perBatch / kFrameBudgetSeconds;
    benchmark::DoNotOptimize(actors.front()->GetHealth());

    // The actors go before the skin they are posed on; the world tears down the rest.
    Tavik_Entity_System::DestroyAllEntities();
    Tavik_Animation_System::Reset();
}
BENCHMARK(BM_ActorUpdate_10000To200)->Unit(benchmark::kMillisecond);

}  // namespace

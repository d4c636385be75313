// Wave NPCs' server halves.
// BM_WaveNPC_Frame: one frame of a wave of 40 living wave NPCs with firing enabled (SandRs, Zovadaz
// soldiers, dismounted riders, flak cannons, heavy armoured soldiers and attack dropships in turn, no player
// or train to shoot at): the wave moves its actors, each NPC's update and its 84-byte standard update, then
// the network's flush. Counter messages_in_flight: the pool messages held when the flush starts (on this
// single-console network each update is handed to its client twin and released as it is sent). The first
// frame's updates make the client twins. lower bound BM_WaveNPC_Frame_Floor: the same frame of 40 bare engine
// hierarchy actors with their entities (the engine's 60-byte update and its twins).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchCutsceneLanes.h"
#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_CutsceneEntity_Factory.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_ServerEntity_ServerCutsceneActorHierarchy.h"
#include "engine/net/Tavik_Network.h"
#include "game/cutscene/KX_Cutscene_Wave.h"
#include "game/cutscene/KX_ServerCutscene_Actor_WaveNPC.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC.h"

namespace {

constexpr int kNPCs = 40;
constexpr float kFrameStep = 1.0f / 30.0f;
constexpr uint32_t kKinds[] = {0, 1, 3, 5, 6, 7};

// The frame: the scene, then each entity's update and client update, then the flush.
template <class Scene>
void RunFrames(benchmark::State& state, Scene* scene, const std::vector<Tavik_Entity_Server*>& entities) {
    const float savedStep = Tavik_Timers::s_fGameTime;
    Tavik_Timers::s_fGameTime = kFrameStep;
    double inFlight = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        scene->Update(kFrameStep);
        for (Tavik_Entity_Server* entity : entities) {
            entity->Update();
            entity->MakeClientUpdateMessage();
        }
        inFlight += static_cast<double>(Tavik_Network::GetMessagesInUse());
        Tavik_Network::FlushBufferedMessages();
        ++frames;
    }
    state.counters["messages_in_flight"] = frames == 0 ? 0.0 : inFlight / static_cast<double>(frames);
    Tavik_Timers::s_fGameTime = savedStep;
    if (!scene->IsPlaying()) {
        state.SkipWithError("the scene ended");
    }
}

void BM_WaveNPC_Frame(benchmark::State& state) {
    Tavik_Cutscene_System::Reset();
    BenchEntityWorld world;
    Tavik_CutsceneEntity_Factory::Register();
    auto* const wave = new KX_Cutscene_Wave(Tavik_String("bench_wave"));
    const std::vector<KX_ServerCutscene_Actor_WaveNPC*> actors =
        bench_lanes::FillScene<KX_ServerCutscene_Actor_WaveNPC>(wave, kNPCs);
    for (size_t index = 0; index < actors.size(); ++index) {
        actors[index]->m_uNPCKind = kKinds[index % (sizeof(kKinds) / sizeof(kKinds[0]))];
    }
    Tavik_Cutscene_System::s_xHandler.AddCutscene(wave);
    wave->Initialise();
    std::vector<Tavik_Entity_Server*> entities;
    for (KX_ServerCutscene_Actor_WaveNPC* actor : actors) {
        if (KX_ServerEntity_WaveNPC* const npc = actor->GetWaveEntity()) {
            npc->EnableFiring(true);
            entities.push_back(npc);
        }
    }
    if (entities.size() != actors.size()) {
        state.SkipWithError("the NPCs were not made");
    }
    RunFrames(state, wave, entities);
    wave->Finish();
    Tavik_Cutscene_System::Reset();
    state.SetLabel("floor=BM_WaveNPC_Frame_Floor");
}
BENCHMARK(BM_WaveNPC_Frame);

void BM_WaveNPC_Frame_Floor(benchmark::State& state) {
    Tavik_Cutscene_System::Reset();
    BenchEntityWorld world;
    Tavik_CutsceneEntity_Factory::Register();
    auto* const scene = new Tavik_Cutscene(Tavik_String("bench_plain"));
    scene->SetServerFlag(true);
    const std::vector<Tavik_ServerCutscene_Actor_Hierarchy*> actors =
        bench_lanes::FillScene<Tavik_ServerCutscene_Actor_Hierarchy>(scene, kNPCs);
    Tavik_Cutscene_System::s_xHandler.AddCutscene(scene);
    scene->Initialise();
    std::vector<Tavik_Entity_Server*> entities;
    for (Tavik_ServerCutscene_Actor_Hierarchy* actor : actors) {
        if (Tavik_Entity_Server* const entity = actor->GetEntity()) {
            entities.push_back(entity);
        }
    }
    if (entities.size() != actors.size()) {
        state.SkipWithError("the actors' entities were not made");
    }
    RunFrames(state, scene, entities);
    scene->Finish();
    Tavik_Cutscene_System::Reset();
}
BENCHMARK(BM_WaveNPC_Frame_Floor);

}  // namespace

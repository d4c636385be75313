// The infantry's whole AI frame.
// BM_AI_Infantry_32: one frame of 32 infantrymen on the infantryman goal, a third guarding a guard zone,
// a third investigating and a third attacking the player 20 m away (senses within the frame's budget,
// their goal, behaviours, actions, movement and weapon handling). Its lower bound BM_AI_Infantry_32_Floor is
// the same 32 made dormant by putting the player 500 m away.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_AI_UpdateScheduler.h"
#include "game/ai/KX_Conversation_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/KX_ServerEntity_AI_GuardZone.h"
#include "game/player/KX_ServerActor_Player.h"

namespace {

// The NPCs take GUIDs 42000 to 42031, just above the team's 41999 and the zone's 41998. A larger
// kNPCs only extends the range upwards, so it cannot run into them.
constexpr uint32_t kFirstGuid = 42000;
constexpr uint32_t kTeamGuid = 41999;
constexpr uint32_t kZoneGuid = 41998;
constexpr uint32_t kPlayerGuid = 1000;
constexpr uint32_t kNPCs = 32;
constexpr float kFrameStep = 1.0f / 30.0f;

void RunInfantryFrames(benchmark::State& state, float playerDistance) {
    const BenchEntityWorld world;
    // The step is set once and stays fixed, while the timed loop advances the frame number and the
    // scaled time itself.
    Tavik_Timers::s_fGameTime = kFrameStep;
    KX_AI_Placement_New_Support::Initialise();
    KX_AI_UpdateScheduler::PrePlayInitialise();
    KX_Conversation_System::Initialise();
    auto* team = new KX_ServerEntity_AITeam(kTeamGuid);
    team->SetTeamParameter(KX_ServerEntity_AITeam::PARAMETER_FIFTH, 32);
    auto* zone = new KX_ServerEntity_AI_GuardZone(kZoneGuid);
    // The eight points lie along x = 0 to 7, 4 units behind the first row of NPCs and facing them.
    for (int point = 0; point < 8; ++point) {
        zone->AddPoint(Tavik_Vector_3(static_cast<float>(point), 0.0f, -4.0f), Tavik_Vector_3(0.0f, 0.0f, 1.0f), 0.0f,
                       2.0f);
    }
    KX_ServerActor_Player::Create(kPlayerGuid, Tavik_Vector_3(playerDistance, 0.0f, 0.0f), Tavik_Matrix_3x3(), false);
    std::vector<std::unique_ptr<Tavik_Dynamic_DynamicObject>> bodies;
    std::vector<KX_AI_System*> minds;
    for (uint32_t index = 0; index < kNPCs; ++index) {
        auto* npc = new KX_ServerActor_NPC(kFirstGuid + index);
        npc->SetCharType(4);
        bodies.push_back(std::make_unique<Tavik_Dynamic_DynamicObject>());
        bodies.back()->Initialise();
        // The squad stands eight to a row, 1 unit apart: index 13 goes to x = 5, z = 1.
        bodies.back()->SetPosition(Tavik_Vector_3(static_cast<float>(index % 8), 0.0f, static_cast<float>(index / 8)));
        // The NPC gets a raw pointer while the vector keeps ownership, so the bodies have to last
        // until the entities are destroyed.
        npc->SetDynamicObject(bodies.back().get());
        team->AddMember(npc->GetGuid());
        team->SetCharType(npc->GetGuid(), 4);
        KX_AI_System* const ai = npc->GetAISystem();
        ai->SetTeamGuid(kTeamGuid);
        ai->GetGuardParameters().m_uGuardZoneGuid = kZoneGuid;
        ai->AddLongTermGoal(KX_AI_LTG_INFANTRYMAN);
        minds.push_back(ai);
    }
    // One untimed update with the goal in place comes before the orders, which keeps this first
    // pass out of the measurement.
    for (KX_AI_System* ai : minds) {
        ai->Update(true);
    }
    // A third stays on guard; a third investigates the player's position, a third attacks him.
    for (uint32_t index = 0; index < kNPCs; ++index) {
        // Indices 0, 3, ... 30 are skipped, leaving 11 guards. Of the rest, 11 (1, 4, ... 31)
        // investigate and 10 (2, 5, ... 29) attack.
        if (index % 3 == 0) {
            continue;
        }
        KX_AI_TM_SwitchState order;
        order.m_eState = index % 3 == 1 ? KX_AI_STATE_INVESTIGATE : KX_AI_STATE_ATTACK;
        order.m_uTargetGuid = kPlayerGuid;
        order.m_eAlertSource = 8;
        order.m_xPosition = Tavik_Vector_3(playerDistance, 0.0f, 0.0f);
        minds[index]->HandleMessage(&order);
    }
    uint64_t frames = 0;
    for (auto _ : state) {
        // Both clocks move on before BeginFrame, so the scheduler and every mind see the new
        // frame's time. The team updates last, after EndFrame.
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_Timers::s_fLocalScaledTime += kFrameStep;
        KX_AI_UpdateScheduler::BeginFrame();
        for (KX_AI_System* ai : minds) {
            ai->Update(false);
        }
        KX_AI_UpdateScheduler::EndFrame();
        team->Update();
        ++frames;
    }
    // This samples a guard, as index 0 gets no order. It must be read before the entities go,
    // because minds holds plain pointers obtained from the NPCs.
    state.counters["importance"] = minds.front()->GetImportance();
    // An item is one NPC's frame, so the reported rate is 32 times the frame rate.
    state.SetItemsProcessed(static_cast<int64_t>(frames * kNPCs));
    Tavik_Entity_System::DestroyAllEntities();
    bodies.clear();
    KX_Conversation_System::Shutdown();
}

void BM_AI_Infantry_32(benchmark::State& state) {
    RunInfantryFrames(state, 20.0f);
    state.SetLabel("floor=BM_AI_Infantry_32_Floor");
}
void BM_AI_Infantry_32_Floor(benchmark::State& state) { RunInfantryFrames(state, 500.0f); }

BENCHMARK(BM_AI_Infantry_32);
BENCHMARK(BM_AI_Infantry_32_Floor);

}  // namespace

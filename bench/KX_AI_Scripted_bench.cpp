// The cost of the scripted orders' behaviours.
// BM_AI_ScriptedBehaviours_64: one behaviour pass over 64 NPCs under orders, half staying put with
// shooting allowed (a target refresh, the look-about and the shoot state) and half holding a point they
// were sent to (a target refresh for stop-on-combat, the hold distance and the shoot state). Its
// lower bound BM_AI_ScriptedBehaviours_64_Floor is the same pass over the same NPCs with empty slots.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "tools/lib/AIOrderWriter.h"

namespace {

constexpr uint32_t kFirstGuid = 43000;
constexpr uint32_t kTeamGuid = 42999;
constexpr uint32_t kNPCs = 64;

void GiveOrder(KX_AI_System& ai, uint16_t id, KX_AI_BEHAVIOUR_ID behaviour, const std::vector<uint8_t>& data) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(id, static_cast<uint32_t>(data.size()), 0, nullptr);
    if (message == nullptr) {
        return;
    }
    for (size_t index = 0; index < data.size(); ++index) {
        message->m_pData[index] = data[index];
    }
    ai.CreateBehaviour(behaviour, KX_AI_SLOT_0, message);
    Tavik_Network::DestroyMessage(message);
}

void RunBehaviourPasses(benchmark::State& state, bool ordered) {
    const BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = 1.0f / 30.0f;
    KX_AI_Placement_New_Support::Initialise();
    auto* team = new KX_ServerEntity_AITeam(kTeamGuid);
    std::vector<std::unique_ptr<Tavik_Dynamic_DynamicObject>> bodies;
    std::vector<KX_AI_System*> minds;
    for (uint32_t index = 0; index < kNPCs; ++index) {
        auto* npc = new KX_ServerActor_NPC(kFirstGuid + index);
        npc->SetCharType(4);
        bodies.push_back(std::make_unique<Tavik_Dynamic_DynamicObject>());
        bodies.back()->Initialise();
        const Tavik_Vector_3 position(static_cast<float>(index % 8) * 3.0f, 0.0f, static_cast<float>(index / 8) * 3.0f);
        bodies.back()->SetPosition(position);
        npc->SetDynamicObject(bodies.back().get());
        team->AddMember(npc->GetGuid());
        KX_AI_System* const ai = npc->GetAISystem();
        ai->SetTeamGuid(kTeamGuid);
        ai->AddLongTermGoal(KX_AI_LTG_DEFAULT);
        if (ordered && index % 2 == 0) {
            GiveOrder(*ai, 0x800D, KX_AI_BEHAVIOUR_SCR_STAY_PUT, tools::AIOrderWriter::OneWord(1));
        } else if (ordered) {
            GiveOrder(*ai, 0x800A, KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION,
                      tools::AIOrderWriter::GetToPosition(
                          {.position = {position.x, position.y, position.z}, .flags = 0x9, .arrivalAction = 0}));
        }
        minds.push_back(ai);
    }
    // The go-to orders arrive at once (no route to follow) and hold their point from then on.
    for (KX_AI_System* ai : minds) {
        for (int32_t slot = 0; slot < 3; ++slot) {
            if (KX_AI_Behaviour* const behaviour = ai->GetBehaviour(slot)) {
                behaviour->Update();
            }
        }
    }
    uint64_t passes = 0;
    for (auto _ : state) {
        for (KX_AI_System* ai : minds) {
            for (int32_t slot = 0; slot < 3; ++slot) {
                if (KX_AI_Behaviour* const behaviour = ai->GetBehaviour(slot)) {
                    behaviour->Update();
                }
            }
        }
        ++passes;
    }
    state.SetItemsProcessed(static_cast<int64_t>(passes * kNPCs));
    for (KX_AI_System* ai : minds) {
        ai->DeleteAllBehaviours();
        ai->DeleteAllActions();
    }
    Tavik_Entity_System::DestroyAllEntities();
    bodies.clear();
}

void BM_AI_ScriptedBehaviours_64(benchmark::State& state) { RunBehaviourPasses(state, true); }
void BM_AI_ScriptedBehaviours_64_Floor(benchmark::State& state) { RunBehaviourPasses(state, false); }

BENCHMARK(BM_AI_ScriptedBehaviours_64);
BENCHMARK(BM_AI_ScriptedBehaviours_64_Floor);

}  // namespace

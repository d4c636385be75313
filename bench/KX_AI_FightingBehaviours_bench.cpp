// The fighting behaviours of the squad kinds, of the creatures and EMP soldiers, and of the armoured suits.
// BM_AI_SquadBehaviours_32: one frame's behaviour updates of 32 NPCs attacking a player 20 m away, 16
// elite soldiers (covering-fire cycle in one AI team) and 16 shotgun-men (charging), each with the player
// in sight. BM_AI_CreatureAndEmpBehaviours_32: the same for 16 creatures (attacking: deciding, strafing,
// rushing, pounce and bite checks) and 16 EMP soldiers (defending: charging and discharging their pulse).
// BM_AI_MarksmenBehaviours_32: 16 snipers (marking and firing at the marked point) and 16 zovadaz-men
// (rocket bursts), with the player 40 m off, beyond the zovadaz-men's 15 m, all defending.
// BM_AI_ArmourBehaviours_32: 16 heavy attack suits (defending: turning, bursts and rockets by
// range) and 16 tactical suits (defending: tracking, closing in and bursts), the player 20 m off.
// BM_AI_GunnersAndMortarmen_32: 16 emplacement gunners each manning his own heavy machine gun (turning
// with the player and firing the gun's weapon while it bears) and 16 mortar-men crouched at their firing
// positions (shelling on their timers), all defending against the player 30 m off (beyond the 15 m
// within which a gunner that has not yet turned to him would leave his gun).
// Each _Floor walks the same 32 NPCs with their behaviour slots emptied: a lower bound, not a peer (the
// difference is the cost of the behaviours themselves).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_AI_UpdateScheduler.h"
#include "game/ai/KX_Conversation_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/KX_ServerEntity_AI_Openpoint.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tools/lib/AIZoneRecordWriter.h"

namespace {

constexpr uint32_t kPlayerGuid = 1000;
constexpr uint32_t kNPCs = 32;
constexpr float kFrameStep = 1.0f / 30.0f;
constexpr float kPlayerDistance = 20.0f;

// One kind of NPC in the pair: its character type, its goal and the state it is ordered into.
struct Kind {
    int32_t charType;
    KX_AI_LTG_TYPE goal;
    KX_AI_State state;
};

// Two kinds, alternating over the 32 NPCs; their team takes the GUID before the first NPC's.
struct Pairing {
    uint32_t firstGuid;
    Kind kinds[2];
    float playerDistance = kPlayerDistance;
    // Each gunner gets a gun of his own and each mortar-man a firing position, both reached at once.
    bool heavyPosts = false;
};

const Pairing kSquad{43000,
                     {{KX_ServerEntity_AITeam::kEliteCharType, KX_AI_LTG_ELITE_SKIRMER, KX_AI_STATE_ATTACK},
                      {4, KX_AI_LTG_SHOTGUNMAN, KX_AI_STATE_ATTACK}}};
const Pairing kCreaturesAndEmp{44000,
                               {{20, KX_AI_LTG_CREATURE, KX_AI_STATE_ATTACK},
                                {16, KX_AI_LTG_EMP, KX_AI_STATE_DEFENDING}}};
const Pairing kMarksmen{45000,
                        {{13, KX_AI_LTG_SNIPER, KX_AI_STATE_DEFENDING},
                         {4, KX_AI_LTG_ZOVADAZMAN, KX_AI_STATE_DEFENDING}},
                        40.0f};
const Pairing kArmour{46000,
                      {{24, KX_AI_LTG_ARMOURED_ATTACK, KX_AI_STATE_DEFENDING},
                       {25, KX_AI_LTG_ARMOURED_TACTICAL, KX_AI_STATE_DEFENDING}},
                      20.0f};
const Pairing kGunnersAndMortarmen{47000,
                                   {{4, KX_AI_LTG_EMPLACEMENTMAN, KX_AI_STATE_DEFENDING},
                                    {4, KX_AI_LTG_MORTARMAN, KX_AI_STATE_DEFENDING}},
                                   30.0f,
                                   true};

// A heavy machine gun beside the gunner, facing the player along +x, preset as his post.
void GiveGun(KX_AI_System& ai, uint32_t guid, const Tavik_Vector_3& position) {
    auto* const gun = new KX_ServerEntity_GunEmplacement(guid, KX_ServerEntity_GunEmplacement::kHeavyMachineGun);
    Tavik_Matrix_3x3 towardsPlayer;
    towardsPlayer.SetColumn(0, {0.0f, 0.0f, -1.0f});
    towardsPlayer.SetColumn(1, {0.0f, 1.0f, 0.0f});
    towardsPlayer.SetColumn(2, {1.0f, 0.0f, 0.0f});
    gun->SetRestOrientation(towardsPlayer);
    gun->SetOrientation(towardsPlayer);
    gun->SetPosition(position + Tavik_Vector_3(1.5f, -1.28f, 0.0f));
    ai.GetGuardParameters().m_uPresetEmplacementGuid = guid;
}

// A firing position open all round where the mortar-man stands.
void GiveOpenpoint(uint32_t guid, const Tavik_Vector_3& position) {
    auto* const openpoint = new KX_ServerEntity_AI_Openpoint(guid);
    std::vector<uint8_t> data;
    tools::AIZoneRecordWriter::Openpoint(data, {.position = {position.x, position.y, position.z},
                                                .facing = {1, 0, 0},
                                                .arcCosine = -1.0f});
    Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
    openpoint->InitialiseFromChunkBuffer(reader);
}

// The player as the NPC's senses would have filed a sighting of him.
void SeePlayer(KX_AI_System& ai, float distance) {
    KX_AI_Knowledge* const record = KX_AI_Knowledge_System::NewRecord();
    if (record == nullptr) {
        return;
    }
    record->m_eOrigin = KX_AI_KNOWLEDGE_SEEN;
    record->m_uGuid = kPlayerGuid;
    record->m_xPosition = Tavik_Vector_3(distance, 0.0f, 0.0f);
    record->m_fThreat = KX_AI_Knowledge_System::s_fHighThreat;
    record->m_fTimeStamp = Tavik_Timers::s_fLocalScaledTime;
    record->m_fDistance = record->m_xPosition.DistanceTo(ai.GetPosition());
    ai.GetKnowledgeSystem().GetSeenList().AddToFront(record);
}

void RunFightingBehaviours(benchmark::State& state, const Pairing& pairing, bool emptySlots) {
    const BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = kFrameStep;
    KX_AI_Placement_New_Support::Initialise();
    KX_AI_UpdateScheduler::PrePlayInitialise();
    KX_Conversation_System::Initialise();
    auto* team = new KX_ServerEntity_AITeam(pairing.firstGuid - 1);
    team->SetTeamParameter(KX_ServerEntity_AITeam::PARAMETER_FIFTH, 32);
    const float distance = pairing.playerDistance;
    KX_ServerActor_Player::Create(kPlayerGuid, Tavik_Vector_3(distance, 0.0f, 0.0f), Tavik_Matrix_3x3(), false);
    std::vector<std::unique_ptr<Tavik_Dynamic_DynamicObject>> bodies;
    std::vector<KX_AI_System*> minds;
    for (uint32_t index = 0; index < kNPCs; ++index) {
        const Kind& kind = pairing.kinds[index % 2];
        const int32_t charType = kind.charType;
        auto* npc = new KX_ServerActor_NPC(pairing.firstGuid + index);
        npc->SetCharType(charType);
        npc->SetHealth(100.0f);
        bodies.push_back(std::make_unique<Tavik_Dynamic_DynamicObject>());
        bodies.back()->Initialise();
        const Tavik_Vector_3 position(static_cast<float>(index % 8), 0.0f, static_cast<float>(index / 8));
        bodies.back()->SetPosition(position);
        npc->SetDynamicObject(bodies.back().get());
        team->AddMember(npc->GetGuid());
        team->SetCharType(npc->GetGuid(), charType);
        KX_AI_System* const ai = npc->GetAISystem();
        ai->SetTeamGuid(pairing.firstGuid - 1);
        ai->GetGuardParameters().m_fCombatZoneRadius = 100.0f;
        ai->AddLongTermGoal(kind.goal);
        if (pairing.heavyPosts && kind.goal == KX_AI_LTG_EMPLACEMENTMAN) {
            GiveGun(*ai, pairing.firstGuid + 100 + index, position);
        } else if (pairing.heavyPosts) {
            GiveOpenpoint(pairing.firstGuid + 100 + index, position);
        }
        minds.push_back(ai);
    }
    for (KX_AI_System* ai : minds) {
        ai->Update(true);
        SeePlayer(*ai, distance);
        KX_AI_TM_SwitchState order;
        order.m_eState = ai->GetActiveGoal()->GetType() == pairing.kinds[0].goal ? pairing.kinds[0].state
                                                                               : pairing.kinds[1].state;
        order.m_uTargetGuid = kPlayerGuid;
        order.m_eAlertSource = KX_AI_ALERT_SIGHTING;
        order.m_xPosition = Tavik_Vector_3(distance, 0.0f, 0.0f);
        ai->HandleMessage(&order);
        if (pairing.heavyPosts) {
            // Already at the post: the walk's action is done.
            ai->DeleteAction(KX_AI_SLOT_0);
        }
        if (emptySlots) {
            ai->DeleteAllBehaviours();
        }
    }
    uint64_t frames = 0;
    for (auto _ : state) {
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_Timers::s_fLocalScaledTime += kFrameStep;
        for (KX_AI_System* ai : minds) {
            if (KX_AI_Behaviour* const behaviour = ai->GetBehaviour(0)) {
                behaviour->Update();
            }
        }
        team->Update();
        ++frames;
    }
    uint32_t running = 0;
    for (KX_AI_System* ai : minds) {
        const KX_AI_Behaviour* const behaviour = ai->GetBehaviour(0);
        running += behaviour != nullptr && !behaviour->IsFinished() ? 1u : 0u;
    }
    state.counters["running"] = running;
    state.SetItemsProcessed(static_cast<int64_t>(frames * kNPCs));
    Tavik_Entity_System::DestroyAllEntities();
    bodies.clear();
    KX_Conversation_System::Shutdown();
}

void BM_AI_SquadBehaviours_32(benchmark::State& state) { RunFightingBehaviours(state, kSquad, false); }
void BM_AI_SquadBehaviours_32_Floor(benchmark::State& state) { RunFightingBehaviours(state, kSquad, true); }
void BM_AI_CreatureAndEmpBehaviours_32(benchmark::State& state) {
    RunFightingBehaviours(state, kCreaturesAndEmp, false);
}
void BM_AI_CreatureAndEmpBehaviours_32_Floor(benchmark::State& state) {
    RunFightingBehaviours(state, kCreaturesAndEmp, true);
}

void BM_AI_MarksmenBehaviours_32(benchmark::State& state) { RunFightingBehaviours(state, kMarksmen, false); }
void BM_AI_MarksmenBehaviours_32_Floor(benchmark::State& state) { RunFightingBehaviours(state, kMarksmen, true); }
void BM_AI_ArmourBehaviours_32(benchmark::State& state) { RunFightingBehaviours(state, kArmour, false); }
void BM_AI_ArmourBehaviours_32_Floor(benchmark::State& state) { RunFightingBehaviours(state, kArmour, true); }
void BM_AI_GunnersAndMortarmen_32(benchmark::State& state) { RunFightingBehaviours(state, kGunnersAndMortarmen, false); }
void BM_AI_GunnersAndMortarmen_32_Floor(benchmark::State& state) {
    RunFightingBehaviours(state, kGunnersAndMortarmen, true);
}

BENCHMARK(BM_AI_SquadBehaviours_32);
BENCHMARK(BM_AI_SquadBehaviours_32_Floor);
BENCHMARK(BM_AI_CreatureAndEmpBehaviours_32);
BENCHMARK(BM_AI_CreatureAndEmpBehaviours_32_Floor);
BENCHMARK(BM_AI_MarksmenBehaviours_32);
BENCHMARK(BM_AI_MarksmenBehaviours_32_Floor);
BENCHMARK(BM_AI_ArmourBehaviours_32);
BENCHMARK(BM_AI_ArmourBehaviours_32_Floor);
BENCHMARK(BM_AI_GunnersAndMortarmen_32);
BENCHMARK(BM_AI_GunnersAndMortarmen_32_Floor);

}  // namespace

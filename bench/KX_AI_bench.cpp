// The AI's per-frame cost and its sense queue.
// BM_AI_Update_32NPCs: one frame of 32 NPCs' AI updates at importance 1 (a player within 50 m, outside
// the linked-in modules): timers, a sense pass each second, tactics, the default goal, an empty behaviour
// and action pass, movement and weapon handling. Its lower bound BM_AI_Update_32NPCs_Floor is the same 32
// NPCs dormant (the player beyond 50 m): the importance test and the replayed pose alone.
// BM_AI_Avoidance_32NPCs: the avoidance steering of the same 32 NPCs (each with every other NPC in its
// nearby cache, a metre or more apart, so nothing comes close enough to push) as the AI update runs it:
// each cached GUID found in its registry. Its reference BM_AI_Avoidance_32NPCs_Ref does the same
// steering over the neighbours resolved once beforehand: the path's cost over it is the look-ups.
// BM_AI_SenseQueue_96: with 96 NPCs waiting and the budget spent, the last asks again (refused), the
// first is served and leaves, and it queues again at the back. Its reference BM_AI_SenseQueue_96_Ref
// does the same with a std::deque and std::find.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_UpdateScheduler.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/player/KX_ServerActor_Player.h"

namespace {

// NPC i takes GUID 41000 + i, so the 32 NPCs use 41000 to 41031. The team's 40999 and the player's
// 1000 lie outside that range, and the queue benchmarks reuse the same base for bare GUIDs with no
// entity behind them.
constexpr uint32_t kFirstGuid = 41000;
constexpr uint32_t kTeamGuid = 40999;
constexpr uint32_t kNPCs = 32;
constexpr float kFrameStep = 1.0f / 30.0f;

// Builds the team, the player and the NPCs, runs one untimed update for each mind, then times
// whole frames. The player's distance is the only difference between the two benchmarks that call
// this, so their results can be subtracted.
void RunAIFrames(benchmark::State& state, float playerDistance) {
    const BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = kFrameStep;
    KX_AI_UpdateScheduler::PrePlayInitialise();
    auto* team = new KX_ServerEntity_AITeam(kTeamGuid);
    KX_ServerActor_Player::Create(1000, Tavik_Vector_3(playerDistance, 0.0f, 0.0f), Tavik_Matrix_3x3(), false);
    std::vector<std::unique_ptr<Tavik_Dynamic_DynamicObject>> bodies;
    std::vector<KX_AI_System*> minds;
    for (uint32_t index = 0; index < kNPCs; ++index) {
        auto* npc = new KX_ServerActor_NPC(kFirstGuid + index);
        npc->SetCharType(11);
        // The vector owns the body and the NPC gets only a raw pointer, so the bodies have to
        // outlive the NPCs.
        bodies.push_back(std::make_unique<Tavik_Dynamic_DynamicObject>());
        bodies.back()->Initialise();
        // Eight NPCs to a row, one metre apart: index 13 stands at x = 13 % 8 = 5, z = 13 / 8 = 1.
        bodies.back()->SetPosition(Tavik_Vector_3(static_cast<float>(index % 8), 0.0f, static_cast<float>(index / 8)));
        npc->SetDynamicObject(bodies.back().get());
        team->AddMember(npc->GetGuid());
        KX_AI_System* const ai = npc->GetAISystem();
        ai->SetTeamGuid(kTeamGuid);
        ai->AddLongTermGoal(KX_AI_LTG_DEFAULT);
        ai->GetCurrentAnimRequests().AddFlag(3);
        minds.push_back(ai);
    }
    // This pass runs only after the whole team is in place, and passes true where the timed loop
    // passes false, so first-update work stays out of the measurement.
    for (KX_AI_System* ai : minds) {
        ai->Update(true);
    }
    uint64_t frames = 0;
    for (auto _ : state) {
        // Only the frame number moves on; the game time set above keeps the same 1/30 s step for
        // every frame.
        ++Tavik_Timers::s_uFrameNumber;
        KX_AI_UpdateScheduler::BeginFrame();
        for (KX_AI_System* ai : minds) {
            ai->Update(false);
        }
        KX_AI_UpdateScheduler::EndFrame();
        ++frames;
    }
    // Read while the NPCs still exist, since the minds belong to them. It shows in the results
    // which importance the first NPC had, and so whether the run measured the intended case.
    state.counters["importance"] = minds.front()->GetImportance();
    state.SetItemsProcessed(static_cast<int64_t>(frames * kNPCs));
    // Entities go first because they hold raw pointers into the bodies freed on the next line.
    Tavik_Entity_System::DestroyAllEntities();
    bodies.clear();
}

// With the grid spanning x 0 to 7 and z 0 to 3, the player is between 13 m and about 20.2 m from
// each NPC, well inside 50 m. At 500 m the nearest NPC is still 493 m away.
void BM_AI_Update_32NPCs(benchmark::State& state) { RunAIFrames(state, 20.0f); }
void BM_AI_Update_32NPCs_Floor(benchmark::State& state) { RunAIFrames(state, 500.0f); }

// The 32 NPCs of the frames above with their nearby caches filled, and the player 20 m away.
class AvoidanceWorld {
public:
    AvoidanceWorld() {
        Tavik_Timers::s_fGameTime = kFrameStep;
        KX_AI_UpdateScheduler::PrePlayInitialise();
        KX_ServerActor_Player::Create(1000, Tavik_Vector_3(20.0f, 0.0f, 0.0f), Tavik_Matrix_3x3(), false);
        // Two passes are needed: the caches are filled only once all the NPCs are placed,
        // otherwise the first NPC would look for neighbours before the others existed.
        for (uint32_t index = 0; index < kNPCs; ++index) {
            auto* npc = new KX_ServerActor_NPC(kFirstGuid + index);
            npc->SetCharType(11);
            m_xBodies.push_back(std::make_unique<Tavik_Dynamic_DynamicObject>());
            m_xBodies.back()->Initialise();
            m_xBodies.back()->SetPosition(
                Tavik_Vector_3(static_cast<float>(index % 8), 0.0f, static_cast<float>(index / 8)));
            npc->SetDynamicObject(m_xBodies.back().get());
            m_xNPCs.push_back(npc);
        }
        for (KX_ServerActor_NPC* npc : m_xNPCs) {
            npc->GetAISystem()->GetMovementSystem().CacheClosestGuids();
        }
    }
    // Runs before the members are destroyed, so the entities are gone while their bodies and the
    // world are still alive.
    ~AvoidanceWorld() {
        Tavik_Entity_System::DestroyAllEntities();
        m_xBodies.clear();
    }
    // A copy would hold the same NPC pointers, and its destructor would tear down the shared
    // entity system a second time.
    AvoidanceWorld(const AvoidanceWorld&) = delete;
    AvoidanceWorld& operator=(const AvoidanceWorld&) = delete;

    const std::vector<KX_ServerActor_NPC*>& NPCs() const { return m_xNPCs; }

private:
    // Declared first, so it is constructed before the bodies and destroyed after them.
    const BenchEntityWorld m_xWorld;
    std::vector<std::unique_ptr<Tavik_Dynamic_DynamicObject>> m_xBodies;
    std::vector<KX_ServerActor_NPC*> m_xNPCs;
};

void BM_AI_Avoidance_32NPCs(benchmark::State& state) {
    const AvoidanceWorld world;
    int64_t neighbours = 0;
    for (KX_ServerActor_NPC* npc : world.NPCs()) {
        neighbours += npc->GetAISystem()->GetMovementSystem().GetNearbyCount();
    }
    // Without neighbours the loop would time empty calls and report zero items, so the run is
    // marked as failed instead.
    if (neighbours == 0) {
        state.SkipWithError("no NPC has neighbours to steer around");
        return;
    }
    for (auto _ : state) {
        for (KX_ServerActor_NPC* npc : world.NPCs()) {
            npc->GetAISystem()->GetMovementSystem().AddAvoidanceSteering();
        }
    }
    state.counters["neighbours"] = static_cast<double>(neighbours);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * neighbours);
}

void BM_AI_Avoidance_32NPCs_Ref(benchmark::State& state) {
    const AvoidanceWorld world;
    struct Neighbour {
        Tavik_ServerEntity_PhysicalObject* actor;
        uint32_t guid;
        bool isPlayer;
    };
    std::vector<std::vector<Neighbour>> neighbours;
    int64_t count = 0;
    for (KX_ServerActor_NPC* npc : world.NPCs()) {
        const KX_AI_Movement_System& movement = npc->GetAISystem()->GetMovementSystem();
        // Added even if it stays empty, so that neighbours[who] always matches NPCs()[who].
        neighbours.emplace_back();
        for (int32_t index = 0; index < movement.GetNearbyCount(); ++index) {
            const uint32_t guid = movement.GetNearbyGuids()[index];
            // The player list is tried first, then the NPCs; a GUID found in neither is left out
            // and not counted.
            if (KX_ServerActor_Player* const player = KX_ServerActor_Player::s_xList.FindObject(guid)) {
                neighbours.back().push_back({player, guid, true});
            } else if (KX_ServerActor_NPC* const other = KX_ServerActor_NPC::FindEntity(guid)) {
                neighbours.back().push_back({other, guid, false});
            }
        }
        count += static_cast<int64_t>(neighbours.back().size());
    }
    if (count == 0) {
        state.SkipWithError("no NPC has neighbours to steer around");
        return;
    }
    // A zero-length vector gives the default vector instead of a division by zero.
    auto Unit = [](const Tavik_Vector_3& vector) {
        const float length = vector.Length();
        return length > 0.0f ? vector / length : Tavik_Vector_3();
    };
    for (auto _ : state) {
        for (size_t who = 0; who < world.NPCs().size(); ++who) {
            KX_ServerActor_NPC* const npc = world.NPCs()[who];
            const Tavik_Vector_3 position = npc->GetAISystem()->GetMovementSystem().GetPosition();
            Tavik_Vector_3 push;
            uint32_t nearest = 999;
            float best = 1e30f;
            // Char type 11 is no big armour: the plain NPC constant.
            const float npcConstant = KX_AI_Movement_System::s_fAvoidanceConstantNPC;
            for (const Neighbour& neighbour : neighbours[who]) {
                const Tavik_Vector_3 offset = position - neighbour.actor->GetPosition();
                const float squared = offset.LengthSquared();
                // The strict comparison keeps the earlier neighbour on a tie. This comes before
                // the zero-distance skip, so a neighbour on the very same spot can still be the
                // nearest.
                if (squared < best) {
                    best = squared;
                    nearest = neighbour.guid;
                }
                if (squared == 0.0f) {
                    continue;
                }
                const Tavik_Vector_3 away = Unit(offset);
                // A player's shove falls with the fourth power of the distance, an NPC's with the
                // distance itself: at 2 m, squared is 4, so the constants are divided by 16 and by
                // 2.
                const Tavik_Vector_3 shove =
                    neighbour.isPlayer ? away * (KX_AI_Movement_System::s_fAvoidanceConstantPlayer / (squared * squared))
                                       : away * (npcConstant / std::sqrt(squared));
                // The limits are squared lengths: a shove counts only if longer than 3 for a
                // player or 1 for an NPC, and a weaker one is dropped whole.
                if (shove.LengthSquared() > (neighbour.isPlayer ? 9.0f : 1.0f)) {
                    push += shove;
                }
            }
            // On this path nothing else uses nearest, so DoNotOptimize keeps the compiler from
            // removing the search for it.
            if (push.LengthSquared() == 0.0f) {
                benchmark::DoNotOptimize(nearest);
                continue;
            }
            // Flattened before the cap, so the limit of 15 (225 squared) applies to the horizontal
            // push: (18, 0, 24) has length 30 and becomes (9, 0, 12).
            push.y = 0.0f;
            if (push.LengthSquared() > 225.0f) {
                push = Unit(push) * 15.0f;
            }
            npc->GetDynamicObject()->SetLinImpulse(push);
            KX_Msg_Damage contact;
            contact.m_xDirection = Unit(push);
            contact.m_uFlags = 0;
            // The nearest neighbour is named even if its own shove was too weak to count towards
            // the push.
            contact.m_uAttackerGuid = nearest;
            contact.m_uWeapon = KX_AI_Movement_System::kAvoidanceWeaponId;
            npc->GetAISystem()->GetKnowledgeSystem().NewDamageImpact(&contact);
        }
    }
    state.counters["neighbours"] = static_cast<double>(count);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

void BM_AI_SenseQueue_96(benchmark::State& state) {
    KX_AI_UpdateScheduler::PrePlayInitialise();
    KX_AI_UpdateScheduler::BeginFrame();
    // Set after BeginFrame, so nothing that call does to the frame's time can undo it. The loop
    // starts no new frame, so the budget stays spent throughout.
    KX_AI_UpdateScheduler::s_fTotalFrameUpdateTime = KX_AI_UpdateScheduler::kFrameBudget;
    for (uint32_t guid = 0; guid < KX_AI_UpdateScheduler::kQueueSize; ++guid) {
        KX_AI_UpdateScheduler::CanIUpdateSenses(kFirstGuid + guid);
    }
    for (auto _ : state) {
        // Reading the last slot directly relies on a full queue. Each pass keeps it full by
        // removing one GUID and queueing it again: after the first pass 41001 leads and 41000 is
        // last.
        const uint32_t last = KX_AI_UpdateScheduler::s_auSensesUpdateQueue[KX_AI_UpdateScheduler::kQueueSize - 1];
        benchmark::DoNotOptimize(KX_AI_UpdateScheduler::CanIUpdateSenses(last));
        const uint32_t first = KX_AI_UpdateScheduler::s_auSensesUpdateQueue[0];
        KX_AI_UpdateScheduler::IHaveUpdatedSenses(first);
        benchmark::DoNotOptimize(KX_AI_UpdateScheduler::CanIUpdateSenses(first));
    }
    // The scheduler's state is static and outlives this function, so it is initialised again
    // before another benchmark uses it.
    KX_AI_UpdateScheduler::PrePlayInitialise();
}

void BM_AI_SenseQueue_96_Ref(benchmark::State& state) {
    std::deque<uint32_t> queue;
    for (uint32_t guid = 0; guid < KX_AI_UpdateScheduler::kQueueSize; ++guid) {
        queue.push_back(kFirstGuid + guid);
    }
    for (auto _ : state) {
        const uint32_t last = queue.back();
        benchmark::DoNotOptimize(std::find(queue.begin(), queue.end(), last) != queue.end());
        const uint32_t first = queue.front();
        // The first find stops at once, as the GUID is at the front. The one below runs through
        // all the remaining entries without a match, so the GUID is always pushed back and the
        // size is the same after each pass.
        queue.erase(std::find(queue.begin(), queue.end(), first));
        if (std::find(queue.begin(), queue.end(), first) == queue.end()) {
            queue.push_back(first);
        }
        benchmark::DoNotOptimize(queue.size());
    }
}

BENCHMARK(BM_AI_Update_32NPCs);
BENCHMARK(BM_AI_Update_32NPCs_Floor);
BENCHMARK(BM_AI_Avoidance_32NPCs);
BENCHMARK(BM_AI_Avoidance_32NPCs_Ref);
BENCHMARK(BM_AI_SenseQueue_96);
BENCHMARK(BM_AI_SenseQueue_96_Ref);

}  // namespace

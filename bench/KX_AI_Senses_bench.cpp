// The AI's senses and cover search.
// BM_AI_SensePass_32NPCs: a full sense pass of 32 NPCs of two hostile teams, with 4 players and 20
// enemy projectiles about them: vision with real line-of-sight casts (no level is loaded, so each cast
// finds nothing to stop it), hearing and the culls. Counters: LOS tests per pass, and the pass's share
// of the 7.5 ms sense budget of a frame (of_budget). No reference: the budget is the yardstick.
// BM_AI_KnowledgeChurn_60s: 60 s of 30 Hz sense updates of one NPC whose enemies come into and go out
// of view (records made, refreshed and culled; records_made counts them); the counter
// pool_blocks_allocated counts the pool blocks taken after the first second, which must stay 0. No reference.
// BM_AI_NearestCoverFrom_1000: the tactical search over 1000 coverpoints; its reference
// BM_AI_NearestCoverFrom_1000_Ref is a plain walk of the same records with the same tests inlined.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_ResizingMempool.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_UpdateScheduler.h"
#include "game/ai/KX_AI_Vision.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

namespace {

constexpr uint32_t kFirstGuid = 42000;
constexpr uint32_t kTeamA = 41998;
constexpr uint32_t kTeamB = 41999;

class BenchProjectile : public KX_ServerEntity_Projectile {
public:
    BenchProjectile(uint32_t guid, uint32_t firer, const Tavik_Vector_3& position)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(guid, 0x8010) {
        SetFirerGuid(firer);
        SetPosition(position);
    }
};

struct SenseWorld {
    std::vector<std::unique_ptr<Tavik_Dynamic_DynamicObject>> bodies;
    std::vector<KX_AI_System*> minds;

    KX_AI_System* AddNPC(uint32_t guid, int32_t charType, uint32_t teamGuid, KX_ServerEntity_AITeam* team,
                         const Tavik_Vector_3& position) {
        auto* npc = new KX_ServerActor_NPC(guid);
        npc->SetCharType(charType);
        bodies.push_back(std::make_unique<Tavik_Dynamic_DynamicObject>());
        bodies.back()->Initialise();
        bodies.back()->SetPosition(position);
        npc->SetDynamicObject(bodies.back().get());
        team->AddMember(guid);
        KX_AI_System* const ai = npc->GetAISystem();
        ai->SetTeamGuid(teamGuid);
        ai->InitialiseFromCharType(charType);
        minds.push_back(ai);
        return ai;
    }
};

void BM_AI_SensePass_32NPCs(benchmark::State& state) {
    const BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = 1.0f / 30.0f;
    KX_AI_UpdateScheduler::PrePlayInitialise();
    auto* teamA = new KX_ServerEntity_AITeam(kTeamA);
    auto* teamB = new KX_ServerEntity_AITeam(kTeamB);
    SenseWorld senses;
    for (uint32_t index = 0; index < 32; ++index) {
        const bool first = index < 16;
        // Two lines facing each other 20 m apart, every NPC in view of the other line.
        senses.AddNPC(kFirstGuid + index, first ? 11 : 3, first ? kTeamA : kTeamB, first ? teamA : teamB,
                      Tavik_Vector_3(static_cast<float>(index % 16) - 8.0f, 0.0f, first ? 0.0f : 20.0f));
    }
    for (uint32_t index = 0; index < 4; ++index) {
        KX_ServerActor_Player::Create(1000 + index, Tavik_Vector_3(static_cast<float>(index) * 3.0f, 0.0f, 10.0f),
                                      Tavik_Matrix_3x3(), false);
    }
    for (uint32_t index = 0; index < 20; ++index) {
        new BenchProjectile(43000 + index, 1000 + index % 4, Tavik_Vector_3(static_cast<float>(index) - 10.0f, -1.0f, 8.0f));
    }
    int64_t losTests = 0;
    int64_t passes = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (KX_AI_System* ai : senses.minds) {
            KX_AI_UpdateScheduler::BeginSenseUpdate();
            benchmark::DoNotOptimize(ai->GetKnowledgeSystem().SensePass(true));
            losTests += KX_AI_Vision::s_iNumLOSTestsInUpdate;
            KX_AI_UpdateScheduler::EndSenseUpdate();
            KX_AI_UpdateScheduler::BeginFrame();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++passes;
    }
    state.counters["los_tests_per_pass"] = static_cast<double>(losTests) / static_cast<double>(passes);
    state.counters["of_budget"] = seconds / static_cast<double>(passes) / KX_AI_UpdateScheduler::kFrameBudget;
    for (KX_AI_System* ai : senses.minds) {
        ai->GetKnowledgeSystem().DestroyAllKnowledge();
    }
    Tavik_Entity_System::DestroyAllEntities();
    senses.bodies.clear();
}

void BM_AI_KnowledgeChurn_60s(benchmark::State& state) {
    const BenchEntityWorld world;
    constexpr float kStep = 1.0f / 30.0f;
    Tavik_Timers::s_fGameTime = kStep;
    KX_AI_UpdateScheduler::PrePlayInitialise();
    auto* teamA = new KX_ServerEntity_AITeam(kTeamA);
    auto* teamB = new KX_ServerEntity_AITeam(kTeamB);
    SenseWorld senses;
    KX_AI_System* const watcher = senses.AddNPC(kFirstGuid, 11, kTeamA, teamA, Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    std::vector<KX_AI_System*> enemies;
    for (uint32_t index = 0; index < 12; ++index) {
        enemies.push_back(senses.AddNPC(kFirstGuid + 1 + index, 3, kTeamB, teamB, Tavik_Vector_3()));
    }
    int64_t blocksTaken = 0;
    for (auto _ : state) {
        uint32_t blocksAfterWarmUp = 0;
        for (int frame = 0; frame < 60 * 30; ++frame) {
            Tavik_Timers::s_fLocalScaledTime += kStep;
            // Each enemy walks across the view and out of it again on its own period.
            for (size_t index = 0; index < enemies.size(); ++index) {
                const float phase = static_cast<float>(frame) * kStep * (0.3f + 0.05f * static_cast<float>(index));
                enemies[index]->GetOwnerNPC()->GetDynamicObject()->SetPosition(
                    Tavik_Vector_3(20.0f * std::sin(phase), 0.0f, 10.0f + static_cast<float>(index)));
            }
            KX_AI_UpdateScheduler::BeginSenseUpdate();
            watcher->GetKnowledgeSystem().SensePass(true);
            KX_AI_UpdateScheduler::EndSenseUpdate();
            KX_AI_UpdateScheduler::BeginFrame();
            if (frame == 30) {
                blocksAfterWarmUp = KX_AI_Knowledge_System::GetPool().GetBlockCount();
            } else if (frame > 30 && KX_AI_Knowledge_System::GetPool().GetBlockCount() > blocksAfterWarmUp) {
                ++blocksTaken;
                blocksAfterWarmUp = KX_AI_Knowledge_System::GetPool().GetBlockCount();
            }
        }
    }
    state.counters["pool_blocks_allocated"] = static_cast<double>(blocksTaken);
    // Records made over the run (each a sighting after the enemy had been out of view).
    state.counters["records_made"] = static_cast<double>(watcher->GetKnowledgeSystem().GetNewKnowledgeID() - 1);
    watcher->GetKnowledgeSystem().DestroyAllKnowledge();
    Tavik_Entity_System::DestroyAllEntities();
    senses.bodies.clear();
}

void FillCoverpoints() {
    KX_AI_Location_System::SetSizeOfEmergePointArray(0, 0);
    KX_AI_Location_System::SetSizeOfCoverpointArray(1000, 1000);
    for (int32_t index = 0; index < 1000; ++index) {
        KX_AI_Coverpoint& point = KX_AI_Location_System::s_pxCoverpoints[index];
        point.m_iAllegianceGroup = 6;
        point.m_ucLowCover = 1;
        point.m_xPosition = Tavik_Vector_3(static_cast<float>(index % 40) * 2.5f - 50.0f, 0.0f,
                                           static_cast<float>(index / 40) * 2.5f - 30.0f);
        const float angle = static_cast<float>(index) * 0.7f;
        point.m_xFacing = Tavik_Vector_3(std::sin(angle), 0.0f, std::cos(angle));
    }
}

const Tavik_Vector_3 kAround(1.0f, 0.0f, 2.0f);
const Tavik_Vector_3 kThreat(6.0f, 0.0f, 25.0f);

void BM_AI_NearestCoverFrom_1000(benchmark::State& state) {
    FillCoverpoints();
    KX_AI_Tactical_System tactics;
    tactics.Reset();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tactics.GetNearestCoverFrom(kAround, kThreat, 20.0f, true, false));
    }
    KX_AI_Location_System::Shutdown();
}

void BM_AI_NearestCoverFrom_1000_Ref(benchmark::State& state) {
    FillCoverpoints();
    const KX_AI_Coverpoint* const points = KX_AI_Location_System::s_pxCoverpoints;
    for (auto _ : state) {
        int best = -1;
        float bestSq = 1.0e30f;
        for (int index = 0; index < 1000; ++index) {
            const KX_AI_Coverpoint& point = points[index];
            const float distanceSq = kAround.SqdDistanceTo(point.m_xPosition);
            if (distanceSq > 400.0f || distanceSq >= bestSq || kThreat.SqdDistanceTo(point.m_xPosition) < 25.0f ||
                !point.ProvidesCoverFrom(kThreat)) {
                continue;
            }
            best = index;
            bestSq = distanceSq;
        }
        benchmark::DoNotOptimize(best);
    }
    KX_AI_Location_System::Shutdown();
}

BENCHMARK(BM_AI_SensePass_32NPCs);
BENCHMARK(BM_AI_KnowledgeChurn_60s)->Iterations(1);
BENCHMARK(BM_AI_NearestCoverFrom_1000);
BENCHMARK(BM_AI_NearestCoverFrom_1000_Ref);

}  // namespace

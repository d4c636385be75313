// AI teams and firing.
// BM_AI_TeamUpdate_20Teams: one frame's Update of 20 teams of 8 members, each with all nine timed
// markers and eight out-of-the-way requests live (nothing expires); its reference
// BM_AI_TeamUpdate_20Teams_Ref walks the same number of plain {flag, stamp, period} records.
// BM_AI_LineOfFire_32Mates: one line-of-fire check of a shooter whose 32 team-mates stand beside the
// line (none in the way), walking the NPC list. Its reference BM_AI_LineOfFire_32Mates_Ref makes the same
// tests of the same 33 NPCs, read through the same objects (the NPC, its mind, its body behind its
// virtual base), held in a vector in the order the list's walk hands them out: what the check costs
// beyond it is the list walk. Its lower bound BM_AI_LineOfFire_32Mates_Floor makes the same tests over
// a plain vector of records of what they read. All three test in the same order: active and team, then
// the chest, width and point-to-line test, then the other filters (paused, GUID, alive, allegiance) for
// a mate in the way.
// BM_AI_WeaponManager_32Updates: the weapon-manager updates of 32 NPCs firing bursts at a player;
// its lower bound BM_AI_WeaponManager_32Updates_Floor computes 32 aim directions and orientations.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Weapon_Manager.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Weapon.h"

namespace {

constexpr uint32_t kFirstGuid = 44000;
constexpr uint32_t kTeamGuid = 43998;
constexpr uint32_t kPlayerGuid = 43997;

class BenchWeapon : public KX_Weapon {
public:
    explicit BenchWeapon(uint32_t owner) : KX_Weapon(owner, 4) { SetAI(true); }
    int32_t GetNPCBurstLength() const override { return 1000000; }
    uint32_t GetClipSize() const override { return 30; }
    uint32_t GetAmmoInInventory() const override { return 0xFFFFFFFFu; }
};

struct Squad {
    std::vector<std::unique_ptr<Tavik_Dynamic_DynamicObject>> bodies;
    std::vector<std::unique_ptr<BenchWeapon>> weapons;
    std::vector<KX_AI_System*> minds;

    KX_AI_System* Add(uint32_t guid, KX_ServerEntity_AITeam* team, const Tavik_Vector_3& position) {
        auto* npc = new KX_ServerActor_NPC(guid);
        npc->SetCharType(4);
        npc->SetBBIndex(KX_BoundingBox_System::kNoBox);
        bodies.push_back(std::make_unique<Tavik_Dynamic_DynamicObject>());
        bodies.back()->Initialise();
        bodies.back()->SetPosition(position);
        npc->SetDynamicObject(bodies.back().get());
        team->AddMember(guid);
        KX_AI_System* const ai = npc->GetAISystem();
        ai->SetTeamGuid(team->GetGuid());
        ai->InitialiseFromCharType(4);
        ai->GetTacticalSystem().SetAllegianceLevel(static_cast<uint32_t>(KX_AI_Tactical_System::CharTypeToAllegiance(4)), 2);
        minds.push_back(ai);
        return ai;
    }
};

void BM_AI_TeamUpdate_20Teams(benchmark::State& state) {
    const BenchEntityWorld world;
    Tavik_Timers::s_fLocalScaledTime = 100.0f;
    std::vector<KX_ServerEntity_AITeam*> teams;
    for (uint32_t team = 0; team < 20; ++team) {
        auto* entity = new KX_ServerEntity_AITeam(kTeamGuid - 100 - team);
        for (uint32_t member = 0; member < 8; ++member) {
            entity->AddMember(kFirstGuid + 1000 + team * 8 + member);
            entity->AddOOTWEntry(kFirstGuid + 1000 + team * 8 + member);
        }
        for (int32_t marker = 0; marker < KX_ServerEntity_AITeam::kNumMarkers; ++marker) {
            entity->AddMarker(marker);
        }
        teams.push_back(entity);
    }
    for (auto _ : state) {
        for (KX_ServerEntity_AITeam* team : teams) {
            team->Update();
        }
        benchmark::ClobberMemory();
    }
    Tavik_Entity_System::DestroyAllEntities();
}

void BM_AI_TeamUpdate_20Teams_Ref(benchmark::State& state) {
    struct Timed {
        bool inUse;
        float stamp;
        float period;
    };
    std::vector<Timed> records(20 * 17, Timed{true, 100.0f, 5.0f});
    const float now = 100.0f;
    for (auto _ : state) {
        for (Timed& record : records) {
            if (record.inUse && now - record.stamp > record.period) {
                record.inUse = false;
            }
        }
        benchmark::ClobberMemory();
    }
}

// Where the line-of-fire benchmarks' mates stand: beside the line to the player, 2 m and more off it.
Tavik_Vector_3 MatePlace(uint32_t index) {
    return Tavik_Vector_3(index % 2 == 0 ? 2.0f + 0.1f * static_cast<float>(index) : -2.0f, 0.0f,
                          static_cast<float>(index % 16));
}

// The shooter (the first NPC), its 32 team-mates and the player they shoot at; the shooter's mind.
KX_AI_System* MakeLineOfFireSquad(Squad& squad) {
    auto* team = new KX_ServerEntity_AITeam(kTeamGuid);
    KX_AI_System* const shooter = squad.Add(kFirstGuid, team, Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    for (uint32_t index = 0; index < 32; ++index) {
        squad.Add(kFirstGuid + 1 + index, team, MatePlace(index));
    }
    KX_ServerActor_Player* const player = KX_ServerActor_Player::Create(kPlayerGuid, Tavik_Vector_3(0.0f, 0.0f, 20.0f),
                                                                        Tavik_Matrix_3x3(), false);
    player->SetBBIndex(KX_BoundingBox_System::kNoBox);
    return shooter;
}

void BM_AI_LineOfFire_32Mates(benchmark::State& state) {
    const BenchEntityWorld world;
    Squad squad;
    KX_AI_System* const shooter = MakeLineOfFireSquad(squad);
    for (auto _ : state) {
        benchmark::DoNotOptimize(shooter->GetWeaponManager().CheckForAndWarnGuysInTheWay(kPlayerGuid));
    }
    Tavik_Entity_System::DestroyAllEntities();
    squad.bodies.clear();
}

// The check's tests of the same NPCs through the same objects, the NPCs in a vector made as the NPC
// list's walk hands them out (the line's ends found as the check finds them).
void BM_AI_LineOfFire_32Mates_Ref(benchmark::State& state) {
    const BenchEntityWorld world;
    Squad squad;
    KX_AI_System* const shooter = MakeLineOfFireSquad(squad);
    struct Listed {
        const KX_ServerActor_NPC* npc;
        uint32_t guid;
    };
    std::vector<Listed> npcs;
    for (Tavik_Hashed_List_It<KX_ServerActor_NPC> it(KX_ServerActor_NPC::s_xList, false); !it.Done(); it.Next(false)) {
        npcs.push_back(Listed{it.GetCurrent(), it.GetCurrentGuid()});
    }
    // The chest: 0.8 of the box's height up (y points down), 1 m without a box; the width along z.
    const auto chestOf = [](const KX_ServerActor_NPC& npc, uint32_t guid, float& width) {
        Tavik_Vector_3 chest = npc.GetPosition();
        const int32_t box = npc.GetBBIndex();
        if (box == KX_BoundingBox_System::kNoBox) {
            chest.y -= 1.0f;
            width = 1.0f;
            return chest;
        }
        const Tavik_Bounding_Box& extents =
            KX_BoundingBox_System::GetDynamicBoundingBox(box, 0, guid)->GetBoundingBox();
        chest.y -= 0.8f * (extents.maxY - extents.minY);
        width = extents.maxZ - extents.minZ;
        return chest;
    };
    const KX_ServerActor_NPC& self = *shooter->GetOwnerNPC();
    const uint32_t teamGuid = shooter->GetTeamGuid();
    const KX_AI_Tactical_System& tactics = shooter->GetTacticalSystem();
    std::vector<uint32_t> warned;
    warned.reserve(npcs.size());
    // Inlined where it is timed, as the loop body it is.
    const auto check = [&]() __attribute__((always_inline)) {
        warned.clear();
        float ownWidth = 0.0f;
        const Tavik_Vector_3 start = chestOf(self, self.GetGuid(), ownWidth);
        // The target's body, found by its GUID, and its aim point.
        const KX_ServerEntity_PhysicalObject* const body =
            KX_ServerEntity_HittableObject::s_xList.FindObject(kPlayerGuid)->AsPhysicalObject();
        Tavik_Vector_3 end = body->GetPosition();
        if (body->GetBBIndex() == KX_BoundingBox_System::kNoBox) {
            end.y -= 1.0f;
        } else {
            const Tavik_Bounding_Box& extents =
                KX_BoundingBox_System::GetDynamicBoundingBox(body->GetBBIndex(), 0, kPlayerGuid)->GetBoundingBox();
            end.y -= 0.8f * (extents.maxY - extents.minY);
        }
        const Tavik_Vector_3 line = end - start;
        const float length = line.Length();
        const Tavik_Vector_3 unit = line * (1.0f / length);
        bool inTheWay = false;
        for (const Listed& listed : npcs) {
            const KX_ServerActor_NPC& mate = *listed.npc;
            const KX_AI_System* const ai = mate.GetAISystem();
            if (!mate.IsActive() || ai == nullptr || ai->GetTeamGuid() != teamGuid) {
                continue;
            }
            float width = 1.0f;
            const Tavik_Vector_3 chest = chestOf(mate, listed.guid, width);
            const float along = (chest - start).Dot(unit) / length;
            if (along <= 0.0f || along >= 1.0f) {
                continue;
            }
            if (!(chest.SqdDistanceTo(start + line * along) < width * width)) {
                continue;
            }
            if (ai->IsPaused() || listed.guid == 999 || listed.guid == self.GetGuid() || mate.GetHealth() <= 0.0f ||
                tactics.GetAllegianceLevel(mate.GetCharType()) == KX_AI_Tactical_System::kHostile) {
                continue;
            }
            warned.push_back(listed.guid);
            inTheWay = true;
        }
        return inTheWay;
    };
    for (auto _ : state) {
        benchmark::DoNotOptimize(check());
        benchmark::DoNotOptimize(warned.data());
    }
    // The same answer as the check's: none in the way as the squad stands, then the first mate, stepped
    // onto the line, alone.
    bool same = check() == shooter->GetWeaponManager().CheckForAndWarnGuysInTheWay(kPlayerGuid) && warned.empty();
    squad.bodies[1]->SetPosition(Tavik_Vector_3(0.0f, 0.0f, 10.0f));
    same = same && check() == shooter->GetWeaponManager().CheckForAndWarnGuysInTheWay(kPlayerGuid) &&
           warned == std::vector<uint32_t>{kFirstGuid + 1};
    Tavik_Entity_System::DestroyAllEntities();
    squad.bodies.clear();
    if (!same) {
        state.SkipWithError("the reference's answer is not the check's");
    }
}

// A lower bound: what the check reads of each NPC, in one plain record (no NPC object, mind or body is
// read): the same filters, the same chest and width (from a box table, no box here as in the path),
// the same allegiance question.
void BM_AI_LineOfFire_32Mates_Floor(benchmark::State& state) {
    struct Extents {
        float minY, maxY, minZ, maxZ;
    };
    struct Mate {
        Tavik_Vector_3 position;
        uint32_t guid;
        uint32_t teamGuid;
        int32_t charType;
        int32_t box;
        float health;
        bool active;
        bool paused;
    };
    const Extents boxes[] = {{-1.8f, 0.0f, -0.3f, 0.3f}};
    const auto chestOf = [&boxes](const Mate& mate, float& width) {
        Tavik_Vector_3 chest = mate.position;
        if (mate.box < 0) {
            chest.y -= 1.0f;
            width = 1.0f;
        } else {
            const Extents& extents = boxes[mate.box];
            chest.y -= 0.8f * (extents.maxY - extents.minY);
            width = extents.maxZ - extents.minZ;
        }
        return chest;
    };
    std::vector<Mate> mates;
    mates.push_back(Mate{Tavik_Vector_3(0.0f, 0.0f, 0.0f), kFirstGuid, kTeamGuid, 4, -1, 100.0f, true, false});
    for (uint32_t index = 0; index < 32; ++index) {
        mates.push_back(Mate{MatePlace(index), kFirstGuid + 1 + index, kTeamGuid, 4, -1, 100.0f, true, false});
    }
    uint8_t allegiance[KX_AI_Tactical_System::kNumAllegianceGroups] = {};
    allegiance[KX_AI_Tactical_System::CharTypeToAllegiance(4)] = 2;
    const auto levelOf = [&allegiance](int32_t charType) {
        const auto group = static_cast<uint32_t>(KX_AI_Tactical_System::CharTypeToAllegiance(charType));
        return group < KX_AI_Tactical_System::kNumAllegianceGroups ? allegiance[group] : KX_AI_Tactical_System::kHostile;
    };
    const Mate& self = mates.front();
    const Tavik_Vector_3 target(0.0f, 0.0f, 20.0f);
    std::vector<uint32_t> warned;
    warned.reserve(mates.size());
    for (auto _ : state) {
        warned.clear();
        float ownWidth = 0.0f;
        const Tavik_Vector_3 start = chestOf(self, ownWidth);
        const Tavik_Vector_3 end(target.x, target.y - 1.0f, target.z);
        const Tavik_Vector_3 line = end - start;
        const float length = line.Length();
        const Tavik_Vector_3 unit = line * (1.0f / length);
        bool inTheWay = false;
        for (const Mate& mate : mates) {
            if (!mate.active || mate.teamGuid != self.teamGuid) {
                continue;
            }
            float width = 1.0f;
            const Tavik_Vector_3 chest = chestOf(mate, width);
            const float along = (chest - start).Dot(unit) / length;
            if (along <= 0.0f || along >= 1.0f) {
                continue;
            }
            if (!(chest.SqdDistanceTo(start + line * along) < width * width)) {
                continue;
            }
            if (mate.paused || mate.guid == 999 || mate.guid == self.guid || mate.health <= 0.0f ||
                levelOf(mate.charType) == KX_AI_Tactical_System::kHostile) {
                continue;
            }
            warned.push_back(mate.guid);
            inTheWay = true;
        }
        benchmark::DoNotOptimize(inTheWay);
        benchmark::DoNotOptimize(warned.data());
    }
}

void BM_AI_WeaponManager_32Updates(benchmark::State& state) {
    const BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = 1.0f / 30.0f;
    auto* team = new KX_ServerEntity_AITeam(kTeamGuid);
    Squad squad;
    for (uint32_t index = 0; index < 32; ++index) {
        KX_AI_System* const ai = squad.Add(kFirstGuid + index, team,
                                           Tavik_Vector_3(static_cast<float>(index) - 16.0f, 0.0f, 0.0f));
        squad.weapons.push_back(std::make_unique<BenchWeapon>(kFirstGuid + index));
        squad.weapons.back()->SetAmmoInWeapon(30);
        ai->GetWeaponManager().SetWeapon(squad.weapons.back().get());
    }
    KX_ServerActor_Player::Create(kPlayerGuid, Tavik_Vector_3(0.0f, 0.0f, 25.0f), Tavik_Matrix_3x3(), false);
    // Bursts at an entity need no shoot slot, so all 32 fire at once.
    for (KX_AI_System* ai : squad.minds) {
        ai->GetWeaponManager().ShootBurstAtEntity(kPlayerGuid, nullptr);
    }
    for (auto _ : state) {
        for (KX_AI_System* ai : squad.minds) {
            ai->GetWeaponManager().Update();
        }
        benchmark::ClobberMemory();
    }
    Tavik_Entity_System::DestroyAllEntities();
    squad.bodies.clear();
    state.SetLabel("floor=BM_AI_WeaponManager_32Updates_Floor");
}

void BM_AI_WeaponManager_32Updates_Floor(benchmark::State& state) {
    std::vector<Tavik_Vector_3> positions;
    for (uint32_t index = 0; index < 32; ++index) {
        positions.emplace_back(static_cast<float>(index) - 16.0f, -1.5f, 0.0f);
    }
    const Tavik_Vector_3 target(0.0f, 0.0f, 25.0f);
    for (auto _ : state) {
        for (const Tavik_Vector_3& position : positions) {
            Tavik_Matrix_3x3 orientation;
            Tavik_Maths::OrientationFromDirection(orientation, target - position);
            benchmark::DoNotOptimize(orientation);
        }
    }
}

}  // namespace

BENCHMARK(BM_AI_TeamUpdate_20Teams);
BENCHMARK(BM_AI_TeamUpdate_20Teams_Ref);
BENCHMARK(BM_AI_LineOfFire_32Mates);
BENCHMARK(BM_AI_LineOfFire_32Mates_Ref);
BENCHMARK(BM_AI_LineOfFire_32Mates_Floor);
BENCHMARK(BM_AI_WeaponManager_32Updates);
BENCHMARK(BM_AI_WeaponManager_32Updates_Floor);

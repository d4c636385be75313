// AI teams and firing.
// BM_AI_TeamUpdate_20Teams: one frame's Update of 20 teams of 8 members, each with all nine timed
// markers and eight out-of-the-way requests live (nothing expires); its reference
// BM_AI_TeamUpdate_20Teams_Ref walks the same number of plain {flag, stamp, period} records.
// BM_AI_LineOfFire_32Mates: one line-of-fire check of a shooter whose 32 team-mates stand beside the
// line (none in the way); its reference BM_AI_LineOfFire_32Mates_Ref does the same over a plain vector
// of the 33 NPCs' records: the same filters (active, alive, team, GUID, paused, allegiance), the same
// chest and width, the same point-to-line test.
// BM_AI_WeaponManager_32Updates: the weapon-manager updates of 32 NPCs firing bursts at a player;
// its lower bound BM_AI_WeaponManager_32Updates_Floor computes 32 aim directions and orientations.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Weapon_Manager.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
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

void BM_AI_LineOfFire_32Mates(benchmark::State& state) {
    const BenchEntityWorld world;
    auto* team = new KX_ServerEntity_AITeam(kTeamGuid);
    Squad squad;
    KX_AI_System* const shooter = squad.Add(kFirstGuid, team, Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    for (uint32_t index = 0; index < 32; ++index) {
        // Beside the line to the player, 2 m and more off it.
        squad.Add(kFirstGuid + 1 + index, team,
                  Tavik_Vector_3(index % 2 == 0 ? 2.0f + 0.1f * static_cast<float>(index) : -2.0f, 0.0f,
                                 static_cast<float>(index % 16)));
    }
    KX_ServerActor_Player* const player = KX_ServerActor_Player::Create(kPlayerGuid, Tavik_Vector_3(0.0f, 0.0f, 20.0f),
                                                                        Tavik_Matrix_3x3(), false);
    player->SetBBIndex(KX_BoundingBox_System::kNoBox);
    for (auto _ : state) {
        benchmark::DoNotOptimize(shooter->GetWeaponManager().CheckForAndWarnGuysInTheWay(kPlayerGuid));
    }
    Tavik_Entity_System::DestroyAllEntities();
    squad.bodies.clear();
}

void BM_AI_LineOfFire_32Mates_Ref(benchmark::State& state) {
    // What the check reads of each NPC, in one plain record: the same filters, the same chest and
    // width (from a box table, no box here as in the path), the same allegiance question.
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
        mates.push_back(Mate{Tavik_Vector_3(index % 2 == 0 ? 2.0f + 0.1f * static_cast<float>(index) : -2.0f, 0.0f,
                                            static_cast<float>(index % 16)),
                             kFirstGuid + 1 + index, kTeamGuid, 4, -1, 100.0f, true, false});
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
            if (!mate.active || mate.health <= 0.0f || mate.teamGuid != self.teamGuid || mate.guid == 999 ||
                mate.guid == self.guid || mate.paused || levelOf(mate.charType) == KX_AI_Tactical_System::kHostile) {
                continue;
            }
            float width = 1.0f;
            const Tavik_Vector_3 chest = chestOf(mate, width);
            const float along = (chest - start).Dot(unit) / length;
            if (along <= 0.0f || along >= 1.0f) {
                continue;
            }
            if (chest.SqdDistanceTo(start + line * along) < width * width) {
                warned.push_back(mate.guid);
                inTheWay = true;
            }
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
BENCHMARK(BM_AI_WeaponManager_32Updates);
BENCHMARK(BM_AI_WeaponManager_32Updates_Floor);

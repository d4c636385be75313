// The chip companions' frame. BM_AI_ChipBuddies_200Projectiles: one frame of the companions with all
// three chips with the player while 200 enemy frag grenades fly far from him, so each grenade scan
// (every half second) walks them all without a warning. The _Ref run has no projectiles, so the ratio is
// the cost of the grenade watch.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/goals/KX_AI_ChipBuddies.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_Upgradeable_Object.h"

namespace {

// Builds one player on both the server and client side, gives him the chips, adds an NPC as the
// firer of every grenade, and then times the companions' Update alone. Both registered cases share
// this path and differ only in the number of grenades. The clocks, game type, upgrade levels and
// entities are process-wide, so the run sets them up before the loop and tears them down in a
// fixed order after it.
constexpr uint32_t kPlayerGuid = 1000;
constexpr uint32_t kThrowerGuid = 46000;
// Grenades take consecutive GUIDs from here, 46100 to 46299 for 200 of them, clear of the
// thrower's and the player's.
constexpr uint32_t kFirstGrenadeGuid = 46100;
constexpr float kFrameStep = 1.0f / 30.0f;

class FlyingGrenade : public KX_ServerEntity_Projectile {
public:
    // The first two initialisers construct virtual bases, which C++ leaves to the most derived
    // class.
    FlyingGrenade(uint32_t guid, const Tavik_Vector_3& position)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(guid, 0x8002) {
        SetPosition(position);
        // At 5 units a second towards -z, the nearest row, at z = 60, would need 12 s to reach z =
        // 0.
        m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, -5.0f);
    }
};

void RunCompanions(benchmark::State& state, uint32_t projectiles) {
    const BenchEntityWorld world;
    Tavik_Animation_System::Initialise();
    KX_Upgradeable_Object::Initialise();
    const int32_t savedGameType = KX_Settings::s_eGameType;
    KX_Settings::s_eGameType = 0;
    Tavik_Timers::s_fGameTime = kFrameStep;
    KX_ServerActor_Player::Create(kPlayerGuid, Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
    // Set before the client player is built, as its constructor arguments carry no GUID.
    Tavik_Entity_System::NextClientGuid = kPlayerGuid;
    new KX_ClientActor_Player(0, Tavik_GetHashID("tolvo_skirmer"));
    // The three chips installed: the radar, the inventory and the rifle chip.
    KX_Upgradeable_Object::SetUpgradeLevel(0, 1, 0, kPlayerGuid);
    KX_Upgradeable_Object::SetUpgradeLevel(2, 1, 0, kPlayerGuid);
    KX_Upgradeable_Object::SetUpgradeLevel(1, 1, 1, kPlayerGuid);
    KX_AI_ChipBuddies::Create(kPlayerGuid);
    auto* const thrower = new KX_ServerActor_NPC(kThrowerGuid);
    thrower->SetCharType(4);
    thrower->SetHealth(100.0f);
    auto body = std::make_unique<Tavik_Dynamic_DynamicObject>();
    body->Initialise();
    body->SetPosition(Tavik_Vector_3(0.0f, 0.0f, 100.0f));
    thrower->SetDynamicObject(body.get());
    for (uint32_t index = 0; index < projectiles; ++index) {
        // Rows of 20 along x, one unit apart: index 45 lands at x = 5, z = 62.
        auto* const grenade = new FlyingGrenade(kFirstGrenadeGuid + index,
                                                Tavik_Vector_3(static_cast<float>(index % 20), 0.0f,
                                                               60.0f + static_cast<float>(index / 20)));
        grenade->SetFirerGuid(kThrowerGuid);
    }
    uint64_t frames = 0;
    for (auto _ : state) {
        // Fifteen of these steps make half a second.
        Tavik_Timers::s_fLocalScaledTime += kFrameStep;
        KX_AI_ChipBuddies::Update();
        ++frames;
    }
    // Must be read before Destroy below.
    state.counters["warned"] = KX_AI_ChipBuddies::s_pxThis != nullptr &&
                                       KX_AI_ChipBuddies::s_pxThis->GetZoruGrenadeWarningDelay() > 0.0f
                                   ? 1.0
                                   : 0.0;
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    KX_AI_ChipBuddies::Destroy();
    // The thrower holds a raw pointer to body, so entities go first; left to world's destructor,
    // they would outlive body, which is declared later and destroyed earlier.
    Tavik_Entity_System::DestroyAllEntities();
    KX_ClientActor_Player::DeleteAll();
    body.reset();
    KX_Settings::s_eGameType = savedGameType;
    Tavik_Animation_System::Reset();
    KX_Upgradeable_Object::Initialise();
}

void BM_AI_ChipBuddies_200Projectiles(benchmark::State& state) {
    RunCompanions(state, 200);
    state.SetLabel("floor=BM_AI_ChipBuddies_200Projectiles_Floor");
}
void BM_AI_ChipBuddies_200Projectiles_Floor(benchmark::State& state) { RunCompanions(state, 0); }

BENCHMARK(BM_AI_ChipBuddies_200Projectiles);
BENCHMARK(BM_AI_ChipBuddies_200Projectiles_Floor);

}  // namespace

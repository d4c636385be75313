#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/machines/KX_ClientEntity_HeavyMachineGunEmplacement.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/actors/ClientActorTestSupport.h"
#include "tests/game/machines/EmplacementTestSupport.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_ClientEntity_HeavyMachineGunEmplacement_test_scope {

using namespace emplacement_test;
using Gun = KX_ClientEntity_HeavyMachineGunEmplacement;
using Angles = KX_EmplacementOrientation;

constexpr uint32_t kGunner = 4200;

// The heavy machine gun as a level places it: its built-in limits (a quarter turn of yaw either way).
class MachineGun : public GunOnOneConsole {
protected:
    void SetUp() override {
        GunOnOneConsole::SetUp();
        // The low-detail base carries the two casing ports a little apart.
        Tavik_Hierarchy_Skin* const base =
            actor_world::MakeOneBoneSkin(tools::NameForHash(Gun::kLowBaseSkin, "hmg_", "").c_str(),
                                         {{"port", {0.3f, 0.0f, 0.5f}}, {"other port", {-0.3f, 0.0f, 0.5f}}});
        ASSERT_NE(base, nullptr);
        base->m_pxMarkers[0].m_uNameHash = Gun::kCasingMarker;
        base->m_pxMarkers[1].m_uNameHash = Gun::kCasingMarkerToggled;
    }
    // An NPC figure to hold the gun.
    static client_actor_test::LayerActor* MakeGunner() {
        Tavik_Entity_System::NextClientGuid = kGunner;
        auto* const actor = new client_actor_test::LayerActor();
        actor->Initialise(Tavik_Vector_3(0.0f, 0.0f, 8.0f), 0.0f, 100.0f, Tavik_GetHashID("gi_grunt"));
        return actor;
    }
};

TEST_F(MachineGun, TheSweepFractionFollowsTheYawAcrossTheArcOrAQuarterTurnForSoldiers) {
    m_pxGun->SetLimits(-0.785398f, 0.785398f, -0.392699f, 0.392699f);
    m_pxGun->SetUserKind(0);
    EXPECT_NEAR(m_pxGun->GetLeftToRightMovementFraction(), 0.5f, 1.0e-5f) << "at rest";
    // The gun as it points now, whoever aims it.
    m_pxGun->TeleportTo(m_pxGun->GetCurrentPosition(), Angles::BuildEuler(Tavik_Euler_3(0.0f, 0.3f, 0.0f)));
    EXPECT_NEAR(m_pxGun->GetLeftToRightMovementFraction(), (0.3f + 0.785398f) / 1.570796f, 1.0e-4f);
    m_pxGun->SetLimits(-0.2f, 0.2f, -0.392699f, 0.392699f);
    EXPECT_NEAR(m_pxGun->GetLeftToRightMovementFraction(), 1.0f, 1.0e-5f) << "clamped at the right end";
    m_pxGun->SetUserKind(1);
    EXPECT_NEAR(m_pxGun->GetLeftToRightMovementFraction(), (0.3f + 0.785398f) / 1.570796f, 1.0e-4f)
        << "a soldier sweeps over a quarter turn whatever the limits";
}

TEST_F(MachineGun, CasingsAlternatePortsAndTurnOppositeWays) {
    m_pxGun->SetupAnims();
    ASSERT_NE(m_pxGun->GetLowDetailModel(), nullptr);
    m_pxGun->Render();
    Tavik_Vector_3 first;
    Tavik_Vector_3 second;
    Tavik_Vector_3 third;
    Tavik_Matrix_3x3 firstTurn;
    Tavik_Matrix_3x3 secondTurn;
    Tavik_Matrix_3x3 thirdTurn;
    Tavik_Vector_3 direction;
    EXPECT_FALSE(m_pxGun->GetShellToggle());
    m_pxGun->GetShellCasingPosAndOri(first, firstTurn, direction);
    m_pxGun->GetShellCasingPosAndOri(second, secondTurn, direction);
    m_pxGun->GetShellCasingPosAndOri(third, thirdTurn, direction);
    const Tavik_Vector_3 gun = m_pxGun->GetCurrentPosition();
    EXPECT_NEAR(first.x - gun.x, 0.3f, 1.0e-4f) << "the first casing leaves the first port";
    EXPECT_NEAR(second.x - gun.x, -0.3f, 1.0e-4f);
    EXPECT_EQ(first, third);
    // Turned a quarter about y one way and then the other: the x axes point opposite ways.
    EXPECT_NEAR(firstTurn.GetColumn(0).z, 1.0f, 1.0e-4f);
    EXPECT_NEAR(secondTurn.GetColumn(0).z, -1.0f, 1.0e-4f);
    EXPECT_NEAR(thirdTurn.GetColumn(0).z, 1.0f, 1.0e-4f);
    EXPECT_NEAR(direction.Length(), 1.0f, 1.0e-5f);
}

TEST_F(MachineGun, LettingGoDoesNotTurnTheGunBack) {
    ManTheGun();
    m_pxGun->SetAimAngles(Tavik_Euler_3(0.1f, 0.3f, 0.0f));
    m_pxGun->SendReturnFocusMessage();
    Replicate();
    EXPECT_EQ(m_pxGun->GetHolderGUID(), 999u);
    EXPECT_FLOAT_EQ(m_pxGun->GetAimAngles().y, 0.3f);
    EXPECT_FLOAT_EQ(m_pxGun->GetAimAngles().x, 0.1f);
}

// ---- Line of sight ----------------------------------------------------------------------------------------

struct SightRow {
    const char* name;
    bool playerHolds;
    bool boxOnly;
    Tavik_Vector_3 origin;
    float heldDistance;
    bool hit;
};

class MachineGunSight : public MachineGun, public testing::WithParamInterface<SightRow> {};

TEST_P(MachineGunSight, TheBoxThenTheModel) {
    const SightRow& row = GetParam();
    if (row.playerHolds) {
        ManTheGun();
    } else {
        MakeGunner();
        m_pxGun->SetHolderGUID(kGunner);
    }
    Tavik_LOS_InputData input;
    input.m_xOrigin = row.origin;
    input.m_xDirection = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
    input.m_uOptions = row.boxOnly ? Gun::kLOSBoxOnly : 0u;
    Tavik_LOS_OutputData output;
    output.m_fDistance = row.heldDistance;
    EXPECT_EQ(m_pxGun->LOSTest(&input, &output), row.hit);
    if (row.hit) {
        EXPECT_EQ(output.m_uEntityGUID, kGun);
        EXPECT_FALSE(output.m_bHitEnvironment);
        if (row.boxOnly) {
            EXPECT_NEAR(output.m_fDistance, 6.0f, 1.0e-4f) << "the box's near face";
        }
    } else {
        EXPECT_EQ(output.m_uEntityGUID, 0u);
    }
}

// The gun stands at z 10: its box spans z 6 to 14.
INSTANTIATE_TEST_SUITE_P(
    Table, MachineGunSight,
    testing::Values(SightRow{"ThePlayersOwnGunNeverBlocks", true, true, {0.0f, 0.0f, 0.0f}, 1.0e30f, false},
                    SightRow{"AnNPCsGunBlocksABoxQuery", false, true, {0.0f, 0.0f, 0.0f}, 1.0e30f, true},
                    SightRow{"NotWhenSomethingNearerWasHit", false, true, {0.0f, 0.0f, 0.0f}, 5.0f, false},
                    SightRow{"ARayBesideTheBoxMisses", false, true, {5.0f, 0.0f, 0.0f}, 1.0e30f, false},
                    SightRow{"AFullQueryNeedsTheModel", false, false, {0.0f, 0.0f, 0.0f}, 1.0e30f, false}),
    [](const testing::TestParamInfo<SightRow>& info) { return std::string(info.param.name); });

}  // namespace KX_ClientEntity_HeavyMachineGunEmplacement_test_scope
}  // namespace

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
#include "game/machines/KX_Msg_GunEmplacement.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/weapons/KX_Weapon_SentryGun_Cannon.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/actors/ClientActorTestSupport.h"
#include "tests/game/actors/HashNamedModelSupport.h"
#include "tests/game/machines/EmplacementTestSupport.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_ClientEntity_HeavyMachineGunEmplacement_test_scope {

using namespace emplacement_test;
using Gun = KX_ClientEntity_HeavyMachineGunEmplacement;
using Angles = KX_EmplacementOrientation;

// The guid given to the NPC figures below, so that the gun can find its holder by number.
constexpr uint32_t kGunner = 4200;

// The heavy machine gun as a level places it: its built-in limits (a quarter turn of yaw either way).
class MachineGun : public GunOnOneConsole {
protected:
    // The base class builds the world and the gun first. The skin must exist before a test calls
    // SetupAnims, which looks it up.
    void SetUp() override {
        GunOnOneConsole::SetUp();
        // The low-detail base carries the two casing ports a little apart.
        Tavik_Hierarchy_Skin* const base =
            actor_world::MakeOneBoneSkin(tools::NameForHash(Gun::kLowBaseSkin, "hmg_", "").c_str(),
                                         {{"port", {0.3f, 0.0f, 0.5f}}, {"other port", {-0.3f, 0.0f, 0.5f}}});
        ASSERT_NE(base, nullptr);
        // The two markers were made under readable names that do not hash to what the gun searches
        // for, so their hashes are overwritten. Marker 0 becomes the first port at x 0.3 and
        // marker 1 the toggled one at x -0.3.
        base->m_pxMarkers[0].m_uNameHash = Gun::kCasingMarker;
        base->m_pxMarkers[1].m_uNameHash = Gun::kCasingMarkerToggled;
    }
    // An NPC figure to hold the gun.
    static client_actor_test::LayerActor* MakeGunner() {
        // Has to come directly before the constructor, since the actor takes its guid from this
        // counter when it is made.
        Tavik_Entity_System::NextClientGuid = kGunner;
        auto* const actor = new client_actor_test::LayerActor();
        actor->Initialise(Tavik_Vector_3(0.0f, 0.0f, 8.0f), 0.0f, 100.0f, Tavik_GetHashID("gi_grunt"));
        return actor;
    }
};

// The fraction is (yaw - minimum) / (maximum - minimum), held to the range 0 to 1. User kind 1
// ignores the gun's limits and uses a fixed arc from -0.785398 to 0.785398.
TEST_F(MachineGun, TheSweepFractionFollowsTheYawAcrossTheArcOrAQuarterTurnForSoldiers) {
    // An eighth of a turn either way, so the arc is 1.570796 wide and a yaw of zero lies exactly
    // in its middle.
    m_pxGun->SetLimits(-0.785398f, 0.785398f, -0.392699f, 0.392699f);
    m_pxGun->SetUserKind(0);
    EXPECT_NEAR(m_pxGun->GetLeftToRightMovementFraction(), 0.5f, 1.0e-5f) << "at rest";
    // The gun as it points now, whoever aims it.
    m_pxGun->TeleportTo(m_pxGun->GetCurrentPosition(), Angles::BuildEuler(Tavik_Euler_3(0.0f, 0.3f, 0.0f)));
    // (0.3 + 0.785398) / 1.570796 is about 0.691.
    EXPECT_NEAR(m_pxGun->GetLeftToRightMovementFraction(), (0.3f + 0.785398f) / 1.570796f, 1.0e-4f);
    // The gun still points at 0.3, now outside its limits. Unclamped, the fraction would be (0.3 +
    // 0.2) / 0.4 = 1.25, past the end of the clip.
    m_pxGun->SetLimits(-0.2f, 0.2f, -0.392699f, 0.392699f);
    EXPECT_NEAR(m_pxGun->GetLeftToRightMovementFraction(), 1.0f, 1.0e-5f) << "clamped at the right end";
    m_pxGun->SetUserKind(1);
    EXPECT_NEAR(m_pxGun->GetLeftToRightMovementFraction(), (0.3f + 0.785398f) / 1.570796f, 1.0e-4f)
        << "a soldier sweeps over a quarter turn whatever the limits";
}

// Each call for a casing uses one port and then flips the toggle, so the third casing must match
// the first in both place and turn.
TEST_F(MachineGun, CasingsAlternatePortsAndTurnOppositeWays) {
    // The ports are markers on the low-detail model, so the model is set up and drawn once before
    // their positions are asked for.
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
    // The toggle starts off, which is what makes the first casing come from the port at x 0.3.
    EXPECT_FALSE(m_pxGun->GetShellToggle());
    m_pxGun->GetShellCasingPosAndOri(first, firstTurn, direction);
    m_pxGun->GetShellCasingPosAndOri(second, secondTurn, direction);
    m_pxGun->GetShellCasingPosAndOri(third, thirdTurn, direction);
    // The markers are placed relative to the gun. Subtracting its position leaves the bare marker
    // offsets of 0.3 and -0.3.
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
    // Both angles are away from zero, so a gun that swung back to its rest position would fail the
    // checks on either one.
    m_pxGun->SetAimAngles(Tavik_Euler_3(0.1f, 0.3f, 0.0f));
    m_pxGun->SendReturnFocusMessage();
    // The client learns here that the holder has gone, which is the moment at which a reset of the
    // aim would happen.
    Replicate();
    EXPECT_EQ(m_pxGun->GetHolderGUID(), 999u);
    EXPECT_FLOAT_EQ(m_pxGun->GetAimAngles().y, 0.3f);
    EXPECT_FLOAT_EQ(m_pxGun->GetAimAngles().x, 0.1f);
}

// ---- Holder and gun animations ----------------------------------------------------------------------------

// An NPC figure that keeps every sweep request it is given.
class SweepingGunner : public client_actor_test::LayerActor {
public:
    // Equal values for from and to mean a pose held at one point of the clip, while different
    // values would play it between them.
    struct Request {
        uint32_t anim;
        float from;
        float to;
    };
    // Records the request instead of playing it, and returns true so that the gun takes it as
    // accepted.
    bool PlayPrimaryAnimToPos(uint32_t anim, float from, float to) override {
        m_axRequests.push_back({anim, from, to});
        return true;
    }
    std::vector<Request> m_axRequests;
};

// The gun poses its holder by asking for a sweep clip at the current fraction. The first request
// after a holder arrives is centred whatever the yaw, and later ones follow the gun.
TEST_F(MachineGun, AnNPCHoldersSweepStartsCentredThenFollowsTheGunsYaw) {
    Tavik_Entity_System::NextClientGuid = kGunner;
    auto* const gunner = new SweepingGunner();
    gunner->Initialise(Tavik_Vector_3(0.0f, 0.0f, 8.0f), 0.0f, 100.0f, Tavik_GetHashID("gi_grunt"));
    m_pxGun->SetLimits(-0.785398f, 0.785398f, -0.392699f, 0.392699f);
    m_pxGun->SetHolderGUID(kGunner);
    // User kind 1 selects the soldier's row of the animation table and, with it, the fixed
    // quarter-turn arc.
    m_pxGun->SetUserKind(1);
    m_pxGun->UpdateControllerAnims();
    ASSERT_EQ(gunner->m_axRequests.size(), 1u);
    EXPECT_EQ(gunner->m_axRequests[0].anim, Gun::s_aauAnims[1][2]);
    EXPECT_FLOAT_EQ(gunner->m_axRequests[0].from, 0.5f) << "the first frame holds the middle of the sweep";
    EXPECT_FLOAT_EQ(gunner->m_axRequests[0].to, 0.5f);
    m_pxGun->TeleportTo(m_pxGun->GetCurrentPosition(), Angles::BuildEuler(Tavik_Euler_3(0.0f, -0.3f, 0.0f)));
    m_pxGun->UpdateControllerAnims();
    ASSERT_EQ(gunner->m_axRequests.size(), 2u);
    // With the yaw at -0.3 this is 0.485398 / 1.570796, about 0.309, left of the middle.
    const float fraction = (0.785398f - 0.3f) / 1.570796f;
    EXPECT_NEAR(gunner->m_axRequests[1].from, fraction, 1.0e-4f);
    EXPECT_NEAR(gunner->m_axRequests[1].to, fraction, 1.0e-4f) << "posed at the fraction, not played";
    // A new holder starts centred again.
    m_pxGun->SetHolderGUID(999);
    // The gun still points at -0.3, so following the yaw would give about 0.309 again. A request
    // at 0.5 therefore shows that taking the gun restarted the centring.
    m_pxGun->TakeFocus(kGunner);
    m_pxGun->UpdateControllerAnims();
    // Asks for at least three and reads the last one, so an additional request made during the
    // taking does not upset the check.
    ASSERT_GE(gunner->m_axRequests.size(), 3u);
    EXPECT_FLOAT_EQ(gunner->m_axRequests.back().from, 0.5f);
}

// The high-detail model (the gunner's own view) with its swivel and gun linked, and the gun's clips.
class MachineGunModel : public MachineGun {
protected:
    // Builds the chain that the gunner's view links together, with the swivel on the base and the
    // gun on the swivel, and then a clip for each animation hash the gun may ask for.
    void SetUp() override {
        MachineGun::SetUp();
        Tavik_Hierarchy_Skin* const base = actor_world::MakeOneBoneSkin(
            tools::NameForHash(Gun::kHighBaseSkin, "hmg_", "").c_str(), {{"mount", {0.0f, 0.0f, 0.0f}}});
        Tavik_Hierarchy_Skin* const swivel = actor_world::MakeOneBoneSkin(
            tools::NameForHash(Gun::kHighSwivelSkin, "hmg_", "").c_str(), {{"gun", {0.0f, -0.2f, 0.0f}}});
        ASSERT_NE(base, nullptr);
        ASSERT_NE(swivel, nullptr);
        // The base's marker gets the hash under which the gun looks for the swivel's mounting
        // point. Without it the swivel, and the gun that hangs from it, could not be linked.
        base->m_pxMarkers[0].m_uNameHash = Gun::kSwivelAttachment;
        ASSERT_NE(actor_world::MakeOneBoneSkin(tools::NameForHash(Gun::kHighGunSkin, "hmg_", "").c_str()), nullptr);
        for (uint32_t hash : {Gun::kIdleAnim, Gun::kOverheatAnim, Gun::kFireAnim, Gun::kFireAnimToggled}) {
            actor_world::ClipByName(tools::NameForHash(hash, "hmg_", ""));
        }
        actor_world::ClipByName("standard_rest_anim");
    }
};

TEST_F(MachineGunModel, AnOverheatedGunHoldsItsOverheatAnimationUntilItCools) {
    // The player must hold the gun before its animations are set up, because the separate gun
    // animation belongs to the high-detail model of his own view.
    ManTheGun();
    m_pxGun->SetupAnims();
    Tavik_Animation* const gun = m_pxGun->GetGunAnim();
    ASSERT_NE(gun, nullptr) << "the gunner's own view links the gun";
    auto* const cannon = dynamic_cast<KX_Weapon_SentryGun_Cannon*>(m_pxGun->GetWeapon());
    ASSERT_NE(cannon, nullptr);
    // A heat of 1 counts as overheated, which makes the next animation update pick the overheat
    // clip.
    cannon->SetHeat(1.0f);
    m_pxGun->UpdateControllerAnims();
    EXPECT_EQ(gun->GetPrimaryAnimHashID(), Gun::kOverheatAnim);
    EXPECT_FALSE(gun->GetLooped(0));
    // Without a new frame number the animation would not advance, and its timer would stay at
    // zero.
    ++Tavik_Timers::s_uFrameNumber;
    gun->Update(m_pxGun->GetCurrentPosition(), Tavik_Matrix_3x3(), 0.4f, 0);
    const float played = gun->GetTimer(0);
    EXPECT_GT(played, 0.0f);
    // The gun is still hot and the right clip is already set. Starting it again on each update
    // would pin the timer at zero and the clip would never get past its beginning.
    m_pxGun->UpdateControllerAnims();
    EXPECT_EQ(gun->GetPrimaryAnimHashID(), Gun::kOverheatAnim);
    EXPECT_FLOAT_EQ(gun->GetTimer(0), played) << "held, not started again";
    // Cooled: the clip plays out and the idle loop comes back.
    cannon->SetHeat(0.0f);
    // An animation advances once a frame.
    ++Tavik_Timers::s_uFrameNumber;
    // A whole second takes the clip past its end. It does not loop, so the gun is then free to
    // return to its idle clip.
    gun->Update(m_pxGun->GetCurrentPosition(), Tavik_Matrix_3x3(), 1.0f, 0);
    m_pxGun->UpdateControllerAnims();
    EXPECT_EQ(gun->GetPrimaryAnimHashID(), Gun::kIdleAnim);
    EXPECT_TRUE(gun->GetLooped(0));
}

// ---- Riding a parent ----------------------------------------------------------------------------------

TEST_F(MachineGun, ALocalHoldersGunThatRidesAParentFollowsItsUpdatesWithTheAimKept) {
    ManTheGun();
    m_pxGun->SetAimAngles(Tavik_Euler_3(0.1f, 0.3f, 0.0f));
    KX_Msg_GunEmplacement_ClientUpdate update;
    // Starts from what the server gun would really send, so the parent flag and the position are
    // the only things that differ from an ordinary update.
    m_pxServerGun->FillUpdate(update);
    update.m_xFocus.m_xPhysical.m_uPhysicalObjectFlags |= Gun::kPhysicalFlagParentRelative;
    update.m_xFocus.m_xPhysical.m_xPosition = Tavik_Vector_3(4.0f, 0.0f, 12.0f);
    std::vector<uint8_t> bytes(KX_Msg_GunEmplacement_ClientUpdate::kDataSize, 0);
    Tavik_Message message;
    message.m_usID = KX_Msg_GunEmplacement_ClientUpdate::kMessageID;
    message.m_uDestination = kGun;
    message.m_pData = bytes.data();
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    // Writing fills the buffer that the message points to, so the data pointer and size must be
    // set first.
    ASSERT_TRUE(Tavik_MessageData::Write(update, message));
    EXPECT_TRUE(m_pxGun->HandleMessage(&message));
    EXPECT_TRUE(m_pxGun->IsParentRelative());
    EXPECT_EQ(m_pxGun->GetLastReportedPosition(), Tavik_Vector_3(4.0f, 0.0f, 12.0f)) << "moved with its parent";
    EXPECT_FLOAT_EQ(m_pxGun->GetAimAngles().y, 0.3f) << "the holder's own aim";

    // The same message is written and sent again with the flag cleared and a new position. The gun
    // must stay at (4, 0, 12), where the first update put it.
    update.m_xFocus.m_xPhysical.m_uPhysicalObjectFlags &= ~Gun::kPhysicalFlagParentRelative;
    update.m_xFocus.m_xPhysical.m_xPosition = Tavik_Vector_3(9.0f, 0.0f, 9.0f);
    ASSERT_TRUE(Tavik_MessageData::Write(update, message));
    EXPECT_TRUE(m_pxGun->HandleMessage(&message));
    EXPECT_FALSE(m_pxGun->IsParentRelative());
    EXPECT_EQ(m_pxGun->GetLastReportedPosition(), Tavik_Vector_3(4.0f, 0.0f, 12.0f)) << "a standing gun is not moved";
}

// ---- Line of sight ----------------------------------------------------------------------------------------

struct SightRow {
    const char* name;
    bool playerHolds;
    // True stops the test at the bounding box. False goes on to the model, which is not set up
    // here, so that query finds nothing.
    bool boxOnly;
    Tavik_Vector_3 origin;
    // The nearest hit found so far, handed in through the output. The gun counts only if it is
    // nearer than this.
    float heldDistance;
    bool hit;
};

class MachineGunSight : public MachineGun, public testing::WithParamInterface<SightRow> {};

TEST_P(MachineGunSight, TheBoxThenTheModel) {
    const SightRow& row = GetParam();
    if (row.playerHolds) {
        // Seats the local player, whose own gun has to let his line of sight through, or it would
        // block each of his shots.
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
    // The box begins 6 units along the ray from z 0, so a held distance of 1.0e30 lets it count
    // and one of 5 keeps it out.
    output.m_fDistance = row.heldDistance;
    EXPECT_EQ(m_pxGun->LOSTest(&input, &output), row.hit);
    if (row.hit) {
        EXPECT_EQ(output.m_uEntityGUID, kGun);
        EXPECT_FALSE(output.m_bHitEnvironment);
        if (row.boxOnly) {
            EXPECT_NEAR(output.m_fDistance, 6.0f, 1.0e-4f) << "the box's near face";
        }
    } else {
        // A miss must leave the output as it came in, since the caller may already hold a hit on
        // something else there.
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

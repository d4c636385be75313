// The local player's weapon pose and animation events: the melee blow, grenade releases, the muzzle kept
// off walls, the aim point along the ray and the weak-point lock.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_Animation.h"
#include "game/actors/KX_ClientActor_DodezaTurret.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/entities/KX_ClientEntity_BiochipPlacementVolume.h"
#include "game/entities/KX_Msg_BiochipVolume_Create.h"
#include "game/entities/KX_ServerEntity_BiochipPlacementVolume.h"
#include "game/player/KX_Msg_MicroMines.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_Msg_WeaponHit.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "tests/game/player/PlayerBodySupport.h"
#include "tests/game/player/PlayerTargetSupport.h"

namespace {
namespace KX_ClientActor_Player_Weapon_test_scope {

using namespace player_body_test;
using player_target_test::Character;
using player_target_test::MakeCharacter;

// UpdateAnimFlagEvents reads these as bits in the player's event flags, so one frame can carry
// several at once by OR-ing them.
constexpr uint32_t kMeleeBlow = 0x200000;
constexpr uint32_t kGrenadeRelease = 0x80000;
// The same number is used twice: as the grenade type selected on the player and as the
// classification Thrown() expects on the outgoing message. A test that selects another type can't
// use Thrown() as it stands.
constexpr uint32_t kFragGrenade = 0x8002;

// A player with a body at the origin, aiming along +z, with a recorder for the messages he sends.
// Up is negative y throughout: a height of 1.5 above the feet reads as y = -1.5. Recorded messages
// pile up over a test, so a count of 1 after a second event means that the second event sent
// nothing.
class PlayerWeapon : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        m_pxPlayer->GiveBody(Tavik_Vector_3());
        m_pxPlayer->m_xAimDirection = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
        // The camera is turned to the identity rotation, which looks along +z like the aim, and
        // its matrix is rebuilt to match. It then stands 1.75 up and 3 behind the player, an
        // offset the aim point tests rely on.
        if (KX_GameCamera* const camera = m_pxPlayer->GetCamera()) {
            camera->SetQuaternion(Tavik_Quat(), true);
            camera->RegenerateOrientationMatrix();
            camera->SetPosition(Tavik_Vector_3(0.0f, -1.75f, -3.0f));
        }
        // Starting at 3 lets a test tell a spent grenade (2 left) from a kept one (still 3).
        m_pxPlayer->m_pxInventory->SetNumInInventory(KX_Player_Dazidi::INV_FRAG_GRENADE, 3, false);
    }
    void TearDown() override {
        // The cheat table is static and outlives the fixture. Clearing the entry here, not at the
        // end of the test that sets it, keeps it from leaking into later tests even when an
        // assertion ends that test early.
        KX_CheatSystem::s_abCheatStatus[3] = false;
        BodyTest::TearDown();
    }

    // One frame whose animation raises these event bits.
    void Events(uint32_t flags) {
        // The bits are put straight into the player and only the event step is run, so no real
        // animation is needed. They are cleared afterwards, so a frame's bits don't carry over
        // into whatever the test does next.
        m_pxPlayer->m_uEventFlags = flags;
        m_pxPlayer->UpdateAnimFlagEvents();
        m_pxPlayer->m_uEventFlags = 0;
    }
    // Expects exactly one thrown grenade so far in the test and returns its decoded contents. A
    // fatal ASSERT can't be used in a function that returns a value, so the empty case is guarded
    // by hand and gives back a default message after the failed EXPECT.
    KX_Msg_Actor_ThrownGrenade Thrown() {
        const std::vector<Sent> sent = SentWithId(KX_Msg_Actor_ThrownGrenade::kMessageID);
        KX_Msg_Actor_ThrownGrenade grenade;
        EXPECT_EQ(sent.size(), 1u);
        if (!sent.empty()) {
            EXPECT_TRUE(sent[0].Read(grenade));
            EXPECT_EQ(sent[0].classification, kFragGrenade);
            // The player is both sender and addressee: the throw is reported under his own GUID,
            // not sent to a target.
            EXPECT_EQ(sent[0].destination, m_pxPlayer->GetGuid());
            EXPECT_EQ(sent[0].source, m_pxPlayer->GetGuid());
            EXPECT_TRUE(sent[0].reliable);
        }
        return grenade;
    }
};

// The blow spends the target: damage goes to the stored GUID, and the stored GUID is then set to
// 999, which stands for no target. A second blow flag in a later frame therefore has nobody to
// hit, and the count of damage messages stays at 1.
TEST_F(PlayerWeapon, AMeleeBlowLandsOnceAndKills) {
    Character* const target = MakeCharacter(5000, Tavik_Vector_3(0.0f, 0.0f, 1.0f), true);
    m_pxPlayer->m_uMeleeTargetGUID = 5000;
    Events(kMeleeBlow);
    std::vector<Sent> damage = SentWithId(KX_Msg_Damage::kMessageID);
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].destination, 5000u);
    KX_Msg_Damage message;
    ASSERT_TRUE(damage[0].Read(message));
    EXPECT_EQ(message.m_uWeapon, 79u);
    EXPECT_EQ(message.m_uAttackerGuid, m_pxPlayer->GetGuid());
    // A lower bound is checked, not an exact figure: the blow has to be fatal whatever health the
    // target has.
    EXPECT_GE(message.m_fTotalDamage, 999999.0f);
    EXPECT_EQ(m_pxPlayer->m_uMeleeTargetGUID, 999u);

    Events(kMeleeBlow);
    EXPECT_EQ(SentWithId(KX_Msg_Damage::kMessageID).size(), 1u) << "the second flag finds no target";
    delete target;
}

// No actor with GUID 5001 is made, so the lookup fails. The stored target must still go back to
// 999, or the stale GUID would be tried again at the next blow.
TEST_F(PlayerWeapon, AMeleeTargetThatIsGoneIsSimplyCleared) {
    m_pxPlayer->m_uMeleeTargetGUID = 5001;
    Events(kMeleeBlow);
    EXPECT_TRUE(SentWithId(KX_Msg_Damage::kMessageID).empty());
    EXPECT_EQ(m_pxPlayer->m_uMeleeTargetGUID, 999u);
}

TEST_F(PlayerWeapon, TheMineInHandIsLaidAtTheChosenVolumeOnce) {
    constexpr uint32_t kMineInHand = 0x50C938EEu;
    ASSERT_NE(actor_world::MakeOneBoneSkin("mine_parent"), nullptr);
    ASSERT_NE(actor_world::MakeOneBoneSkin("mine_model"), nullptr);
    // The parent animation belongs to the test and is deleted at the end, after the attachment
    // that hangs from it has been removed.
    auto* const parent = new Tavik_Animation("mine_parent");
    KX_Actor_Attachment_System* const attachments = m_pxPlayer->Attachments();
    ASSERT_NE(attachments, nullptr);
    // The character fits its own mine in hand; this one has a model the test can see.
    attachments->DeleteAttachment(kMineInHand);
    ASSERT_TRUE(attachments->AddAttachment(parent, kMineInHand, 0, new Tavik_Animation("mine_model")));
    attachments->HideAttachment(kMineInHand, true);
    // The mine's message must carry this GUID: 7000 is 0x1B58, hence the payload bytes 00 00 1B
    // 58, high byte first.
    m_pxPlayer->m_uSelectedUsableGUID = 7000;

    // The mine's own animation says "placed" before the mine is in the hand: nothing.
    m_pxPlayer->m_xAttachmentFlags[kMineInHand] = 0x8000;
    Events(0);
    EXPECT_TRUE(SentWithId(KX_Msg_MicroMineAtVolume::kMessageID).empty());

    // The early "placed" flag is taken away first, so the frame that shows the mine can't also lay
    // it.
    m_pxPlayer->m_xAttachmentFlags[kMineInHand] = 0;
    Events(0x4000);  // the mine appears in the hand
    EXPECT_FALSE(attachments->IsAttachmentHidden(kMineInHand));
    m_pxPlayer->m_xAttachmentFlags[kMineInHand] = 0x8000;
    Events(0);
    const std::vector<Sent> sent = SentWithId(KX_Msg_MicroMineAtVolume::kMessageID);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].destination, m_pxPlayer->GetGuid());
    EXPECT_EQ(sent[0].data, (std::vector<uint8_t>{0x00, 0x00, 0x1B, 0x58}));
    EXPECT_TRUE(attachments->IsAttachmentHidden(kMineInHand));
    // The attachment's 0x8000 flag is still set in this frame. What prevents a second mine is that
    // laying the first one hid the attachment, and a hidden mine is not laid.
    Events(0);
    EXPECT_EQ(SentWithId(KX_Msg_MicroMineAtVolume::kMessageID).size(), 1u) << "the mine has left the hand";

    attachments->DeleteAttachment(kMineInHand);
    delete parent;
}

// The target stands 4.5 above the release point (y -6 against -1.5), so no lob is worked out and
// the throw follows the aim: 15 along +z plus 1.5 upward. The total speed is thus slightly over
// 15, about 15.07, because the upward part is added without rescaling.
TEST_F(PlayerWeapon, AQuickThrowAtAHigherTargetFollowsTheAim) {
    TestWeapon* const weapon = m_pxPlayer->HoldTestWeapon();
    Character* const target = MakeCharacter(5000, Tavik_Vector_3(0.0f, -6.0f, 10.0f), true);
    weapon->SetAutoAimTarget(5000);
    m_pxPlayer->m_uSelectedGrenadeType = kFragGrenade;
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_NORMAL;
    Events(kGrenadeRelease);
    const KX_Msg_Actor_ThrownGrenade grenade = Thrown();
    EXPECT_EQ(grenade.m_xPosition, Tavik_Vector_3(0.0f, -1.5f, 0.0f)) << "1.5 above the feet without a hand marker";
    EXPECT_NEAR(grenade.m_xVelocity.x, 0.0f, 1.0e-5f);
    EXPECT_NEAR(grenade.m_xVelocity.y, -1.5f, 1.0e-5f);
    EXPECT_NEAR(grenade.m_xVelocity.z, 15.0f, 1.0e-5f);
    EXPECT_EQ(m_pxPlayer->m_pxInventory->GetNumInInventory(KX_Player_Dazidi::INV_FRAG_GRENADE), 2u);
    EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_NORMAL);
    delete target;
}

// A throw that leaves level drops 1 metre in roughly 0.45 s under earth gravity, so covering 40
// metres would need nearly 90 metres per second. The expected 35 is therefore the limit, not the
// speed that would reach the target, and the throw stays level.
TEST_F(PlayerWeapon, ALobAtATargetFortyMetresOffAndBelowIsCappedAt35) {
    TestWeapon* const weapon = m_pxPlayer->HoldTestWeapon();
    // The throw starts 1.5 above the feet; the target stands 1 below that.
    Character* const target = MakeCharacter(5000, Tavik_Vector_3(0.0f, -0.5f, 40.0f), true);
    weapon->SetAutoAimTarget(5000);
    m_pxPlayer->m_uSelectedGrenadeType = kFragGrenade;
    Events(kGrenadeRelease);
    const KX_Msg_Actor_ThrownGrenade grenade = Thrown();
    EXPECT_NEAR(grenade.m_xVelocity.x, 0.0f, 1.0e-5f);
    EXPECT_NEAR(grenade.m_xVelocity.y, 0.0f, 1.0e-5f);
    EXPECT_NEAR(grenade.m_xVelocity.z, 35.0f, 1.0e-4f);
    delete target;
}

TEST_F(PlayerWeapon, WithCheat3AThrowKeepsTheGrenade) {
    KX_CheatSystem::s_abCheatStatus[3] = true;
    m_pxPlayer->m_uSelectedGrenadeType = kFragGrenade;
    // A value other than 15 is set on purpose, so that the final check proves the release put the
    // throw speed back.
    m_pxPlayer->m_fThrowSpeed = 22.0f;
    Events(kGrenadeRelease);
    EXPECT_EQ(SentWithId(KX_Msg_Actor_ThrownGrenade::kMessageID).size(), 1u);
    EXPECT_EQ(m_pxPlayer->m_pxInventory->GetNumInInventory(KX_Player_Dazidi::INV_FRAG_GRENADE), 3u);
    EXPECT_EQ(m_pxPlayer->m_fThrowSpeed, 15.0f);
}

// A blocked release skips the message and the inventory change but still does the closing work:
// the state leaves aiming and the speed returns to 15. Without that the player would be stuck in
// the aiming state with no throw left to end it.
TEST_F(PlayerWeapon, WithNoRoomToThrowNothingLeavesTheHandButTheThrowEnds) {
    // A thin wall 0.3 in front of the face, across the throw path (a box wholly inside a solid touches
    // none of its faces, so the wall is thin).
    const Tavik_Collision_Box block(-2.0f, 2.0f, -3.0f, -1.0f, 0.3f, 0.35f);
    Tavik_Dynamic_Object* obstacle = nullptr;
    Tavik_Dynamics_System::AllocateDynamicsBlock(obstacle, TAVIK_DYNAMIC_BLOCK_STATIC);
    ASSERT_NE(obstacle, nullptr);
    // The physics object is given the address of a local box, so the box has to outlive it. The
    // release further down comes before the box goes out of scope, and no fatal assertion stands
    // between the two that could skip it.
    obstacle->SetCollisionObject(&block);
    obstacle->SetPosition(Tavik_Vector_3());
    EXPECT_FALSE(m_pxPlayer->CanThrowGrenade());

    m_pxPlayer->m_uSelectedGrenadeType = kFragGrenade;
    m_pxPlayer->m_fThrowSpeed = 22.0f;
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_AIMING_GRENADE;
    Events(kGrenadeRelease);
    EXPECT_TRUE(SentWithId(KX_Msg_Actor_ThrownGrenade::kMessageID).empty());
    EXPECT_EQ(m_pxPlayer->m_pxInventory->GetNumInInventory(KX_Player_Dazidi::INV_FRAG_GRENADE), 3u);
    EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_NORMAL);
    EXPECT_EQ(m_pxPlayer->m_fThrowSpeed, 15.0f);
    // Taking the wall away and asking again shows that it was the wall, and not something else in
    // the setup, that blocked the throw. It also leaves the physics world empty for the next test.
    Tavik_Dynamics_System::ReleaseDynamicsBlock(obstacle);
    EXPECT_TRUE(m_pxPlayer->CanThrowGrenade());
}

// While aiming, the velocity prepared in m_xThrowVelocity is sent unchanged: no auto-aim, no lob
// and no scaling to 15. Only the starting point is worked out at release.
TEST_F(PlayerWeapon, AnAimedThrowLeavesWithTheAimedVelocityFromBesideTheCamera) {
    m_pxPlayer->m_uSelectedGrenadeType = kFragGrenade;
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_AIMING_GRENADE;
    m_pxPlayer->m_xThrowVelocity = Tavik_Vector_3(1.0f, -4.0f, 9.0f);
    Events(kGrenadeRelease);
    const KX_Msg_Actor_ThrownGrenade grenade = Thrown();
    EXPECT_EQ(grenade.m_xVelocity, Tavik_Vector_3(1.0f, -4.0f, 9.0f));
    // 2.0 up, 0.5 left, 0.9 ahead, 0.05 down.
    EXPECT_NEAR(grenade.m_xPosition.x, -0.5f, 1.0e-5f);
    // With up as negative y, 2.0 up and 0.05 down make -2.0 + 0.05 = -1.95.
    EXPECT_NEAR(grenade.m_xPosition.y, -1.95f, 1.0e-5f);
    EXPECT_NEAR(grenade.m_xPosition.z, 0.9f, 1.0e-5f);
    EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_NORMAL);
}

TEST_F(PlayerWeapon, ABlindThrowOverCoverStaysWithinAnEighthTurnOfTheWall) {
    // The wall lies 0.3 ahead of the player and faces back at him. The aim set below runs along
    // the wall, so the clamp has to act.
    m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, 0.3f), Tavik_Vector_3(0.0f, 0.0f, -1.0f), 1.2f, 0.3f);
    m_pxPlayer->SetHugging(true);
    m_pxPlayer->m_uSelectedGrenadeType = kFragGrenade;
    m_pxPlayer->m_xAimDirection = Tavik_Vector_3(1.0f, 0.0f, 0.0f);  // a quarter turn off the wall's normal
    Events(kGrenadeRelease);
    const KX_Msg_Actor_ThrownGrenade grenade = Thrown();
    // The wall's normal faces -z (yaw pi); the aim is clamped to pi - pi/4, then raised by 0.3 and scaled to 15.
    const float length = grenade.m_xVelocity.Length();
    // The speed is checked first, so the direction can then be compared as a unit vector. Unlike
    // the quick throw, the rise here is added before scaling, which keeps the total at 15.
    EXPECT_NEAR(length, 15.0f, 1.0e-3f);
    Tavik_Vector_3 direction = grenade.m_xVelocity / length;
    // The level part has length 1 and the rise is 0.3, so the vector has length sqrt(1.09) before
    // scaling, and y comes to about -0.287.
    EXPECT_NEAR(direction.y, -0.3f / std::sqrt(1.0f + 0.09f), 1.0e-4f);
    // A yaw of 3/4 pi has a sine of 0.707 and a cosine of -0.707, so x and z are equal in size and
    // opposite in sign. The whole velocity is about (10.2, -4.3, -10.2). The check on z's sign
    // then rules out the opposite diagonal.
    EXPECT_NEAR(direction.x, direction.z * -1.0f, 1.0e-4f);
    EXPECT_LT(direction.z, 0.0f);
}

// ---- Weapon pose -------------------------------------------------------------------------------------------

class MuzzleWall : public PlayerWeapon, public ::testing::WithParamInterface<float> {};

// The aim point has to land on the wall in both cases; only the firing lock depends on the
// distance. The weapon stays where it is held instead of being pushed back from the wall.
TEST_P(MuzzleWall, AWallWithinOneMetreOfTheMuzzleStopsTheWeaponFiring) {
    const float wallZ = GetParam();
    TestWeapon* const weapon = m_pxPlayer->HoldTestWeapon();
    Surface wall;
    wall.point = Tavik_Vector_3(0.0f, 0.0f, wallZ);
    wall.normal = Tavik_Vector_3(0.0f, 0.0f, -1.0f);
    m_pxPlayer->m_axSurfaces = {wall};
    m_pxPlayer->UpdateWeaponPosAndOri();
    // The weapon is held at the eye: 0.2 right, 1.65 up.
    EXPECT_EQ(weapon->GetPosition(), Tavik_Vector_3(0.2f, -1.65f, 0.0f));
    EXPECT_NEAR(m_pxPlayer->m_xAimPoint.z, wallZ, 1.0e-4f);
    // The 0.95 merely has to fall between the table's two distances, 0.8 and 1.2. The test doesn't
    // fix the exact limit; a new row close to 0.95 would.
    const bool blocked = wallZ < 0.95f;
    EXPECT_EQ(weapon->IsFiringDisabled(), blocked) << "wall at " << wallZ;
    EXPECT_FLOAT_EQ(m_pxPlayer->AimHoldTime(), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Table, MuzzleWall, ::testing::Values(0.8f, 1.2f));

// The camera stands at z = -3. The ray starts 3 further along, level with the player, and ends
// 10000 beyond that, at z = 10000. Measured from the camera itself it would end at 9997, well
// outside the tolerance. The height remains the camera's 1.75.
TEST_F(PlayerWeapon, WithNothingAlongTheAimTheAimPointIs10000Away) {
    m_pxPlayer->HoldTestWeapon();
    m_pxPlayer->UpdateWeaponPosAndOri();
    // From the camera moved past the player (3 along the aim), 10000 further.
    EXPECT_NEAR(m_pxPlayer->m_xAimPoint.z, 10000.0f, 0.01f);
    EXPECT_NEAR(m_pxPlayer->m_xAimPoint.y, -1.75f, 1.0e-4f);
}

TEST_F(PlayerWeapon, AWeakPointHitOnceHoldsTheAimForAQuarterSecond) {
    TestWeapon* const weapon = m_pxPlayer->HoldTestWeapon();
    Character* const target = MakeCharacter(5000, Tavik_Vector_3(0.0f, 0.0f, 10.0f), true);
    weapon->SetAutoAimTarget(5000);
    if (KX_GameCamera* const camera = m_pxPlayer->GetCamera()) {
        // The camera is moved level with the player so that a scripted hit at distance 10 lands
        // exactly at z = 10, at the target.
        camera->SetPosition(Tavik_Vector_3(0.0f, -1.75f, 0.0f));
    }
    // From here the rays get the prepared answer instead of testing the surface list, so the hit
    // can name an entity and a sub-part without any real geometry.
    m_pxPlayer->m_bScriptedEverything = true;
    Tavik_LOS_OutputData& answer = m_pxPlayer->m_xScriptedAnswer;
    answer.Reset(10.0f);
    answer.m_uEntityGUID = 5000;
    answer.m_iSubPart = static_cast<int32_t>(0x0030CDE0u);
    m_pxPlayer->UpdateWeaponPosAndOri();
    EXPECT_EQ(m_pxPlayer->m_xAimPoint, Tavik_Vector_3(0.0f, -1.75f, 10.0f));
    // The hit starts the lock and records both the target and the sub-part that was struck; the
    // next update needs them to keep following the target.
    EXPECT_FLOAT_EQ(m_pxPlayer->m_fWeakPointLockTime, 0.25f);
    EXPECT_EQ(m_pxPlayer->m_uWeakPointTargetGUID, 5000u);
    EXPECT_EQ(m_pxPlayer->m_uWeakPointIndex, 0x0030CDE0u);

    // The target steps aside and the next ray finds no weak point: the aim stays on it.
    target->m_xPlace = Tavik_Vector_3(1.0f, 0.0f, 10.0f);
    // The ray still reports the same entity at the same distance, but with no part or sub-part.
    // Any change in the aim point now comes from the lock: it moves 1 along x with the target and
    // keeps its height.
    answer.m_iSubPart = -1;
    answer.m_iPart = -1;
    m_pxPlayer->UpdateWeaponPosAndOri();
    EXPECT_NEAR(m_pxPlayer->m_xAimPoint.x, 1.0f, 1.0e-5f);
    EXPECT_NEAR(m_pxPlayer->m_xAimPoint.y, -1.75f, 1.0e-5f);
    EXPECT_NEAR(m_pxPlayer->m_xAimPoint.z, 10.0f, 1.0e-5f);

    // Once the lock has run out, the ray's own hit counts again.
    m_pxPlayer->m_fWeakPointLockTime = 0.0f;
    m_pxPlayer->UpdateWeaponPosAndOri();
    EXPECT_EQ(m_pxPlayer->m_xAimPoint, Tavik_Vector_3(0.0f, -1.75f, 10.0f));
    delete target;
}

TEST_F(PlayerWeapon, TheWeaponQueriesReadTheRifleAndTheAnimations) {
    m_pxPlayer->HoldWeapon(4);
    EXPECT_EQ(m_pxPlayer->GetUnderslungWeaponType(), 0u);
    // The cast is unchecked and relies on HoldWeapon(4) having created a KX_Weapon_Dodeza. Holding
    // a type of another class at this point would make the call undefined.
    static_cast<KX_Weapon_Dodeza*>(m_pxPlayer->GetWeapon())->AttachUnderslungWeapon(6);
    EXPECT_EQ(m_pxPlayer->GetUnderslungWeaponType(), 6u);
    m_pxPlayer->HoldWeapon(8);
    EXPECT_EQ(m_pxPlayer->GetUnderslungWeapon(), nullptr);

    // Animation 74 alone answers the plain question. Passing true asks in addition for the
    // secondary animation, which isn't playing, so the same pose then gives false.
    m_pxPlayer->SetPrimaryAnimNumber(74);
    EXPECT_TRUE(m_pxPlayer->IsBlindFiring(false));
    EXPECT_FALSE(m_pxPlayer->IsBlindFiring(true)) << "no secondary animation 1 plays";
    m_pxPlayer->SetPrimaryAnimNumber(100);
    EXPECT_TRUE(m_pxPlayer->IsBlindFiringGrenade());

    EXPECT_FALSE(m_pxPlayer->CanBlindFire()) << "not in cover";
    m_pxPlayer->SetHugging(true);
    // This switch is global and is put back on the last line. An ASSERT added in between could
    // return early and leave it off for the tests that follow.
    g_bUsePlayerUpdateScheduling = false;
    Surface wall;
    wall.point = Tavik_Vector_3(0.0f, 0.0f, 0.3f);
    wall.normal = Tavik_Vector_3(0.0f, 0.0f, -1.0f);
    wall.polyFlags = 0x100;
    m_pxPlayer->m_axSurfaces = {wall};
    // The cover height of 2.0 lies between the two limits. Standing, 2.0 is within 2.25 and blind
    // fire is allowed; crouched, it is over 1.5 and refused. Only the stance changes between the
    // two checks.
    m_pxPlayer->SetWall(wall.point, wall.normal, 2.0f, 0.3f);
    EXPECT_TRUE(m_pxPlayer->CanBlindFire()) << "standing: cover up to 2.25";
    m_pxPlayer->SetCrouched(true);
    EXPECT_FALSE(m_pxPlayer->CanBlindFire()) << "crouched: cover up to 1.5";
    g_bUsePlayerUpdateScheduling = true;
}

}  // namespace KX_ClientActor_Player_Weapon_test_scope
}  // namespace

namespace {
namespace KX_ClientActor_Player_Weapon_test_scope {

// A weapon model in the player's hand: hidden while the weapon is drawn, put away by a holster.
class PlayerWeaponModel : public PlayerWeapon {
protected:
    void SetUp() override {
        PlayerWeapon::SetUp();
        ASSERT_NE(actor_world::MakeOneBoneSkin("model_parent"), nullptr);
        ASSERT_NE(actor_world::MakeOneBoneSkin("rifle_model"), nullptr);
        m_pxParent = new Tavik_Animation("model_parent");
        m_pxPlayer->HoldWeapon(3);
        m_pxWeapon = m_pxPlayer->GetWeapon();
        ASSERT_NE(m_pxWeapon, nullptr);
        KX_Actor_Attachment_System* const attachments = m_pxPlayer->Attachments();
        ASSERT_NE(attachments, nullptr);
        // HoldWeapon may already have fitted a model under this id. It is removed so that the
        // hidden state read by ModelHidden() is that of the test's own model.
        attachments->DeleteAttachment(m_pxWeapon->GetAttachmentID());
        ASSERT_TRUE(attachments->AddAttachment(m_pxParent, m_pxWeapon->GetAttachmentID(), 0,
                                               new Tavik_Animation("rifle_model")));
    }
    void TearDown() override {
        // The attachment goes before the parent animation it hangs from, and the base teardown
        // comes last because the player is still needed here.
        m_pxPlayer->Attachments()->DeleteAttachment(m_pxWeapon->GetAttachmentID());
        delete m_pxParent;
        PlayerWeapon::TearDown();
    }
    bool ModelHidden() const { return m_pxPlayer->Attachments()->IsAttachmentHidden(m_pxWeapon->GetAttachmentID()); }

    Tavik_Animation* m_pxParent = nullptr;
    KX_Weapon* m_pxWeapon = nullptr;
};

TEST_F(PlayerWeaponModel, ADrawWithoutTheOwnersDrawAnimationEndsAtOnceAndShowsTheModel) {
    // The player's animations have no draw layer: nothing would ever show the model again.
    ASSERT_TRUE(m_pxWeapon->EnterState(KX_Weapon::STATE_DRAWING));
    EXPECT_TRUE(ModelHidden()) << "hidden while the draw begins";
    // A single update has to complete the draw. With no draw layer on the player there is no
    // animation whose end could bring the weapon to idle and unhide the model.
    m_pxWeapon->Update();
    EXPECT_EQ(m_pxWeapon->GetState(), static_cast<uint32_t>(KX_Weapon::STATE_IDLE));
    EXPECT_FALSE(ModelHidden()) << "the rifle shows in the hand";

    // Holstering follows the same rule: without an owner's animation to wait for, one update takes
    // the weapon to holstered.
    ASSERT_TRUE(m_pxWeapon->EnterState(KX_Weapon::STATE_HOLSTERING));
    m_pxWeapon->Update();
    EXPECT_EQ(m_pxWeapon->GetState(), static_cast<uint32_t>(KX_Weapon::STATE_HOLSTERED));
}

}  // namespace KX_ClientActor_Player_Weapon_test_scope
}  // namespace

namespace {
namespace KX_ClientActor_Player_Weapon_test_scope {

// ---- The local player's rounds: a hologram decoy's and a multiplayer game's ----

TEST_F(PlayerWeapon, AHologramDecoyFiresWithoutAmmunitionTracersOrImpacts) {
    m_pxPlayer->HoldWeapon(3);
    KX_Weapon* const weapon = m_pxPlayer->GetWeapon();
    ASSERT_NE(weapon, nullptr);
    ASSERT_TRUE(weapon->IsPlayer());
    weapon->SetAmmoInWeapon(30);
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_HOLO_DECOY;
    EXPECT_EQ(weapon->GetAmmoUsagePerShot(), 0u);
    // Messages from fitting the weapon are dropped, so the tracer check covers just the rounds
    // fired below.
    SentMessages().clear();
    // Several rounds are fired because a tracer need not come with the first one; a single shot
    // could pass by luck.
    for (int round = 0; round < 8; ++round) {
        EXPECT_FALSE(weapon->ShouldGenerateTracer()) << round;
        EXPECT_TRUE(weapon->FireRound()) << round;
    }
    EXPECT_EQ(weapon->GetAmmoInWeapon(), 30u) << "the hologram's rounds cost nothing";
    EXPECT_TRUE(SentWithId(KX_Msg_CreateTracerFire::kMessageID).empty()) << "and leave no tracer";

    // The same weapon back in the normal state costs one round again, 30 to 29. This shows that
    // the free rounds came from the player's state and not from the weapon.
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_NORMAL;
    EXPECT_EQ(weapon->GetAmmoUsagePerShot(), 1u);
    EXPECT_TRUE(weapon->FireRound());
    EXPECT_EQ(weapon->GetAmmoInWeapon(), 29u);
}

TEST_F(PlayerWeapon, AnEntityHitConfirmsOnTheFirersHudButALevelHitDoesNot) {
    m_pxPlayer->HoldWeapon(3);
    KX_Weapon* const weapon = m_pxPlayer->GetWeapon();
    ASSERT_NE(weapon, nullptr);
    ASSERT_TRUE(weapon->IsPlayer());
    KX_HUD* const hud = m_pxPlayer->GetHUD();
    ASSERT_NE(hud, nullptr);
    const float idle = hud->GetHitConfirmation();
    // The check for 0.5 further down would prove nothing if the HUD already held that value at
    // rest.
    ASSERT_NE(idle, 0.5f);
    Character* const target = MakeCharacter(5000, Tavik_Vector_3(0.0f, 0.0f, 10.0f), true);
    const Tavik_LOS_InputData input(Tavik_Vector_3(), Tavik_Vector_3(0.0f, 0.0f, 1.0f), m_pxPlayer->GetGuid(), 80.0f,
                                    false);
    Tavik_LOS_OutputData answer;
    answer.Reset(10.0f);
    answer.m_bHitEnvironment = true;
    // ProcessHit hands back a message that the caller owns. Only the effect on the HUD matters
    // here, so it is destroyed unsent.
    Tavik_Network::DestroyMessage(weapon->ProcessHit(3, Tavik_Vector_3(0.0f, 0.0f, 10.0f), input, answer, false));
    EXPECT_EQ(hud->GetHitConfirmation(), idle) << "the level";
    // The distance and the ray stay the same; only what was hit changes from the level to an
    // entity.
    answer.m_bHitEnvironment = false;
    answer.m_uEntityGUID = 5000;
    Tavik_Network::DestroyMessage(weapon->ProcessHit(3, Tavik_Vector_3(0.0f, 0.0f, 10.0f), input, answer, false));
    EXPECT_EQ(hud->GetHitConfirmation(), 0.5f) << "the hit shows at once";
    delete target;
}

// The rifle's auto-reload after its 1.5 s wait, with an enemy soldier 10 m off.
TEST_F(PlayerWeapon, AutoReloadWaitsForAnEnemyNearbyUnlessInCoverItIsHiddenOrAPackIsBeingUsed) {
    // The rows work in pairs. The first and third differ only in whether the enemy is hidden, the
    // first and second only in cover, and the second and fourth only in the health pack, so a
    // failure points at one condition.
    struct Row {
        const char* name;
        bool hugging;
        bool invisible;
        bool healthPack;
        bool reloads;
    } rows[] = {{"in the open", false, false, false, false},
                {"in cover the danger is a quarter as near", true, false, false, true},
                {"a hidden enemy is no danger", false, true, false, true},
                {"not while a health pack is used", true, false, true, false}};
    // The character can play the reload layer in its stances.
    Tavik_AnimTable* const table = Tavik_AnimTable_System::s_xHandler.AddNewTable(0x4323u, 1, 4);
    ASSERT_NE(table, nullptr);
    for (uint32_t state = 0; state < 4; ++state) {
        // A state's grid has to exist before an entry can be put in it, so it is ensured first for
        // each of the four states.
        ASSERT_TRUE(table->EnsureStateGrid(state));
        table->SetEntry(state, 0, 2, 0x2002u);
    }
    table->m_uNumStates = 4;
    m_pxPlayer->UseAnimTable(table);
    m_pxPlayer->SetPrimaryAnimNumber(0);
    for (const Row& row : rows) {
        m_pxPlayer->HoldWeapon(3);
        KX_Weapon* const rifle = m_pxPlayer->GetWeapon();
        ASSERT_NE(rifle, nullptr) << row.name;
        ASSERT_TRUE(rifle->IsPlayer());
        m_pxPlayer->m_pxInventory->SetNumInInventory(KX_Player_Dazidi::INV_DODEZA_AMMO, 100, false);
        // Half a clip leaves room for rounds and the 100 in the inventory supply them, so
        // CanReload() holds and only the row's conditions can stop the reload.
        rifle->SetAmmoInWeapon(rifle->GetClipSize() / 2);
        ASSERT_TRUE(rifle->CanReload()) << row.name;
        Character* const enemy = MakeCharacter(5000, Tavik_Vector_3(0.0f, 0.0f, 10.0f), true);
        enemy->SetInvisibleFlag(row.invisible);
        m_pxPlayer->SetHugging(row.hugging);
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagHealthPackAnimRunning, row.healthPack);
        Tavik_Timers::s_fGameTime = 1.0f;
        // The loop ends as soon as the reload starts, so the check below sees it under way and not
        // after further updates.
        for (int frame = 0; frame < 3 && !rifle->IsReloading(); ++frame) {
            rifle->Update();
        }
        EXPECT_EQ(rifle->IsReloading(), row.reloads) << row.name;
        // The player is shared by the rows, so his cover and health pack flags are reset. The
        // enemy is deleted because the next row creates another with the same GUID.
        m_pxPlayer->SetHugging(false);
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagHealthPackAnimRunning, false);
        delete enemy;
    }
    // The player lets go of the table before the handler releases it; otherwise he would keep a
    // pointer to freed memory.
    m_pxPlayer->UseAnimTable(nullptr);
    Tavik_AnimTable_System::s_xHandler.ReleaseAll();
}

TEST_F(PlayerWeapon, OnlyAStoryGameCountsTheShots) {
    // Scoring and statistics are static, so they are emptied first and the shot count starts from
    // nothing. The same calls at the end keep this test's player and counts out of later tests.
    KX_MP_Scoring::Shutdown();
    KX_GameStats::Reset();
    KX_GameStats::StartLogging();
    KX_PlayerInfo* const info = KX_MP_Scoring::Client_CreatePlayer(m_pxPlayer->GetGuid());
    ASSERT_NE(info, nullptr);
    m_pxPlayer->HoldWeapon(3);
    KX_Weapon* const weapon = m_pxPlayer->GetWeapon();
    ASSERT_NE(weapon, nullptr);
    weapon->SetAmmoInWeapon(30);

    KX_Settings::s_eGameType = 0;
    EXPECT_TRUE(weapon->FireRound());
    EXPECT_EQ(info->m_uShotsFired, 1u);
    for (const int32_t multiplayer : {1, 2}) {
        KX_Settings::s_eGameType = multiplayer;
        EXPECT_TRUE(weapon->FireRound());
        EXPECT_EQ(info->m_uShotsFired, 1u) << "game type " << multiplayer;
    }
    // One story round and two multiplayer rounds leave 30 - 3 = 27. The unchanged count above thus
    // means that shots weren't recorded, not that the weapon failed to fire.
    EXPECT_EQ(weapon->GetAmmoInWeapon(), 27u) << "every round was fired";
    KX_Settings::s_eGameType = 0;
    KX_GameStats::StopLogging();
    KX_GameStats::Reset();
    KX_MP_Scoring::Shutdown();
}

// ---- Losing the rifle chip (0x8033) ----

class RifleChipLost : public PlayerWeapon {
protected:
    static constexpr uint16_t kLoseRifleChip = 0x8033;
    static constexpr uint32_t kPistol = 8;

    // The message carries no data beyond its id and source and goes straight to the player's
    // handler, which must report it as handled.
    void Lose() {
        Tavik_Message message;
        message.m_usID = kLoseRifleChip;
        message.m_uSource = m_pxPlayer->GetGuid();
        EXPECT_TRUE(m_pxPlayer->HandleMessage(&message));
    }
    bool ChipCarried() const {
        // The chip's word holds more than this flag, so the bit is masked out instead of comparing
        // the whole word.
        return (m_pxPlayer->m_axBiochips[KX_BIOCHIP_DODEZA].m_uWord &
                KX_ClientActor_Player::kChipCarried) != 0;
    }
};

// Losing the chip has two effects: the carried bit is cleared and the weapon that depends on it is
// replaced. The player must end up with a weapon, not empty-handed.
TEST_F(RifleChipLost, TheRifleInHandGivesWayToThePistol) {
    m_pxPlayer->HoldWeapon(3);
    ASSERT_TRUE(ChipCarried());
    Lose();
    EXPECT_FALSE(ChipCarried());
    ASSERT_NE(m_pxPlayer->GetWeapon(), nullptr);
    EXPECT_EQ(m_pxPlayer->GetWeapon()->GetType(), kPistol);
}

TEST_F(RifleChipLost, APistolAlreadyInHandIsKeptAndItsModelShownAgain) {
    ASSERT_NE(actor_world::MakeOneBoneSkin("pistol_parent"), nullptr);
    ASSERT_NE(actor_world::MakeOneBoneSkin("pistol_model"), nullptr);
    Tavik_Animation* const parent = new Tavik_Animation("pistol_parent");
    m_pxPlayer->HoldWeapon(kPistol);
    KX_Weapon* const pistol = m_pxPlayer->GetWeapon();
    ASSERT_NE(pistol, nullptr);
    KX_Actor_Attachment_System* const attachments = m_pxPlayer->Attachments();
    ASSERT_NE(attachments, nullptr);
    attachments->DeleteAttachment(pistol->GetAttachmentID());
    ASSERT_TRUE(attachments->AddAttachment(parent, pistol->GetAttachmentID(), 0, new Tavik_Animation("pistol_model")));
    // The model is hidden beforehand, so finding it visible afterwards can only be the work of the
    // chip loss.
    pistol->HideAttachment(true);
    ASSERT_TRUE(attachments->IsAttachmentHidden(pistol->GetAttachmentID()));

    Lose();
    // Pointers are compared, not types: a newly made pistol would have the same type but would
    // lose the state of the one in hand.
    EXPECT_EQ(m_pxPlayer->GetWeapon(), pistol) << "the same weapon, not a new one";
    EXPECT_TRUE(attachments->AttachmentExists(pistol->GetAttachmentID()));
    EXPECT_FALSE(attachments->IsAttachmentHidden(pistol->GetAttachmentID())) << "its model shows in the hand";
    attachments->DeleteAttachment(pistol->GetAttachmentID());
    delete parent;
}

// ---- Chips taken from and set into placement volumes --------------------------------------------------------

class PlayerChipVolume : public PlayerWeapon {
protected:
    // An enabled volume for this chip the player has chosen to use.
    KX_ClientEntity_BiochipPlacementVolume* UseVolume(uint32_t chip, uint32_t guid) {
        // The volume is built from a serialized create message, the way its constructor takes it.
        // The bytes are local to this function, so they serve only while the volume is being
        // constructed.
        KX_Msg_BiochipVolume_Create create;
        create.m_uChipType = chip;
        std::vector<uint8_t> bytes(KX_Msg_BiochipVolume_Create::kDataSize, 0);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(create.Write(writer));
        Tavik_Message message;
        message.m_usID = KX_ClientEntity_BiochipPlacementVolume::kMessageCreate;
        message.m_uSize = static_cast<uint32_t>(bytes.size());
        message.m_pData = bytes.data();
        // The volume takes its GUID from this counter as it is constructed, so it must be set just
        // before. The player's selected usable is then given the same number, which is how the two
        // find each other.
        Tavik_Entity_System::NextClientGuid = guid;
        m_pxVolume.reset(new KX_ClientEntity_BiochipPlacementVolume(message));
        m_pxVolume->SetUsableFlags(KX_ClientEntity_UsableObject::USABLE_FLAG_ENABLED);
        m_pxPlayer->m_uSelectedUsableGUID = guid;
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagUseRequested, true);
        return m_pxVolume.get();
    }
    void TearDown() override {
        // The volume is destroyed while the base fixture is still up. The silencer flag is static
        // and is cleared here so that it can't reach another test.
        m_pxVolume.reset();
        KX_ClientActor_DodezaTurret::s_bSilenced = false;
        PlayerWeapon::TearDown();
    }
    bool Carried(KX_BIOCHIP chip) const { return m_pxPlayer->IsCarryingChip(chip); }
    std::unique_ptr<KX_ClientEntity_BiochipPlacementVolume> m_pxVolume;
};

TEST_F(PlayerChipVolume, TheUseAnimationSetsTheZoruChipDownAndTakesItUpAgain) {
    constexpr uint32_t kVolume = 7100;
    UseVolume(KX_BIOCHIP_ZORU, kVolume);
    ASSERT_TRUE(Carried(KX_BIOCHIP_ZORU));
    // Bit 0x200 sets the Zoru chip down and 0x1000 takes it up. Both messages go to the volume,
    // while the player's own carried state changes at once, without waiting for a reply. One use
    // request serves both steps.
    Events(0x200);
    std::vector<Sent> placed = SentWithId(KX_ServerEntity_BiochipPlacementVolume::kMessagePlaceChip);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].destination, kVolume);
    EXPECT_EQ(placed[0].source, m_pxPlayer->GetGuid());
    EXPECT_FALSE(Carried(KX_BIOCHIP_ZORU));
    Events(0x1000);
    std::vector<Sent> taken = SentWithId(KX_ServerEntity_BiochipPlacementVolume::kMessageTakeChip);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].destination, kVolume);
    EXPECT_TRUE(Carried(KX_BIOCHIP_ZORU));
}

TEST_F(PlayerChipVolume, NothingMovesWithoutAUseRequestOrAnEnabledVolume) {
    KX_ClientEntity_BiochipPlacementVolume* const volume = UseVolume(KX_BIOCHIP_DAZIDI, 7101);
    // The two conditions are broken one at a time: first no request with the volume enabled, then
    // a request with the volume disabled. Either one alone has to stop the chip from being set
    // down.
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagUseRequested, false);
    Events(0x400);
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagUseRequested, true);
    volume->SetUsableFlags(0);
    Events(0x400);
    EXPECT_TRUE(SentWithId(KX_ServerEntity_BiochipPlacementVolume::kMessagePlaceChip).empty());
    EXPECT_TRUE(Carried(KX_BIOCHIP_DAZIDI));
}

TEST_F(PlayerChipVolume, TheRifleIsTakenBackReliablyAndSetDownWithItsSilencerState) {
    constexpr uint32_t kVolume = 7102;
    UseVolume(KX_BIOCHIP_DODEZA, kVolume);
    // The flag starts out true so that finding it false proves that setting the rifle down wrote
    // it from the weapon's actual state.
    KX_ClientActor_DodezaTurret::s_bSilenced = true;
    Events(0x100);
    ASSERT_EQ(SentWithId(KX_ServerEntity_BiochipPlacementVolume::kMessagePlaceChip).size(), 1u);
    EXPECT_FALSE(KX_ClientActor_DodezaTurret::s_bSilenced) << "no silencer on what he held";
    EXPECT_FALSE(Carried(KX_BIOCHIP_DODEZA));
    Events(0x800);
    std::vector<Sent> taken = SentWithId(KX_ServerEntity_BiochipPlacementVolume::kMessageTakeChip);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_TRUE(taken[0].reliable);
    EXPECT_TRUE(Carried(KX_BIOCHIP_DODEZA));
    // The Zoru and Dazidi flags mean nothing at a rifle volume.
    Events(0x1000 | 0x200);
    EXPECT_EQ(SentWithId(KX_ServerEntity_BiochipPlacementVolume::kMessageTakeChip).size(), 1u);
}

}  // namespace KX_ClientActor_Player_Weapon_test_scope
}  // namespace

// The wave NPC's client half: the class each kind's first update makes, the states the server's
// messages drive (hit, deactivation, death with its fade, ragdoll), the finished and deactivated halves
// that go once their server half has gone, the update handed on to the hierarchy and the gun, and the
// hit box around the compass point before the bones.
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/entities/Tavik_ClientEntity_Ragdoll.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/entities/KX_ClientEntity_Ragdoll.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_DuzarerRiderDismounted.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_SandR.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_SunLegion.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_ZovadazMan.h"
#include "game/vehicles/KX_Msg_WaveNPC_Dead.h"
#include "game/vehicles/KX_Msg_WaveNPC_Ragdoll.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/vehicles/WaveNPCClientSupport.h"

namespace {
namespace KX_ClientEntity_WaveNPC_test_scope {

using namespace wave_npc_client_test;

constexpr uint32_t kGuid = 6500;

class WaveNPCClient : public WaveNPCClientTest {
protected:
    // Sends the impulse and hit location as an encoded message, so the tests go through the NPC's
    // own decoding and not straight to its ragdoll code.
    static void Ragdoll(uint32_t guid, const Tavik_Vector_3& impulse, uint32_t hitLocation) {
        KX_Msg_WaveNPC_Ragdoll ragdoll;
        ragdoll.m_xImpulse = impulse;
        ragdoll.m_uHitLocation = hitLocation;
        Send(guid, KX_Msg_WaveNPC_Ragdoll::kMessageID, Encode(ragdoll));
    }
};

// ---- The factory ---------------------------------------------------------------------------------------------

TEST_F(WaveNPCClient, EachKindsFirstUpdateMakesItsClassAndKindFourOrAnUnknownKindMakesNothing) {
    // Each NPC gets its own GUID because the lists below are searched by GUID; a shared one could
    // find the wrong object.
    KX_ClientEntity_WaveNPC* const sandr = MakeNPC(0, kGuid);
    KX_ClientEntity_WaveNPC* const zovadaz = MakeNPC(1, kGuid + 1);
    KX_ClientEntity_WaveNPC* const bomber = MakeNPC(2, kGuid + 2);
    KX_ClientEntity_WaveNPC* const rider = MakeNPC(3, kGuid + 3);
    EXPECT_NE(dynamic_cast<KX_ClientEntity_WaveNPC_SandR*>(sandr), nullptr);
    EXPECT_NE(dynamic_cast<KX_ClientEntity_WaveNPC_ZovadazMan*>(zovadaz), nullptr);
    EXPECT_NE(dynamic_cast<KX_ClientEntity_WaveNPC_SunLegion*>(bomber), nullptr);
    EXPECT_NE(dynamic_cast<KX_ClientEntity_WaveNPC_DuzarerRiderDismounted*>(rider), nullptr);
    // The casts above accept null and merely fail their checks. From here on the pointers are
    // used, so a missing NPC has to stop the test.
    for (KX_ClientEntity_WaveNPC* npc : {sandr, zovadaz, bomber, rider}) {
        ASSERT_NE(npc, nullptr);
        EXPECT_NE(npc->GetSoundSet(), nullptr) << "kind " << npc->GetKind();
        EXPECT_EQ(KX_ClientEntity_WaveNPC::FindEntity(npc->GetGuid()), npc);
        EXPECT_EQ(KX_ClientEntity_HittableObject::s_xList.FindObject(npc->GetGuid()), npc);
        EXPECT_EQ(KX_Weapon::s_xAutoAimTargetList.FindObject(npc->GetGuid()), npc);
        EXPECT_EQ(KX_HUD_Radar::s_xRadarList.FindObject(npc->GetGuid()), npc);
    }
    // The soldiers carry their guns on this side; the bomber none.
    EXPECT_EQ(sandr->GetClientWeapon()->GetType(), uint32_t(KX_WEAPON_RIVU_RIFLE));
    EXPECT_EQ(zovadaz->GetClientWeapon()->GetType(), uint32_t(KX_WEAPON_ZOVADAZ));
    EXPECT_EQ(rider->GetClientWeapon()->GetType(), uint32_t(KX_WEAPON_DUZARER_RIDER_PISTOL));
    EXPECT_EQ(bomber->GetClientWeapon(), nullptr);

    // Kinds 0 to 3 have classes. 4 is the first number past them, 9 lies further out, and -1
    // covers a negative kind coming from the message.
    for (int32_t kind : {4, 9, -1}) {
        KX_Msg_WaveNPC_ClientUpdateStandard update = Update(kind);
        EXPECT_EQ(KX_ClientEntity_WaveNPC::Create(&update), nullptr) << "kind " << kind;
    }
    EXPECT_EQ(KX_ClientEntity_WaveNPC::Create(nullptr), nullptr);
}

TEST_F(WaveNPCClient, AGoneNPCLeavesEveryList) {
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(3, kGuid);
    ASSERT_NE(npc, nullptr);
    // The NPC is deleted without any message or frame, so leaving the four lists is the
    // destructor's work.
    delete npc;
    EXPECT_EQ(KX_ClientEntity_WaveNPC::FindEntity(kGuid), nullptr);
    EXPECT_EQ(KX_ClientEntity_HittableObject::s_xList.FindObject(kGuid), nullptr);
    EXPECT_EQ(KX_Weapon::s_xAutoAimTargetList.FindObject(kGuid), nullptr);
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.FindObject(kGuid), nullptr);
}

// ---- States --------------------------------------------------------------------------------------------------

TEST_F(WaveNPCClient, ADeactivatedNPCThatIsHitComesBackThroughTheHitState) {
    // A deactivated client half destroys itself on a frame once its server half is missing.
    // Keeping one here lets the test see the state last.
    KeepServerHalf(kGuid);
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(3, kGuid);
    ASSERT_NE(npc, nullptr);
    Frame(npc);
    // The state changes while the message is handled, so the checks that follow need no frame.
    EXPECT_TRUE(Send(kGuid, KX_ClientEntity_WaveNPC::kMessageDeactivate));
    EXPECT_EQ(npc->GetState(), KX_CLIENTNPC_STATE_DEACTIVATED);
    EXPECT_FALSE(npc->IsCurrentlyHittable());
    EXPECT_FALSE(npc->ShouldRenderBlip());
    Frame(npc);
    EXPECT_EQ(npc->GetState(), KX_CLIENTNPC_STATE_DEACTIVATED) << "its server half still stands";
    EXPECT_FALSE(npc->IsDestroyed());

    // A hit brings the NPC out of deactivation and makes it hittable and fit for autoaim again at
    // once, before the hit second has run out.
    EXPECT_TRUE(Send(kGuid, KX_ClientEntity_WaveNPC::kMessageHit));
    EXPECT_EQ(npc->GetState(), KX_CLIENTNPC_STATE_HIT);
    EXPECT_FLOAT_EQ(npc->GetStateTimer(), 1.0f);
    EXPECT_TRUE(npc->IsCurrentlyHittable());
    EXPECT_TRUE(npc->IsCurrentlySuitableForAutoaim(1000));
    // The hit second, in four frames of a quarter.
    for (int frame = 0; frame < 3; ++frame) {
        Frame(npc);
        EXPECT_EQ(npc->GetState(), KX_CLIENTNPC_STATE_HIT) << "frame " << frame;
    }
    Frame(npc);
    EXPECT_EQ(npc->GetState(), KX_CLIENTNPC_STATE_DEFAULT);
}

TEST_F(WaveNPCClient, DeactivatedWhileDeadItStopsItsTimerAndCannotBeHit) {
    KeepServerHalf(kGuid);
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(3, kGuid);
    ASSERT_NE(npc, nullptr);
    Frame(npc);
    // A dead NPC can still be hit but is no longer an autoaim target; the two questions have
    // different answers in this state.
    Dead(kGuid, 2.0f);
    EXPECT_EQ(npc->GetState(), KX_CLIENTNPC_STATE_DEAD);
    EXPECT_TRUE(npc->IsCurrentlyHittable());
    EXPECT_FALSE(npc->IsCurrentlySuitableForAutoaim(1000));
    Frame(npc);
    // One quarter-second frame has been taken off the 2.0 s, which shows that the timer was
    // running before the deactivation.
    EXPECT_FLOAT_EQ(npc->GetStateTimer(), 1.75f);

    Send(kGuid, KX_ClientEntity_WaveNPC::kMessageDeactivate);
    EXPECT_EQ(npc->GetState(), KX_CLIENTNPC_STATE_DEACTIVATED);
    EXPECT_FALSE(npc->IsCurrentlyHittable());
    // Twelve frames are 3 s, more than the 1.75 s left. Had the timer kept running, the NPC would
    // have finished by now.
    for (int frame = 0; frame < 12; ++frame) {
        Frame(npc);
    }
    EXPECT_EQ(npc->GetState(), KX_CLIENTNPC_STATE_DEACTIVATED);
    EXPECT_FLOAT_EQ(npc->GetStateTimer(), 1.75f);
    ASSERT_NE(npc->GetAnimation()->GetPrimaryStatus(), nullptr);
    EXPECT_EQ(npc->GetAnimation()->GetPrimaryStatus()->GetDuration(), 0.0f);
}

// The server half of a dead NPC that was deactivated goes without a destroy message: the client half
// must not stay drawn for ever, in the deactivated state as in the finished one.
TEST_F(WaveNPCClient, FinishedAndDeactivatedHalvesGoOnceTheirServerHalfHasGone) {
    // Both states share one rule: the client half waits while its server half exists and destroys
    // itself on the first frame after that half has gone.
    for (const KX_ClientNPC_State state : {KX_CLIENTNPC_STATE_FINISHED, KX_CLIENTNPC_STATE_DEACTIVATED}) {
        SCOPED_TRACE(int(state));
        KeepServerHalf(kGuid);
        KX_ClientEntity_WaveNPC* const npc = MakeNPC(3, kGuid);
        ASSERT_NE(npc, nullptr);
        Frame(npc);
        if (state == KX_CLIENTNPC_STATE_FINISHED) {
            // A dead time of one quarter-second frame is used up by the next frame, which takes
            // the NPC straight to the finished state.
            Dead(kGuid, 0.25f);
            Frame(npc);
        } else {
            Send(kGuid, KX_ClientEntity_WaveNPC::kMessageDeactivate);
        }
        ASSERT_EQ(npc->GetState(), state);
        Frame(npc);
        EXPECT_FALSE(npc->IsDestroyed()) << "its server half still stands";
        // The server half is deleted by hand, with no message to the client, and its pointer is
        // removed with it so that the list does not keep a dangling one.
        delete m_xServers.back();
        m_xServers.pop_back();
        Frame(npc);
        // The NPC is marked as destroyed but its object still exists, so it may be read until the
        // entity system clears up below.
        EXPECT_TRUE(npc->IsDestroyed());
        // The next pass makes a new NPC with the same GUID, so nothing of this one may remain.
        Tavik_Entity_System::DestroyAllEntities();
        m_xServers.clear();
    }
}

// Alpha is the time left divided by 0.75, so a death shorter than three quarters of a second
// starts partly faded: 0.5 / 0.75 is about 0.667.
TEST_F(WaveNPCClient, AHalfSecondDeathFadesFromTwoThirdsAndFinishesOpaque) {
    KeepServerHalf(kGuid);
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(0, kGuid);
    ASSERT_NE(npc, nullptr);
    Frame(npc);
    Tavik_Animation* const animation = npc->GetAnimation();
    ASSERT_NE(animation, nullptr);
    EXPECT_FLOAT_EQ(animation->GetAlpha(), 1.0f);
    Dead(kGuid, 0.5f);
    // The first frame of death without time passing shows where the fade starts.
    Tavik_Timers::s_fGameTime = 0.0f;
    Frame(npc);
    EXPECT_NEAR(animation->GetAlpha(), 0.5f / 0.75f, 1e-5f);
    // With normal steps back, 0.25 s are left after this frame. The alpha of 0.25 / 0.75 shows
    // that the time is taken off before the fade is worked out.
    Tavik_Timers::s_fGameTime = 0.25f;
    Frame(npc);
    EXPECT_NEAR(animation->GetAlpha(), 0.25f / 0.75f, 1e-5f);
    EXPECT_EQ(npc->GetState(), KX_CLIENTNPC_STATE_DEAD);
    // The last quarter second is used up here. Finishing sets the alpha back to 1 instead of
    // leaving the model at the end of its fade, and the NPC can no longer be hit.
    Frame(npc);
    EXPECT_EQ(npc->GetState(), KX_CLIENTNPC_STATE_FINISHED);
    EXPECT_FLOAT_EQ(animation->GetAlpha(), 1.0f);
    EXPECT_FALSE(npc->IsCurrentlyHittable());
}

TEST_F(WaveNPCClient, ALongDeathStaysOpaqueUntilItsLastThreeQuarters) {
    KeepServerHalf(kGuid);
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(1, kGuid);
    ASSERT_NE(npc, nullptr);
    Frame(npc);
    Dead(kGuid, 2.0f);
    // Five frames take the timer from 2.0 down to 0.75, where 0.75 / 0.75 is still exactly 1. The
    // fade can first be seen on the sixth frame.
    for (int frame = 0; frame < 5; ++frame) {
        Frame(npc);
        EXPECT_FLOAT_EQ(npc->GetAnimation()->GetAlpha(), 1.0f) << "frame " << frame;
    }
    Frame(npc);  // 0.5 s left
    EXPECT_NEAR(npc->GetAnimation()->GetAlpha(), 0.5f / 0.75f, 1e-5f);
}

// A message too short to decode must leave the state as it was. Send still returns true, so the
// NPC takes the message as its own even though it drops the contents.
TEST_F(WaveNPCClient, ACutDeathMessageChangesNothing) {
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(3, kGuid);
    ASSERT_NE(npc, nullptr);
    EXPECT_TRUE(Send(kGuid, KX_Msg_WaveNPC_Dead::kMessageID, Bytes(3, 0x40)));
    EXPECT_EQ(npc->GetState(), KX_CLIENTNPC_STATE_DEFAULT);
    // The impulse is three floats and the hit location a 32-bit number, so fifteen bytes fall one
    // short of the sixteen they need. No ragdoll is made, and the id stays at -1, which stands for
    // none.
    EXPECT_TRUE(Send(kGuid, KX_Msg_WaveNPC_Ragdoll::kMessageID, Bytes(15, 0)));
    EXPECT_EQ(npc->GetState(), KX_CLIENTNPC_STATE_DEFAULT);
    EXPECT_EQ(npc->GetRagdollId(), -1);
}

// ---- Ragdoll -------------------------------------------------------------------------------------------------

TEST_F(WaveNPCClient, ARagdollTakesThePlaceOfTheModelAndASecondMessagePushesIt) {
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(3, kGuid);
    ASSERT_NE(npc, nullptr);
    Frame(npc);
    Ragdoll(kGuid, Tavik_Vector_3(1.0f, 0.0f, 0.0f), 0xFFFFFFFFu);
    EXPECT_EQ(npc->GetState(), KX_CLIENTNPC_STATE_RAGDOLL);
    ASSERT_NE(npc->GetRagdollId(), -1);
    // The search returns the engine's base class; the cast also checks that the game's own ragdoll
    // class was made.
    auto* const ragdoll =
        dynamic_cast<KX_ClientEntity_Ragdoll*>(Tavik_ClientEntity_Ragdoll::FindRagdollEntity(npc->GetRagdollId()));
    ASSERT_NE(ragdoll, nullptr);
    // A standing NPC: no motion of its own, the shot's push at the bone.
    EXPECT_FLOAT_EQ(ragdoll->GetImpulseThisFrame().x, 1.0f);
    EXPECT_FALSE(npc->IsCurrentlySuitableForAutoaim(1000));

    // A ray straight at it finds nothing while the ragdoll stands for it.
    Tavik_LOS_InputData input;
    input.m_xOrigin = Tavik_Vector_3(0.0f, 0.0f, 10.0f);
    input.m_xDirection = Tavik_Vector_3(0.0f, 0.0f, -1.0f);
    input.m_uOptions = Tavik_LOS_InputData::OPTION_COARSE;
    Tavik_LOS_OutputData output;
    EXPECT_FALSE(npc->LOSTest(&input, &output));

    // A later message finds the existing ragdoll by its id and pushes that one. The first push had
    // no z part, so the 2.0 read back belongs to this message alone.
    Ragdoll(kGuid, Tavik_Vector_3(0.0f, 0.0f, 2.0f), 1);
    EXPECT_EQ(npc->GetState(), KX_CLIENTNPC_STATE_RAGDOLL);
    EXPECT_FLOAT_EQ(ragdoll->GetImpulseThisFrame().z, 2.0f);
    EXPECT_EQ(Tavik_ClientEntity_Ragdoll::FindRagdollEntity(npc->GetRagdollId()), ragdoll) << "no second body";

    // Gone before the third push: nothing happens.
    const int32_t id = npc->GetRagdollId();
    delete ragdoll;
    Ragdoll(kGuid, Tavik_Vector_3(0.0f, 0.0f, 2.0f), 1);
    EXPECT_EQ(npc->GetRagdollId(), id);
    EXPECT_EQ(npc->GetState(), KX_CLIENTNPC_STATE_RAGDOLL);
}

TEST_F(WaveNPCClient, TheRagdollGoesWithTheNPC) {
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(3, kGuid);
    ASSERT_NE(npc, nullptr);
    Frame(npc);
    Ragdoll(kGuid, Tavik_Vector_3(0.0f, 0.0f, 1.0f), 0);
    // The id is copied now because the NPC that holds it is about to be deleted.
    const int32_t id = npc->GetRagdollId();
    ASSERT_NE(Tavik_ClientEntity_Ragdoll::FindRagdollEntity(id), nullptr);
    delete npc;
    Tavik_ClientEntity_Ragdoll* const ragdoll = Tavik_ClientEntity_Ragdoll::FindRagdollEntity(id);
    // Either outcome will do: the ragdoll may be gone already, or be marked as destroyed and
    // waiting to be cleared up.
    EXPECT_TRUE(ragdoll == nullptr || ragdoll->IsDestroyed());
}

// ---- The update ----------------------------------------------------------------------------------------------

TEST_F(WaveNPCClient, TheUpdateMovesTheModelAndHandsTheAimAndTriggerOn) {
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(1, kGuid);
    ASSERT_NE(npc, nullptr);
    KX_Msg_WaveNPC_ClientUpdateStandard update = Update(1, 0, Tavik_Vector_3(4.0f, -1.0f, 9.0f));
    // This is a quarter turn about y: 0.7071 is both the sine and the cosine of half of 90
    // degrees. It differs from the identity, so the check below proves that the orientation was
    // passed on.
    update.m_xWeaponOrientation = Tavik_Quat(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    update.m_ucWeaponFiring = 1;
    EXPECT_TRUE(Send(kGuid, KX_Msg_WaveNPC_ClientUpdateStandard::kMessageID, Encode(update)));
    EXPECT_EQ(npc->GetCurrentPosition(), Tavik_Vector_3(4.0f, -1.0f, 9.0f));
    EXPECT_FLOAT_EQ(npc->GetWeaponOrientation().y, 0.70710677f);
    EXPECT_TRUE(npc->IsWeaponFiring());
    // The firing byte is turned into a requested state on the NPC's own gun. Once the byte is zero
    // the request goes back to -1, meaning that nothing is asked for.
    EXPECT_EQ(npc->GetClientWeapon()->GetRequestedState(), int32_t(KX_Weapon::kStateFiring));

    update.m_ucWeaponFiring = 0;
    Send(kGuid, KX_Msg_WaveNPC_ClientUpdateStandard::kMessageID, Encode(update));
    EXPECT_FALSE(npc->IsWeaponFiring());
    EXPECT_EQ(npc->GetClientWeapon()->GetRequestedState(), -1);

    // A cut update changes nothing.
    Bytes cut = Encode(Update(1, 0, Tavik_Vector_3(50.0f, 0.0f, 0.0f)));
    cut.resize(70);
    Send(kGuid, KX_Msg_WaveNPC_ClientUpdateStandard::kMessageID, cut);
    EXPECT_EQ(npc->GetCurrentPosition(), Tavik_Vector_3(4.0f, -1.0f, 9.0f));
}

TEST_F(WaveNPCClient, TheRadarShowsALiveNPCInRed) {
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(3, kGuid);
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->GetBlipColour(), 0xFFFF4040u);
    EXPECT_TRUE(npc->ShouldRenderBlip());
    EXPECT_TRUE(npc->IsHostile(1000));
    Tavik_Vector_3 aim;
    // The target point is one unit above the NPC's origin, since y points down.
    npc->GetAutoTargetPosition(aim, 0);
    EXPECT_EQ(aim, Tavik_Vector_3(0.0f, -1.0f, 0.0f));
    // The death message alone takes the blip away; no frame runs in between.
    Dead(kGuid, 3.0f);
    EXPECT_FALSE(npc->ShouldRenderBlip());
}

// The NPC stands at (2, 0, 1). With no muzzle marker in the skin, the muzzle is that point with 3
// taken from y, which is upwards.
TEST_F(WaveNPCClient, WithoutItsMarkerTheMuzzleIsThreeAboveTheOrigin) {
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(3, kGuid, 0, Tavik_Vector_3(2.0f, 0.0f, 1.0f));
    ASSERT_NE(npc, nullptr);
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    npc->GetMuzzlePositionAndOrientation(position, orientation);
    EXPECT_EQ(position, Tavik_Vector_3(2.0f, -3.0f, 1.0f));

    // The marker is placed relative to the NPC: y is 0 - 1 = -1 and z is 1 + 0.5 = 1.5. It joins
    // the skin after the NPC was made and is still found, so the fallback is not settled at
    // creation.
    AddMarker("muzzle", Tavik_Vector_3(0.0f, -1.0f, 0.5f));
    Frame(npc);
    npc->GetMuzzlePositionAndOrientation(position, orientation);
    EXPECT_NEAR(position.y, -1.0f, 1e-5f);
    EXPECT_NEAR(position.z, 1.5f, 1e-5f);
}

// ---- Hit tests -----------------------------------------------------------------------------------------------

struct BoxCase {
    const char* name;
    uint32_t flags;
    float x;
    float y;
    bool hit;
};

// Rows print by name (their padding bytes are never set).
void PrintTo(const BoxCase& row, std::ostream* out) { *out << row.name; }

// Joins the NPC fixture with the table rows, so each row runs as a test with a fresh world.
class WaveNPCHitBox : public WaveNPCClient, public ::testing::WithParamInterface<BoxCase> {};

// Rays along -z from z = 10 past an NPC standing at the origin, box results only: the man-sized box
// reaches 0.4 to each side, 1.3 up and 0.7 down (y points down); the large one 2.75 every way.
TEST_P(WaveNPCHitBox, TheBoxAroundTheCompassPointDecides) {
    const BoxCase& row = GetParam();
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(3, kGuid, row.flags);
    ASSERT_NE(npc, nullptr);
    Frame(npc);
    Tavik_LOS_InputData input;
    input.m_xOrigin = Tavik_Vector_3(row.x, row.y, 10.0f);
    input.m_xDirection = Tavik_Vector_3(0.0f, 0.0f, -1.0f);
    // The coarse option stops the test at the box. Without it the bones would be asked as well,
    // and the test skin has none with boxes.
    input.m_uOptions = Tavik_LOS_InputData::OPTION_COARSE;
    Tavik_LOS_OutputData output;
    // Set beforehand so that the check below can tell a hit that clears the flag from one that
    // leaves it alone.
    output.m_bHitEnvironment = true;
    EXPECT_EQ(npc->LOSTest(&input, &output), row.hit);
    if (row.hit) {
        EXPECT_EQ(output.m_uEntityGUID, kGuid);
        EXPECT_FALSE(output.m_bHitEnvironment);
        // The ray stops at the face nearest to it, as far from the centre in z as the sides are in
        // x: 10 - 0.4 = 9.6 for the small box and 10 - 2.75 = 7.25 for the large one.
        const float face = (row.flags & KX_ClientEntity_WaveNPC::kFlagLargeBox) != 0 ? 2.75f : 0.4f;
        EXPECT_NEAR(output.m_fDistance, 10.0f - face, 1e-4f);
    }
}

// The small box is tested 0.01 inside and 0.01 outside each side, the top and the bottom, so a
// limit moved by more than that breaks a row. LargeInside tries two limits at once near a corner,
// and the last row is the Centre ray with only the flag changed. GoogleTest builds the test names
// from the row names, so these must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Edges, WaveNPCHitBox,
    ::testing::Values(BoxCase{"Centre", 0, 0.0f, 0.0f, true}, BoxCase{"InsideRight", 0, 0.39f, 0.0f, true},
                      BoxCase{"PastRight", 0, 0.41f, 0.0f, false}, BoxCase{"InsideLeft", 0, -0.39f, 0.0f, true},
                      BoxCase{"PastLeft", 0, -0.41f, 0.0f, false}, BoxCase{"BelowTop", 0, 0.0f, -1.29f, true},
                      BoxCase{"AboveTop", 0, 0.0f, -1.31f, false}, BoxCase{"AboveBottom", 0, 0.0f, 0.69f, true},
                      BoxCase{"BelowBottom", 0, 0.0f, 0.71f, false},
                      BoxCase{"LargeInside", KX_ClientEntity_WaveNPC::kFlagLargeBox, 2.74f, -2.74f, true},
                      BoxCase{"LargePastSide", KX_ClientEntity_WaveNPC::kFlagLargeBox, 2.76f, 0.0f, false},
                      BoxCase{"LargePastTop", KX_ClientEntity_WaveNPC::kFlagLargeBox, 0.0f, -2.76f, false},
                      BoxCase{"NotHittableFlag", KX_ClientEntity_WaveNPC::kFlagNotHittable, 0.0f, 0.0f, false}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

TEST_F(WaveNPCClient, TheBoxHitMustBeNearerThanWhatTheRayHasAlreadyFound) {
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(3, kGuid);
    ASSERT_NE(npc, nullptr);
    Frame(npc);
    Tavik_LOS_InputData input;
    input.m_xOrigin = Tavik_Vector_3(0.0f, 0.0f, 10.0f);
    input.m_xDirection = Tavik_Vector_3(0.0f, 0.0f, -1.0f);
    input.m_uOptions = Tavik_LOS_InputData::OPTION_COARSE;
    Tavik_LOS_OutputData output;
    // The box is met at 10 - 0.4 = 9.6. A result already at 9.6 is not beaten by an equal
    // distance, while one at 9.7 is.
    output.m_fDistance = 9.6f;
    EXPECT_FALSE(npc->LOSTest(&input, &output));
    output.m_fDistance = 9.7f;
    EXPECT_TRUE(npc->LOSTest(&input, &output));

    // Dead: no hits, though it is still hittable by splash.
    Dead(kGuid, 3.0f);
    // The last hit left its own distance of 9.6 in the output, which would turn down an equal hit
    // by itself. A fresh output makes death the only reason for the miss.
    output = Tavik_LOS_OutputData();
    EXPECT_FALSE(npc->LOSTest(&input, &output));
}

// Past the box the bones decide: a skin without bone boxes is never hit.
TEST_F(WaveNPCClient, AFullTestAsksTheBonesAfterTheBox) {
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(3, kGuid);
    ASSERT_NE(npc, nullptr);
    Frame(npc);
    Tavik_LOS_InputData input;
    input.m_xOrigin = Tavik_Vector_3(0.0f, 0.0f, 10.0f);
    input.m_xDirection = Tavik_Vector_3(0.0f, 0.0f, -1.0f);
    // The coarse option is left out this time. The ray passes the box as before, but the miss
    // afterwards must leave the entity GUID at zero, so passing the box alone writes no hit.
    Tavik_LOS_OutputData output;
    EXPECT_FALSE(npc->LOSTest(&input, &output));
    EXPECT_EQ(output.m_uEntityGUID, 0u);
}

}  // namespace KX_ClientEntity_WaveNPC_test_scope
}  // namespace

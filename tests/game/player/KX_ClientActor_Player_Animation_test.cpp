// The player's animation requests: the gait chosen by the forward speed (holding a faster gait a little
// below its threshold, a first step from standing), and the health pack's body layer (standing only),
// its companion event and the flag that waits for the pack's own animation event.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <string>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/core/Tavik_GetHashID.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Sounds_Tolvo.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "tests/game/player/PlayerBodySupport.h"

namespace {
namespace KX_ClientActor_Player_Animation_test_scope {

using namespace player_body_test;

// Drives the client player through single calls such as MoveForward_Stand, UseHealthPack and
// UpdateSecondaryAnims and checks what it asks of its animation, weapons and messages. A spy
// subclass stands in for the fixture's player: it records body layers before passing them on and
// answers primary requests itself. The first fixture covers gaits, the health pack, footsteps and
// poses; the one derived from it gives some layers clips, so that a layer can be marked finished
// and the next update reacts to its end. Records and sent messages are cleared just before the
// call under test, so what is found afterwards comes from that call.
constexpr uint32_t kLayerHealthPack = 8;

// Records the layers the player asks for.
class LayerSpyPlayer : public BodyPlayer {
public:
    using BodyPlayer::AddSecondaryAnim;
    // The layer is recorded before the base decides, so the list holds what was asked for,
    // including a layer the base then fails to start. The using-declaration above keeps the base's
    // other overloads callable, such as the five-argument form the later tests use; this override
    // would hide them otherwise.
    int32_t AddSecondaryAnim(uint32_t layer, int32_t mode, float weight) override {
        m_auLayers.push_back(layer);
        return BodyPlayer::AddSecondaryAnim(layer, mode, weight);
    }
    // Every clip counts as loaded unless the test refuses it; the primary number follows the request.
    using BodyPlayer::SetPrimaryAnim;
    bool SetPrimaryAnim(uint32_t anim, int32_t mode, float tween, float, bool, bool) override {
        // A refused request returns before anything is recorded or changed, so m_axPrimaries holds
        // accepted requests only and the primary number stays what it was. The fallback check in
        // the first-step test counts on this when it expects exactly one entry.
        if (anim == m_uRefusedAnim) {
            return false;
        }
        m_axPrimaries.push_back({anim, mode, tween});
        m_uPrimaryAnim = anim;
        return true;
    }
    // Writes the stance flag directly, so a test can change stance without playing a crouching
    // movement first.
    void SetCrouchedForTest(bool crouched) { SetHumanFlag(kHumanFlagCrouched, crouched); }
    // These read the numbers the player itself holds, so the gait tests compare against its own
    // fields rather than against copies of the numbers.
    uint32_t Rest() const { return m_uStandRestAnim; }
    uint32_t Walk() const { return m_uWalkAnim; }
    uint32_t Jog() const { return m_uJogAnim; }
    uint32_t Run() const { return m_uRunAnim; }
    // The index picks the first step: 0 for walking off and 1 for running off, as the rows below
    // use it. It is not range checked.
    uint32_t FirstStep(uint32_t which) const { return m_auExtraAnims[which]; }

    struct Primary {
        uint32_t anim;
        int32_t mode;
        float tween;
    };
    std::vector<uint32_t> m_auLayers;
    std::vector<Primary> m_axPrimaries;
    // With this default nothing is refused, as long as no request carries this very number. A test
    // sets it to the one animation that has to fail.
    uint32_t m_uRefusedAnim = 0xFFFFFFFFu;
};

class PlayerAnimation : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        // The fixture's own player goes; this one spies on its layers.
        KX_ClientActor_Player::DeleteAll();
        // The guid for the next client entity is global state. It is set to kGuidNone for this one
        // construction and the waiting value is put back afterwards, so that making the spy does
        // not change the guid meant for a later entity.
        const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
        Tavik_Entity_System::NextClientGuid = KX_ClientActor_Player::kGuidNone;
        m_pxSpy = new LayerSpyPlayer();
        Tavik_Entity_System::NextClientGuid = waiting;
        m_pxSpy->InitialiseClientPlayer();
        // The inherited pointer still refers to the player deleted above, so it has to be moved to
        // the spy before any inherited helper or test uses it.
        m_pxPlayer = m_pxSpy;
        // Whatever was sent during the setup is dropped, so that tests which count messages start
        // from none.
        SentMessages().clear();
    }
    // The same object as m_pxPlayer, kept under its own type to reach the records. This fixture
    // does not delete it itself.
    LayerSpyPlayer* m_pxSpy = nullptr;
};

TEST_F(PlayerAnimation, TheForwardSpeedChoosesTheGaitHoldingAFasterOneALittleLonger) {
    LayerSpyPlayer& player = *m_pxSpy;
    enum From { kWalk, kJog, kRun };
    struct Row {
        const char* name;
        From from;
        float speed;
        From expected;
    };
    // Each boundary has a band 0.2 wide in which the result depends on the gait already playing:
    // up at 1.9 and 3.8, down at 1.7 and 3.6. At 1.8, for instance, a walk would stay a walk and a
    // jog a jog. The rows sit 0.01 to either side of a boundary or exactly on a rising one, which
    // already counts as reached.
    const Row rows[] = {
        {"walking just below 1.9", kWalk, 1.89f, kWalk}, {"walking at 1.9 jogs", kWalk, 1.9f, kJog},
        {"jogging holds down to 1.7", kJog, 1.71f, kJog}, {"jogging below 1.7 walks", kJog, 1.69f, kWalk},
        {"jogging at 3.8 runs", kJog, 3.8f, kRun},       {"running holds down to 3.6", kRun, 3.61f, kRun},
        {"running below 3.6 jogs", kRun, 3.59f, kJog},
    };
    const auto gait = [&player](From which) {
        return which == kWalk ? player.Walk() : (which == kJog ? player.Jog() : player.Run());
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Sets the starting gait by number; the clear that follows makes sure that a recorded
        // request can only come from MoveForward_Stand.
        player.SetPrimaryAnimNumber(gait(row.from));
        player.m_axPrimaries.clear();
        player.MoveForward_Stand(row.speed);
        EXPECT_EQ(player.GetPrimaryAnim(), gait(row.expected));
        // The number alone cannot tell a gait that was left alone from one started again, since
        // both end on the same animation. An empty record shows that the clip was not restarted,
        // which would jerk it back to its beginning on every frame.
        if (row.from == row.expected) {
            EXPECT_TRUE(player.m_axPrimaries.empty()) << "the gait playing is left alone";
        } else {
            // This has to be an ASSERT, because the next line reads element 0.
            ASSERT_EQ(player.m_axPrimaries.size(), 1u);
            EXPECT_NE(player.m_axPrimaries[0].mode & KX_ClientEntity_Actor::kAnimModeLoop, 0);
        }
    }
}

TEST_F(PlayerAnimation, FromStandingTheFirstStepComesBeforeTheGait) {
    LayerSpyPlayer& player = *m_pxSpy;
    struct Row {
        const char* name;
        float speed;
        uint32_t firstStep;
    };
    // The speed picks the step as it picks the gait: 1.0 lies below the walking limit of 1.9 and
    // 4.0 above the running limit of 3.8.
    const Row rows[] = {
        {"walking off", 1.0f, player.FirstStep(0)},
        {"running off", 4.0f, player.FirstStep(1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        player.SetPrimaryAnimNumber(player.Rest());
        player.MoveForward_Stand(row.speed);
        EXPECT_EQ(player.GetPrimaryAnim(), row.firstStep);
        // While the first step plays the gait waits for it.
        player.m_axPrimaries.clear();
        // The same speed is given a second time with the first step now the primary animation.
        // Neither the gait nor the step itself may be requested again, or the step would be cut
        // off or restarted.
        player.MoveForward_Stand(row.speed);
        EXPECT_EQ(player.GetPrimaryAnim(), row.firstStep);
        EXPECT_TRUE(player.m_axPrimaries.empty());
    }

    // A body without the first step goes straight into the gait, blended.
    player.m_uRefusedAnim = player.FirstStep(0);
    // With the walking step refused, the request fails and the primary stays at rest, so the same
    // call has to go on and ask for the walk. Only the walk is accepted and recorded, hence the
    // single entry below.
    player.SetPrimaryAnimNumber(player.Rest());
    player.m_axPrimaries.clear();
    player.MoveForward_Stand(1.0f);
    EXPECT_EQ(player.GetPrimaryAnim(), player.Walk());
    ASSERT_EQ(player.m_axPrimaries.size(), 1u);
    // Without the step there is nothing to lead from the rest pose into the walk, so the gait
    // itself has to blend in.
    EXPECT_NE(player.m_axPrimaries[0].mode & KX_ClientEntity_Actor::kAnimModeBlend, 0);
}

TEST_F(PlayerAnimation, TheHealthPackPlaysItsBodyLayerOnlyStandingAndAlwaysTellsTheCompanion) {
    struct Row {
        const char* name;
        bool crouched;
        bool multiplayer;
        bool layer;
        bool event;
    };
    // Layer and event are decided separately: crouching drops the layer and keeps the event,
    // multiplayer keeps the layer and drops the event. The running flag has no column because it
    // is expected in all three rows.
    const Row rows[] = {
        {"standing", false, false, true, true},
        {"crouched: the body keeps its pose", true, false, false, true},
        {"multiplayer: no companion", false, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_pxSpy->m_auLayers.clear();
        SentMessages().clear();
        // The flag is left set by the row before. Clearing it here makes the later check prove
        // that this use set it.
        m_pxSpy->SetPlayerFlag(KX_ClientActor_Player::kFlagHealthPackAnimRunning, false);
        m_pxSpy->SetCrouchedForTest(row.crouched);
        // The game type is global: 1 is multiplayer and 0 the single-player game. It is put back
        // to 0 after the last row so that later tests do not run as multiplayer.
        KX_Settings::s_eGameType = row.multiplayer ? 1 : 0;

        m_pxSpy->UseHealthPack();

        // Searches for the layer instead of comparing the whole list, so other layers asked for by
        // the same use do not matter.
        const bool layerAsked = std::find(m_pxSpy->m_auLayers.begin(), m_pxSpy->m_auLayers.end(), kLayerHealthPack) !=
                                m_pxSpy->m_auLayers.end();
        EXPECT_EQ(layerAsked, row.layer);
        EXPECT_TRUE(m_pxSpy->TestPlayerFlag(KX_ClientActor_Player::kFlagHealthPackAnimRunning));
        const std::vector<Sent> events = SentWithId(KX_Msg_BiochipEvent::kMessageID);
        ASSERT_EQ(events.size(), row.event ? 1u : 0u);
        if (row.event) {
            KX_Msg_BiochipEvent event;
            ASSERT_TRUE(events[0].Read(event));
            EXPECT_EQ(event.m_uCode, KX_Msg_BiochipEvent::kCodeHealthPack);
            EXPECT_EQ(event.m_uPlayerGuid, m_pxSpy->GetGUID());
            EXPECT_EQ(events[0].source, m_pxSpy->GetGUID());
        }
    }
    KX_Settings::s_eGameType = 0;
}

// The footstep sounds follow the gait: running for the run and crouched run, speed-following for every
// gait and first step, quiet while crouched; every flag is set or cleared each frame.
TEST_F(PlayerAnimation, TheFootstepFlagsFollowTheGaitAndTheStance) {
    // GetSounds hands out a more general type, so the cast also checks that this player has the
    // kind of sounds that carries movement flags.
    auto* const sounds = dynamic_cast<KX_ClientActor_Sounds_Tolvo*>(m_pxSpy->GetSounds());
    ASSERT_NE(sounds, nullptr);
    constexpr uint8_t kRunning = KX_ClientActor_Sounds_Tolvo::kMovementRunning;
    constexpr uint8_t kFollow = KX_ClientActor_Sounds_Tolvo::kMovementFollowSpeed;
    constexpr uint8_t kQuiet = KX_ClientActor_Sounds_Tolvo::kMovementQuiet;
    struct Row {
        uint32_t anim;
        bool crouched;
        uint8_t flags;
    };
    // The flags add up independently: number 9 while crouched expects all three, 6 while crouched
    // only the quiet one, and 0 or 5 while standing none.
    const Row rows[] = {
        {3, false, kRunning | kFollow}, {9, true, kRunning | kFollow | kQuiet}, {1, false, kFollow},
        {44, false, kFollow},           {0, false, 0},                          {6, true, kQuiet},
        {5, false, 0},                  {40, true, kFollow | kQuiet},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.anim);
        // Starts each row from the opposite state. A row expecting no flags begins with all three
        // set, so the update has to clear them; a row expecting some begins with none, so the
        // update has to set them. Number 0, for example, begins with three flags and must end with
        // 0.
        sounds->SetMovementFlag(kRunning | kFollow | kQuiet, !row.flags);
        m_pxSpy->SetPrimaryAnimNumber(row.anim);
        m_pxSpy->SetCrouchedForTest(row.crouched);
        m_pxSpy->UpdateAnimFlagSounds();
        // The mask keeps movement flags outside these three from affecting the result.
        EXPECT_EQ(sounds->GetMovementFlags() & (kRunning | kFollow | kQuiet), row.flags);
    }
}

// The second pose drawn into the other split-screen views is made with the player's animation and
// belongs to the player.
TEST_F(PlayerAnimation, ThePlayerHasASecondPoseOfItsOwn) {
    // The skin has to exist before SetSkin, which is given nothing but the hash of its name.
    ASSERT_NE(actor_world::MakeOneBoneSkin("second_pose_skin"), nullptr);
    m_pxSpy->SetSkin(Tavik_GetHashID("second_pose_skin"));
    ASSERT_NE(m_pxSpy->m_pxPosableAnimation, nullptr);
    // The two poses have to be separate objects, or posing the body for another view would
    // overwrite the player's own pose.
    EXPECT_NE(m_pxSpy->m_pxPosableAnimation, m_pxSpy->GetPosableAnimation());
    EXPECT_EQ(m_pxSpy->m_pxPosableAnimation->m_uOwnerGUID, m_pxSpy->GetGuid());
}

// ---- Layers that reach their end ---------------------------------------------------------------------------

// Layers whose clips exist, so that they play and can be seen to finish.
// A hugging player turns its body onto the wall unless the player already faces along the wall's normal. Its
// facing is the player's own pose; the smoothed pose the other views follow may still lag behind it.
TEST_F(PlayerAnimation, AHuggingPlayerTurnsOntoTheWallByItsOwnFacingNotTheLaggingOne) {
    // A quarter turn (pi / 2 = 1.5707964) about the y axis, which takes the forward direction from
    // the z axis to the x axis, the line of the wall's normal (1, 0, 0) set below.
    const Tavik_Matrix_3x3 alongWall = KX_ClientActor_Player::FromEuler(Tavik_Euler_3(0.0f, 1.5707964f, 0.0f));
    const Tavik_Matrix_3x3 ahead;
    struct Row {
        const char* name;
        Tavik_Matrix_3x3 facing;
        Tavik_Matrix_3x3 lagging;
        bool turns;
    } rows[] = {
        {"already facing along the wall", alongWall, ahead, false},
        {"facing away while the smoothed pose has got there", ahead, alongWall, true},
    };
    m_pxPlayer->SetWall(Tavik_Vector_3(-0.4f, 0.0f, 0.0f), Tavik_Vector_3(1.0f, 0.0f, 0.0f), 1.0f, 0.4f);
    m_pxPlayer->SetHugging(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The qualified name calls the base class's TeleportTo directly, past any override in the
        // player. It gives the smoothed pose its own orientation; SetFacing then sets the player's
        // own, so the two can differ as the row wants.
        m_pxPlayer->Tavik_Entity_Renderable::TeleportTo(m_pxPlayer->GetCurrentPosition(), row.lagging);
        m_pxPlayer->SetFacing(row.facing);
        // Puts the body back to looking ahead, so a turn made in the row before is not carried
        // into this one.
        m_pxPlayer->ResetAnimOrientation(ahead, 0.0f);
        m_pxPlayer->UpdateAnimation();
        // Column 2 is the forward direction. The body starts with x at 0, so any clear positive x
        // means that it has begun to turn towards the normal; one update need not complete the
        // turn.
        const Tavik_Vector_3 body = m_pxPlayer->GetBodyOrientation().GetColumn(2);
        EXPECT_EQ(body.x > 0.01f, row.turns) << body.x;
    }
}

class PlayerLayerEnds : public PlayerAnimation {
protected:
    void SetUp() override {
        PlayerAnimation::SetUp();
        // Only the layers listed here get a clip, so a test that plays another layer to its end
        // has to add it to this list. The spy must exist by now, which is why the base SetUp runs
        // first.
        ASSERT_TRUE(m_pxSpy->PlayLayerClipsOfASecond(
            "layer_end", {kLayerHealthPack, kLayerRaise, kLayerThrow, kLayerAimLoop, kLayerSwap}));
    }
    void TearDown() override {
        // The animation tables live in one global handler, so they are released here rather than
        // left for the next test.
        Tavik_AnimTable_System::s_xHandler.ReleaseAll();
        PlayerAnimation::TearDown();
    }
    // Plays the layer and brings it to its end, as the animation's timers would.
    void PlayToItsEnd(uint32_t layer) {
        ASSERT_GE(m_pxSpy->AddSecondaryAnim(layer, 1.0f, false, false, true), 0);
        Tavik_AnimationStatus* const status =
            m_pxSpy->GetPosableAnimation()->FindStatus(m_pxSpy->GetSecondaryAnimHandle(layer));
        ASSERT_NE(status, nullptr);
        // Setting the flag replaces running the clip's time down. Nothing reacts yet: the player
        // acts on the finished layer in the UpdateSecondaryAnims call that the test makes next.
        status->m_uFlags |= Tavik_AnimationStatus::FLAG_FINISHED;
    }

    static constexpr uint32_t kLayerRaise = 16;
    static constexpr uint32_t kLayerThrow = 17;
    static constexpr uint32_t kLayerAimLoop = 18;
    static constexpr uint32_t kLayerSwap = 20;
};

TEST_F(PlayerLayerEnds, AFinishedGrenadeRaiseThrowsOrHoldsTheAimWhileTheThrowKeyIsDown) {
    PlayToItsEnd(kLayerRaise);
    // Starting the raise may have been recorded too, so the list is emptied before the update. The
    // comparison below is with the whole list: exactly one follow-up layer and no other.
    m_pxSpy->m_auLayers.clear();
    m_pxSpy->UpdateSecondaryAnims();
    EXPECT_EQ(m_pxSpy->m_auLayers, std::vector<uint32_t>{kLayerThrow});
    EXPECT_NE(m_pxSpy->m_usPendingCommandBits & KX_ClientActor_Player::kCommandGrenadeThrown, 0);

    // The throw layer and the pending command left by the first half are removed, so that the
    // second half cannot pass or fail because of them.
    m_pxSpy->RemoveSecondaryAnim(kLayerThrow, false);
    m_pxSpy->m_usPendingCommandBits = 0;
    PlayToItsEnd(kLayerRaise);
    // With key slot 19 held down, the finished raise leads into the aim loop, and the thrown
    // command must not be set until the throw itself.
    SetKeySlot(19, 1, 1);
    m_pxSpy->m_auLayers.clear();
    m_pxSpy->UpdateSecondaryAnims();
    EXPECT_EQ(m_pxSpy->m_auLayers, std::vector<uint32_t>{kLayerAimLoop});
    EXPECT_EQ(m_pxSpy->m_usPendingCommandBits & KX_ClientActor_Player::kCommandGrenadeThrown, 0);
}

TEST_F(PlayerLayerEnds, AFinishedWeaponSwapPutsTheOtherWeaponInHand) {
    // The hand is emptied so that the moment the weapon appears can be seen: still none while the
    // layer runs, then the rifle once it has finished.
    m_pxSpy->DropWeapon();
    ASSERT_GE(m_pxSpy->AddSecondaryAnim(kLayerSwap, 1.0f, false, false, true), 0);
    m_pxSpy->UpdateSecondaryAnims();
    EXPECT_EQ(m_pxSpy->GetWeapon(), nullptr) << "not before the swap's end";
    m_pxSpy->RemoveSecondaryAnim(kLayerSwap, true);
    PlayToItsEnd(kLayerSwap);
    m_pxSpy->UpdateSecondaryAnims();
    ASSERT_NE(m_pxSpy->GetWeapon(), nullptr);
    EXPECT_EQ(m_pxSpy->GetWeapon()->GetType(), KX_ClientActor_Player::kRifleWeaponId);
}

// The weapon in hand and on the back when the swap layer ends, by what was there before.
TEST_F(PlayerLayerEnds, TheSwapTakesTheWeaponFromTheBackOrMakesThePistolOrARifle) {
    struct Row {
        const char* name;
        uint32_t inHand;  // 0: none
        uint32_t onBack;  // 0: none
        uint32_t expectedInHand;
    };
    // With something on the back, that weapon is taken. With nothing there, a rifle of either kind
    // gives way to the pistol (3 or 4 are rifles, 8 the pistol), and only the plain rifle is made
    // anew.
    const Row rows[] = {
        {"rifle, nothing on the back: the pistol", 3, 0, 8},
        {"pistol, nothing on the back: a new rifle", 8, 0, 3},
        {"sniping rifle, nothing on the back: a new rifle", 4, 0, 3},
        {"rifle, pistol on the back: the pistol", 3, 8, 8},
        {"pistol, rifle on the back: that rifle", 8, 3, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KX_Weapon::DestroyWeapon(m_pxSpy->m_pxStowedWeapon);
        m_pxSpy->m_pxStowedWeapon = row.onBack != 0 ? KX_Weapon::CreateClientWeapon(row.onBack, m_pxSpy->GetGuid()) : nullptr;
        m_pxSpy->DropWeapon();
        if (row.inHand != 0) {
            m_pxSpy->SetupWeapon(row.inHand);
            ASSERT_EQ(m_pxSpy->GetWeapon()->GetType(), row.inHand);
        }
        // Both pointers are taken before the swap, so the checks below can ask for the same
        // objects and not merely the same types.
        KX_Weapon* const held = m_pxSpy->GetWeapon();
        KX_Weapon* const stowed = m_pxSpy->m_pxStowedWeapon;

        PlayToItsEnd(kLayerSwap);
        m_pxSpy->UpdateSecondaryAnims();

        ASSERT_NE(m_pxSpy->GetWeapon(), nullptr);
        EXPECT_EQ(m_pxSpy->GetWeapon()->GetType(), row.expectedInHand);
        if (stowed != nullptr) {
            EXPECT_EQ(m_pxSpy->GetWeapon(), stowed) << "the same weapon comes off the back";
        }
        EXPECT_EQ(m_pxSpy->m_pxStowedWeapon, held) << "the previous weapon goes onto the back";
        EXPECT_EQ(m_pxSpy->GetAnimState(), m_pxSpy->GetWeapon()->GetAnimState(false));
        m_pxSpy->RemoveSecondaryAnim(kLayerSwap, true);
        m_pxSpy->UpdateSecondaryAnimStatus();
    }
}

TEST_F(PlayerLayerEnds, ARifleTakenFromTheBackKeepsItsRequestedAttachments) {
    // The cast is unchecked and relies on weapon type 3 being created as a KX_Weapon_Dodeza.
    auto* const rifle = static_cast<KX_Weapon_Dodeza*>(KX_Weapon::CreateClientWeapon(3, m_pxSpy->GetGuid()));
    ASSERT_NE(rifle, nullptr);
    rifle->SetRequestedUnderslung(6);
    rifle->SetRequestedBarrelAttach(1);
    m_pxSpy->m_pxStowedWeapon = rifle;
    m_pxSpy->SetupWeapon(8);

    PlayToItsEnd(kLayerSwap);
    m_pxSpy->UpdateSecondaryAnims();

    ASSERT_EQ(m_pxSpy->GetWeapon(), rifle);
    EXPECT_EQ(rifle->GetRequestedUnderslung(), 6u);
    EXPECT_EQ(rifle->GetRequestedBarrelAttach(), 1u);
}

TEST_F(PlayerLayerEnds, WhileUsingSomethingOtherThanABiochipVolumeTheSwapDoesNotHappen) {
    m_pxSpy->SetupWeapon(3);
    KX_Weapon* const rifle = m_pxSpy->GetWeapon();
    // A use is requested while no usable is selected, so the player counts as busy with something
    // other than a biochip volume. The finished layer then leaves both hand and back as they were.
    m_pxSpy->SetPlayerFlag(KX_ClientActor_Player::kFlagUseRequested, true);
    m_pxSpy->m_uSelectedUsableGUID = KX_ClientActor_Player::kGuidNone;

    PlayToItsEnd(kLayerSwap);
    m_pxSpy->UpdateSecondaryAnims();

    EXPECT_EQ(m_pxSpy->GetWeapon(), rifle);
    EXPECT_EQ(m_pxSpy->m_pxStowedWeapon, nullptr);
}

// Cutting the swap short with the rifle in hand leaves nothing on the back; a swap let run to its end, one
// already finished or one with another weapon in hand keeps the back as it is.
TEST_F(PlayerLayerEnds, AnInterruptedSwapWithTheRifleInHandLeavesNothingOnTheBack) {
    struct Row {
        const char* name;
        uint32_t inHand;
        bool letFinish;
        bool finished;
        bool backKept;
    };
    const Row rows[] = {
        {"rifle, cut short", 3, false, false, false},
        {"sniping rifle, cut short", 4, false, false, false},
        {"rifle, let finish", 3, true, false, true},
        {"rifle, already at its end", 3, false, true, true},
        {"pistol, cut short", 8, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KX_Weapon::DestroyWeapon(m_pxSpy->m_pxStowedWeapon);
        // The back gets the counterpart of the weapon in hand: a rifle (3) behind the pistol (8),
        // otherwise the pistol.
        m_pxSpy->m_pxStowedWeapon = KX_Weapon::CreateClientWeapon(row.inHand == 8 ? 3 : 8, m_pxSpy->GetGuid());
        m_pxSpy->SetupWeapon(row.inHand);
        KX_Weapon* const held = m_pxSpy->GetWeapon();
        if (row.finished) {
            PlayToItsEnd(kLayerSwap);
        } else {
            ASSERT_GE(m_pxSpy->AddSecondaryAnim(kLayerSwap, 1.0f, false, false, true), 0);
        }

        EXPECT_TRUE(m_pxSpy->RemoveSecondaryAnim(kLayerSwap, row.letFinish));

        EXPECT_EQ(m_pxSpy->GetWeapon(), held);
        EXPECT_EQ(m_pxSpy->m_pxStowedWeapon != nullptr, row.backKept);
        m_pxSpy->UpdateSecondaryAnimStatus();
    }
}

TEST_F(PlayerLayerEnds, AHealthPackWhileItsLayerPlaysDoesNothingAtAll) {
    ASSERT_GE(m_pxSpy->AddSecondaryAnim(kLayerHealthPack, 1.0f, false, true, true), 0);
    ASSERT_TRUE(m_pxSpy->IsSecondaryPlaying(kLayerHealthPack));
    m_pxSpy->m_auLayers.clear();
    SentMessages().clear();
    // With the flag cleared as well, only the playing layer can be the reason for the refusal.
    m_pxSpy->SetPlayerFlag(KX_ClientActor_Player::kFlagHealthPackAnimRunning, false);

    m_pxSpy->UseHealthPack();

    EXPECT_TRUE(m_pxSpy->m_auLayers.empty());
    EXPECT_TRUE(SentWithId(KX_Msg_BiochipEvent::kMessageID).empty());
    EXPECT_FALSE(m_pxSpy->TestPlayerFlag(KX_ClientActor_Player::kFlagHealthPackAnimRunning));
}

TEST_F(PlayerAnimation, AnAnimatedSyringeIsShownAndJabsOnce) {
    constexpr uint32_t kSyringe = 0x985EDD8Fu;
    KX_Actor_Attachment_System* const attachments = m_pxSpy->Attachments();
    ASSERT_NE(attachments, nullptr);
    ASSERT_NE(actor_world::MakeOneBoneSkin("syringe_model"), nullptr);
    Tavik_Hierarchy_Anim* jab = nullptr;
    ASSERT_TRUE(Tavik_Animation_System::s_xHandler.NewAnimation("Syringe_Jab", jab));
    jab->m_xName.Set("Syringe_Jab");
    jab->m_fDuration = 1.0f;
    jab->m_iNumBones = 1;
    ASSERT_TRUE(jab->AllocatePlainTracks(1));
    ASSERT_TRUE(jab->m_pxBoneAnims[0].Allocate(1, true));
    auto* const syringe = new Tavik_Animation(Tavik_GetHashID("syringe_model"));
    attachments->DeleteAttachment(kSyringe);
    ASSERT_TRUE(attachments->AddAttachment(m_pxSpy->GetPosableAnimation(), kSyringe, 0, syringe));
    // Hidden first, so that the syringe can only be visible below because UseHealthPack showed it.
    attachments->HideAttachment(kSyringe, true);

    m_pxSpy->UseHealthPack();

    EXPECT_FALSE(attachments->IsAttachmentHidden(kSyringe));
    const Tavik_AnimationStatus* const primary = syringe->GetPrimaryStatus();
    ASSERT_NE(primary, nullptr);
    ASSERT_NE(primary->m_pxAnim, nullptr);
    EXPECT_EQ(primary->m_pxAnim->m_uNameHash, Tavik_GetHashID("Syringe_Jab"));
    EXPECT_FALSE(primary->GetLooped());
}

}  // namespace KX_ClientActor_Player_Animation_test_scope
}  // namespace

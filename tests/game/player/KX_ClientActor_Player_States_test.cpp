// The local player's state machine: the scope's refusals and what entering and leaving it does, the
// throw aims, the decoy timers, the swap back when the hologram was destroyed, and the decoy request's
// place (raised when blocked).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_DummyTolvo.h"
#include "game/actors/KX_Msg_DummyTolvo.h"
#include "game/fx/KX_Special_Skin_Renderer.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "tests/game/player/PlayerMessageSupport.h"

namespace {
namespace KX_ClientActor_Player_States_test_scope {

using player_message_test::PlayerTest;
using player_message_test::Sent;
using player_message_test::SentMessages;
using Player = KX_ClientActor_Player;

// Set as the entity system's next client GUID just before the double is created, so its number
// does not depend on what earlier code created.
constexpr uint32_t kDoubleGuid = 200300;

// Compares axis by axis, so a failure names the axis that is off. The 1e-4 margin absorbs rounding
// from normalising and rotating. A failure is reported at these lines and not at the caller's,
// which is why a test looping over rows adds a SCOPED_TRACE.
void ExpectAt(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class PlayerStates : public PlayerTest {
protected:
    void TearDown() override {
        // Which entities are drawn as holograms is kept outside the player, and a test may end
        // with the player still in the hologram state. Resetting it here keeps that mark from
        // reaching the next test.
        KX_Special_Skin_Renderer::Initialise();
        PlayerTest::TearDown();
    }

    // The player's decoy double, standing at the place.
    KX_ClientActor_DummyTolvo* MakeDouble(const Tavik_Vector_3& place, uint32_t mode) {
        KX_Msg_DummyTolvo_Create fields;
        fields.m_xPosition = place;
        fields.m_fHealth = 100.0f;
        // The owner GUID is the link that lets the player find this double again when it swaps
        // places with it or asks for the decoy to end.
        fields.m_uOwnerGUID = m_pxPlayer->GetGuid();
        fields.m_uDecoyMode = mode;
        // Has to come before Create, which takes no GUID of its own among the fields.
        Tavik_Entity_System::NextClientGuid = kDoubleGuid;
        return KX_ClientActor_DummyTolvo::Create(&fields);
    }

    // The decoy requests sent so far.
    std::vector<KX_Msg_HoloDecoyRequest> DecoyRequests() const {
        std::vector<KX_Msg_HoloDecoyRequest> requests;
        for (const Sent& sent : SentMessages()) {
            KX_Msg_HoloDecoyRequest request;
            // The id is compared first, so Read is only tried on messages of this kind. One that
            // cannot be read is left out of the result, and the callers notice it through their
            // check on the number of requests.
            if (sent.id == KX_Msg_HoloDecoyRequest::kMessageID && sent.Read(request)) {
                // Checked here for each request, so every test that collects them also verifies
                // that they went reliably to the player's own GUID.
                EXPECT_EQ(sent.destination, m_pxPlayer->GetGuid());
                EXPECT_TRUE(sent.reliable);
                requests.push_back(request);
            }
        }
        return requests;
    }

    // Gives null for no weapon or for a type other than 3 or 4. That check is what makes the
    // static_cast valid, since the cast itself tests nothing at run time. Callers must assert or
    // test the result before using it.
    KX_Weapon_Dodeza* Rifle() const {
        KX_Weapon* const weapon = m_pxPlayer->GetWeapon();
        if (weapon == nullptr || (weapon->GetType() != 3 && weapon->GetType() != 4)) {
            return nullptr;
        }
        return static_cast<KX_Weapon_Dodeza*>(weapon);
    }
};

// ---- Sniping --------------------------------------------------------------------------------------------

struct ScopeRefusal {
    const char* name;
    uint32_t weapon;
    // Kept as a plain number and not an enum type, so that the rows can mix named weapon states
    // with the bare values 7 and 8.
    uint32_t weaponState;
};

// Each row gives the scope a single reason to refuse. The first has an idle weapon of the wrong
// type, and the other four have the accepted type 3 in a state that does not allow the scope.
const ScopeRefusal kScopeRefusals[] = {
    {"NotTheRifle", 8, KX_Weapon::STATE_IDLE},
    {"RifleHolstering", 3, KX_Weapon::STATE_HOLSTERING},
    {"RifleHolstered", 3, KX_Weapon::STATE_HOLSTERED},
    {"RifleLoadingAnAttachment", 3, 7},
    {"RifleUnloadingAnAttachment", 3, 8},
};

class PlayerScopeRefusals : public PlayerStates, public ::testing::WithParamInterface<ScopeRefusal> {};

TEST_P(PlayerScopeRefusals, LeaveTheStateAndTheCameraAsTheyWere) {
    const ScopeRefusal& row = GetParam();
    m_pxPlayer->SetupWeapon(row.weapon);
    ASSERT_NE(m_pxPlayer->GetWeapon(), nullptr);
    // Set after SetupWeapon and on a freshly fetched pointer, because the state must land on the
    // weapon the player holds now and not on the one held before.
    m_pxPlayer->GetWeapon()->SetState(row.weaponState);

    // A refusal has to be complete. Besides the false result, the state, camera mode, zoom and
    // rifle mode must all still read as they did before the call.
    EXPECT_FALSE(m_pxPlayer->EnterState(KX_PLAYER_STATE_SNIPING));
    EXPECT_EQ(m_pxPlayer->GetPlayerState(), KX_PLAYER_STATE_NORMAL);
    EXPECT_EQ(m_pxPlayer->GetCamera()->GetMode(), static_cast<uint32_t>(KX_GameCamera::MODE_AIM));
    EXPECT_EQ(m_pxPlayer->GetCamera()->GetZoom(), 1.0f);
    // In the row with weapon 8 there is no rifle, so there is no mode to look at.
    if (Rifle() != nullptr) {
        EXPECT_EQ(Rifle()->GetMode(), static_cast<uint32_t>(KX_Weapon_Dodeza::MODE_NORMAL));
    }
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, PlayerScopeRefusals, ::testing::ValuesIn(kScopeRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerStates, TheScopeOpensAtTheFirstZoomAndClosesBackToTheAimCamera) {
    ASSERT_NE(Rifle(), nullptr);
    // Shown beforehand so that entering the scope has a hint to take away. Without it the
    // IsHintShown check below would pass even if nothing were hidden.
    m_pxPlayer->GetHUD()->ShowHintMessage(27);
    m_pxPlayer->m_xAimPoint = Tavik_Vector_3(0.0f, -1.0f, 20.0f);

    ASSERT_TRUE(m_pxPlayer->EnterState(KX_PLAYER_STATE_SNIPING));
    EXPECT_TRUE(m_pxPlayer->IsSniping());
    // The scope opens at index 1 and not at 0. The expected zoom is read from the rifle's own
    // table at that index, so changing the zoom values does not break the test.
    EXPECT_EQ(m_pxPlayer->m_ucSniperZoomIndex, 1);
    EXPECT_EQ(m_pxPlayer->GetCamera()->GetZoom(), KX_Weapon_Dodeza::s_afZoomLevels[1]);
    EXPECT_EQ(m_pxPlayer->GetCamera()->GetMode(), static_cast<uint32_t>(KX_GameCamera::MODE_FIRST_PERSON));
    EXPECT_EQ(Rifle()->GetMode(), static_cast<uint32_t>(KX_Weapon_Dodeza::MODE_SNIPER));
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(Player::kFlagSniperViewSettled));
    EXPECT_FALSE(m_pxPlayer->GetHUD()->IsHintShown(27));

    // The gyro flag and a running shake are put in place by hand, so the checks after leaving
    // prove that the exit clears both.
    m_pxPlayer->SetPlayerFlag(Player::kFlagGyroActive, true);
    m_pxPlayer->GetCamera()->StartShake(1.0f, 1.0f, 1.0f, 999, 1.0f);
    ASSERT_TRUE(m_pxPlayer->EnterState(KX_PLAYER_STATE_NORMAL));
    EXPECT_EQ(m_pxPlayer->GetCamera()->GetZoom(), 1.0f);
    EXPECT_EQ(m_pxPlayer->GetCamera()->GetMode(), static_cast<uint32_t>(KX_GameCamera::MODE_AIM));
    EXPECT_EQ(m_pxPlayer->GetCamera()->GetNumActiveShakes(), 0u);
    EXPECT_EQ(Rifle()->GetMode(), static_cast<uint32_t>(KX_Weapon_Dodeza::MODE_NORMAL));
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(Player::kFlagGyroActive));
}

TEST_F(PlayerStates, LeavingTheScopeTurnsTheBodyOntoTheAimAndUntwistsIt) {
    struct Row {
        const char* name;
        bool stored;
        Tavik_Vector_3 aim;
        Tavik_Vector_3 facingAfter;
    };
    // The first aim is 90 degrees off the +z facing, so the body turns to it. The second is about
    // 3 degrees off (0.05 sideways), and the body stays exactly at +z, as the 1e-4 margin would
    // show a turn of that size. The third repeats the sideways aim without the stored mark, and it
    // is ignored.
    const Row rows[] = {
        {"aimed to the side", true, {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {"aimed nearly ahead", true, {0.05f, 0.0f, 0.9987f}, {0.0f, 0.0f, 1.0f}},
        {"no aim stored yet", false, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
    };
    ASSERT_NE(Rifle(), nullptr);
    KX_Animation_Posable* const body = m_pxPlayer->GetPosableAnimation();
    ASSERT_NE(body, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first row leaves the body facing +x, so each row starts by turning it back to +z.
        m_pxPlayer->ResetAnimOrientation(Tavik_Matrix_3x3(), 0.0f);
        ASSERT_TRUE(m_pxPlayer->EnterState(KX_PLAYER_STATE_SNIPING));
        // Written after the scope has opened, so whatever entering does to the aim, leaving sees
        // the values of the row.
        m_pxPlayer->m_xAimDirection = row.aim;
        m_pxPlayer->m_bAimDirectionStored = row.stored;
        // Non-zero twists, so that finding zero afterwards shows they were undone and not merely
        // never set.
        body->m_xHipOrientation.Set(0.3f, 0.4f, 0.0f);
        body->m_xHeadOrientation.Set(0.1f, 0.2f, 0.0f);
        // A position far from the player. Only posing the body during the exit can bring it back
        // to where the player stands.
        body->m_xPosition = Tavik_Vector_3(99.0f, 99.0f, 99.0f);

        ASSERT_TRUE(m_pxPlayer->EnterState(KX_PLAYER_STATE_NORMAL));
        // Column 2 of an orientation is its forward direction.
        ExpectAt(m_pxPlayer->GetBodyOrientation().GetColumn(2), row.facingAfter);
        ExpectAt(body->m_xHipOrientation, {0.0f, 0.0f, 0.0f});
        ExpectAt(body->m_xHeadOrientation, {0.0f, 0.0f, 0.0f});
        // Posed once on the way out, where the player stands.
        ExpectAt(body->m_xPosition, m_pxPlayer->GetCurrentPosition());
    }
}

// ---- Throws ---------------------------------------------------------------------------------------------

TEST_F(PlayerStates, AGrenadeAimRaisesTheForwardDirectionAndShowsTheArc) {
    ASSERT_TRUE(m_pxPlayer->EnterState(KX_PLAYER_STATE_AIMING_GRENADE));
    // Facing +z: (0, -0.6, 1) normalised, times 15.
    const float length = std::sqrt(0.36f + 1.0f);
    // The length is the root of 1.36, about 1.166, which gives roughly (0, -7.72, 12.86). Since y
    // points down, the -0.6 tilts the throw upwards, and normalising before scaling keeps its
    // speed at 15.
    ExpectAt(m_pxPlayer->m_xThrowVelocity, {0.0f, -0.6f / length * 15.0f, 1.0f / length * 15.0f});
    EXPECT_EQ(m_pxPlayer->m_fThrowSpeed, 15.0f);
    EXPECT_TRUE(m_pxPlayer->GetHUD()->IsAimHelperShown());
    EXPECT_EQ(m_pxPlayer->GetHUD()->GetAimHelperType(), KX_HUD_AimArc::TYPE_GRENADE);

    ASSERT_TRUE(m_pxPlayer->EnterState(KX_PLAYER_STATE_NORMAL));
    EXPECT_FALSE(m_pxPlayer->GetHUD()->IsAimHelperShown());
}

TEST_F(PlayerStates, MineAimingTellsTheOwnServerHalfOrRefusesWithADisabledWeapon) {
    // While firing is disabled the mine aim must be refused before it has any effect, so neither a
    // message nor the arc may appear.
    m_pxPlayer->GetWeapon()->SetDisableFiringTimer(1.0f);
    EXPECT_FALSE(m_pxPlayer->EnterState(KX_PLAYER_STATE_AIMING_MINES));
    EXPECT_TRUE(SentMessages().empty());
    EXPECT_FALSE(m_pxPlayer->GetHUD()->IsAimHelperShown());

    m_pxPlayer->GetWeapon()->SetDisableFiringTimer(0.0f);
    ASSERT_TRUE(m_pxPlayer->EnterState(KX_PLAYER_STATE_AIMING_MINES));
    EXPECT_EQ(m_pxPlayer->m_fThrowSpeed, 10.0f);
    EXPECT_EQ(m_pxPlayer->GetHUD()->GetAimHelperType(), KX_HUD_AimArc::TYPE_MICRO_MINE);
    // Counts from the start of the test, so one message shows both that the refused attempt sent
    // nothing and that the accepted one sent its event once.
    ASSERT_EQ(SentMessages().size(), 1u);
    EXPECT_EQ(SentMessages()[0].destination, m_pxPlayer->GetGuid());
    KX_Msg_BiochipEvent event;
    ASSERT_TRUE(SentMessages()[0].Read(event));
    EXPECT_EQ(event.m_uCode, KX_Msg_BiochipEvent::kCodeMineAiming);
    EXPECT_EQ(event.m_uPlayerGuid, m_pxPlayer->GetGuid());
}

// ---- The hologram decoy ---------------------------------------------------------------------------------

TEST_F(PlayerStates, EnteringTheHologramStartsFreshTimersUnlessItIsReturning) {
    // Values set by hand as markers. Finding 12 and 5 again after entering shows that the
    // returning mode leaves timers and the released flag alone.
    m_pxPlayer->m_fHoloDecoyTimeLeft = 12.0f;
    m_pxPlayer->m_fHoloDecoyCooldown = 5.0f;
    m_pxPlayer->m_uHoloDecoyMode = Player::kDecoyModeReturning;
    m_pxPlayer->SetPlayerFlag(Player::kFlagDecoyReleased, true);
    ASSERT_TRUE(m_pxPlayer->EnterState(KX_PLAYER_STATE_HOLO_DECOY));
    EXPECT_EQ(m_pxPlayer->m_fHoloDecoyTimeLeft, 12.0f);
    EXPECT_EQ(m_pxPlayer->m_fHoloDecoyCooldown, 5.0f);
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(Player::kFlagDecoyReleased));
    EXPECT_TRUE(KX_Special_Skin_Renderer::IsEntityHolographic(m_pxPlayer->GetGuid()));

    ASSERT_TRUE(m_pxPlayer->EnterState(KX_PLAYER_STATE_NORMAL));
    EXPECT_FALSE(KX_Special_Skin_Renderer::IsEntityHolographic(m_pxPlayer->GetGuid()));
    // Only the mode differs from the first entry. Now the 12 and 5 are replaced by the full
    // lifetime and cooldown, the timer is marked as running and the released flag is cleared.
    m_pxPlayer->m_uHoloDecoyMode = Player::kDecoyModeNone;
    ASSERT_TRUE(m_pxPlayer->EnterState(KX_PLAYER_STATE_HOLO_DECOY));
    EXPECT_EQ(m_pxPlayer->m_fHoloDecoyTimeLeft, Player::s_fHoloDecoyLifetime);
    EXPECT_EQ(m_pxPlayer->m_fHoloDecoyCooldown, Player::s_fHoloDecoyCooldownTime);
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(Player::kFlagDecoyTimerRunning));
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(Player::kFlagDecoyReleased));
}

TEST_F(PlayerStates, LeavingALiveHologramSwapsNothing) {
    // A double exists 10 units away, so a swap would be possible. That none happens is due to the
    // hologram still having health.
    ASSERT_NE(MakeDouble({10.0f, 0.0f, 0.0f}, DECOY_MODE_BODY), nullptr);
    m_pxPlayer->TeleportTo({0.0f, 0.0f, 0.0f}, Tavik_Matrix_3x3());
    ASSERT_TRUE(m_pxPlayer->EnterState(KX_PLAYER_STATE_HOLO_DECOY));
    ASSERT_TRUE(m_pxPlayer->EnterState(KX_PLAYER_STATE_NORMAL));
    EXPECT_TRUE(DecoyRequests().empty());
    ExpectAt(m_pxPlayer->GetCurrentPosition(), {0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(m_pxPlayer->IsCrouched()) << "the body left behind crouches";
}

TEST_F(PlayerStates, LeavingADestroyedHologramSwapsBodyAndDouble) {
    KX_ClientActor_DummyTolvo* const body = MakeDouble({10.0f, 0.0f, 0.0f}, DECOY_MODE_BODY);
    ASSERT_NE(body, nullptr);
    m_pxPlayer->TeleportTo({0.0f, 0.0f, 3.0f}, Tavik_Matrix_3x3());
    ASSERT_TRUE(m_pxPlayer->EnterState(KX_PLAYER_STATE_HOLO_DECOY));
    // Zero health while in the hologram state is what marks the hologram as destroyed. It is set
    // after entering, so that the exit alone has to react to it.
    m_pxPlayer->SetHealth(0.0f);

    ASSERT_TRUE(m_pxPlayer->EnterState(KX_PLAYER_STATE_NORMAL));

    const std::vector<KX_Msg_HoloDecoyRequest> requests = DecoyRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].m_uCode, KX_Msg_HoloDecoyRequest::CODE_HOLOGRAM_DESTROYED);
    // The first position is where the player ends up and the second where the double ends up: the
    // player goes from (0, 0, 3) to (10, 0, 0), and the double the other way.
    ExpectAt(requests[0].m_xFirstPosition, {10.0f, 0.0f, 0.0f});
    ExpectAt(requests[0].m_xSecondPosition, {0.0f, 0.0f, 3.0f});
    ExpectAt(m_pxPlayer->GetCurrentPosition(), {10.0f, 0.0f, 0.0f});
    ExpectAt(body->GetCurrentPosition(), {0.0f, 0.0f, 3.0f});
}

struct DecoyPlaceCase {
    const char* name;
    bool blocked;
    // How far up the place moves, as a positive number. It is subtracted from y below because y
    // points down.
    float expectedRaise;
};

// The blocked row expects ten full steps. It is written with the player's own step constant, so a
// new step size carries over to the test.
const DecoyPlaceCase kDecoyPlaceCases[] = {
    {"AFreePlaceIsSentAsItIs", false, 0.0f},
    {"ABlockedPlaceIsRaisedTenTimesThenSent", true, 10 * Player::kDecoyPlaceRaise},
};

class PlayerDecoyPlace : public PlayerStates, public ::testing::WithParamInterface<DecoyPlaceCase> {};

TEST_P(PlayerDecoyPlace, EndingTheDecoySendsTheDoublesPlace) {
    const DecoyPlaceCase& row = GetParam();
    const Tavik_Vector_3 doublePlace(6.0f, 0.0f, 6.0f);
    ASSERT_NE(MakeDouble(doublePlace, DECOY_MODE_BODY), nullptr);
    // A crate as high as a wall around the double's place.
    const Tavik_Collision_Box crate(-1.0f, 1.0f, -3.0f, 1.0f, -1.0f, 1.0f);
    // Stays null in the free row, and the end of the test uses that to tell whether there is a
    // block to release.
    Tavik_Dynamic_Object* obstacle = nullptr;
    if (row.blocked) {
        Tavik_Dynamics_System::AllocateDynamicsBlock(obstacle, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
        ASSERT_NE(obstacle, nullptr);
        obstacle->SetCollisionObject(&crate);
        obstacle->SetPosition(doublePlace);
    }
    m_pxPlayer->TeleportTo({0.0f, 0.0f, 0.0f}, Tavik_Matrix_3x3());
    // The same request call either starts or ends a decoy depending on this mode. Marking the
    // player as the hologram makes it send CODE_END, whereas
    // StartingTheDecoyAsksForAPlaceAheadOfThePlayer leaves the mode alone and gets CODE_START.
    m_pxPlayer->m_uHoloDecoyMode = Player::kDecoyModePlayerIsHologram;

    m_pxPlayer->RequestChangeHoloDecoyMode();

    const std::vector<KX_Msg_HoloDecoyRequest> requests = DecoyRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].m_uCode, KX_Msg_HoloDecoyRequest::CODE_END);
    // Only the height may change. The free row expects (6, 0, 6) and the blocked one (6, -10
    // steps, 6), while the player's own place goes out unraised as the second position.
    ExpectAt(requests[0].m_xFirstPosition, {doublePlace.x, doublePlace.y - row.expectedRaise, doublePlace.z});
    ExpectAt(requests[0].m_xSecondPosition, {0.0f, 0.0f, 0.0f});
    if (obstacle != nullptr) {
        Tavik_Dynamics_System::ReleaseDynamicsBlock(obstacle);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerDecoyPlace, ::testing::ValuesIn(kDecoyPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerStates, StartingTheDecoyAsksForAPlaceAheadOfThePlayer) {
    // Starting away from the origin shows that the place is measured from the player: an offset
    // alone would give (0, 0, 3) and not (1, 0, 4).
    m_pxPlayer->TeleportTo({1.0f, 0.0f, 1.0f}, Tavik_Matrix_3x3());
    m_pxPlayer->RequestChangeHoloDecoyMode();
    const std::vector<KX_Msg_HoloDecoyRequest> requests = DecoyRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].m_uCode, KX_Msg_HoloDecoyRequest::CODE_START);
    EXPECT_EQ(requests[0].m_fRange, m_pxPlayer->GetHoloDecoyMaxRange());
    // 3.0 ahead, with no waypoint to move it to.
    ExpectAt(requests[0].m_xFirstPosition, {1.0f, 0.0f, 4.0f});
    ExpectAt(requests[0].m_xSecondPosition, {1.0f, 0.0f, 1.0f});
}

}  // namespace KX_ClientActor_Player_States_test_scope
}  // namespace

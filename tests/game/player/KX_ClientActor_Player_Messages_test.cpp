// What the local player makes of the messages addressed to it: placement by the first actor update and
// never again, stale updates, riding before placement, death out of play, respawn, the mines refill,
// subtitles by speaker, the decoy mode, script grants, and payloads too short or naming no item.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/sound/Tavik_Sound_DialogueController.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/actors/KX_Msg_DummyTolvo.h"
#include "game/core/KX_Client.h"
#include "game/core/KX_Msg_RespawnAnswer.h"
#include "game/hud/KX_HUD.h"
#include "game/menus/KX_Digipad_Menu.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/player/PlayerMessageSupport.h"

namespace {
namespace KX_ClientActor_Player_Messages_test_scope {

using player_message_test::Encode;
using player_message_test::PlayerTest;
using player_message_test::SentMessages;
using Player = KX_ClientActor_Player;

// The riding test registers its deck with KX_Dynamics under this GUID and names the same one in
// the ride message. The two have to agree, or the ride points at a system that was not registered.
constexpr uint32_t kParentGuid = 4000;

// Only place, health and the active flag are filled in; the remaining fields keep what the
// message's constructor gives them. A test that cares about anim flags, weapon or yaw sets them on
// the returned copy before delivering it.
KX_Message_Actor_ClientUpdate Update(const Tavik_Vector_3& position, float health) {
    KX_Message_Actor_ClientUpdate update;
    update.m_xPosition = position;
    update.m_fHealth = health;
    update.m_usFlags = KX_Message_Actor_ClientUpdate::FLAG_ACTIVE;
    return update;
}

// The tolerance of 1e-4 absorbs float rounding. A component that is not a number fails too,
// because its difference is not within any tolerance. These are EXPECT checks, so all three
// components are reported and the calling test goes on.
void ExpectAt(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class PlayerMessages : public PlayerTest {};

// ---- The actor update -----------------------------------------------------------------------------------

TEST_F(PlayerMessages, TheFirstUpdatePlacesAndShowsThePlayerLaterOnesNeverMoveIt) {
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(Player::kFlagPlaced));
    // Hidden by hand first, so that being visible below can only come from the update and not from
    // the state the player started in.
    m_pxPlayer->SetInvisibleFlag(true);

    // The second argument is the message's time. Updates are dropped when their time is not newer
    // than the last one taken, so stamps within a test must rise (1.0, then 2.0) for the later
    // update to count.
    ASSERT_TRUE(Deliver(Update({1.0f, 0.0f, 2.0f}, 100.0f), 1.0f));
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(Player::kFlagPlaced));
    EXPECT_FALSE(m_pxPlayer->IsInvisible());
    ASSERT_NE(m_pxPlayer->GetClientBody(), nullptr);
    ExpectAt(m_pxPlayer->GetCurrentPosition(), {1.0f, 0.0f, 2.0f});
    // The player's own position and that of the physics body are checked apart, because the one
    // could be placed without the other.
    ExpectAt(m_pxPlayer->GetClientBody()->GetPosition(), {1.0f, 0.0f, 2.0f});

    // Both place and health differ from the first update. The player must stay at (1, 0, 2) while
    // the health still falls from 100 to 80, which shows that the placed flag blocks the move and
    // not the whole record.
    ASSERT_TRUE(Deliver(Update({5.0f, 0.0f, 5.0f}, 80.0f), 2.0f));
    ExpectAt(m_pxPlayer->GetCurrentPosition(), {1.0f, 0.0f, 2.0f});
    EXPECT_EQ(m_pxPlayer->GetHealth(), 80.0f) << "the rest of a later update still applies";
}

TEST_F(PlayerMessages, AnOlderUpdateChangesNeitherHealthNorAnimFlags) {
    ASSERT_TRUE(Deliver(Update({0.0f, 0.0f, 0.0f}, 100.0f), 2.0f));
    KX_Message_Actor_ClientUpdate stale = Update({0.0f, 0.0f, 0.0f}, 10.0f);
    // A second visible mark besides the health of 10: if any part of the stale record were
    // applied, either the health or this flag word would show it.
    stale.m_xAnimFlags.SetWord(0, 0xFFu);
    // Time 1.5 lies before the accepted 2.0. The delivery still returns true, since a stale update
    // counts as handled. The same record at exactly 2.0 is dropped below as well, so the
    // comparison has to be strict: only a later time is news.
    ASSERT_TRUE(Deliver(stale, 1.5f));
    EXPECT_EQ(m_pxPlayer->GetHealth(), 100.0f);
    EXPECT_EQ(m_pxPlayer->GetAnimFlags().GetWord(0), 0u);
    ASSERT_TRUE(Deliver(stale, 2.0f));
    EXPECT_EQ(m_pxPlayer->GetHealth(), 100.0f) << "the same stamp again is no news";
}

TEST_F(PlayerMessages, TheUpdatesWeaponTypeIsKeptWithoutReplacingTheWeaponInHand) {
    m_pxPlayer->SetupWeapon(3);
    // The pointer is kept rather than the weapon's type, so that swapping in a fresh weapon of the
    // same type would also be caught.
    const KX_Weapon* const rifle = m_pxPlayer->GetWeapon();
    ASSERT_NE(rifle, nullptr);
    KX_Message_Actor_ClientUpdate update = Update({0.0f, 0.0f, 0.0f}, 100.0f);
    update.m_ucWeapon = 0;  // sent before the server took up the weapon the commands name
    ASSERT_TRUE(Deliver(update, 1.0f));
    EXPECT_EQ(m_pxPlayer->m_uReportedWeaponType, 0u);
    EXPECT_EQ(m_pxPlayer->GetWeapon(), rifle);
    // The second value shows that the reported type follows later updates, going from 0 to 4,
    // while the weapon in hand stays the one set up with id 3.
    update.m_ucWeapon = 4;
    ASSERT_TRUE(Deliver(update, 2.0f));
    EXPECT_EQ(m_pxPlayer->m_uReportedWeaponType, 4u);
    EXPECT_EQ(m_pxPlayer->GetWeapon(), rifle);
}

// One row gives the state the player is hit in and what the hit must leave behind: the camera
// shakes running, the screen overlay time, and whether the sniper view still counts as settled.
// The flash of the health bar is not in the row because it is expected in both cases.
struct HealthDropCase {
    const char* name;
    KX_PLAYER_STATE state;
    uint32_t shakes;
    float overlay;
    bool settledAfter;
};

const HealthDropCase kHealthDropCases[] = {
    {"WhileSnipingTheViewShakesAndUnsettles", KX_PLAYER_STATE_SNIPING, 1, 1.0f, false},
    {"ElsewhereOnlyTheBarFlashes", KX_PLAYER_STATE_NORMAL, 0, 0.0f, true},
};

class PlayerHealthDrop : public PlayerTest, public ::testing::WithParamInterface<HealthDropCase> {};

TEST_P(PlayerHealthDrop, FlashesTheBarAndShakesOnlyInTheScope) {
    const HealthDropCase& row = GetParam();
    // This update places the player and sets the health that the next one is measured against. The
    // drop under test is then 100 to 60, and nothing before it counts.
    ASSERT_TRUE(Deliver(Update({0.0f, 0.0f, 0.0f}, 100.0f), 1.0f));
    KX_HUD* const hud = m_pxPlayer->GetHUD();
    KX_GameCamera* const camera = m_pxPlayer->GetCamera();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(camera, nullptr);
    // Read after the first update, so that flashes caused during set-up do not matter; the test
    // looks for exactly one more.
    const uint32_t flashesBefore = hud->GetHealthBarFlashes();
    m_pxPlayer->m_ePlayerState = row.state;
    // Set in both rows, so a cleared flag afterwards means that the drop in health cleared it. In
    // the normal state it has to survive.
    m_pxPlayer->SetPlayerFlag(Player::kFlagSniperViewSettled, true);
    m_pxPlayer->m_fSniperDriftAmount = 0.4f;
    // A hit shakes only a camera near the player: the engine's cameras stand where the player does, not
    // where an earlier test left them.
    for (Tavik_CameraData& stored : Tavik_Camera::s_axCameraStorage) {
        stored.m_xPosition = m_pxPlayer->GetCurrentPosition();
    }

    ASSERT_TRUE(Deliver(Update({0.0f, 0.0f, 0.0f}, 60.0f), 2.0f));

    EXPECT_EQ(hud->GetHealthBarFlashes(), flashesBefore + 1);
    EXPECT_EQ(camera->GetNumActiveShakes(), row.shakes);
    EXPECT_EQ(m_pxPlayer->m_fScreenOverlayTime, row.overlay);
    EXPECT_EQ(m_pxPlayer->TestPlayerFlag(Player::kFlagSniperViewSettled), row.settledAfter);
    // The state was written straight into the field above, without going through a state change,
    // so it is put back the same way before the fixture takes the player down.
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_NORMAL;
}

// The row's name becomes the end of the test's name. The framework wants these unique and made of
// letters, digits and underscores, so a new row needs a name of that kind.
INSTANTIATE_TEST_SUITE_P(Cases, PlayerHealthDrop, ::testing::ValuesIn(kHealthDropCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Riding ---------------------------------------------------------------------------------------------

TEST_F(PlayerMessages, ARideRequestedBeforePlacementWaitsForTheBody) {
    const Tavik_Collision_Box deck(-5.0f, 5.0f, 0.0f, 1.0f, -5.0f, 5.0f);
    Tavik_Dynamic_Object* master = nullptr;
    // The new object comes back through the first argument, which is why it starts as null and is
    // asserted before use.
    Tavik_Dynamics_System::AllocateDynamicsBlock(master, TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
    ASSERT_NE(master, nullptr);
    master->SetCollisionObject(&deck);
    master->SetPosition({50.0f, -3.0f, 0.0f});
    // The deck has to be known under its GUID before the first update is delivered, because that
    // is the moment the waiting ride is carried out and looks for its parent.
    KX_Dynamics::AddIndependentDynamicsSystem(kParentGuid, master);

    KX_Msg_RideParent ride;
    ride.m_uParentGuid = kParentGuid;
    ride.m_xPosition = Tavik_Vector_3(1.0f, -1.0f, 0.0f);
    // No update has come yet, so the ride cannot be carried out. The player only notes the
    // parent's GUID and raises the pending mark, and the body is put on the parent later.
    ASSERT_TRUE(Deliver(ride));
    EXPECT_EQ(m_pxPlayer->m_uParentDynamicsGUID, kParentGuid);
    EXPECT_EQ(m_pxPlayer->m_ucParentInsertPending, 1);

    // Placement carries out the waiting ride and lowers the pending mark. The body then leaves the
    // main physics update, since the parent's system moves it from here on.
    ASSERT_TRUE(Deliver(Update({0.0f, 0.0f, 0.0f}, 100.0f), 1.0f));
    EXPECT_EQ(m_pxPlayer->m_ucParentInsertPending, 0);
    ASSERT_NE(m_pxPlayer->GetClientBody(), nullptr);
    EXPECT_TRUE(m_pxPlayer->GetClientBody()->IsExcludedFromMainUpdate()) << "the body rides the parent";
    const Tavik_Matrix_3x3* relativeOrientation = nullptr;
    const Tavik_Vector_3* relativePosition = nullptr;
    ASSERT_NE(KX_Dynamics::GetPosAndOriRelativeToIndependentDynamicsSystem(kParentGuid, m_pxPlayer->GetGuid(),
                                                                           &relativeOrientation, &relativePosition),
              nullptr);
    // The place is the one the ride message gave, relative to the deck. Had it been worked out
    // from the world places instead, the update's (0, 0, 0) less the deck's (50, -3, 0) would have
    // given (-50, 3, 0).
    ExpectAt(*relativePosition, {1.0f, -1.0f, 0.0f});

    // This message carries no payload and ends the ride: the parent's GUID goes back to none and
    // the body returns to the main physics update.
    ASSERT_TRUE(DeliverBytes(0x803D, {}));
    EXPECT_EQ(m_pxPlayer->m_uParentDynamicsGUID, Player::kGuidNone);
    EXPECT_FALSE(m_pxPlayer->GetClientBody()->IsExcludedFromMainUpdate());
}

// ---- Death and respawn ----------------------------------------------------------------------------------

TEST_F(PlayerMessages, DeathIsIgnoredOutOfPlayAndOtherwiseKillsThePlayer) {
    ASSERT_TRUE(Deliver(Update({0.0f, 0.0f, 0.0f}, 100.0f), 1.0f));
    m_pxPlayer->SetActorFlag(KX_ClientEntity_Actor::kFlagDead, true);  // out of play
    // With the dead flag already set, the message is handled but changes nothing: state, health
    // and overlay keep the values they had after placement.
    ASSERT_TRUE(Deliver(KX_Msg_Actor_Death{}, 2.0f));
    EXPECT_EQ(m_pxPlayer->GetPlayerState(), KX_PLAYER_STATE_NORMAL);
    EXPECT_EQ(m_pxPlayer->GetHealth(), 100.0f);
    EXPECT_EQ(m_pxPlayer->m_fScreenOverlayTime, 0.0f);

    m_pxPlayer->SetActorFlag(KX_ClientEntity_Actor::kFlagDead, false);
    // Opened so that there is a menu for the death to close; without this the check on the menu
    // below would pass for no reason.
    m_pxPlayer->GetHUD()->OpenBiochipMenu();
    ASSERT_TRUE(Deliver(KX_Msg_Actor_Death{}, 3.0f));
    EXPECT_EQ(m_pxPlayer->GetPlayerState(), KX_PLAYER_STATE_DEAD);
    EXPECT_EQ(m_pxPlayer->GetHealth(), 0.0f);
    EXPECT_EQ(m_pxPlayer->m_fScreenOverlayTime, 5.0f);
    EXPECT_TRUE(m_pxPlayer->IsInvisible());
    EXPECT_FALSE(m_pxPlayer->GetHUD()->IsBiochipMenuActive());
    EXPECT_TRUE(m_pxPlayer->GetClientBody()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));

    // The time 4.0 is newer than everything before it, so the record is not dropped as stale. The
    // body stays hidden because the player is dead, unlike the first update of a living player,
    // which shows him.
    ASSERT_TRUE(Deliver(Update({0.0f, 0.0f, 0.0f}, 0.0f), 4.0f));
    EXPECT_TRUE(m_pxPlayer->IsInvisible()) << "an update does not bring the dead body back";
}

TEST_F(PlayerMessages, RespawnResetsRifleChipsAndCameraAndPlacesThePlayer) {
    // Three things are set wrong on purpose, namely weapon 8, an emptied chip word and a spectator
    // camera, so that the respawn has something to undo. With the defaults left in place the
    // checks below could pass even if it reset nothing.
    m_pxPlayer->SetupWeapon(8);
    m_pxPlayer->m_axBiochips[KX_BIOCHIP_DODEZA].m_uWord = 0;
    m_pxPlayer->GetCamera()->SetMode(KX_GameCamera::MODE_SPECTATOR);

    KX_Msg_Actor_Respawn respawn;
    respawn.m_xPosition = Tavik_Vector_3(3.0f, 0.0f, 4.0f);
    respawn.m_xEuler = Tavik_Vector_3(0.0f, 0.5f, 0.0f);
    respawn.m_fHealth = 90.0f;
    // The crouch check below rests on this flag value; it is the only thing in the test that asks
    // for a crouched player.
    respawn.m_ucFlags = 1;
    ASSERT_TRUE(Deliver(respawn, 5.0f));

    ASSERT_NE(m_pxPlayer->GetWeapon(), nullptr);
    EXPECT_EQ(m_pxPlayer->GetWeapon()->GetType(), Player::kRifleWeaponId);
    // The carried bit is looked for in every record, the one emptied above included, so a respawn
    // that left any single chip out would fail.
    for (const Player::BiochipRecord& chip : m_pxPlayer->m_axBiochips) {
        EXPECT_NE(chip.m_uWord & Player::kChipCarried, 0u);
    }
    EXPECT_EQ(m_pxPlayer->GetCamera()->GetMode(), static_cast<uint32_t>(KX_GameCamera::MODE_AIM));
    EXPECT_EQ(m_pxPlayer->GetHealth(), 90.0f);
    ExpectAt(m_pxPlayer->GetCurrentPosition(), {3.0f, 0.0f, 4.0f});
    EXPECT_TRUE(m_pxPlayer->IsCrouched());
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(Player::kFlagPlaced));
    ASSERT_NE(m_pxPlayer->GetClientBody(), nullptr);

    // Placed by the respawn: the next update does not move the player.
    ASSERT_TRUE(Deliver(Update({9.0f, 0.0f, 9.0f}, 90.0f), 6.0f));
    ExpectAt(m_pxPlayer->GetCurrentPosition(), {3.0f, 0.0f, 4.0f});
}

// A respawn record from another machine whose place, angles or health is not a number would put the
// player nowhere and turn his camera to nothing: it is taken as no record, and the player stays as he
// was, with the throw probe that measures from his head still working on numbers.
struct UnsoundRespawnCase {
    const char* name;
    Tavik_Vector_3 position;
    Tavik_Vector_3 euler;
    float health;
};

// Each row spoils one value and leaves the others fit for use, so a failing row points at the
// field whose check is missing. Infinity is tried as well as not-a-number, since a test such as x
// != x catches only the latter.
const UnsoundRespawnCase kUnsoundRespawns[] = {
    {"PlaceNotANumber", {std::nanf(""), 0.0f, 4.0f}, {0.0f, 0.5f, 0.0f}, 90.0f},
    {"PlaceInfinite", {3.0f, -INFINITY, 4.0f}, {0.0f, 0.5f, 0.0f}, 90.0f},
    {"AngleNotANumber", {3.0f, 0.0f, 4.0f}, {0.0f, std::nanf(""), 0.0f}, 90.0f},
    {"HealthNotANumber", {3.0f, 0.0f, 4.0f}, {0.0f, 0.5f, 0.0f}, std::nanf("")},
};

class PlayerUnsoundRespawn : public PlayerTest, public ::testing::WithParamInterface<UnsoundRespawnCase> {};

TEST_P(PlayerUnsoundRespawn, IsTakenAsNoRecord) {
    const UnsoundRespawnCase& row = GetParam();
    // A health of 40 differs from the 90 that most rows carry, so a record taken in part, with the
    // health applied and the place refused, would show.
    m_pxPlayer->SetHealth(40.0f);
    // Place and facing are held as copies, not references, so that a change made by the message
    // cannot change the expected values along with the real ones.
    const Tavik_Vector_3 before = m_pxPlayer->GetCurrentPosition();
    const Tavik_Matrix_3x3 facing = m_pxPlayer->GetCamera()->GetOrientation();

    // Made and sent as the server half sends it to its client twins.
    KX_Msg_Actor_Respawn respawn;
    respawn.m_xPosition = row.position;
    respawn.m_xEuler = row.euler;
    respawn.m_fHealth = row.health;
    // The message is made by the network layer and sent through its routing, instead of being
    // handed to the player directly as elsewhere. Encoding, routing and the release of the message
    // are thereby part of what is tested.
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_Actor_Respawn::kMessageID,
                                                                KX_Msg_Actor_Respawn::kDataSize, 0x8003, nullptr);
    ASSERT_NE(message, nullptr);
    // Writing has to succeed even with a spoiled float. The sender does not filter, so refusing
    // the record is the receiver's work, and that is what the checks below look at.
    ASSERT_TRUE(Tavik_MessageData::Write(respawn, *message));
    message->m_uFlags |= Tavik_Message::kFlagReliable;
    // The source carries the player's GUID while the destination only names a route, so the player
    // is found by the source. Without it the message would have no client entity to reach.
    message->m_uSource = m_pxPlayer->GetGuid();
    message->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
    // Routed as on a console that runs the client half: to the client entity of the source's GUID.
    const Tavik_ProjectMessageHandler savedHandler = Tavik_Network::s_pfnProject_ClientMessageHandler;
    // The handler and the delivery table are static and would outlast the test, so both are saved
    // and put back. No ASSERT stands between the change and the restore, because an early return
    // there would leave them changed for later tests.
    const Tavik_Network_EntityDelivery savedDelivery = Tavik_Network::s_xEntityDelivery;
    // Starts as a copy of the table in force and replaces one function, so any other entry keeps
    // working as the fixture set it up.
    Tavik_Network_EntityDelivery delivery = savedDelivery;
    delivery.m_pfnDeliverToClientEntity = &Tavik_Entity_System::DeliverMessageToClientEntity;
    Tavik_Network::SetEntityDelivery(delivery);
    Tavik_Network::s_pfnProject_ClientMessageHandler = &KX_Client::MessageHandler;
    // The message has to reach the player within this call, as the routing it needs is put back
    // straight afterwards.
    Tavik_Network::Send(message, true, true);
    Tavik_Network::s_pfnProject_ClientMessageHandler = savedHandler;
    Tavik_Network::SetEntityDelivery(savedDelivery);

    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(Player::kFlagPlaced));
    EXPECT_EQ(m_pxPlayer->GetHealth(), 40.0f);
    ExpectAt(m_pxPlayer->GetCurrentPosition(), before);
    EXPECT_EQ(m_pxPlayer->GetCamera()->GetOrientation(), facing);
    EXPECT_TRUE(m_pxPlayer->CanThrowGrenade());
    // A refused record must still give its message back. One left behind here would mean that the
    // refusal took a way out that skips the release.
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerUnsoundRespawn, ::testing::ValuesIn(kUnsoundRespawns),
                         [](const auto& info) { return std::string(info.param.name); });

// The drop pod's begin-respawn places the player, turns him, and sets where his pod and view start: a
// record with any float that is not a number is taken as no record, as the respawn record is, so the
// player stays where he was, his camera keeps its mode, and the throw probe still measures numbers.
struct UnsoundBeginRespawnCase {
    const char* name;
    // Spoils one float of a record that is otherwise fit for use. A plain function pointer is
    // enough because the lambdas in the table capture nothing.
    void (*spoil)(KX_Msg_BeginRespawn& begin);
};

// The rows go through place, orientation, pod place, focus and start time, and they vary the
// component they hit. A check that looked only at x, or only at the diagonal of the matrix, would
// let some of them through.
const UnsoundBeginRespawnCase kUnsoundBeginRespawns[] = {
    {"PlaceNotANumber", [](KX_Msg_BeginRespawn& b) { b.m_xPosition.y = std::nanf(""); }},
    {"PlaceInfinite", [](KX_Msg_BeginRespawn& b) { b.m_xPosition.x = INFINITY; }},
    {"OrientationNotANumber", [](KX_Msg_BeginRespawn& b) { b.m_xOrientation.m[2][1] = std::nanf(""); }},
    {"OrientationInfinite", [](KX_Msg_BeginRespawn& b) { b.m_xOrientation.m[0][0] = -INFINITY; }},
    {"PodPlaceNotANumber", [](KX_Msg_BeginRespawn& b) { b.m_xStartPosition.z = std::nanf(""); }},
    {"FocusInfinite", [](KX_Msg_BeginRespawn& b) { b.m_xFocus.y = INFINITY; }},
    {"StartTimeNotANumber", [](KX_Msg_BeginRespawn& b) { b.m_fStartTime = std::nanf(""); }},
};

class PlayerUnsoundBeginRespawn : public PlayerTest, public ::testing::WithParamInterface<UnsoundBeginRespawnCase> {};

TEST_P(PlayerUnsoundBeginRespawn, IsTakenAsNoRecord) {
    KX_GameCamera* const camera = m_pxPlayer->GetCamera();
    // An accepted record switches the camera to the respawn mode, so a camera still in spectator
    // mode shows that this one was not taken.
    camera->SetMode(KX_GameCamera::MODE_SPECTATOR);
    const Tavik_Vector_3 before = m_pxPlayer->GetCurrentPosition();
    const Tavik_Matrix_3x3 facing = camera->GetOrientation();

    KX_Msg_BeginRespawn begin;
    // These are the same values that the drop pod test further down delivers with success. The one
    // float spoiled afterwards is therefore the only reason for the record to be refused.
    begin.m_xPosition = Tavik_Vector_3(1.5f, -0.1f, 0.0f);
    begin.m_xStartPosition = Tavik_Vector_3(1.5f, -0.2f, 0.0f);
    begin.m_xFocus = Tavik_Vector_3(1.5f, -3.0f, -5.0f);
    begin.m_fStartTime = 0.2f;
    GetParam().spoil(begin);
    // The result is left unchecked, so the test does not settle whether a refused record counts as
    // handled, only that it has no effect.
    Deliver(begin, 5.0f);

    EXPECT_EQ(camera->GetMode(), static_cast<uint32_t>(KX_GameCamera::MODE_SPECTATOR));
    ExpectAt(m_pxPlayer->GetCurrentPosition(), before);
    EXPECT_TRUE(m_pxPlayer->GetCurrentPosition().IsFinite());
    EXPECT_EQ(camera->GetOrientation(), facing);
    EXPECT_TRUE(m_pxPlayer->CanThrowGrenade());
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerUnsoundBeginRespawn, ::testing::ValuesIn(kUnsoundBeginRespawns),
                         [](const auto& info) { return std::string(info.param.name); });

// The first actor update places the player and turns his camera; a ride names where he stands on what
// carries him. A record of either whose floats are not all finite is taken as no record: the player stays
// unplaced where he was, his health and camera as they were, and a good update then places him.
TEST_F(PlayerMessages, AnUpdateOrARideWithAFloatThatIsNotFiniteIsTakenAsNoRecord) {
    m_pxPlayer->SetHealth(40.0f);
    const Tavik_Vector_3 before = m_pxPlayer->GetCurrentPosition();
    const Tavik_Matrix_3x3 facing = m_pxPlayer->GetCamera()->GetOrientation();
    KX_Message_Actor_ClientUpdate update = Update({1.0f, 0.0f, 2.0f}, 100.0f);
    update.m_fYaw = std::nanf("");
    // The bad updates carry rising times (1.0, 1.5, 1.75), so none of them can be dropped as
    // stale. If they change nothing, it is because of their floats.
    Deliver(update, 1.0f);
    // Built anew each time, so that the spoiled value of the step before does not carry over and
    // each record has a single fault: first the yaw, then the place, then the health.
    update = Update({INFINITY, 0.0f, 2.0f}, 100.0f);
    Deliver(update, 1.5f);
    update = Update({1.0f, 0.0f, 2.0f}, -INFINITY);
    Deliver(update, 1.75f);
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(Player::kFlagPlaced));
    EXPECT_EQ(m_pxPlayer->GetHealth(), 40.0f);
    ExpectAt(m_pxPlayer->GetCurrentPosition(), before);
    EXPECT_EQ(m_pxPlayer->GetCamera()->GetOrientation(), facing);

    // A sound update after three refused ones has to place the player as a first update does, so a
    // refusal must leave nothing behind that blocks placement.
    ASSERT_TRUE(Deliver(Update({1.0f, 0.0f, 2.0f}, 100.0f), 2.0f));
    ASSERT_TRUE(m_pxPlayer->TestPlayerFlag(Player::kFlagPlaced));
    KX_Msg_RideParent ride;
    ride.m_uParentGuid = 4000;
    ride.m_xPosition = Tavik_Vector_3(0.0f, std::nanf(""), 0.0f);
    Deliver(ride, 2.5f);
    // The place is made sound again before the orientation is spoiled, so the second ride tests
    // the matrix alone. With the bad place still in the record it would be refused for the old
    // reason.
    ride.m_xPosition = Tavik_Vector_3();
    ride.m_xOrientation.m[1][2] = INFINITY;
    Deliver(ride, 2.75f);
    ExpectAt(m_pxPlayer->GetCurrentPosition(), {1.0f, 0.0f, 2.0f});
    EXPECT_TRUE(m_pxPlayer->GetCurrentPosition().IsFinite());
    EXPECT_TRUE(m_pxPlayer->CanThrowGrenade());
}

TEST_F(PlayerMessages, ADropPodRespawnWatchesFromTheStartPointsCameraPlaceUntilTheArrival) {
    m_pxPlayer->SetHealth(0.0f);
    m_pxPlayer->GetCamera()->SetMode(KX_GameCamera::MODE_SPECTATOR);
    // A target that is not the player's own GUID, so that the check below can tell whether the
    // respawn turned the camera to its own player.
    m_pxPlayer->GetCamera()->SetTargetGUID(4242);

    KX_Msg_BeginRespawn begin;
    begin.m_xPosition = Tavik_Vector_3(1.5f, -0.1f, 0.0f);
    begin.m_xStartPosition = Tavik_Vector_3(1.5f, -0.2f, 0.0f);
    begin.m_xFocus = Tavik_Vector_3(1.5f, -3.0f, -5.0f);
    begin.m_fStartTime = 0.2f;
    // The begin record places the player and sets the camera's mode and target, but leaves the
    // health at 0. Health comes only with the respawn message that follows at the arrival.
    ASSERT_TRUE(Deliver(begin, 5.0f));
    KX_GameCamera* const camera = m_pxPlayer->GetCamera();
    EXPECT_EQ(camera->GetMode(), static_cast<uint32_t>(KX_GameCamera::MODE_RESPAWN));
    EXPECT_EQ(camera->GetTargetGUID(), m_pxPlayer->GetGuid()) << "the camera watches its own player come down";
    ExpectAt(m_pxPlayer->GetCurrentPosition(), {1.5f, -0.1f, 0.0f});
    EXPECT_EQ(m_pxPlayer->GetHealth(), 0.0f) << "still in the pod";
    // Run by hand so that the camera takes up its place in the new mode before it is read. It has
    // to stand at the record's focus (1.5, -3, -5), not at the pod's start (1.5, -0.2, 0).
    camera->Update();
    ExpectAt(camera->GetPosition(), {1.5f, -3.0f, -5.0f});

    // The arrival gives the player his health and the camera back behind him.
    KX_Msg_Actor_Respawn respawn;
    respawn.m_xPosition = begin.m_xPosition;
    respawn.m_fHealth = 100.0f;
    ASSERT_TRUE(Deliver(respawn, 12.0f));
    EXPECT_EQ(camera->GetMode(), static_cast<uint32_t>(KX_GameCamera::MODE_AIM));
    EXPECT_EQ(m_pxPlayer->GetHealth(), 100.0f);
    ExpectAt(m_pxPlayer->GetCurrentPosition(), {1.5f, -0.1f, 0.0f});
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(Player::kFlagPlaced));
}

TEST_F(PlayerMessages, InMultiplayerTheRespawnViewTurnsToThePodComingDown) {
    // Set before the second player is made, since it is a character made for multiplayer that
    // comes with a drop pod. The game type is the reason this test needs a player of its own.
    KX_Settings::s_eGameType = 1;
    Player* const second = KX_ClientActor_Player::Create(1, 0);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->GetDropPodAnimation(), nullptr) << "a multiplayer character has its pod";

    KX_Msg_BeginRespawn begin;
    begin.m_xPosition = Tavik_Vector_3(1.5f, -0.1f, 0.0f);
    begin.m_xStartPosition = Tavik_Vector_3(1.5f, -0.2f, 0.0f);
    begin.m_xFocus = Tavik_Vector_3(1.5f, -3.0f, -5.0f);
    std::vector<uint8_t> data = Encode(begin);
    // Put together by hand because the record is meant for the second player. The message only
    // points at the encoded bytes, so the vector must stay alive and unchanged until the handler
    // has returned.
    Tavik_Message message;
    message.m_usID = KX_Msg_BeginRespawn::kMessageID;
    message.m_uDestination = second->GetGuid();
    message.m_uSource = second->GetGuid();
    message.m_fTime = 1.0f;
    message.m_uSize = static_cast<uint32_t>(data.size());
    message.m_pData = data.data();
    ASSERT_TRUE(second->HandleMessage(&message));

    // The pod has no passenger marker here: the view turns to where the pod stands.
    KX_GameCamera* const camera = second->GetCamera();
    ASSERT_EQ(camera->GetMode(), static_cast<uint32_t>(KX_GameCamera::MODE_RESPAWN));
    camera->Update();
    ExpectAt(camera->GetPosition(), {1.5f, -3.0f, -5.0f});
    // The pod stands at (1.5, -0.2, 0) and the camera at (1.5, -3, -5), so the line from camera to
    // pod is (0, 2.8, 5). Its length is about 5.73, which gives a unit direction of about (0,
    // 0.489, 0.873). Looking at the player's own place at y -0.1 would give 2.9 instead of 2.8 and
    // fall outside the tolerance.
    const Tavik_Vector_3 towards = Tavik_Vector_3(0.0f, 2.8f, 5.0f) * (1.0f / std::sqrt(2.8f * 2.8f + 25.0f));
    // The third column of the camera's orientation is its forward axis, which is what has to match
    // the direction to the pod.
    const Tavik_Vector_3 forward = camera->GetOrientation().GetColumn(2);
    EXPECT_NEAR(forward.x, towards.x, 1.0e-4f);
    EXPECT_NEAR(forward.y, towards.y, 1.0e-4f);
    EXPECT_NEAR(forward.z, towards.z, 1.0e-4f);
}

TEST_F(PlayerMessages, TheLastPlacedMineGoneRefillsTheMines) {
    KX_Player_Dazidi* const inventory = m_pxPlayer->GetInventory();
    ASSERT_NE(inventory, nullptr);
    // The capacity upgrade raises the maximum above one mine. That matters because the test starts
    // from a stock of 1, and with a maximum of 1 a refill could not be seen; the assertion below
    // guards this.
    inventory->SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);
    const uint32_t maximum = inventory->GetMaxInInventory(KX_Player_Dazidi::INV_MICRO_MINE);
    ASSERT_GT(maximum, 1u);
    inventory->SetNumInInventory(KX_Player_Dazidi::INV_MICRO_MINE, 1, false);

    KX_Msg_PlayerOnlyUpdate update;
    // One word carries both the health and whether mines are placed. The first update only raises
    // the placed flag: the stock stays at 1, and the 77 goes to the reported health.
    update.m_uWord = KX_Msg_PlayerOnlyUpdate::PackWord(77.0f, true);
    ASSERT_TRUE(Deliver(update));
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(Player::kFlagMicroMinesPlaced));
    EXPECT_EQ(inventory->GetNumInInventory(KX_Player_Dazidi::INV_MICRO_MINE), 1u);
    EXPECT_EQ(m_pxPlayer->m_fReportedHealth, 77.0f);

    // The health is the same as before, so the change from placed to none is the only news. It is
    // this change that refills the stock from 1 to the maximum.
    update.m_uWord = KX_Msg_PlayerOnlyUpdate::PackWord(77.0f, false);
    ASSERT_TRUE(Deliver(update));
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(Player::kFlagMicroMinesPlaced));
    EXPECT_EQ(inventory->GetNumInInventory(KX_Player_Dazidi::INV_MICRO_MINE), maximum);
}

TEST_F(PlayerMessages, FriedChipsDropTheManufactureQueueWithoutARefund) {
    KX_Player_Dazidi* const inventory = m_pxPlayer->GetInventory();
    ASSERT_NE(inventory, nullptr);
    // Capacity, permission to make the grenade and enough salvage are all set up before the order,
    // so that the queue accepts it and returns an entry.
    inventory->SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);
    inventory->SetAvailableForManufacture(KX_Player_Dazidi::INV_FRAG_GRENADE, true);
    inventory->AddSalvage(1000, false, nullptr);
    ASSERT_NE(inventory->AddManufactureItem(KX_Player_Dazidi::INV_FRAG_GRENADE, 1), KX_Player_Dazidi::kNoEntry);
    // The price is taken when the item is queued, so the salvage is already below 1000. This
    // remainder is compared at the end: a refund of any size would raise it.
    const uint32_t paid = inventory->GetSalvage();
    ASSERT_LT(paid, 1000u);
    const float savedFrameTime = Tavik_Timers::s_fFrameTime;
    // A short frame, so that one update works on the grenade without finishing it and the queue
    // still holds it. The frame time is static, so the old value is put back right after the
    // update.
    Tavik_Timers::s_fFrameTime = 0.01f;
    inventory->Update();
    Tavik_Timers::s_fFrameTime = savedFrameTime;
    ASSERT_NE(inventory->GetQueueHead(), nullptr) << "a working chip keeps making it";

    // The message has no payload; its id alone disables the chip.
    Tavik_Message fried;
    fried.m_usID = 0x8017;
    fried.m_uDestination = m_pxPlayer->GetGuid();
    EXPECT_TRUE(m_pxPlayer->HandleMessage(&fried));
    ASSERT_TRUE(m_pxPlayer->IsChipDisabled(KX_BIOCHIP_DAZIDI));
    // The update after the chip went out must leave the queue empty. Neither the salvage nor the
    // grenade comes back, so the price is lost for good.
    inventory->Update();
    EXPECT_EQ(inventory->GetQueueHead(), nullptr);
    EXPECT_EQ(inventory->GetCurrentEntry(), nullptr);
    EXPECT_EQ(inventory->GetSalvage(), paid) << "what was paid is lost";
    EXPECT_EQ(inventory->GetNumInInventory(KX_Player_Dazidi::INV_FRAG_GRENADE), 0u);
}

// ---- Subtitles ------------------------------------------------------------------------------------------

struct SubtitleCase {
    const char* name;
    uint32_t speakerFlags;
    const char16_t* prefix;
    const char16_t* suffix;
    uint32_t colour;
};

// Rows with two bits set pair a speaker with one that ranks behind it, and the expected look is
// that of the first. The order is not numeric: 0x400 wins over 0x1, and 0x4 over 0x2, so picking
// the lowest or the highest bit would fail. Bit 0x800 names no speaker, so its text has no quotes
// and the default colour.
const SubtitleCase kSubtitleCases[] = {
    {"RedBareBeforeGreenBare", 0x40 | 0x400, u"\"", u"\"", Player::kSubtitleRed},
    {"GreenBareBeforeTolvo", 0x400 | 0x1, u"\"", u"\"", Player::kSubtitleGreen},
    {"TolvoBeforeDodeza", 0x1 | 0x4, u"Tolvo: \"", u"\"", Player::kSubtitleBlue},
    {"DodezaBeforeDazidi", 0x4 | 0x2, u"Dodeza: \"", u"\"", Player::kSubtitleBlue},
    {"ZoruBeforeVeduvAvi", 0x8 | 0x20, u"Zoru: \"", u"\"", Player::kSubtitleBlue},
    {"VeduvAviBeforeTheAnnouncer", 0x20 | 0x80, u"Veduv-Avi: \"", u"\"", Player::kSubtitleGreen},
    {"TheAnnouncerNamedByTheLanguageFile", 0x80 | 0x100, u"Tannoy: \"", u"\"", Player::kSubtitleRed},
    {"BlueBareBeforeVedaz", 0x100 | 0x200, u"\"", u"\"", Player::kSubtitleBlue},
    {"Vedaz", 0x200, u"Vedaz: \"", u"\"", Player::kSubtitleBlue},
    {"NoSpeakerTextAlone", 0x800, u"", u"", KX_HUD::kDefaultMessageColour},
};

class PlayerSubtitles : public PlayerTest, public ::testing::WithParamInterface<SubtitleCase> {};

TEST_P(PlayerSubtitles, TheFirstSpeakerBitInOrderChoosesPrefixAndColour) {
    const SubtitleCase& row = GetParam();
    KX_Msg_ShowText show;
    show.m_uTextID = kSubtitleText;
    show.m_uPage = kSubtitlePage;
    show.m_uSpeakerFlags = row.speakerFlags;
    ASSERT_TRUE(Deliver(show));

    const KX_HUD* const hud = m_pxPlayer->GetHUD();
    // An assertion rather than an expectation, because the line fetched next is read through its
    // pointer.
    ASSERT_EQ(hud->GetNumMessages(), 1u);
    const KX_HUD::Message* const line = hud->GetMessage(0);
    // The text is stored bare. Speaker name and opening quote sit in the prefix and the closing
    // quote in the suffix, so each part can be checked separately.
    EXPECT_EQ(std::u16string(line->m_awszText), u"Move out.");
    EXPECT_EQ(std::u16string(line->m_awszPrefix), row.prefix);
    EXPECT_EQ(std::u16string(line->m_awszSuffix), row.suffix);
    EXPECT_EQ(line->m_uColour, row.colour);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerSubtitles, ::testing::ValuesIn(kSubtitleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerMessages, SubtitlesNeedTheOptionATextAndAStoryGame) {
    KX_Msg_ShowText show;
    show.m_uTextID = kSubtitleText;
    show.m_uPage = kSubtitlePage;
    show.m_uSpeakerFlags = 0x1;

    // From here each step breaks one condition and mends it before the next: the option, the kind
    // of game, the text number, then the page. The other conditions hold each time, so any one
    // that is not checked would leave a line on the HUD.
    m_pxProfile->m_bSubtitles = false;
    ASSERT_TRUE(Deliver(show));
    m_pxProfile->m_bSubtitles = true;
    KX_Settings::s_eGameType = 1;
    ASSERT_TRUE(Deliver(show));
    KX_Settings::s_eGameType = 0;
    show.m_uTextID = 0;  // the page has no text 0
    ASSERT_TRUE(Deliver(show));
    show.m_uTextID = kSubtitleText;
    show.m_uPage = kSubtitlePage + 1;  // no such page
    ASSERT_TRUE(Deliver(show));

    EXPECT_EQ(m_pxPlayer->GetHUD()->GetNumMessages(), 0u);
}

TEST_F(PlayerMessages, ADialogueLinesTextIsHandedToEveryLocalPlayerAndNotSent) {
    // The slot owns the profile.
    KX_PlayerProfile* const secondProfile = new KX_PlayerProfile();
    secondProfile->m_bSubtitles = true;
    KX_Settings::SetPlayerProfile(secondProfile, 1);
    KX_ClientActor_Player* const second = KX_ClientActor_Player::Create(1, 0);
    ASSERT_NE(second, nullptr);
    // Cleared after the second player is made, so that anything sent during its creation is not
    // mistaken for a message sent by the dialogue line.
    SentMessages().clear();
    // Called directly, as a function of the dialogue controller. The text must land on both
    // players' HUDs within the call, while nothing goes out on the network.
    Tavik_Sound_DialogueController::Project_SendShowTextMessage(kSubtitlePage, kSubtitleText, 0x1);
    for (KX_ClientActor_Player* player : {m_pxPlayer, second}) {
        ASSERT_EQ(player->GetHUD()->GetNumMessages(), 1u);
        EXPECT_EQ(std::u16string(player->GetHUD()->GetMessage(0)->m_awszText), u"Move out.");
    }
    EXPECT_TRUE(SentMessages().empty());
    // The players go before the profile slot is emptied, so that no player is left while the
    // profile it reads its subtitle option from goes away.
    KX_ClientActor_Player::DeleteAll();
    KX_Settings::SetPlayerProfile(nullptr, 1);
}

TEST_F(PlayerMessages, ALongAnnouncerNameIsCutToThePrefixBuffer) {
    // Three times the size of the prefix buffer, made of one letter, so that any other character
    // in the result gives itself away.
    const std::u16string longName(Player::kMaxSubtitlePrefix * 3, u'N');
    LoadTexts(longName.c_str());
    KX_Msg_ShowText show;
    show.m_uTextID = kSubtitleText;
    show.m_uPage = kSubtitlePage;
    show.m_uSpeakerFlags = 0x80;
    ASSERT_TRUE(Deliver(show));

    ASSERT_EQ(m_pxPlayer->GetHUD()->GetNumMessages(), 1u);
    const std::u16string prefix = m_pxPlayer->GetHUD()->GetMessage(0)->m_awszPrefix;
    // Strictly less, because the buffer also has to hold the terminator.
    EXPECT_LT(prefix.size(), static_cast<size_t>(Player::kMaxSubtitlePrefix));
    // Nothing but the name's letter may be left: the colon and opening quote that follow a
    // speaker's name did not fit, and no stray characters stand in their place.
    EXPECT_EQ(prefix.find_first_not_of(u'N'), std::u16string::npos);
}

// ---- The decoy mode -------------------------------------------------------------------------------------

TEST_F(PlayerMessages, DecoyModeEntersAndLeavesTheHologramOnlyOnAChange) {
    ASSERT_TRUE(Deliver(Update({0.0f, 0.0f, 0.0f}, 100.0f), 1.0f));
    KX_Msg_DummyTolvo_Mode mode;
    // The player is not a hologram yet, so asking for no decoy is no change, and his state stays
    // as it is.
    mode.m_uMode = DECOY_MODE_NONE;
    ASSERT_TRUE(Deliver(mode));
    EXPECT_EQ(m_pxPlayer->GetPlayerState(), KX_PLAYER_STATE_NORMAL);

    mode.m_uMode = DECOY_MODE_BODY;
    ASSERT_TRUE(Deliver(mode));
    EXPECT_EQ(m_pxPlayer->GetPlayerState(), KX_PLAYER_STATE_HOLO_DECOY);
    EXPECT_EQ(m_pxPlayer->m_uHoloDecoyMode, static_cast<uint32_t>(DECOY_MODE_BODY));

    // A destroyed hologram stays in state 6: the swap back happens when it leaves.
    m_pxPlayer->SetHealth(0.0f);
    mode.m_uMode = DECOY_MODE_NONE;
    // With the health at 0 the new mode is still recorded, but the state does not change. Mode and
    // state can therefore disagree for a while, and code reading one must not assume the other.
    ASSERT_TRUE(Deliver(mode));
    EXPECT_EQ(m_pxPlayer->GetPlayerState(), KX_PLAYER_STATE_HOLO_DECOY);
    EXPECT_EQ(m_pxPlayer->m_uHoloDecoyMode, static_cast<uint32_t>(DECOY_MODE_NONE));

    // The health is restored so that the way out works again. The body mode is then sent once
    // more, because the recorded mode is none by now, and the following hologram mode is a real
    // change that brings the player back to normal.
    m_pxPlayer->SetHealth(100.0f);
    mode.m_uMode = DECOY_MODE_BODY;
    ASSERT_TRUE(Deliver(mode));
    mode.m_uMode = DECOY_MODE_HOLOGRAM;
    ASSERT_TRUE(Deliver(mode));
    EXPECT_EQ(m_pxPlayer->GetPlayerState(), KX_PLAYER_STATE_NORMAL);
}

// ---- Script grants --------------------------------------------------------------------------------------

TEST_F(PlayerMessages, AnUpgradeMadeAvailableTellsTheOwnServerHalf) {
    KX_Player_Dazidi* const inventory = m_pxPlayer->GetInventory();
    inventory->SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);
    // The markers live on the digipad page, which comes with the in-game pages.
    KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsInGame);
    // Both markers are static and may still be set from earlier, so they are cleared before the
    // test and again at its end.
    KX_Digipad_Menu::SetNewUpgrade(false);
    KX_Digipad_Menu::SetNewItems(false);

    KX_Msg_ManufactureUnlock unlock;
    unlock.m_uItem = KX_Player_Dazidi::INV_UNDERSLUNG_GRENADE_LAUNCHER_1;
    unlock.m_uAvailable = 1;
    ASSERT_TRUE(Deliver(unlock));

    // The unlock of an upgrade sends a single message, addressed to the player's own GUID. The
    // count is asserted first because the entry is read by index.
    ASSERT_EQ(SentMessages().size(), 1u);
    const player_message_test::Sent& sent = SentMessages()[0];
    EXPECT_EQ(sent.id, KX_Msg_BiochipEvent::kMessageID);
    EXPECT_EQ(sent.destination, m_pxPlayer->GetGuid()) << "the player's own server half, not the server routes";
    EXPECT_EQ(sent.source, m_pxPlayer->GetGuid());
    KX_Msg_BiochipEvent event;
    ASSERT_TRUE(sent.Read(event));
    EXPECT_EQ(event.m_uCode, KX_Msg_BiochipEvent::kCodeUpgradesAvailable);
    EXPECT_EQ(event.m_uPlayerGuid, m_pxPlayer->GetGuid());
    EXPECT_TRUE(KX_Digipad_Menu::GetNewUpgrade());
    ASSERT_EQ(m_pxPlayer->GetHUD()->GetNumMessages(), 1u);
    EXPECT_EQ(std::u16string(m_pxPlayer->GetHUD()->GetMessage(0)->m_awszText), u"New upgrade");

    // Already available: nothing new.
    ASSERT_TRUE(Deliver(unlock));
    EXPECT_EQ(SentMessages().size(), 1u);
    EXPECT_EQ(m_pxPlayer->GetHUD()->GetNumMessages(), 1u);

    // A consumable takes the other path: nothing is sent, so the count stays at 1, and it is the
    // marker for items that is raised. Its HUD line is at index 1 because the upgrade's line still
    // holds index 0.
    unlock.m_uItem = KX_Player_Dazidi::INV_FRAG_GRENADE;
    ASSERT_TRUE(Deliver(unlock));
    EXPECT_EQ(SentMessages().size(), 1u) << "consumables stay on the client";
    EXPECT_TRUE(KX_Digipad_Menu::GetNewItems());
    EXPECT_EQ(std::u16string(m_pxPlayer->GetHUD()->GetMessage(1)->m_awszText), u"New item");
    KX_Digipad_Menu::SetNewUpgrade(false);
    KX_Digipad_Menu::SetNewItems(false);
    KX_Menus::RequestMenuGroups(0);
}

TEST_F(PlayerMessages, GivenUpgradesAreAnnouncedOnlyTheFirstTime) {
    KX_Msg_GiveItems give;
    give.m_uItem = KX_Player_Dazidi::INV_BEAM_RIFLE;
    give.m_uCount = 1;
    ASSERT_TRUE(Deliver(give));
    // The second gift is handled but adds nothing: the stock stays at 1 instead of going to 2, and
    // the HUD keeps its single line.
    ASSERT_TRUE(Deliver(give));
    EXPECT_EQ(m_pxPlayer->GetInventory()->GetNumInInventory(KX_Player_Dazidi::INV_BEAM_RIFLE), 1u);
    EXPECT_EQ(m_pxPlayer->GetHUD()->GetNumMessages(), 1u);
}

// The two numbers are the first two words of the payload, sent raw so that a row can hold any id
// whatever the message type.
struct BadIdCase {
    const char* name;
    uint16_t id;
    uint32_t first;
    uint32_t second;
};

// Each message is tried with an id a little past its table and with one that has the top bit set.
// Read as a signed number the latter is negative, so a signed comparison against the upper bound
// alone would let it through.
const BadIdCase kBadIdCases[] = {
    {"GiveItemPastTheInventory", KX_Msg_GiveItems::kMessageID, 40, 1},
    {"GiveItemFarPastTheInventory", KX_Msg_GiveItems::kMessageID, 0xFFFFFFFFu, 1},
    {"UnlockItemPastTheInventory", KX_Msg_ManufactureUnlock::kMessageID, 40, 1},
    {"UnlockItemFarPastTheInventory", KX_Msg_ManufactureUnlock::kMessageID, 0x80000000u, 1},
    {"HintPastTheTable", KX_Msg_ShowHint::kMessageID, 108, 0},
    {"HintFarPastTheTable", KX_Msg_ShowHint::kMessageID, 0xFFFFFFFFu, 0},
};

class PlayerBadIds : public PlayerTest, public ::testing::WithParamInterface<BadIdCase> {};

TEST_P(PlayerBadIds, AreHandledWithoutEffect) {
    const BadIdCase& row = GetParam();
    // Capacity is raised as in the unlock test, where a grant goes through, so the id is the only
    // thing wrong here.
    m_pxPlayer->GetInventory()->SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);
    // The whole of both tables is copied, not one entry, because a bad id that was masked or
    // wrapped would change some other item.
    uint32_t countsBefore[KX_Player_Dazidi::INV_NUM_ITEMS];
    bool availableBefore[KX_Player_Dazidi::INV_NUM_ITEMS];
    for (uint32_t item = 0; item < KX_Player_Dazidi::INV_NUM_ITEMS; ++item) {
        countsBefore[item] = m_pxPlayer->GetInventory()->m_auItemCounts[item];
        availableBefore[item] = m_pxPlayer->GetInventory()->m_abAvailableForManufacture[item];
    }
    // The words go out with the high byte first, as the messages are encoded. An id of 40 becomes
    // 00 00 00 28 in hex.
    const std::vector<uint8_t> bytes = {
        static_cast<uint8_t>(row.first >> 24),  static_cast<uint8_t>(row.first >> 16),
        static_cast<uint8_t>(row.first >> 8),   static_cast<uint8_t>(row.first),
        static_cast<uint8_t>(row.second >> 24), static_cast<uint8_t>(row.second >> 16),
        static_cast<uint8_t>(row.second >> 8),  static_cast<uint8_t>(row.second)};

    EXPECT_TRUE(DeliverBytes(row.id, bytes));

    const KX_Player_Dazidi& after = *m_pxPlayer->GetInventory();
    for (uint32_t item = 0; item < KX_Player_Dazidi::INV_NUM_ITEMS; ++item) {
        EXPECT_EQ(after.m_auItemCounts[item], countsBefore[item]) << item;
        EXPECT_EQ(after.m_abAvailableForManufacture[item], availableBefore[item]) << item;
    }
    EXPECT_EQ(m_pxPlayer->GetHUD()->GetNumMessages(), 0u);
    EXPECT_TRUE(SentMessages().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerBadIds, ::testing::ValuesIn(kBadIdCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Payloads cut short ---------------------------------------------------------------------------------

struct ShortCase {
    const char* name;
    uint16_t id;
    // A function rather than the bytes themselves, so that encoding waits until the test runs. The
    // table is built before any test starts.
    std::function<std::vector<uint8_t>()> payload;
    // True once the whole payload has had its effect.
    std::function<bool(const Player&)> applied;
};

// The payload is captured by copy, so the returned function stays usable after the temporary it
// was made from is gone.
template <class Payload>
std::function<std::vector<uint8_t>()> Bytes(Payload payload) {
    return [payload] { return Encode(payload); };
}

// For payloads whose one value is called m_xValue. The parameter takes its type from that member,
// so 4242 and 150.0f each convert to what the message holds; for the same reason the compiler
// cannot deduce the payload type, and callers have to name it.
template <class Payload>
Payload WithValue(decltype(Payload::m_xValue) value) {
    Payload payload;
    payload.m_xValue = value;
    return payload;
}

// The bytes a payload's read needs: cutting one of them must leave the player as it was.
const ShortCase kShortCases[] = {
    {"ActorUpdate", 0x8043, Bytes(Update({1.0f, 0.0f, 1.0f}, 100.0f)),
     [](const Player& p) { return p.TestPlayerFlag(Player::kFlagPlaced); }},
    {"ShowHint", 0x801D, Bytes(WithValue<KX_Msg_ShowHint>(5)),
     [](const Player& p) { return p.GetHUD()->IsHintShown(5); }},
    {"MaxHealth", 0x802D, Bytes(WithValue<KX_Msg_MaxHealth>(150.0f)),
     [](const Player& p) { return p.GetMaxHealth() == 150.0f; }},
    {"Turret", 0x8040, Bytes(WithValue<KX_Msg_PlayerTurret>(4242)),
     [](const Player& p) { return p.m_uTurretGUID == 4242; }},
    {"KillMoveChosen", 0x805E, Bytes(WithValue<KX_Msg_KillMoveChosen>(4243)),
     [](const Player& p) { return p.m_uMeleeTargetGUID == 4243; }},
    {"Timer", 0x8073, Bytes(WithValue<KX_Msg_PlayerTimer>(9.0f)),
     [](const Player& p) { return p.GetHUD()->IsTimerShown(); }},
    {"RideParent", 0x803C, Bytes([] { KX_Msg_RideParent r; r.m_uParentGuid = 77; return r; }()),
     [](const Player& p) { return p.m_uParentDynamicsGUID == 77; }},
    {"RespawnOffer", 0x8083, Bytes([] { KX_Msg_RespawnAnswer o; o.m_fSecondsUntilWave = 3.0f; o.m_uCode = 2; return o; }()),
     [](const Player& p) { return p.m_uRespawnMode == 2; }},
    {"GiveItems", 0x8032, Bytes([] { KX_Msg_GiveItems g; g.m_uItem = 6; g.m_uCount = 2; return g; }()),
     [](const Player& p) { return p.GetInventory()->GetNumInInventory(6) == 2; }},
    {"HitDirection", 0x8042, Bytes([] { KX_Msg_HitDirection h; h.m_usDirection = 0x0010; return h; }()),
     [](const Player& p) { return p.GetHUD()->GetNumHitDirections() == 1; }},
    {"FallingDamage", 0x8002, Bytes([] { KX_Msg_FallingDamage f; f.m_fDuration = 1.0f; return f; }()),
     [](const Player& p) { return p.GetCamera()->GetNumActiveShakes() == 1; }},
    {"WatchVehicle", 0x8096, Bytes([] { KX_Msg_WatchVehicle w; w.m_uGuid = 5; return w; }()),
     [](const Player& p) { return p.GetCamera()->GetMode() == KX_GameCamera::MODE_FOLLOW_ENTITY; }},
    {"DecoyMode", 0x808F, Bytes([] { KX_Msg_DummyTolvo_Mode m; m.m_uMode = 0; return m; }()),
     [](const Player& p) { return p.GetPlayerState() == KX_PLAYER_STATE_HOLO_DECOY; }},
    {"BeginRespawn", 0x8082, Bytes([] { KX_Msg_BeginRespawn b; b.m_xFocus = Tavik_Vector_3(1, 2, 3); return b; }()),
     [](const Player& p) { return p.GetCamera()->GetMode() == KX_GameCamera::MODE_RESPAWN; }},
    {"Respawn", 0x804D, Bytes([] { KX_Msg_Actor_Respawn r; r.m_fHealth = 50.0f; return r; }()),
     [](const Player& p) { return p.TestPlayerFlag(Player::kFlagPlaced); }},
    {"RemoveHint", 0x8027, Bytes([] { KX_Msg_RemoveHint r; r.m_uHint = 7; return r; }()),
     // Taken down without force: the listed hint starts fading.
     [](const Player& p) { return !p.GetHUD()->IsHintShown(7) || p.GetHUD()->GetShownHint(0).m_bFading; }},
};

// How many bytes each read needs (the rest of a stated size is padding the client never reads).
uint32_t BytesNeeded(uint16_t id, uint32_t size) {
    // For most ids the whole encoded size is needed. 0x808F needs only its first four bytes, so
    // cutting the last byte of its full size would take away nothing that is read, and the
    // shortened payload would rightly have its effect.
    switch (id) {
        case 0x808F:
            return 4;
        default:
            return size;
    }
}

class PlayerShortPayloads : public PlayerTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(PlayerShortPayloads, HaveNoEffectWhileTheWholeOneDoes) {
    const ShortCase& row = GetParam();
    // A living player with hints on, past the HUD's first frame, so that hints may show.
    m_pxPlayer->SetHealth(100.0f);
    m_pxProfile->m_iHintsShown = 1;
    m_pxPlayer->GetHUD()->Update();
    // Shown for each row, though only the one that removes a hint looks at it. Without a hint on
    // screen that row's sign would be true from the start.
    ASSERT_TRUE(m_pxPlayer->GetHUD()->ShowHintMessage(7));
    std::vector<uint8_t> bytes = row.payload();
    // Ends one byte before the last one needed: a message that needs four bytes is sent with
    // three. That is the longest payload that still has to be refused.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + BytesNeeded(row.id, static_cast<uint32_t>(bytes.size())) - 1);

    // The short and empty payloads come first, since the effect of the whole one would hide
    // theirs. Both are reported as handled although they do nothing.
    EXPECT_TRUE(DeliverBytes(row.id, cut, 1.0f));
    EXPECT_FALSE(row.applied(*m_pxPlayer)) << "a short payload is handled without effect";
    EXPECT_TRUE(DeliverBytes(row.id, {}, 1.0f));
    EXPECT_FALSE(row.applied(*m_pxPlayer)) << "nor does no payload at all";

    // The time is later than that of the short ones, so the whole actor update cannot be taken for
    // a stale one. This half also proves that the row's sign can come true at all, without which
    // the checks above would mean nothing.
    EXPECT_TRUE(DeliverBytes(row.id, bytes, 2.0f));
    EXPECT_TRUE(row.applied(*m_pxPlayer));
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerShortPayloads, ::testing::ValuesIn(kShortCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace KX_ClientActor_Player_Messages_test_scope
}  // namespace

// The local player's core: creation with its parts and its GUID in every registry, the reset, the
// teleport, the per-frame steps the update itself owns, the floor test and the list over all players.
#include "game/player/KX_ClientActor_Player.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "game/actors/KX_Animation_Posable.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_ClientEntity_PhysicalObject.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/input/Tavik_Cursor.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "game/actors/KX_ClientActor_Sounds_Tolvo.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/entities/KX_ClientEntity_UsableObject.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Lookspring.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "game/weapons/KX_WeaponID.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace {
namespace KX_ClientActor_Player_test_scope {

using Player = KX_ClientActor_Player;

constexpr float kStep = 0.1f;

// A player with a dynamics object the test hands it: the game makes none for the client player.
class BodyPlayer : public KX_ClientActor_Player {
public:
    // Built directly with new in the floor test, not through Player::Create, since Create would
    // return the plain class without GiveBody.
    explicit BodyPlayer(uint32_t localIndex) : KX_ClientActor_Player(localIndex, 0) {}
    // Stores the pointer as it is. The body comes from the dynamics system, so a player holding
    // one has to be deleted before that system is shut down.
    void GiveBody(Tavik_Dynamic_Object* body) { m_pxClientBody = body; }
};

// Fixture for the tests that need a live player. It starts the entity world, selects game type 0
// and fixes the game step, so that creation and every countdown give the same result on each run.
// Derived fixtures call its SetUp first and its TearDown last.
class PlayerCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        // The game type is read while a player is created: with type 1 the same call makes a dead
        // spectator. It therefore has to be set before any MakePlayer.
        KX_Settings::s_eGameType = 0;
        // The step is a static shared by the whole test program, so the former value is kept here
        // and put back in TearDown.
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = kStep;
    }
    void TearDown() override {
        // The players go first, while the entity world is still up: deleting a player also takes
        // it out of the entity lists.
        Player::DeleteAll();
        actor_world::StopEntityWorld();
        Tavik_Timers::s_fGameTime = m_fSavedStep;
    }

    // Uses EXPECT because the ASSERT macros return without a value and can't stand in a function
    // that returns a pointer. On failure the null pointer reaches the caller, so each test asserts
    // on it again before using the player.
    static Player* MakePlayer(uint32_t index = 0) {
        Player* const player = Player::Create(index, Tavik_GetHashID("tolvo_skirmer"));
        EXPECT_NE(player, nullptr);
        return player;
    }

    float m_fSavedStep = 0.0f;
};

// ---- Creation and the registries --------------------------------------------------------------------------

TEST_F(PlayerCoreTest, CreateMakesAResetPlayerWithItsParts) {
    Player* const player = MakePlayer();
    ASSERT_NE(player, nullptr);
    const uint32_t guid = player->GetGuid();
    // 999 is the value the reset leaves in the GUID fields that name nobody, so a real player must
    // not carry it.
    EXPECT_NE(guid, 999u);
    EXPECT_EQ(player->GetClassification(), 0x8004);
    EXPECT_EQ(player->GetPlayerState(), KX_PLAYER_STATE_NORMAL);

    ASSERT_NE(player->GetCamera(), nullptr);
    EXPECT_EQ(player->GetCamera()->GetMode(), KX_GameCamera::MODE_AIM);
    EXPECT_EQ(player->GetCamera()->GetTargetGUID(), guid);
    EXPECT_FLOAT_EQ(player->GetCamera()->GetZoom(), 1.0f);
    // Offsets are in the world's sense of direction: y grows downwards, as in the floor test,
    // where a body in the air has a negative height. The first person offset of -1.75 is thus
    // above the player's origin.
    EXPECT_FLOAT_EQ(player->GetCamera()->GetThirdPersonCameraOffset().z, -5.25f);
    EXPECT_FLOAT_EQ(player->GetCamera()->GetFirstPersonCameraOffset().y, -1.75f);
    EXPECT_NE(player->GetHUD(), nullptr);
    ASSERT_NE(player->GetInventory(), nullptr);
    EXPECT_EQ(player->GetInventory()->GetOwnerGuid(), guid);
    EXPECT_NE(player->GetLookspring(), nullptr);
    ASSERT_NE(player->GetMovementSystem(), nullptr);
    EXPECT_FALSE(player->GetMovementSystem()->IsMoveInProgress());

    ASSERT_NE(player->GetWeapon(), nullptr);
    EXPECT_EQ(player->GetWeapon()->GetType(), Player::kRifleWeaponId);
    // Only the carried bit is looked at here. The reset test further down compares the whole word,
    // so a stray extra bit shows up there.
    for (uint32_t chip = 0; chip < KX_BIOCHIP_COUNT; ++chip) {
        EXPECT_NE(player->m_axBiochips[chip].m_uWord & Player::kChipCarried, 0u) << "chip " << chip;
        EXPECT_EQ(player->m_axBiochips[chip].m_fDisabledTime, 0.0f) << "chip " << chip;
    }
    EXPECT_EQ(player->m_uPlayerFlags, Player::kInitialFlags) << "the reset clears the camera placed bit";
    EXPECT_EQ(player->m_uHoloDecoyMode, Player::kDecoyModeNone);
    EXPECT_EQ(player->GetAllowedControlsFlags(), 0xFFFFFu);
    EXPECT_FALSE(player->IsInvisible()) << "the reset shows the player";

    // Footsteps reach full volume at a run, not at 1 m/s; running and quiet start clear.
    const auto* const sounds = dynamic_cast<const KX_ClientActor_Sounds_Tolvo*>(player->GetSounds());
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->GetSlotCount(), 10u);
    EXPECT_FLOAT_EQ(sounds->GetReferenceSpeed(), 5.0f);
    // Masks out the two bits of interest, so that other movement bits may have any value.
    EXPECT_EQ(sounds->GetMovementFlags() &
                  (KX_ClientActor_Sounds_Tolvo::kMovementRunning | KX_ClientActor_Sounds_Tolvo::kMovementQuiet),
              0u);
}

TEST_F(PlayerCoreTest, ThePlayerIsFoundUnderItsGUIDInEveryRegistryAndLeavesThemAll) {
    // The bases file the object before its player part hands it the player GUID; a registry that kept
    // the old key would neither find the player nor drop it when it is deleted.
    Player* const first = MakePlayer(0);
    Player* const second = MakePlayer(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const uint32_t guid = first->GetGuid();
    EXPECT_NE(second->GetGuid(), guid);

    EXPECT_EQ(Player::GetPlayerByGUID(guid), first);
    // The lookup is by local player index, which is a different number from the GUID and from the
    // position in the list.
    EXPECT_EQ(Player::GetPlayerByIndex(1), second);
    EXPECT_EQ(Tavik_Entity_Client::s_xList.FindObject(guid), first);
    EXPECT_EQ(Tavik_Entity_Renderable::s_xList.FindObject(guid), first);
    EXPECT_EQ(Tavik_ClientEntity_PhysicalObject::s_xList.FindObject(guid), first);
    EXPECT_EQ(KX_ClientEntity_HittableObject::s_xList.FindObject(guid), first);
    EXPECT_EQ(KX_ClientEntity_PhysicalObject::s_xList.FindObject(guid), first);
    EXPECT_EQ(KX_ClientEntity_UsableObject::s_xList.FindObject(guid), first);
    EXPECT_EQ(KX_ClientEntity_Actor::s_xList.FindObject(guid), first);
    EXPECT_EQ(KX_ClientActor_Human::s_xList.FindObject(guid), first);
    EXPECT_EQ(Tavik_Entity_Player::s_xList.FindObject(guid), first);
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.FindObject(guid), first);

    // Deleted by hand to see it leave the registries. The second player stays for TearDown to
    // delete.
    delete first;
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.FindObject(guid), nullptr);
    EXPECT_EQ(Player::GetPlayerByGUID(guid), nullptr);
    EXPECT_EQ(KX_ClientEntity_Actor::s_xList.FindObject(guid), nullptr);
    EXPECT_EQ(KX_ClientEntity_HittableObject::s_xList.FindObject(guid), nullptr);
    EXPECT_EQ(Player::GetNumPlayers(), 1u);
    // The list closes up when an entry leaves: the second player, made with index 1, is now at
    // position 0. Position in the list and player index must not be mixed up.
    EXPECT_EQ(Player::GetListEntry(0), second);
    // A count is needed besides the lookups. An entry left behind under an older key would not be
    // found under this GUID, but it would make the count 2.
    EXPECT_EQ(KX_ClientEntity_Actor::s_xList.GetEntryCount(), 1);
    EXPECT_EQ(KX_ClientEntity_HittableObject::s_xList.GetEntryCount(), 1);
}

TEST_F(PlayerCoreTest, CreateRefusesAnIndexOutOfRangeOrTaken) {
    // Valid indices run from 0 to kMaxLocalPlayers - 1, so this is the first one past the end.
    // Create is called directly because MakePlayer reports a null result as a failure.
    EXPECT_EQ(Player::Create(Player::kMaxLocalPlayers, 0), nullptr);
    ASSERT_NE(MakePlayer(2), nullptr);
    EXPECT_EQ(Player::Create(2, 0), nullptr);
    // The refused call must leave the first holder of index 2 registered and add nothing of its
    // own.
    EXPECT_EQ(Player::GetNumPlayers(), 1u);
}

TEST_F(PlayerCoreTest, AMultiplayerPlayerStartsDeadAndOutOfPlayWatchingAsSpectator) {
    KX_Settings::s_eGameType = 1;
    Player* const player = MakePlayer();
    // Put back before the first assertion, so an early return can't skip it. What is checked below
    // was therefore settled during creation and not by a later look at the game type.
    KX_Settings::s_eGameType = 0;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetPlayerState(), KX_PLAYER_STATE_DEAD);
    EXPECT_TRUE(player->IsActorDead()) << "out of play";
    EXPECT_TRUE(player->IsInvisible());
    EXPECT_EQ(player->GetHealth(), 0.0f);
    EXPECT_EQ(player->GetMaxHealth(), Player::kMultiplayerMaxHealth);
    EXPECT_EQ(player->GetCamera()->GetMode(), KX_GameCamera::MODE_SPECTATOR);
    EXPECT_FLOAT_EQ(player->GetCamera()->GetFirstPersonCameraOffset().z, -1.5f);
}

// ---- Reset ---------------------------------------------------------------------------------------------------

TEST_F(PlayerCoreTest, ResetClearsItsFlagsSetsTheStartingOnesAndKeepsTheRest) {
    Player* const player = MakePlayer();
    ASSERT_NE(player, nullptr);
    struct Row {
        const char* name;
        uint32_t before;
        uint32_t after;
    };
    // Kept through a reset: 0x04 mine launched, 0x10 look key, 0x20 000000 hug by crouch button, 0x40 000000
    // micro mines placed, 0x02 000000 and 0x08 000000 (no meaning here), 0x1 and 0x2.
    const Row rows[] = {
        {"all set", 0xFFFFFFFFu, 0x6A80453Fu},
        {"none set", 0x00000000u, 0x00004420u},
        {"only cleared bits", 0x957FBAC0u, 0x00004420u},
    };
    // The three rows together pin the rule after = (before & 0x6A80011F) | 0x4420. All bits set
    // gives 0x6A80011F | 0x4420 = 0x6A80453F. The last row holds exactly the complement of that
    // value, so nothing of it survives and only the starting bits 0x4420 remain.
    for (const Row& row : rows) {
        player->m_uPlayerFlags = row.before;
        player->Reset();
        EXPECT_EQ(player->m_uPlayerFlags, row.after) << row.name;
    }
}

TEST_F(PlayerCoreTest, ResetReturnsThePlayerToItsStartingCondition) {
    Player* const player = MakePlayer();
    ASSERT_NE(player, nullptr);
    // From here to the reset the player is moved away from its starting condition, one field after
    // another, so that the checks below can't pass just because a field was never touched. Weapon
    // 8 is not the rifle, which makes the reset swap the weapon as well.
    player->SetupWeapon(8);
    // Taken by reference, so the loop changes the player's own records and not copies.
    for (Player::BiochipRecord& chip : player->m_axBiochips) {
        chip.m_uWord = 0;
        chip.m_fDisabledTime = 7.5f;
    }
    player->GetCamera()->SetMode(KX_GameCamera::MODE_FIRST_PERSON);
    player->GetCamera()->SetZoom(3.0f);
    player->GetCamera()->StartShake(1.0f, 2.0f, 3.0f, 999, 10.0f);
    player->m_fMaxHealth = 125.0f;
    player->m_fReportedHealth = 40.0f;
    player->m_uHoloDecoyMode = 0;
    player->m_fHoloDecoyTimeLeft = 3.0f;
    player->m_fHoloDecoyCooldown = 20.0f;
    player->m_fHealthPackCooldown = 4.0f;
    player->m_uKillMoveTargetGUID = 1234;
    player->m_uMeleeTargetGUID = 1235;
    player->m_uTurretGUID = 1236;
    player->m_uAllowedControls = 0x3;
    player->m_ucSniperZoomIndex = 4;
    player->m_fThrowSpeed = 10.0f;
    player->m_uSelectedGrenadeType = 0x8003;
    player->m_uFrameParity = 0;
    player->m_fRenderAlpha = 0.3f;
    player->m_uRespawnMode = 2;
    player->m_uSpectatedPlayerGUID = 1001;
    player->m_uParentDynamicsGUID = 77;
    player->m_ucParentInsertPending = 1;
    player->m_xAimNormal = Tavik_Vector_3(1.0f, 0.0f, 0.0f);
    player->m_fWeakPointLockTime = 2.0f;
    player->m_uWeakPointTargetGUID = 1237;
    // Set through the flag setters, so that the dead and hidden conditions are really present and
    // the reset has to undo both.
    player->SetActorFlag(KX_ClientEntity_Actor::kFlagDead, true);
    player->SetInvisibleFlag(true);

    player->Reset();

    ASSERT_NE(player->GetWeapon(), nullptr);
    EXPECT_EQ(player->GetWeapon()->GetType(), Player::kRifleWeaponId) << "the rifle is back in hand";
    for (uint32_t chip = 0; chip < KX_BIOCHIP_COUNT; ++chip) {
        // The word was zeroed above, so equality shows two things: the reset gives the chip back,
        // and it sets no other bit along with it.
        EXPECT_EQ(player->m_axBiochips[chip].m_uWord, Player::kChipCarried) << "chip " << chip;
        EXPECT_EQ(player->m_axBiochips[chip].m_fDisabledTime, 0.0f) << "chip " << chip;
    }
    EXPECT_EQ(player->GetCamera()->GetMode(), KX_GameCamera::MODE_AIM);
    EXPECT_FLOAT_EQ(player->GetCamera()->GetZoom(), 1.0f);
    EXPECT_EQ(player->GetCamera()->GetNumActiveShakes(), 0u);
    // Compared exactly, without a tolerance: these floats are assigned by the reset and not
    // calculated, so no rounding comes into it.
    EXPECT_EQ(player->m_fMaxHealth, Player::kInitialMaxHealth);
    EXPECT_EQ(player->m_fReportedHealth, 0.0f);
    EXPECT_EQ(player->m_uHoloDecoyMode, Player::kDecoyModeNone);
    // The time left goes back to its full 45 seconds although no decoy mode is selected, while the
    // cooldown goes to zero. The two timers start from opposite ends.
    EXPECT_EQ(player->m_fHoloDecoyTimeLeft, 45.0f);
    EXPECT_EQ(player->m_fHoloDecoyCooldown, 0.0f);
    EXPECT_EQ(player->m_fHealthPackCooldown, 0.0f);
    EXPECT_EQ(player->m_uKillMoveTargetGUID, 999u);
    EXPECT_EQ(player->m_uMeleeTargetGUID, 999u);
    EXPECT_EQ(player->m_uTurretGUID, 999u);
    EXPECT_EQ(player->m_uAllowedControls, 0xFFFFFu);
    EXPECT_EQ(player->m_ucSniperZoomIndex, 1);
    EXPECT_EQ(player->m_fThrowSpeed, 15.0f);
    EXPECT_EQ(player->m_uSelectedGrenadeType, 0x8002u);
    // The parity starts at 1 and not at 0; the update test below relies on that when it expects 0
    // after the first update.
    EXPECT_EQ(player->m_uFrameParity, 1u);
    EXPECT_EQ(player->m_fRenderAlpha, 1.0f);
    EXPECT_EQ(player->m_uRespawnMode, 0u);
    EXPECT_EQ(player->m_uSpectatedPlayerGUID, 999u);
    EXPECT_EQ(player->m_uParentDynamicsGUID, 999u);
    EXPECT_EQ(player->m_ucParentInsertPending, 0);
    EXPECT_EQ(player->m_xAimNormal.y, 1.0f);
    EXPECT_EQ(player->m_fWeakPointLockTime, 0.0f);
    EXPECT_EQ(player->m_uWeakPointTargetGUID, 999u);
    EXPECT_FALSE(player->IsActorDead());
    EXPECT_FALSE(player->IsInvisible());
}

TEST_F(PlayerCoreTest, ResetAllPlayersResetsEveryLocalPlayer) {
    Player* const first = MakePlayer(0);
    // Index 3 leaves a gap at 1 and 2, so the reset of all players has to cope with free slots
    // instead of stopping at the first one.
    Player* const second = MakePlayer(3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->m_fHealthPackCooldown = 5.0f;
    second->m_fHealthPackCooldown = 6.0f;
    Player::ResetAllPlayers();
    EXPECT_EQ(first->m_fHealthPackCooldown, 0.0f);
    EXPECT_EQ(second->m_fHealthPackCooldown, 0.0f);
    // The reset works on the players in place: each keeps its slot, and a free slot stays free.
    EXPECT_EQ(Player::GetPlayerByIndex(3), second);
    EXPECT_EQ(Player::GetPlayerByIndex(1), nullptr);
}

// ---- Teleport -------------------------------------------------------------------------------------------------

TEST_F(PlayerCoreTest, TeleportPlacesThePlayerAndSettlesTheCameraOnItsFacing) {
    Player* const player = MakePlayer();
    ASSERT_NE(player, nullptr);
    // Speed, selected object and pending use request all belong to the place the player is
    // leaving. If they lived on, he would walk on or use something at the new place.
    player->m_fForwardSpeed = 4.0f;
    player->m_uSelectedUsableGUID = 1500;
    player->SetPlayerFlag(Player::kFlagUseRequested, true);
    // Facing along +x: a quarter turn about the vertical axis.
    Tavik_Matrix_3x3 facing;
    // The columns are the player's axes in world space, with column 2 as the facing direction.
    // Column 0 has to become -z for the three to stay a proper rotation; a mere swap of x and z
    // would mirror the matrix, and no quaternion could represent it.
    facing.SetColumn(0, Tavik_Vector_3(0.0f, 0.0f, -1.0f));
    facing.SetColumn(1, Tavik_Vector_3(0.0f, 1.0f, 0.0f));
    facing.SetColumn(2, Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    const Tavik_Vector_3 place(4.0f, -1.0f, 9.0f);

    player->TeleportTo(place, facing);

    EXPECT_EQ(player->GetCurrentPosition().x, 4.0f);
    EXPECT_EQ(player->GetCurrentPosition().z, 9.0f);
    EXPECT_EQ(player->m_xPlayerOrientation.GetColumn(2).x, 1.0f);
    EXPECT_EQ(player->m_fForwardSpeed, 0.0f);
    EXPECT_EQ(player->m_uSelectedUsableGUID, 999u);
    // This bit is clear after the reset that ends creation, so finding it set shows that the
    // teleport set it.
    EXPECT_TRUE(player->TestPlayerFlag(Player::kFlagCameraPlaced));
    EXPECT_TRUE(player->TestPlayerFlag(Player::kFlagSendReliably));
    EXPECT_FALSE(player->TestPlayerFlag(Player::kFlagUseRequested));
    // The camera keeps its goal as a quaternion, so it is turned back into a matrix to read the
    // facing column. The way there and back costs some rounding, hence the tolerance.
    const Tavik_Matrix_3x3 cameraFacing = player->GetCamera()->GetDesiredQuaternion().ToMatrix();
    EXPECT_NEAR(cameraFacing.GetColumn(2).x, 1.0f, 1.0e-5f) << "the camera looks the way the player faces";
}

// ---- The update's own steps -------------------------------------------------------------------------------------

TEST_F(PlayerCoreTest, UpdateTogglesTheFrameParityAndLeavesTheInsideUpdateFlagClear) {
    Player* const player = MakePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->m_uFrameParity, 1u);
    // Two updates take the parity from 1 to 0 and back to 1. A single one could not tell a toggle
    // from a plain clearing.
    player->Update();
    EXPECT_EQ(player->m_uFrameParity, 0u);
    player->Update();
    EXPECT_EQ(player->m_uFrameParity, 1u);
    // The flag marks the time spent within Update, so it has to be cleared again before the call
    // returns.
    EXPECT_FALSE(player->TestPlayerFlag(Player::kFlagInsideUpdate));
}

TEST_F(PlayerCoreTest, UpdateCountsTheChipAndHealthPackTimersDownToZero) {
    Player* const player = MakePlayer();
    ASSERT_NE(player, nullptr);
    struct Row {
        const char* name;
        float before;
        float after;
    };
    // With a step of 0.1, 5.0 becomes 4.9, while 0.05 would become -0.05 and has to stop at 0. A
    // timer already at 0 stays there.
    const Row rows[] = {
        {"running", 5.0f, 4.9f},
        {"ending this frame", 0.05f, 0.0f},
        {"not running", 0.0f, 0.0f},
    };
    for (const Row& row : rows) {
        // Both timers get the same start in each row, so one expected value serves for both and no
        // row depends on the one before.
        player->m_fHealthPackCooldown = row.before;
        player->m_axBiochips[KX_BIOCHIP_DODEZA].m_fDisabledTime = row.before;
        player->Update();
        EXPECT_NEAR(player->m_fHealthPackCooldown, row.after, 1.0e-5f) << row.name;
        EXPECT_NEAR(player->m_axBiochips[KX_BIOCHIP_DODEZA].m_fDisabledTime, row.after, 1.0e-5f) << row.name;
    }
    // A cooldown below zero is left alone rather than raised.
    player->m_fHealthPackCooldown = -1.0f;
    // Called on its own, so that only this timer's rule is at work. Taking the larger of zero and
    // the reduced value would turn -1 into 0 here; the timer must only be touched while it is
    // above zero.
    player->UpdateHealthPackTimer();
    EXPECT_EQ(player->m_fHealthPackCooldown, -1.0f);
}

TEST_F(PlayerCoreTest, TheUpdateLeavesPlantingAndSnipingOnlyWhenTheRifleIsGoneOrPutAway) {
    Player* const player = MakePlayer();
    ASSERT_NE(player, nullptr);
    struct Row {
        const char* name;
        KX_PLAYER_STATE state;
        uint32_t weapon;
        uint32_t weaponState;
        KX_PLAYER_STATE after;
    };
    // Weapon 3 is the rifle, 8 another weapon. Planting ends when the weapon in hand is not the
    // rifle. Sniping ends as soon as the rifle begins to be put away, not only once it is stowed.
    const Row rows[] = {
        {"planting without the rifle", KX_PLAYER_STATE_PLANTING_DODEZA, 8, KX_Weapon::STATE_IDLE,
         KX_PLAYER_STATE_NORMAL},
        {"planting with the rifle", KX_PLAYER_STATE_PLANTING_DODEZA, 3, KX_Weapon::STATE_IDLE,
         KX_PLAYER_STATE_PLANTING_DODEZA},
        {"sniping, rifle holstering", KX_PLAYER_STATE_SNIPING, 3, KX_Weapon::STATE_HOLSTERING, KX_PLAYER_STATE_NORMAL},
        {"sniping, rifle holstered", KX_PLAYER_STATE_SNIPING, 3, KX_Weapon::STATE_HOLSTERED, KX_PLAYER_STATE_NORMAL},
        {"sniping, rifle ready", KX_PLAYER_STATE_SNIPING, 3, KX_Weapon::STATE_IDLE, KX_PLAYER_STATE_SNIPING},
    };
    for (const Row& row : rows) {
        player->SetupWeapon(row.weapon);
        ASSERT_NE(player->GetWeapon(), nullptr) << row.name;
        // The weapon enters the row's state in this update (without a model a holstering weapon that was
        // already holstering would finish at once).
        player->GetWeapon()->SetState(KX_Weapon::STATE_IDLE);
        // The request is what the weapon takes up during the update. The cast is there because the
        // setter takes a signed number, while the row holds an unsigned one.
        player->GetWeapon()->SetRequestedState(static_cast<int32_t>(row.weaponState));
        // Written straight into the field after the weapon is set up, so the row's state is what
        // the update finds, whatever the set-up did to it.
        player->m_ePlayerState = row.state;
        player->Update();
        EXPECT_EQ(player->GetPlayerState(), row.after) << row.name;
    }
}

TEST_F(PlayerCoreTest, TheMainBarrelIsSelectedAgainUnlessAnUnderslungIsFittedOrAsked) {
    Player* const player = MakePlayer();
    ASSERT_NE(player, nullptr);
    // Cleared before every update in this test: finding it set afterwards can then only be the
    // work of the update.
    player->SetPlayerFlag(Player::kFlagMainBarrelSelected, false);
    player->Update();
    EXPECT_TRUE(player->TestPlayerFlag(Player::kFlagMainBarrelSelected)) << "the rifle with nothing fitted";

    player->SetupWeapon(8);
    player->SetPlayerFlag(Player::kFlagMainBarrelSelected, false);
    player->Update();
    EXPECT_TRUE(player->TestPlayerFlag(Player::kFlagMainBarrelSelected)) << "not the rifle";

    // What is fitted below the barrel counts, in both modes; a pending request only in the normal one.
    struct Row {
        const char* name;
        bool sniper;
        bool fitted;
        uint32_t requested;
        bool selected;
    };
    // 0 and kNoRequest are different things: 0 asks for the fitted weapon to be taken off,
    // kNoRequest asks for nothing. A request for removal therefore doesn't keep the underslung
    // selected, and the main barrel comes back.
    const Row rows[] = {
        {"shotgun fitted", false, true, KX_Weapon_Dodeza::kNoRequest, false},
        {"shotgun asked for", false, false, KX_WEAPON_SHOTGUN, false},
        {"removal asked for", false, false, 0, true},
        {"sniper mode with the shotgun fitted", true, true, KX_Weapon_Dodeza::kNoRequest, false},
        {"sniper mode with the shotgun asked for", true, false, KX_WEAPON_SHOTGUN, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows count on getting a rifle in its starting condition here. The first row fits a
        // shotgun, and the third expects nothing below the barrel, so a rifle carried over from
        // row to row would spoil the result.
        player->SetupWeapon(KX_WEAPON_DODEZA);
        auto* const rifle = dynamic_cast<KX_Weapon_Dodeza*>(player->GetWeapon());
        ASSERT_NE(rifle, nullptr);
        if (row.sniper) {
            rifle->SetMode(KX_Weapon_Dodeza::MODE_SNIPER);
        }
        if (row.fitted) {
            ASSERT_TRUE(rifle->AttachUnderslungWeapon(KX_WEAPON_SHOTGUN));
        }
        // Written after the attachment and in every row, so that the update reads the row's
        // request and not one left by an earlier step.
        rifle->SetRequestedUnderslung(row.requested);
        player->SetPlayerFlag(Player::kFlagMainBarrelSelected, false);
        player->Update();
        EXPECT_EQ(player->TestPlayerFlag(Player::kFlagMainBarrelSelected), row.selected);
    }
}

TEST_F(PlayerCoreTest, AnExpiredWeakPointLockForgetsItsTarget) {
    Player* const player = MakePlayer();
    ASSERT_NE(player, nullptr);
    // One and a half steps: the first update leaves 0.05, so the lock still holds. The second
    // would go to -0.05, which is cut to exactly 0, and the target and its index are dropped with
    // it.
    player->m_fWeakPointLockTime = 0.15f;
    player->m_uWeakPointTargetGUID = 1300;
    player->m_uWeakPointIndex = 2;
    player->Update();
    EXPECT_EQ(player->m_uWeakPointTargetGUID, 1300u) << "still locked";
    player->Update();
    EXPECT_EQ(player->m_uWeakPointTargetGUID, 999u);
    EXPECT_EQ(player->m_uWeakPointIndex, 0u);
    EXPECT_EQ(player->m_fWeakPointLockTime, 0.0f);
}

// ---- Drawing the body ------------------------------------------------------------------------------------------------

TEST_F(PlayerCoreTest, AnOpaquePlayerIsDrawnEarlyAndASeeThroughOneOnlyLate) {
    Player* const player = MakePlayer();
    ASSERT_NE(player, nullptr);
    Tavik_Animation* const body = player->GetPosableAnimation();
    ASSERT_NE(body, nullptr);
    // The body's alpha tells which pass drew it: each draw sets it, a skipped one leaves the marker.
    constexpr float kUntouched = 0.3f;
    struct Row {
        const char* name;
        float renderAlpha;
        KX_PLAYER_STATE state;
        bool hidden;
        float afterRender;
        float afterRenderLate;
    };
    // The marker 0.3 differs from every alpha the rows use, so a draw can't be taken for a skipped
    // one. The hologram is held back to the late pass by its state, even at full alpha. The opaque
    // row expects 1.0 after both passes, so the late pass sets the body's alpha there too.
    const Row rows[] = {
        {"opaque", 1.0f, KX_PLAYER_STATE_NORMAL, false, 1.0f, 1.0f},
        {"see-through", 0.5f, KX_PLAYER_STATE_NORMAL, false, kUntouched, 0.5f},
        {"the hologram", 1.0f, KX_PLAYER_STATE_HOLO_DECOY, false, kUntouched, 1.0f},
        {"hidden", 1.0f, KX_PLAYER_STATE_NORMAL, true, kUntouched, kUntouched},
    };
    for (const Row& row : rows) {
        player->m_fRenderAlpha = row.renderAlpha;
        player->m_ePlayerState = row.state;
        player->SetInvisibleFlag(row.hidden);
        body->SetAlpha(kUntouched, false);
        player->Render();
        EXPECT_FLOAT_EQ(body->GetAlpha(), row.afterRender) << row.name;
        // The marker is put back between the passes; otherwise the alpha left by the early one
        // would hide whether the late one drew anything.
        body->SetAlpha(kUntouched, false);
        player->RenderLate();
        EXPECT_FLOAT_EQ(body->GetAlpha(), row.afterRenderLate) << row.name;
    }
}

// ---- Drawing the player's own layer -----------------------------------------------------------------------------

TEST_F(PlayerCoreTest, TheDeathOverlayRunsDownOnlyWhileThePlayerIsDead) {
    Player* const dead = MakePlayer(0);
    Player* const alive = MakePlayer(1);
    ASSERT_NE(dead, nullptr);
    ASSERT_NE(alive, nullptr);
    // Only the health is changed, not the player state or the dead flag, so it is the health that
    // decides whose overlay runs.
    dead->SetHealth(0.0f);
    alive->SetHealth(50.0f);
    dead->m_fScreenOverlayTime = 1.0f;
    alive->m_fScreenOverlayTime = 1.0f;
    Player::RenderAllPlayers();
    EXPECT_NEAR(dead->m_fScreenOverlayTime, 0.9f, 1.0e-5f);
    // Exact equality: the living player's time must not be touched at all, not merely change
    // little.
    EXPECT_EQ(alive->m_fScreenOverlayTime, 1.0f);
}

TEST_F(PlayerCoreTest, TheDeathOverlayIsDrawnWithItsAlphaFadingOverItsLastSecond) {
    struct Row {
        const char* name;
        float time;
        uint32_t alpha;
    };
    // The alpha is 160 times the time left, with the time held between 0 and 1: 3.0 gives 160, 0.5
    // gives 80, 0.1 gives 16. The lower limit matters because the result is unsigned and a
    // negative time has no valid alpha.
    const Row rows[] = {
        {"long before its end", 3.0f, 160}, {"one second left", 1.0f, 160}, {"half a second", 0.5f, 80},
        {"a tenth", 0.1f, 16},          {"none", 0.0f, 0},               {"past its end", -1.0f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Player::DeathOverlayAlpha(row.time), row.alpha);
    }

    Player* const dead = MakePlayer(0);
    ASSERT_NE(dead, nullptr);
    dead->SetHealth(0.0f);
    dead->m_fScreenOverlayTime = 0.5f;
    // Static, so the observer can reach it without a capture: only a lambda that captures nothing
    // converts to a plain function pointer.
    static std::vector<uint32_t> colours;
    // A static keeps its contents when the test is repeated in the same process, so it has to be
    // emptied.
    colours.clear();
    Tavik_Overlay_Quad::s_pfnRenderObserver = [](const Tavik_Overlay_Quad& quad, bool) {
        colours.push_back(quad.m_uColour);
    };
    Player::RenderAllPlayers();
    // Taken away before the assertions, so that a failing one can't leave the observer in place
    // for the tests after it.
    Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
    ASSERT_FALSE(colours.empty());
    // The top byte is the alpha, 0x50 = 80. That is 160 x 0.5, so the overlay is drawn with the
    // time as it stood before this frame's step; after it the time would be 0.4 and the alpha 64.
    // The overlay is also expected to be the first quad of the frame.
    EXPECT_EQ(colours.front(), 0x50FFFFFFu) << "white at alpha round(160 x 0.5)";
}

TEST(RespawnCountdownText, FillsOnlyItsNumberAndPrintsEverythingElseAsItStands) {
    struct Row {
        const char* name;
        const char16_t* pattern;
        uint32_t seconds;
        std::u16string expected;
    };
    // The pattern is copied by hand and not given to a printf function, which would look for
    // arguments for the second row's sequences that nobody passed. The number has ten digits, as
    // many as 32 bits can need. The percent at the end must not make the copy step past the
    // terminator.
    const Row rows[] = {
        {"the countdown", u"Respawn in %d seconds", 3, u"Respawn in 3 seconds"},
        {"several digits", u"%d", 1234567890u, u"1234567890"},
        {"format sequences stay text", u"%s%n", 5, u"%s%n"},
        {"only the first number", u"%d of %d %x", 12, u"12 of %d %x"},
        {"no placeholder", u"Wait", 2, u"Wait"},
        {"a lone percent at the end", u"100%", 2, u"100%"},
        {"no text", nullptr, 2, u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Left uninitialised on purpose: the string built from it below reads up to the
        // terminator, so the function has to write one even for a null pattern.
        char16_t text[64];
        const uint32_t length = Player::FormatRespawnCountdown(row.pattern, row.seconds, text, 64);
        EXPECT_EQ(std::u16string(text), row.expected);
        // The length returned counts characters without the terminator.
        EXPECT_EQ(length, row.expected.size());
    }
    // A short buffer keeps its terminator.
    char16_t shortText[4];
    // The size given includes the terminator, so four places hold "Res" and its end. The result is
    // the 3 characters written, not the length the whole text would have had, unlike snprintf.
    EXPECT_EQ(Player::FormatRespawnCountdown(u"Respawn in %d", 9, shortText, 4), 3u);
    EXPECT_EQ(std::u16string(shortText), u"Res");
}

TEST_F(PlayerCoreTest, ADeadPlayersRespawnWaitCountsDownWhileItsTextIsShown) {
    Player* const dead = MakePlayer(0);
    ASSERT_NE(dead, nullptr);
    dead->SetHealth(0.0f);
    dead->m_uRespawnMode = 2;
    dead->m_fRespawnWait = 2.0f;
    Player::RenderAllPlayers();
    // One step of 0.1 comes off in the drawing call and not in Update, which this test never runs.
    EXPECT_NEAR(dead->m_fRespawnWait, 1.9f, 1.0e-5f);
    dead->SetHealth(10.0f);
    Player::RenderAllPlayers();
    EXPECT_NEAR(dead->m_fRespawnWait, 1.9f, 1.0e-5f) << "a living player's wait stands";
}

// The wait is the server's offer as it came: one too large for any count of seconds is still shown,
// held to the counter's range, and keeps counting down.
TEST_F(PlayerCoreTest, ARespawnWaitPastAnyCountOfSecondsIsShownHeld) {
    Player* const dead = MakePlayer(0);
    ASSERT_NE(dead, nullptr);
    dead->SetHealth(0.0f);
    dead->m_uRespawnMode = 2;
    // 4294967296 is 2 to the power 32, the first value a 32-bit count can't hold. Converting a
    // float outside the range of an unsigned integer is undefined in C++, so the wait has to be
    // limited before it becomes a number of seconds. Infinity needs the same care.
    for (const float wait : {1e20f, std::numeric_limits<float>::infinity(), 4294967296.0f}) {
        SCOPED_TRACE(wait);
        dead->m_fRespawnWait = wait;
        Player::RenderAllPlayers();
        // No exact drop can be asked for: floats of this size lie hundreds apart, so taking off
        // 0.1 changes nothing, and infinity stays infinity. What counts is that the stored wait
        // remains huge and is neither wrapped round nor reset.
        EXPECT_GT(dead->m_fRespawnWait, 4.0e9f);
    }
}

// ---- Split screen ------------------------------------------------------------------------------------------------

// Two local players of a multiplayer game, made as the game flow makes them: before their cameras' first
// update splits the screen. Both remotes lie idle with their pointers off the screen, and the round's
// objective is up, so the last player lends his camera the whole screen for it every frame. The frames run
// in the game's order: every player's input (his aim first), every player's update, every player's camera,
// then the drawing of all players.
class SplitScreenAim : public PlayerCoreTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        PlayerCoreTest::SetUp();
        m_uSavedPlayers = KX_Settings::s_uNumberOfLocalPlayers;
        // Set after the base fixture's SetUp, which selects type 0. In a multiplayer game the
        // players start as dead spectators, which is where the test's first frames begin.
        KX_Settings::s_eGameType = 1;
        KX_Settings::s_uNumberOfLocalPlayers = 2;
        // The settings' slot owns the profile and frees it when it is replaced.
        auto* const profile = new KX_PlayerProfile(0, false);
        // The test parameter picks the layout: true for side by side, false for stacked.
        profile->m_ucSplitScreenLayout = GetParam() ? 1 : 0;
        KX_Settings::SetPlayerProfile(profile, 0);
        KX_MP_Scoring::s_bDisplayingMPObjective = true;
        // The reticle's way home counts frames: each frame here is a game step long.
        m_fSavedFrameTime = Tavik_Timers::s_fFrameTime;
        Tavik_Timers::s_fFrameTime = kStep;
        Tavik_Camera::SetNumberOfCameras(2);
        for (uint32_t index = 0; index < 2; ++index) {
            Tavik_Camera::s_axCameraStorage[index].m_xViewingArea = Tavik_ViewingArea{};  // not split yet
            // The offscreen call names no cursor, so the one it is meant for is selected first.
            // The loop leaves cursor 1 selected, and TearDown goes back to 0.
            Tavik_Cursor::SetCursorIndex(index);
            Tavik_Cursor::s_axCursorPosInfo[index] = Tavik_Cursor_PosInfo();
            Tavik_Cursor::SetCursorOffscreen(true);
        }
    }
    void TearDown() override {
        // The players go before the cameras, cursors and profile they were made with are put back.
        // The base TearDown deletes all players once more and then finds none.
        Player::DeleteAll();
        for (uint32_t index = 0; index < 2; ++index) {
            Tavik_Camera::s_axCameraStorage[index].m_xViewingArea = Tavik_ViewingArea{};
            Tavik_Cursor::s_axCursorPosInfo[index] = Tavik_Cursor_PosInfo();
        }
        Tavik_Cursor::SetCursorIndex(0);
        Tavik_Camera::SetCurrentCamera(0);
        Tavik_Camera::SetNumberOfCameras(1);
        KX_MP_Scoring::s_bDisplayingMPObjective = false;
        Tavik_Timers::s_fFrameTime = m_fSavedFrameTime;
        // Replacing the profile with null also frees the one made in SetUp, so there is no delete
        // here.
        KX_Settings::SetPlayerProfile(nullptr, 0);
        KX_Settings::s_uNumberOfLocalPlayers = m_uSavedPlayers;
        KX_Settings::s_eGameType = 0;
        PlayerCoreTest::TearDown();
    }
    // Stacked: player 1 has the bottom half; side by side, the right half.
    Tavik_Vector_2 ViewCentre(uint32_t index) const {
        if (GetParam()) {
            // Screen coordinates run from 0 to 1 and each view is half the screen wide, so the
            // centres lie at x = 0.25 and x = 0.75. The stacked layout below does the same along
            // y.
            return Tavik_Vector_2(0.25f + 0.5f * static_cast<float>(index), 0.5f);
        }
        return Tavik_Vector_2(0.5f, 0.25f + 0.5f * static_cast<float>(index));
    }
    void ExpectReticlesAtTheirViewsCentres(Player* const (&players)[2]) const {
        for (uint32_t index = 0; index < 2; ++index) {
            SCOPED_TRACE(index == 0 ? "player 1" : "player 2");
            Tavik_Vector_2 aim;
            // With false the aim comes in coordinates of the whole screen, with true relative to
            // the player's own view, as the frame loop uses it.
            players[index]->GetAimPosition(aim, false);
            EXPECT_NEAR(aim.x, ViewCentre(index).x, 1.0e-5f);
            EXPECT_NEAR(aim.y, ViewCentre(index).y, 1.0e-5f);
        }
    }

    uint32_t m_uSavedPlayers = 1;
    float m_fSavedFrameTime = 0.0f;
};

TEST_P(SplitScreenAim, EachReticleStartsAndStaysAtTheCentreOfItsOwnView) {
    Player* const players[2] = {MakePlayer(0), MakePlayer(1)};
    ASSERT_NE(players[0], nullptr);
    ASSERT_NE(players[1], nullptr);
    {
        SCOPED_TRACE("made before the views");
        // Checked before any frame has run. The views are still unsplit here, so a centre taken
        // from the camera's area would be (0.5, 0.5), which is wrong for both players.
        ExpectReticlesAtTheirViewsCentres(players);
    }
    // Some frames of the respawn's spectator view (which puts the aim at the view's centre), then the play
    // view, in which the idle pointer would bring the reticle home to the centre it takes for the view's.
    for (int frame = 0; frame < 120; ++frame) {
        // Of the 120 frames of 0.1 seconds the first 30 are spent as spectators and the remaining
        // 90 in the play view, which is 9 seconds for the reticle to drift if its home were wrong.
        if (frame == 30) {
            for (Player* const player : players) {
                // Makes sure the first part really ran in the spectator view; had a player left it
                // earlier, those frames would have tested something else.
                ASSERT_EQ(player->GetCamera()->GetMode(), KX_GameCamera::MODE_SPECTATOR);
                player->GetCamera()->SetMode(KX_GameCamera::MODE_AIM);
            }
        }
        for (Player* const player : players) {
            player->HandleInput();
        }
        for (Player* const player : players) {
            player->Update();
        }
        for (Player* const player : players) {
            player->SetCamera();
        }
        Player::RenderAllPlayers();
        SCOPED_TRACE("frame " + std::to_string(frame));
        // Looked at in every frame and not only after the last, so a reticle that jumps away and
        // glides back is caught too.
        ExpectReticlesAtTheirViewsCentres(players);
        Tavik_Vector_2 relative;
        // Player 2 is the telling one, because his view doesn't begin at the screen's origin.
        // Stacked, his aim at y = 0.75 lies 0.25 into a view 0.5 high, which is 0.5 relative to
        // it.
        players[1]->GetAimPosition(relative, true);
        EXPECT_NEAR(relative.y, 0.5f, 1.0e-5f) << "the reticle is drawn in the middle of the view";
        // Stops at the first bad frame, whose number is in the trace, instead of repeating the
        // same failure for all the frames that follow.
        if (HasFailure()) {
            break;
        }
    }
    EXPECT_EQ(players[1]->GetCamera()->GetMode(), KX_GameCamera::MODE_AIM);
    // Guards the test itself: had the pointer not counted as off the screen for long enough, the
    // glide home would never have started and the checks above would have proved little.
    EXPECT_GT(players[1]->m_fPointerOffScreenTime, 2.0f) << "long enough away for the reticle to glide home";
    const Tavik_ViewingArea& area = Tavik_Camera::s_axCameraStorage[1].m_xViewingArea;
    // The objective lends this camera the whole screen during the frame, so the area must be back
    // to its half once the frames are done: 0.5 by 1 side by side, 1 by 0.5 stacked.
    EXPECT_FLOAT_EQ(area.m_fWidth, GetParam() ? 0.5f : 1.0f) << "the objective gives the view back";
    EXPECT_FLOAT_EQ(area.m_fHeight, GetParam() ? 1.0f : 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SplitScreenAim, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the two runs by their layout instead of 0 and 1. GoogleTest
                             // wants such names unique and made of letters, digits and
                             // underscores.
                             return std::string(info.param ? "SideBySide" : "Stacked");
                         });

// ---- The floor test ------------------------------------------------------------------------------------------------

class PlayerFloorTest : public PlayerCoreTest {
protected:
    void SetUp() override {
        PlayerCoreTest::SetUp();
        Tavik_Dynamics_System::Initialise();
    }
    void TearDown() override {
        // The players hold pointers to bodies of the dynamics system, so they are deleted before
        // it shuts down, and the entity world is stopped only after that.
        Player::DeleteAll();
        Tavik_Dynamics_System::Shutdown();
        PlayerCoreTest::TearDown();
    }
    // Makes a body of the given kind with its shape and position. The pointer is null when no
    // block could be had, so the caller has to check it before use. The shape is passed on by
    // address; the test's shapes are static and outlast the bodies.
    static Tavik_Dynamic_Object* Place(TAVIK_DYNAMIC_BLOCK_TYPE kind, const Tavik_Vector_3& position,
                                       const Tavik_Collision_Object& shape) {
        Tavik_Dynamic_Object* object = nullptr;
        Tavik_Dynamics_System::AllocateDynamicsBlock(object, kind);
        if (object != nullptr) {
            object->SetCollisionObject(&shape);
            object->SetPosition(position);
        }
        return object;
    }
};

TEST_F(PlayerFloorTest, AnInactiveBodyIsOnTheFloorOnlyWhenABoxJustBelowWouldNotFit) {
    // The box reaches from 1.8 above the body's position down to the position itself, as up is
    // negative y. The position is therefore at the feet, and with the slab's top at y = 0 a height
    // of -0.01 means feet 0.01 above it.
    static const Tavik_Collision_Box kBody(-0.3f, 0.3f, -1.8f, 0.0f, -0.3f, 0.3f);
    static const Tavik_Collision_Box kSlab(-2.0f, 2.0f, 0.0f, 1.0f, -2.0f, 2.0f);
    Place(TAVIK_DYNAMIC_BLOCK_STATIC, Tavik_Vector_3(0.0f, 0.0f, 0.0f), kSlab);

    struct Row {
        const char* name;
        float height;
        uint16_t flags;
        bool onFloor;
    };
    using Obj = Tavik_Dynamic_Object;
    // An active body goes by its flags alone: with a contact flag it counts as on the floor even a
    // full unit up, and without one it does not, even 0.01 above the slab. An inactive body is
    // tested against the world instead: 0.01 above the slab is near enough, 0.05 is not.
    const Row rows[] = {
        {"active, contact flag", -1.0f, Obj::FLAG_FLOOR_CONTACT, true},
        {"active, on floor flag", -1.0f, Obj::FLAG_ON_FLOOR, true},
        {"active, previous contact", -1.0f, Obj::FLAG_PREVIOUS_FLOOR_CONTACT, true},
        {"active, no contact flags", -0.01f, 0, false},
        {"inactive just above the slab", -0.01f, Obj::FLAG_INACTIVE, true},
        {"inactive with stale contact flags, in the air", -1.0f,
         static_cast<uint16_t>(Obj::FLAG_INACTIVE | Obj::FLAG_FLOOR_CONTACT), false},
        {"inactive 0.05 above", -0.05f, Obj::FLAG_INACTIVE, false},
    };
    for (const Row& row : rows) {
        // A new player and a new body for each row, so that contact flags from one row can't
        // influence the next.
        BodyPlayer* const player = new BodyPlayer(0);
        Tavik_Dynamic_Object* const body =
            Place(TAVIK_DYNAMIC_BLOCK_DYNAMIC, Tavik_Vector_3(0.0f, row.height, 0.0f), kBody);
        ASSERT_NE(body, nullptr);
        body->SetFlags(row.flags);
        player->GiveBody(body);
        // The player keeps a position of his own beside the body's. Both are set to the same
        // height, so the result doesn't depend on which of them the test for the floor starts
        // from.
        player->m_xPlayerPosition = Tavik_Vector_3(0.0f, row.height, 0.0f);
        EXPECT_EQ(player->IsInContactWithFloor(), row.onFloor) << row.name;
        // Only the inactive branch clears the flags. Contact noted before the body went inactive
        // would otherwise still count as true once it is active again.
        if ((row.flags & Obj::FLAG_INACTIVE) != 0) {
            EXPECT_FALSE(body->HasFlags(Obj::FLAG_FLOOR_CONTACT)) << row.name << ": stale contact flags are cleared";
        }
        delete player;
    }
}

TEST_F(PlayerCoreTest, APlayerWithoutABodyStandsOnTheFloor) {
    Player* const player = MakePlayer();
    ASSERT_NE(player, nullptr);
    // A player from Create has no dynamics body, so there are neither flags to read nor a box to
    // try. The answer has to be true without following the null pointer.
    EXPECT_TRUE(player->IsInContactWithFloor());
}

}  // namespace KX_ClientActor_Player_test_scope
}  // namespace

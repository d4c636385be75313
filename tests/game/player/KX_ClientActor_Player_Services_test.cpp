// The local player's services: its line-of-sight overrides going through the per-frame cache, the
// ammunition hints, health packs and their message, the companions' remarks, the reaction to being shot
// in cover, movement noise and the forced death of a multiplayer game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_LOS.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/fx/KX_Special_Skin_Renderer.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Msg_HealthPack.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/player/PlayerTargetSupport.h"

namespace {
namespace KX_ClientActor_Player_Services_test_scope {

using player_target_test::Character;
using player_target_test::MakeCharacter;
using player_target_test::MakePlayer;
using player_target_test::NextFrame;
using player_target_test::TargetPlayer;

using Item = KX_Player_Dazidi::INVENTORY_ITEM;

// The player's own server half as far as these tests need it: it notes what the player sends it.
class ServerHalf : public Tavik_Entity_Server {
public:
    explicit ServerHalf(uint32_t guid) : Tavik_Entity_Server(guid) {}
    bool HandleMessage(const Tavik_Message* message) override {
        if (message->m_usID == KX_Msg_HealthPack::kMessageID) {
            KX_Msg_HealthPack pack;
            // A pack that can't be decoded is still noted, with -1 for both bonuses, so a test
            // sees wrong values instead of a message that seems never to have been sent.
            m_xHealthPacks.push_back(Tavik_MessageData::Read(*message, pack) ? pack : KX_Msg_HealthPack{-1.0f, -1.0f});
            m_xFlags.push_back(message->m_uFlags);
            return true;
        }
        // Other messages take the normal server path, so this class changes nothing but the
        // handling of health packs.
        return Tavik_Entity_Server::HandleMessage(message);
    }
    // The two lists grow together: the flags at an index belong to the health pack at the same
    // index.
    std::vector<KX_Msg_HealthPack> m_xHealthPacks;
    std::vector<uint32_t> m_xFlags;
};

// Builds the world and one player for each test and undoes the global state it touches. Static
// data such as the upgrade levels and the game type would otherwise carry over from one test to
// the next.
class PlayerServices : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        // Upgrade levels live outside the player, so they are reset here and again in TearDown.
        // Without this a table row that expects no upgrade could inherit one from the row before.
        KX_Upgradeable_Object::Initialise();
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = 0;
        m_pxPlayer = MakePlayer();
        // The player keeps a plain pointer to a member of the fixture. TearDown deletes the player
        // before gtest destroys the fixture, so the profile outlives its user.
        m_pxPlayer->m_pxProfile = &m_xProfile;
        NextFrame();
    }
    void TearDown() override {
        // Players go first, while the entity world and the animation system they were made with
        // are still up.
        KX_ClientActor_Player::DeleteAll();
        actor_world::StopEntityWorld();
        Tavik_Animation_System::Reset();
        KX_Upgradeable_Object::Initialise();
        KX_Settings::s_eGameType = m_iSavedGameType;
    }

    // Dereferences without a check, so it may only be called while the player has a HUD.
    KX_HUD& HUD() { return *m_pxPlayer->GetHUD(); }
    KX_Player_Dazidi& Inventory() { return *m_pxPlayer->GetInventory(); }

    TargetPlayer* m_pxPlayer = nullptr;
    KX_PlayerProfile m_xProfile{0, false};
    int32_t m_iSavedGameType = 0;
};

// ---- The player's line-of-sight overrides -------------------------------------------------------------

TEST_F(PlayerServices, EverythingTestsRepeatFromTheCacheWithinAFrame) {
    Tavik_LOS_InputData ray;
    ray.Initialise(Tavik_Vector_3(0.0f, -1.0f, 0.0f), Tavik_Vector_3(1.0f, 0.0f, 0.0f), m_pxPlayer->GetGuid(), 5.0f);
    // The counter is static and runs on across tests, so the checks compare the difference from
    // this value and not the count itself.
    const uint32_t before = Tavik_LOS::s_uLOSTestCount;
    ASSERT_NE(m_pxPlayer->LOSTestAgainstEverything(&ray), nullptr);
    ASSERT_NE(m_pxPlayer->LOSTestAgainstEverything(&ray), nullptr);
    EXPECT_EQ(Tavik_LOS::s_uLOSTestCount - before, 1u) << "the repeat was answered by the cache";

    // The clear full test also settles the level-only question over the same ray.
    const Tavik_LOS_OutputData* const level = m_pxPlayer->FindCachedLOSTest(&ray, true);
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->m_bHitEnvironment);

    // Cached answers last for one frame. The same ray asked again now must raise the count from 1
    // to 2.
    NextFrame();
    m_pxPlayer->LOSTestAgainstEverything(&ray);
    EXPECT_EQ(Tavik_LOS::s_uLOSTestCount - before, 2u) << "a new frame asks the engine again";

    m_pxPlayer->Reset();
    EXPECT_EQ(m_pxPlayer->FindCachedLOSTest(&ray, false), nullptr) << "reset forgets the cache";
    // A null ray gives a null answer instead of a crash, so callers must check the result.
    EXPECT_EQ(m_pxPlayer->LOSTestAgainstEverything(nullptr), nullptr);
}

TEST_F(PlayerServices, WeaponsStoreTheirOwnResultsForThePlayer) {
    Tavik_LOS_InputData ray;
    ray.Initialise(Tavik_Vector_3(0.0f, -1.5f, 0.0f), Tavik_Vector_3(0.0f, 0.0f, 1.0f), m_pxPlayer->GetGuid(), 50.0f);
    Tavik_LOS_OutputData hit;
    // Reset prepares the result for a 50-unit ray, and the next two lines turn it into a hit at 12
    // units. No entity 4444 is created here, so an answer that names it can only have come from
    // the cache.
    hit.Reset(50.0f);
    hit.m_fDistance = 12.0f;
    hit.m_uEntityGUID = 4444;
    // The last argument marks this as a full test and not a level-only one. It matters at the end:
    // a full test that met an entity can't answer the level-only question, while the clear one in
    // the test above could.
    m_pxPlayer->AddToLOSTestCache(&ray, &hit, false);

    const uint32_t before = Tavik_LOS::s_uLOSTestCount;
    const Tavik_LOS_OutputData* const answer = m_pxPlayer->LOSTestAgainstEverything(&ray);
    EXPECT_EQ(Tavik_LOS::s_uLOSTestCount, before);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->m_uEntityGUID, 4444u);
    EXPECT_EQ(m_pxPlayer->FindCachedLOSTest(&ray, true), nullptr) << "an entity hit says nothing about the level";
}

// ---- Ammunition hints ---------------------------------------------------------------------------------

enum class Hint { None, NoAmmo, LowAmmo };

// One row of the ammunition table. Two rows with 29 rounds differ only in capacityLevel: level 1
// shows the low hint, as 29 is below the clip of 30, and level 0 shows nothing. The hint for an
// empty reserve needs no upgrade.
struct HintCase {
    const char* name;
    uint32_t weapon;
    // May be true only together with KX_WEAPON_DODEZA, because the test then casts the weapon to
    // that class without a check.
    bool shotgunUnderneath;
    // Stored as the sniper reserve as well, so the sniper row has nothing left in either and still
    // expects no hint.
    uint32_t rifleAmmo;
    uint32_t shells;
    uint32_t capacityLevel;
    Hint shown;
};

// The rifle's clip is 30 and the shotgun's 12.
const HintCase kHintCases[] = {
    {"RifleEmpty", KX_WEAPON_DODEZA, false, 0, 0, 0, Hint::NoAmmo},
    {"AttachmentEmpty", KX_WEAPON_DODEZA, true, 100, 0, 0, Hint::NoAmmo},
    {"RifleBelowAClip", KX_WEAPON_DODEZA, false, 29, 0, 1, Hint::LowAmmo},
    {"RifleBelowAClipBeforeTheInventoryChip", KX_WEAPON_DODEZA, false, 29, 0, 0, Hint::None},
    {"RifleWithExactlyAClip", KX_WEAPON_DODEZA, false, 30, 0, 1, Hint::None},
    {"AttachmentBelowAClip", KX_WEAPON_DODEZA, true, 100, 11, 1, Hint::LowAmmo},
    {"Plenty", KX_WEAPON_DODEZA, true, 100, 12, 1, Hint::None},
    {"SniperModeIsNotWatched", KX_WEAPON_DODEZA_SNIPER, false, 0, 0, 1, Hint::None},
    {"PistolIsNotWatched", KX_WEAPON_PISTOL, false, 0, 0, 1, Hint::None},
};

class AmmoHints : public PlayerServices, public ::testing::WithParamInterface<HintCase> {};

TEST_P(AmmoHints, FollowTheReserveInTheInventory) {
    const HintCase& row = GetParam();
    KX_Weapon* const weapon = KX_Weapon::CreateClientWeapon(row.weapon, m_pxPlayer->GetGuid());
    ASSERT_NE(weapon, nullptr);
    if (row.shotgunUnderneath) {
        // The attachment is fitted before the player takes the weapon and before the reserves are
        // set, so UpdateHints sees the finished combination.
        static_cast<KX_Weapon_Dodeza*>(weapon)->AttachUnderslungWeapon(KX_WEAPON_SHOTGUN);
    }
    m_pxPlayer->HoldWeapon(weapon);
    Inventory().SetNumInInventory(Item::INV_DODEZA_AMMO, row.rifleAmmo, false);
    Inventory().SetNumInInventory(Item::INV_SNIPER_AMMO, row.rifleAmmo, false);
    Inventory().SetNumInInventory(Item::INV_SHOTGUN_AMMO, row.shells, false);
    Inventory().SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, row.capacityLevel);

    m_pxPlayer->UpdateHints();
    // Hint 89 tells of an empty reserve and 97 of a low one. Both are checked in each row, so
    // showing the wrong one, or both at once, fails too. With 100 rounds and 0 shells under a
    // fitted shotgun it must be 89 alone.
    EXPECT_EQ(HUD().IsHintShown(89), row.shown == Hint::NoAmmo);
    EXPECT_EQ(HUD().IsHintShown(97), row.shown == Hint::LowAmmo);
}

// The row's name becomes part of the test's name. gtest needs these names to be unique and made of
// plain characters, so a new row should use letters and digits without spaces.
INSTANTIATE_TEST_SUITE_P(Table, AmmoHints, ::testing::ValuesIn(kHintCases),
                         [](const ::testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerServices, EmptyRifleAsksForItsHintEveryUpdate) {
    m_pxPlayer->HoldWeapon(KX_Weapon::CreateClientWeapon(KX_WEAPON_DODEZA, m_pxPlayer->GetGuid()));
    Inventory().SetNumInInventory(Item::INV_DODEZA_AMMO, 0, false);
    m_pxPlayer->UpdateHints();
    ASSERT_TRUE(HUD().IsHintShown(89));
    // Taking the hint down by hand shows that the next update puts it up again while the reserve
    // is empty: the request is not limited to the moment the ammunition runs out.
    HUD().RemoveHintMessage(89, false, false);
    m_pxPlayer->UpdateHints();
    EXPECT_TRUE(HUD().IsHintShown(89));
}

// ---- Health packs -------------------------------------------------------------------------------------

struct PackCase {
    const char* name;
    uint32_t packs;
    bool animationRunning;
    // Compared with a full health of 100. The row with 99.5 is usable, so there is no rounding:
    // anything short of full counts as hurt.
    float reportedHealth;
    float cooldown;
    bool usable;
};

// The first row meets all the conditions. Each refused row changes a single value from it, so a
// failure points to the condition that broke; 0.1 seconds of cooldown, for instance, is already
// enough to refuse.
const PackCase kPackCases[] = {
    {"Hurt", 1, false, 60.0f, 0.0f, true},
    {"NoPackLeft", 0, false, 60.0f, 0.0f, false},
    {"AnimationAlreadyRunning", 1, true, 60.0f, 0.0f, false},
    {"AtFullHealth", 1, false, 100.0f, 0.0f, false},
    {"JustBelowFullHealth", 1, false, 99.5f, 0.0f, true},
    {"CoolingDown", 1, false, 60.0f, 0.1f, false},
};

class HealthPackUse : public PlayerServices, public ::testing::WithParamInterface<PackCase> {};

TEST_P(HealthPackUse, NeedsAPackAHurtPlayerAndNoCooldown) {
    const PackCase& row = GetParam();
    Inventory().SetNumInInventory(Item::INV_MEDIPAK, row.packs, false);
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagHealthPackAnimRunning, row.animationRunning);
    m_pxPlayer->m_fReportedHealth = row.reportedHealth;
    m_pxPlayer->m_fHealthPackCooldown = row.cooldown;
    EXPECT_EQ(m_pxPlayer->CanUseHealthPack(), row.usable);
}

INSTANTIATE_TEST_SUITE_P(Table, HealthPackUse, ::testing::ValuesIn(kPackCases),
                         [](const ::testing::TestParamInfo<PackCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerServices, HealthPackAsksTheServerHalfAndSpendsThePack) {
    // Carries the player's own GUID, which is how the player's message finds it. It has to exist
    // before ApplyHealthPack is called, or there would be nobody to note the message.
    ServerHalf server(m_pxPlayer->GetGuid());
    Inventory().SetNumInInventory(Item::INV_MEDIPAK, 2, false);
    // The bonuses expected below, 25 at once and 30 by regeneration, belong to this upgrade level
    // and would have to change with it.
    Inventory().SetUpgradeLevel(KX_Player_Dazidi::FEATURE_MEDIPAK, 1);
    // Put up beforehand so that its disappearance after the pack is used means something.
    HUD().ShowHintMessage(19);
    m_pxPlayer->m_fReportedHealth = 50.0f;
    ASSERT_TRUE(m_pxPlayer->CanUseHealthPack());

    m_pxPlayer->ApplyHealthPack();
    // Checked directly after the call with no frame in between: the message reaches the server
    // half at once. The ASSERT also guards the two index accesses that follow.
    ASSERT_EQ(server.m_xHealthPacks.size(), 1u);
    EXPECT_FLOAT_EQ(server.m_xHealthPacks[0].m_fImmediateBonus, 25.0f);
    EXPECT_FLOAT_EQ(server.m_xHealthPacks[0].m_fRegenerationBonus, 30.0f);
    // The message has to be sent reliably: the pack is spent on the player's side at once, so a
    // lost message would cost the pack without healing.
    EXPECT_NE(server.m_xFlags[0] & Tavik_Message::kFlagReliable, 0u);
    EXPECT_EQ(Inventory().GetNumInInventory(Item::INV_MEDIPAK), 1u);
    EXPECT_FLOAT_EQ(m_pxPlayer->m_fHealthPackCooldown, 10.0f);
    EXPECT_FALSE(HUD().IsHintShown(19));
    // One of the two packs is still there, so an empty inventory is not what refuses the second
    // use.
    EXPECT_FALSE(m_pxPlayer->CanUseHealthPack()) << "not again during the cooldown";
}

// ---- The companions' remarks ----------------------------------------------------------------------------

struct RemarkCase {
    const char* name;
    uint8_t chip;
    uint32_t upgradedObject;  // 99: nothing upgraded
    uint32_t upgradedFeature;
    bool spoken;
};

// Chip and object numbers do not run in parallel: chip 0 needs object 0 with feature 0, chip 1
// object 2 with feature 0, and chip 2 object 1 with feature 1. The last row has a valid upgrade
// but chip 3, so it fails on the chip number alone.
const RemarkCase kRemarkCases[] = {
    {"RadarChipWithItsFeature", 0, 0, 0, true},
    {"InventoryChipWithItsFeature", 1, 2, 0, true},
    {"RifleChipWithItsFeature", 2, 1, 1, true},
    {"RifleChipWithTheWrongFeature", 2, 1, 0, false},
    {"RadarChipWithoutUpgrade", 0, 99, 0, false},
    {"NoSuchChip", 3, 0, 0, false},
};

class CompanionRemarks : public PlayerServices, public ::testing::WithParamInterface<RemarkCase> {};

// A remark that is spoken first ends the dialogue the player had (no dialogue plays in this build, so
// the new handle is -1); one that is refused leaves it alone.
TEST_P(CompanionRemarks, NeedTheChipsUpgrade) {
    const RemarkCase& row = GetParam();
    if (row.upgradedObject != 99) {
        // The level stands between the object and the feature in this call, so the three numbers
        // are easy to mix up.
        KX_Upgradeable_Object::SetUpgradeLevel(row.upgradedObject, 1, row.upgradedFeature, m_pxPlayer->GetGuid());
    }
    m_pxPlayer->m_iChipDialogueHandle = 5;
    m_pxPlayer->TriggerDialogue(row.chip, 12, nullptr, 0.0f);
    EXPECT_EQ(m_pxPlayer->m_iChipDialogueHandle, row.spoken ? -1 : 5);
}

INSTANTIATE_TEST_SUITE_P(Table, CompanionRemarks, ::testing::ValuesIn(kRemarkCases),
                         [](const ::testing::TestParamInfo<RemarkCase>& info) { return std::string(info.param.name); });

// ---- Being shot in cover --------------------------------------------------------------------------------

struct ShotCase {
    const char* name;
    bool coverOption;
    // What counts is the angle to the wall's normal (0, 0, -1). Head on, the dot product is -1;
    // from behind it is +1. The row along the wall gives -0.0998, slightly against the wall but
    // too slanted to end the hugging.
    Tavik_Vector_3 shotDirection;
    uint32_t shooter;  // 7801 hostile, 7802 friendly, 7803 destroyed hostile, 9999 unknown
    bool stopsHugging;
};

// The wall's normal faces the player along -z; a shot along +z comes against it.
const ShotCase kShotCases[] = {
    {"HostileShotAgainstTheWall", true, {0.0f, 0.0f, 1.0f}, 7801, true},
    {"CoverOptionOff", false, {0.0f, 0.0f, 1.0f}, 7801, false},
    {"ShotAlongTheWall", true, {0.995f, 0.0f, 0.0998f}, 7801, false},
    {"ShotFromBehind", true, {0.0f, 0.0f, -1.0f}, 7801, false},
    {"FriendlyShooter", true, {0.0f, 0.0f, 1.0f}, 7802, false},
    {"DestroyedShooter", true, {0.0f, 0.0f, 1.0f}, 7803, false},
    {"UnknownShooter", true, {0.0f, 0.0f, 1.0f}, 9999, false},
};

class ShotInCover : public PlayerServices, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(ShotInCover, EndsHuggingOnlyForAHostileShotAgainstTheWall) {
    const ShotCase& row = GetParam();
    // The three characters exist in each row, and the row picks one by GUID. The destroyed one is
    // hostile too, so its being destroyed is the one thing that sets it apart from 7801; 9999 is
    // never created.
    MakeCharacter(7801, Tavik_Vector_3(0.0f, 0.0f, 10.0f), true);
    MakeCharacter(7802, Tavik_Vector_3(0.0f, 0.0f, 10.0f), false);
    Character* const destroyed = MakeCharacter(7803, Tavik_Vector_3(0.0f, 0.0f, 10.0f), true);
    destroyed->SetAsDestroyed();
    m_xProfile.m_bCoverMode = row.coverOption;
    // Puts the player into cover before the shot. The rows that expect hugging to go on also
    // confirm that this setup took effect, which a row that ends it could not show by itself.
    m_pxPlayer->SetWall(Tavik_Vector_3(0.0f, 0.0f, 0.5f), Tavik_Vector_3(0.0f, 0.0f, -1.0f), 1.0f, 0.5f, true);

    Tavik_LOS_InputData shot;
    // The start point is the same in all rows and only the direction changes, so the result
    // depends on the direction of the shot and not on where it began.
    shot.Initialise(Tavik_Vector_3(0.0f, -1.5f, 10.0f), row.shotDirection, row.shooter, 20.0f);
    Tavik_LOS_OutputData hit;
    hit.Reset(10.0f);
    hit.m_uEntityGUID = m_pxPlayer->GetGuid();
    m_pxPlayer->MakeImpactEffect(KX_WEAPON_DODEZA, Tavik_Vector_3(0.0f, -1.5f, 0.0f), shot, hit, row.shooter, false);
    EXPECT_EQ(m_pxPlayer->IsHugging(), !row.stopsHugging);
}

INSTANTIATE_TEST_SUITE_P(Table, ShotInCover, ::testing::ValuesIn(kShotCases),
                         [](const ::testing::TestParamInfo<ShotCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerServices, ShotHologramFlickers) {
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_HOLO_DECOY;
    // A wait of 5 seconds is put in place first, so the 0 at the end must come from the impact
    // bringing the next flicker forward.
    KX_Special_Skin_Renderer::s_fTimeTillNextFlicker = 5.0f;
    Tavik_LOS_InputData shot;
    shot.Initialise(Tavik_Vector_3(0.0f, -1.5f, 10.0f), Tavik_Vector_3(0.0f, 0.0f, -1.0f), 999u, 20.0f);
    Tavik_LOS_OutputData hit;
    hit.Reset(10.0f);
    m_pxPlayer->MakeImpactEffect(KX_WEAPON_DODEZA, Tavik_Vector_3(0.0f, -1.5f, 0.0f), shot, hit, 999u, false);
    EXPECT_FLOAT_EQ(KX_Special_Skin_Renderer::s_fTimeTillNextFlicker, 0.0f);
}

// ---- Movement noise and the forced death ----------------------------------------------------------------

TEST_F(PlayerServices, MovementNoise) {
    // The qualified call skips the player's override and gives the character's own answer,
    // whatever it is. The test thus does not depend on that answer being true or false.
    const bool ownAnswer = m_pxPlayer->KX_ClientActor_Tolvo::ShouldMakeMovementNoise();
    EXPECT_EQ(m_pxPlayer->ShouldMakeMovementNoise(), ownAnswer) << "a plain player answers as the character";

    // No entity 5150 is created: having a parent GUID at all is enough to count as riding.
    m_pxPlayer->m_uParentDynamicsGUID = 5150;
    EXPECT_TRUE(m_pxPlayer->ShouldMakeMovementNoise()) << "a rider always makes noise";

    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_HOLO_DECOY;
    // The parent GUID is still set here, so the silent hologram must be decided before the rider's
    // rule. With the order reversed the player would make noise.
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagDecoyTimerRunning, true);
    EXPECT_FALSE(m_pxPlayer->ShouldMakeMovementNoise()) << "a hologram under way is silent, riding or not";
    // With the timer stopped the state alone does not silence the player, and the parent GUID from
    // above makes the answer true again.
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagDecoyTimerRunning, false);
    EXPECT_TRUE(m_pxPlayer->ShouldMakeMovementNoise());
    // Cuts the link to the made-up parent before TearDown deletes the player.
    m_pxPlayer->m_uParentDynamicsGUID = KX_ClientActor_Player::kGuidNone;
}

TEST_F(PlayerServices, ForcedDeathTurnsTheCameraIntoASpectator) {
    // Set before the forced death, because the spectator camera is expected to take its position
    // from here.
    m_pxPlayer->m_xPlayerPosition = Tavik_Vector_3(3.0f, -1.0f, 7.0f);
    m_pxPlayer->ForceDeadForMultiplayer();
    EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_DEAD);
    KX_GameCamera* const camera = m_pxPlayer->GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetMode(), static_cast<uint32_t>(KX_GameCamera::MODE_SPECTATOR));
    EXPECT_EQ(camera->GetPosition(), Tavik_Vector_3(3.0f, -1.0f, 7.0f));
    EXPECT_EQ(camera->GetFirstPersonCameraOffset(), Tavik_Vector_3(0.0f, -2.5f, -1.5f));

    // The server's own death message that follows finds the player dead already: no second death.
    EXPECT_TRUE(m_pxPlayer->IsActorDead());
    // The message built below only points at this buffer, so the vector has to stay alive and
    // unchanged until HandleMessage has returned.
    std::vector<uint8_t> bytes(KX_Msg_Actor_Death::kDataSize);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(KX_Msg_Actor_Death{}.Write(writer));
    Tavik_Message death;
    death.m_usID = KX_Msg_Actor_Death::kMessageID;
    death.m_uSize = static_cast<uint32_t>(bytes.size());
    death.m_pData = bytes.data();
    death.m_fTime = 1.0f;
    // The message still counts as handled although it changes nothing. Had the death been played a
    // second time, the overlay time checked next would no longer be 0.
    EXPECT_TRUE(m_pxPlayer->HandleMessage(&death));
    EXPECT_EQ(m_pxPlayer->m_fScreenOverlayTime, 0.0f) << "no death overlay";
    EXPECT_TRUE(m_pxPlayer->IsInvisible());
}

TEST_F(PlayerServices, NoAnimationHasAName) {
    // Null is the normal answer here, for a low and a higher id and for both values of the flag,
    // so callers must not use the name without checking it.
    EXPECT_EQ(m_pxPlayer->GetAnimNameFromID(0, false), nullptr);
    EXPECT_EQ(m_pxPlayer->GetAnimNameFromID(79, true), nullptr);
}

}  // namespace KX_ClientActor_Player_Services_test_scope
}  // namespace

// Planting the rifle as a turret and picking it up again: the states it goes through at a rifle-chip
// volume, the underslung weapon taken off and fitted again, the requests that wait for a volume; the
// turret's own weapon with its silencer and save block; and the rifle's parts on its owner: the reload's
// magazine drop and refill, the stowed copy on the back, nothing built for a server rifle.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/entities/KX_ClientEntity_BiochipPlacementVolume.h"
#include "game/entities/KX_Msg_BiochipVolume_Create.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "game/weapons/KX_Weapon_DodezaGrunt.h"
#include "game/weapons/KX_Weapon_DodezaTurret.h"
#include "tests/game/actors/ClientActorTestSupport.h"
#include "tests/game/player/PlayerBodySupport.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_Weapon_DodezaPlanting_test_scope {

using Rifle = KX_Weapon_Dodeza;
// Used twice by UseRifleVolume: as the next client GUID just before the volume is constructed, and
// as the GUID handed to the player. The two have to match for the rifle to find the volume its
// owner is using.
constexpr uint32_t kVolume = 5800;

// Works on the rifle the player really holds, so requests, inventory and owner state all go
// through one player. A test that needs a volume calls UseRifleVolume itself; without that call a
// plant request has nothing to act on.
class Planting : public player_body_test::BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        m_pxPlayer->HoldWeapon(KX_WEAPON_DODEZA);
        // The cast is unchecked and relies on the HoldWeapon call above having put a
        // KX_WEAPON_DODEZA in the player's hands; the assertion below only rules out null.
        m_pxRifle = static_cast<Rifle*>(m_pxPlayer->GetWeapon());
        ASSERT_NE(m_pxRifle, nullptr);
        m_pxRifle->SetPlayer(true);
        // Attachment changes need their owner states in the table.
        Tavik_AnimTable* const table = Tavik_AnimTable_System::s_xHandler.AddNewTable(0x4321u, 2, 12);
        ASSERT_NE(table, nullptr);
        // States 0 and 1 get the same entries, each carrying its column in the low bits: column 9
        // becomes 0x1009 and column 10 becomes 0x100A.
        for (uint32_t state = 0; state < 2; ++state) {
            for (const uint32_t column : {3u, 4u, 9u, 10u}) {
                table->SetEntry(state, 0, column, 0x1000u + column);
            }
        }
        m_pxPlayer->UseAnimTable(table);
        m_pxPlayer->SetPrimaryAnimNumber(0);
    }
    // The order matters: the player lets go of its table before ReleaseAll frees the tables, and
    // the base teardown comes last because m_pxPlayer is still needed here.
    void TearDown() override {
        m_pxVolume.reset();
        m_pxPlayer->UseAnimTable(nullptr);
        Tavik_AnimTable_System::s_xHandler.ReleaseAll();
        BodyTest::TearDown();
    }
    // A rifle-chip volume the player is using.
    void UseRifleVolume() {
        // The volume is built the way a client receives it, from a serialised create message, so
        // the chip type has to survive the write and the read back. An ASSERT in here leaves only
        // this helper, not the test that called it.
        KX_Msg_BiochipVolume_Create create;
        create.m_uChipType = 2;
        std::vector<uint8_t> bytes(KX_Msg_BiochipVolume_Create::kDataSize, 0);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(create.Write(writer));
        // The message only points at bytes, a local buffer, so the buffer has to stay alive and
        // unresized until the volume has been constructed.
        Tavik_Message message;
        message.m_usID = KX_ClientEntity_BiochipPlacementVolume::kMessageCreate;
        message.m_uSize = static_cast<uint32_t>(bytes.size());
        message.m_pData = bytes.data();
        // Must be set before the constructor runs, because the new volume is meant to come out
        // with this GUID.
        Tavik_Entity_System::NextClientGuid = kVolume;
        m_pxVolume.reset(new KX_ClientEntity_BiochipPlacementVolume(message));
        ASSERT_EQ(m_pxVolume->GetChipType(), 2u);
        m_pxPlayer->SetBiochipVolumeGUID(kVolume);
    }
    // Counts the reserve in the pack only; shells loaded in the underslung shotgun are not part of
    // it.
    uint32_t Shells() { return m_pxPlayer->GetInventory()->GetNumInInventory(KX_Player_Dazidi::INV_SHOTGUN_AMMO); }

    // Borrowed from the player, so the fixture never deletes it.
    Rifle* m_pxRifle = nullptr;
    // Owned here and released first in TearDown, while the player still exists.
    std::unique_ptr<KX_ClientEntity_BiochipPlacementVolume> m_pxVolume;
};

// Follows the shotgun through a full round trip: its type moves from the rifle to the player on
// planting, back to the rifle as a request when unplanting ends, and becomes a fitted weapon one
// Update later.
TEST_F(Planting, PlantingTakesTheShotgunOffAndPickingUpFitsItAgainThroughTheLoadState) {
    UseRifleVolume();
    m_pxPlayer->GetInventory()->SetNumInInventory(KX_Player_Dazidi::INV_SHOTGUN_AMMO, 20, false);
    ASSERT_TRUE(m_pxRifle->AttachUnderslungWeapon(KX_WEAPON_SHOTGUN));
    m_pxRifle->GetUnderslungWeapon()->SetAmmoInWeapon(5);
    // Read after the shotgun is fitted and its clip set, so whatever fitting does to the reserve
    // is already included and the only change left to see is the 5 shells coming back.
    const uint32_t before = Shells();

    m_pxRifle->RequestPlant();
    m_pxRifle->Update();
    EXPECT_EQ(m_pxRifle->GetState(), Rifle::STATE_PLANTING);
    EXPECT_EQ(m_pxRifle->GetUnderslungWeapon(), nullptr);
    EXPECT_EQ(Shells(), before + 5) << "its clip went back into the pack";
    // The player, not the rifle, remembers what to refit while the rifle is planted; a value of 0
    // means there is nothing to restore.
    EXPECT_EQ(m_pxPlayer->GetRestoreUnderslungType(), static_cast<uint32_t>(KX_WEAPON_SHOTGUN));
    m_pxRifle->Update();
    EXPECT_EQ(m_pxRifle->GetState(), Rifle::STATE_PLANTING) << "while the owner's plant animation runs";
    // The owner's animation ends (the test's body loops its idle, so the state is left from outside).
    m_pxRifle->SetRequestedState(KX_Weapon::STATE_IDLE);
    m_pxRifle->Update();
    EXPECT_EQ(m_pxRifle->GetState(), static_cast<uint32_t>(KX_Weapon::STATE_IDLE));
    EXPECT_EQ(m_pxRifle->GetRequests(), 0u) << "leaving the state clears its request";

    // The remembered type must outlive the idle period in between, since only unplanting uses it
    // up.
    m_pxRifle->RequestUnplant();
    m_pxRifle->Update();
    EXPECT_EQ(m_pxRifle->GetState(), Rifle::STATE_UNPLANTING);
    m_pxRifle->SetRequestedState(KX_Weapon::STATE_IDLE);
    m_pxRifle->Update();
    EXPECT_EQ(m_pxRifle->GetState(), static_cast<uint32_t>(KX_Weapon::STATE_IDLE));
    EXPECT_EQ(m_pxRifle->GetRequests(), 0u);
    // Leaving the unplant state hands the type over: the player's copy is cleared and the rifle
    // now holds it as a request. The shotgun itself is fitted by the next Update, through the
    // attachment loading state.
    EXPECT_EQ(m_pxRifle->GetRequestedUnderslung(), static_cast<uint32_t>(KX_WEAPON_SHOTGUN));
    EXPECT_EQ(m_pxPlayer->GetRestoreUnderslungType(), 0u);
    m_pxRifle->Update();
    EXPECT_EQ(m_pxRifle->GetState(), Rifle::STATE_LOADING_ATTACHMENT);
    EXPECT_EQ(m_pxRifle->GetUnderslungWeaponType(), static_cast<uint32_t>(KX_WEAPON_SHOTGUN));
}

// The counterpart to the test above: planting out of STATE_OUT_OF_AMMO skips the removal, so
// nothing is stored on the player for a later refit.
TEST_F(Planting, FromAnEmptyClipTheUnderslungWeaponStaysOn) {
    UseRifleVolume();
    m_pxPlayer->GetInventory()->SetNumInInventory(KX_Player_Dazidi::INV_SHOTGUN_AMMO, 12, false);
    ASSERT_TRUE(m_pxRifle->AttachUnderslungWeapon(KX_WEAPON_SHOTGUN));
    // Clip and reserve both have to be empty. With rounds left in the pack the rifle could reload
    // instead of settling in STATE_OUT_OF_AMMO, which the assertion below depends on.
    m_pxRifle->SetAmmoInWeapon(0);
    m_pxPlayer->GetInventory()->SetNumInInventory(KX_Player_Dazidi::INV_DODEZA_AMMO, 0, false);
    m_pxRifle->Update();
    ASSERT_EQ(m_pxRifle->GetState(), static_cast<uint32_t>(KX_Weapon::STATE_OUT_OF_AMMO));
    m_pxRifle->RequestPlant();
    m_pxRifle->Update();
    EXPECT_EQ(m_pxRifle->GetState(), Rifle::STATE_PLANTING);
    EXPECT_NE(m_pxRifle->GetUnderslungWeapon(), nullptr);
    EXPECT_EQ(m_pxPlayer->GetRestoreUnderslungType(), 0u);
}

// The request is a flag that stays set until it can be honoured. Two Updates show that it is
// neither dropped nor acted on early, and the same flag then starts the planting without a second
// RequestPlant.
TEST_F(Planting, WithoutARifleChipVolumeInUseTheRequestWaits) {
    m_pxRifle->RequestPlant();
    m_pxRifle->Update();
    m_pxRifle->Update();
    EXPECT_EQ(m_pxRifle->GetState(), static_cast<uint32_t>(KX_Weapon::STATE_IDLE));
    EXPECT_EQ(m_pxRifle->GetRequests(), Rifle::kRequestPlant);
    UseRifleVolume();
    m_pxRifle->Update();
    EXPECT_EQ(m_pxRifle->GetState(), Rifle::STATE_PLANTING) << "honoured once the volume is in use";
}

// A plant request waiting for a volume must not freeze an empty rifle: the player can still reload it,
// put it away, and the chip still hears a fresh pull of the trigger.
TEST_F(Planting, AnEmptyRifleWaitingToPlantStillReloadsHolstersAndTellsTheChip) {
    // One way of using the empty rifle while the plant request is pending, with the state and the
    // number of empty-clip chip events that a single Update should produce.
    struct Row {
        const char* name;
        uint32_t reserve;
        // A plain function pointer, so the lambdas in the table cannot capture anything; the rifle
        // is passed in instead.
        void (*request)(Rifle&);
        uint32_t state;
        size_t emptyEvents;
    };
    // Only the reload row gets a reserve, 60 rounds, because a reload needs something to load.
    // Only the trigger pull should tell the chip, and it leaves the rifle in the out-of-ammo
    // state.
    const Row rows[] = {
        {"fresh pull", 0, [](Rifle& rifle) { rifle.RequestPrimaryFire(); }, KX_Weapon::STATE_OUT_OF_AMMO, 1},
        {"reload", 60, [](Rifle& rifle) { rifle.RequestReload(); }, KX_Weapon::STATE_RELOADING, 0},
        {"holster", 0, [](Rifle& rifle) { rifle.RequestHolster(); }, KX_Weapon::STATE_HOLSTERING, 0},
    };
    // Counts chip events whose first four bytes are 0, 0, 0, 1, a big-endian 1. The size is tested
    // first so that a shorter message is skipped rather than read past its end.
    const auto emptyEvents = [] {
        size_t count = 0;
        for (const player_sent_test::Sent& sent : player_sent_test::SentWithId(Rifle::kMessageChipEvent)) {
            count += sent.data.size() >= 4 && sent.data[0] == 0 && sent.data[1] == 0 && sent.data[2] == 0 &&
                     sent.data[3] == 1;
        }
        return count;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts by forcing the empty state again, since the row before may have left
        // the rifle reloading or holstering.
        m_pxPlayer->GetInventory()->SetNumInInventory(KX_Player_Dazidi::INV_DODEZA_AMMO, 0, false);
        m_pxRifle->SetAmmoInWeapon(0);
        m_pxRifle->SetState(KX_Weapon::STATE_OUT_OF_AMMO);
        m_pxRifle->RequestPlant();
        m_pxRifle->Update();
        ASSERT_EQ(m_pxRifle->GetState(), static_cast<uint32_t>(KX_Weapon::STATE_OUT_OF_AMMO));
        // Cleared after the waiting Update, so messages sent while reaching the empty state do not
        // count towards the row's total.
        player_sent_test::SentMessages().clear();

        m_pxPlayer->GetInventory()->SetNumInInventory(KX_Player_Dazidi::INV_DODEZA_AMMO, row.reserve, false);
        // The plant flag is raised together with the row's own request. The final check compares
        // the whole request mask, so the row's request has to be used up while the plant flag
        // alone survives.
        m_pxRifle->RequestPlant();
        row.request(*m_pxRifle);
        m_pxRifle->Update();
        EXPECT_EQ(m_pxRifle->GetState(), row.state);
        EXPECT_EQ(emptyEvents(), row.emptyEvents);
        EXPECT_EQ(m_pxRifle->GetRequests(), Rifle::kRequestPlant) << "still waiting for a volume";
    }
}

// Unplant is requested first and plant second, and both are pending when the one Update runs; with
// the volume in use either could be considered, and planting is chosen.
TEST_F(Planting, APlantRequestWinsOverAnUnplantOne) {
    UseRifleVolume();
    m_pxRifle->RequestUnplant();
    m_pxRifle->RequestPlant();
    m_pxRifle->Update();
    EXPECT_EQ(m_pxRifle->GetState(), Rifle::STATE_PLANTING);
}

// ---- The turret's weapon ----

class TurretWeapon : public client_actor_test::ClientActorWorld {};

TEST_F(TurretWeapon, AnswersItsRowWithAnEndlessReserve) {
    KX_Weapon_DodezaTurret turret(client_actor_test::kGuid);
    EXPECT_EQ(turret.GetType(), 22u);
    EXPECT_EQ(turret.GetClipSize(), 40u);
    EXPECT_EQ(turret.GetSkinHash(), 0xB6678FDFu);
    // The reserve is reported as a sentinel, not a count, so it must not be used in arithmetic as
    // a number of rounds.
    EXPECT_EQ(turret.GetAmmoInInventory(), KX_Weapon::kNoInventoryAmmo);
    EXPECT_FLOAT_EQ(turret.GetDamage()->GetTotal(), 7.5f);
    // The length may differ from call to call, so it is sampled a hundred times. Both limits are
    // inclusive: 10 and 20 are valid bursts.
    for (int draw = 0; draw < 100; ++draw) {
        const int32_t length = turret.GetNPCBurstLength();
        EXPECT_GE(length, 10);
        EXPECT_LE(length, 20);
    }
}

// Fitting the silencer changes two things at once, the barrel model's visibility and the firing
// entry of the sound table, with no second SetupAttachment call.
TEST_F(TurretWeapon, ASilencedTurretShowsTheSilencerAndFiresQuietly) {
    // A real actor is needed here, because the turret finds the attachment system to hang its
    // models on through the owner's GUID.
    client_actor_test::LayerActor* const owner = MakeActor();
    ASSERT_NE(owner, nullptr);
    KX_Actor_Attachment_System* const attachments = owner->GetAttachments();
    ASSERT_NE(attachments, nullptr);
    KX_Weapon_DodezaTurret turret(owner->GetGuid());
    turret.SetupAttachment();
    ASSERT_TRUE(attachments->AttachmentExists(KX_Weapon_DodezaTurret::kBarrelAttachment));
    EXPECT_TRUE(attachments->IsAttachmentHidden(KX_Weapon_DodezaTurret::kBarrelAttachment)) << "no silencer yet";
    EXPECT_EQ(turret.GetSoundTable()[KX_Weapon::STATE_FIRING].m_uSoundID, 1309u);
    // Hiding and then showing the whole turret must not reveal the barrel model: showing has to
    // look at the silencer flag instead of unhiding every part.
    turret.HideAttachment(true);
    turret.HideAttachment(false);
    EXPECT_TRUE(attachments->IsAttachmentHidden(KX_Weapon_DodezaTurret::kBarrelAttachment))
        << "shown again, a turret without the silencer keeps it hidden";

    turret.SetHasSilencer(true);
    EXPECT_FALSE(attachments->IsAttachmentHidden(KX_Weapon_DodezaTurret::kBarrelAttachment));
    EXPECT_EQ(turret.GetSoundTable()[KX_Weapon::STATE_FIRING].m_uSoundID, 1318u);
    EXPECT_TRUE(turret.IsSilenced());
    turret.RemoveAttachment();
    EXPECT_FALSE(attachments->AttachmentExists(KX_Weapon_DodezaTurret::kBarrelAttachment));
    EXPECT_FALSE(attachments->AttachmentExists(KX_Weapon_DodezaTurret::kMagazineAttachment));
}

// The rifles that hang the rifle's magazine model on their owner beside the gun.
struct MagazineRow {
    // Doubles as the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores, as GoogleTest requires.
    const char* m_pszName;
    uint32_t m_uWeaponId;
};

// Combines the actor world with a test parameter, so the same body runs once for each weapon in
// the list below.
class MagazineModel : public client_actor_test::ClientActorWorld, public ::testing::WithParamInterface<MagazineRow> {};

TEST_P(MagazineModel, HangsOnTheOwnerCastingNoShadowAndGoesWithTheGun) {
    // One body serves both weapons using the turret's constants alone, which holds only while the
    // grunt's rifle shares the same skin and attachment id. Checking at compile time makes a split
    // between them fail the build.
    static_assert(KX_Weapon_DodezaTurret::kMagazineSkin == KX_Weapon_DodezaGrunt::kMagazineSkin);
    static_assert(KX_Weapon_DodezaTurret::kMagazineAttachment == KX_Weapon_DodezaGrunt::kMagazineAttachment);
    // The model is registered before the weapon is created, because creation is what hangs the
    // magazine; it is looked up by hash, so the model needs a name that matches kMagazineSkin.
    ASSERT_NE(actor_world::MakeOneBoneSkin(
                  tools::NameForHash(KX_Weapon_DodezaTurret::kMagazineSkin, "mag_", "").c_str()),
              nullptr);
    client_actor_test::LayerActor* const owner = MakeActor();
    ASSERT_NE(owner, nullptr);
    KX_Actor_Attachment_System* const attachments = owner->GetAttachments();
    ASSERT_NE(attachments, nullptr);
    // Creation alone is expected to attach the magazine, with no SetupAttachment call here. The
    // raw pointer belongs to the test until DestroyWeapon at the end.
    KX_Weapon* const weapon = KX_Weapon::CreateClientWeapon(GetParam().m_uWeaponId, owner->GetGuid());
    ASSERT_NE(weapon, nullptr);
    const uint32_t id = KX_Weapon_DodezaTurret::kMagazineAttachment;
    const Tavik_Animation* const magazine = attachments->GetAnimAttachment(id);
    ASSERT_NE(magazine, nullptr);
    EXPECT_NE(magazine->m_usInstanceFlags & Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW, 0)
        << "inside the gun's own shadow it casts none";
    EXPECT_FALSE(attachments->IsAttachmentHidden(id));
    weapon->HideAttachment(true);
    EXPECT_TRUE(attachments->IsAttachmentHidden(id));
    weapon->HideAttachment(false);
    EXPECT_FALSE(attachments->IsAttachmentHidden(id));
    // Checked before the weapon is destroyed, so it is RemoveAttachment itself that has to take
    // the magazine away.
    weapon->RemoveAttachment();
    EXPECT_FALSE(attachments->AttachmentExists(id));
    KX_Weapon::DestroyWeapon(weapon);
}

// The last argument names each case after its row, giving Turret and Grunt in place of the default
// indices.
INSTANTIATE_TEST_SUITE_P(Rifles, MagazineModel,
                         ::testing::Values(MagazineRow{"Turret", KX_WEAPON_DODEZA_TURRET},
                                           MagazineRow{"Grunt", KX_WEAPON_DODEZA_GRUNT}),
                         [](const ::testing::TestParamInfo<MagazineRow>& info) { return info.param.m_pszName; });

// Writes a turret's state, loads it into a fresh one, then tries every truncated length of the
// same block.
TEST_F(TurretWeapon, TheSaveBlockKeepsTheClipAndTheSilencerAndRefusesAShortOne) {
    KX_Weapon_DodezaTurret saved(client_actor_test::kGuid);
    saved.SetAI(true);
    // Differs from the full clip of 40, so a loaded turret that merely had a full clip would not
    // pass.
    saved.SetAmmoInWeapon(17);
    saved.SetHasSilencer(true);
    std::vector<uint8_t> bytes(saved.GetChunkBufferSize(), 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(saved.FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), 16u);

    KX_Weapon_DodezaTurret loaded(client_actor_test::kGuid);
    loaded.SetAI(true);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(KX_Weapon::SetupFromChunkBuffer(&loaded, reader));
    EXPECT_EQ(loaded.GetAmmoInWeapon(), 17u);
    EXPECT_TRUE(loaded.HasSilencer());
    // Runs from 0 bytes up to one short of the whole block. Each cut must be refused, and the
    // silencer must stay off even when only the last byte is lacking, so a failed load leaves it
    // untouched. A new turret for each cut keeps one attempt from affecting the next.
    for (uint32_t cut = 0; cut < bytes.size(); ++cut) {
        KX_Weapon_DodezaTurret partial(client_actor_test::kGuid);
        partial.SetAI(true);
        Tavik_DataReader shortReader(bytes.data(), cut);
        EXPECT_FALSE(KX_Weapon::SetupFromChunkBuffer(&partial, shortReader)) << "cut at " << cut;
        EXPECT_FALSE(partial.HasSilencer());
    }
}

// ---- The rifle's parts ----

// A rifle whose owner's animations report what the test says, counting the magazines it drops.
class PartsRifle : public Rifle {
public:
    using Rifle::Rifle;
    // Stands in for the owner's animation events, which the tests switch on and off by hand. The
    // value stays up over as many Updates as the test lets pass.
    uint32_t GetOwnerAnimFlags() const override { return m_uFlags; }
    // Replaces the real drop with a counter, so a second drop in one reload would show as 2.
    void DropOldMagazine() override { ++m_uDropped; }
    uint32_t m_uFlags = 0;
    uint32_t m_uDropped = 0;
};

// Adds a second rifle on the same player. The tests drive m_pxParts, while the inherited m_pxRifle
// remains the weapon the player holds.
class RifleParts : public Planting {
protected:
    void SetUp() override {
        Planting::SetUp();
        // Takes the place of the table the base SetUp gave the player, with the columns these
        // tests need; column 19 becomes 0x2013. Both tables stay registered until the base
        // TearDown releases them all.
        Tavik_AnimTable* const table = Tavik_AnimTable_System::s_xHandler.AddNewTable(0x4322u, 2, 12);
        ASSERT_NE(table, nullptr);
        for (uint32_t state = 0; state < 2; ++state) {
            for (const uint32_t column : {1u, 2u, 19u, 20u}) {
                table->SetEntry(state, 0, column, 0x2000u + column);
            }
        }
        m_pxPlayer->UseAnimTable(table);
        // Models the disc carries: the magazine's skin, and a backpack and a stowed rifle on the body.
        ASSERT_NE(actor_world::MakeOneBoneSkin(tools::NameForHash(Rifle::kMagazineSkin, "mag_", "").c_str()), nullptr);
        ASSERT_NE(actor_world::MakeOneBoneSkin("parts_backpack"), nullptr);
        // One plain model serves for both the backpack and the stowed rifle, since the tests look
        // at whether a part exists and is visible, not at its shape.
        ASSERT_TRUE(KX_Weapon_Tabled::AttachOwnerModel(m_pxPlayer->GetGuid(), KX_Weapon_Underslung::kBackpackAttachment,
                                                       Tavik_GetHashID("parts_backpack"), 0));
        ASSERT_TRUE(KX_Weapon_Tabled::AttachOwnerModel(m_pxPlayer->GetGuid(), Rifle::kStowedAttachment,
                                                       Tavik_GetHashID("parts_backpack"), 0));
        // Starts hidden, so that a visible copy in the holster test can only come from the stow
        // event.
        m_pxPlayer->Attachments()->HideAttachment(Rifle::kStowedAttachment, true);
        // Constructing the rifle builds no parts; they appear when SetupAttachment is called,
        // after the rifle has been marked as the player's.
        m_pxParts.reset(new PartsRifle(m_pxPlayer->GetGuid()));
        m_pxParts->SetPlayer(true);
        m_pxParts->SetupAttachment();
    }
    // The rifle goes before the base teardown, while the player it refers to by GUID is still
    // there.
    void TearDown() override {
        m_pxParts.reset();
        Planting::TearDown();
    }
    // False both for a part that is hidden and for one that does not exist. Tests that need to
    // tell these apart assert AttachmentExists separately.
    bool Shown(uint32_t attachment) const {
        return m_pxPlayer->Attachments()->AttachmentExists(attachment) &&
               !m_pxPlayer->Attachments()->IsAttachmentHidden(attachment);
    }
    std::unique_ptr<PartsRifle> m_pxParts;
};

// The same flag marks both magazine events of a reload, so the rifle has to tell them apart by
// order: the first drops the old magazine, the second fills the clip.
TEST_F(RifleParts, AReloadDropsTheOldMagazineAtTheFirstEventAndFillsTheClipAtTheSecond) {
    ASSERT_TRUE(m_pxPlayer->Attachments()->AttachmentExists(Rifle::kMagazineAttachment));
    EXPECT_FALSE(Shown(Rifle::kSpareMagazineAttachment)) << "the spare waits in the pack";
    m_pxPlayer->GetInventory()->SetNumInInventory(KX_Player_Dazidi::INV_DODEZA_AMMO, 60, false);
    m_pxParts->SetAmmoInWeapon(4);
    m_pxParts->RequestReload();
    // Run with no flags raised, so the reload begins before any event and can still be aborted.
    m_pxParts->Update();
    ASSERT_TRUE(m_pxParts->IsReloading());
    EXPECT_TRUE(m_pxParts->CanAbortReload());

    m_pxParts->m_uFlags = Rifle::kFlagMagazine;
    m_pxParts->Update();
    EXPECT_EQ(m_pxParts->m_uDropped, 1u);
    EXPECT_FALSE(Shown(Rifle::kSpareMagazineAttachment));
    EXPECT_EQ(m_pxParts->GetAmmoInWeapon(), 4u) << "not filled yet";
    EXPECT_FALSE(m_pxParts->CanAbortReload()) << "committed once the old one fell";

    // The flag is lowered for one Update so that raising it again counts as a second event and not
    // as the first one still going on.
    m_pxParts->m_uFlags = 0;
    m_pxParts->Update();
    m_pxParts->m_uFlags = Rifle::kFlagMagazine;
    m_pxParts->Update();
    EXPECT_EQ(m_pxParts->m_uDropped, 1u) << "one magazine a reload";
    EXPECT_EQ(m_pxParts->GetAmmoInWeapon(), Rifle::kDefaultClipSize) << "filled as the new one goes in";
    // The clip held 4 rounds, so 26 come out of the reserve to fill it, leaving 34 of the 60;
    // rounds still in the old magazine are not lost.
    EXPECT_EQ(m_pxPlayer->GetInventory()->GetNumInInventory(KX_Player_Dazidi::INV_DODEZA_AMMO), 60u - 26u);
    // (The test's body carries no markers, so where the magazine hangs is not checked here.)
}

TEST_F(RifleParts, TheStowedCopyShowsAtTheHolsterEventAndGoesAtTheDrawEvent) {
    // Raised before the request, so the very Update that starts the holstering already sees the
    // event. The draw below works the same way with the other flag.
    m_pxParts->m_uFlags = Rifle::kFlagStow;
    m_pxParts->RequestHolster();
    m_pxParts->Update();
    EXPECT_TRUE(Shown(Rifle::kStowedAttachment));
    m_pxParts->m_uFlags = Rifle::kFlagUnstow;
    m_pxParts->RequestDraw();
    m_pxParts->Update();
    EXPECT_FALSE(Shown(Rifle::kStowedAttachment));
}

TEST_F(RifleParts, TheSilencerModelSitsOnTheBarrelAndShowsOnlyWhileFitted) {
    ASSERT_NE(actor_world::MakeOneBoneSkin(tools::NameForHash(Rifle::kSilencerSkin, "silencer_", "").c_str()), nullptr);
    // SetUp already ran this once, before the silencer's model existed; it is repeated so that the
    // barrel part can be made from the model registered above.
    m_pxParts->SetupAttachment();
    ASSERT_TRUE(m_pxPlayer->Attachments()->AttachmentExists(Rifle::kBarrelAttachmentModel)) << "made with the rifle";
    EXPECT_EQ(m_pxPlayer->Attachments()->GetCurrentMarkerPointForAttachment(Rifle::kBarrelAttachmentModel),
              Rifle::kBarrelMarker);
    EXPECT_FALSE(Shown(Rifle::kBarrelAttachmentModel)) << "no silencer fitted";
    m_pxParts->HideAttachment(false);
    EXPECT_FALSE(Shown(Rifle::kBarrelAttachmentModel)) << "showing the rifle shows no silencer it has not got";
    m_pxParts->AttachSilencer();
    EXPECT_TRUE(Shown(Rifle::kBarrelAttachmentModel));
    // Hiding the rifle hides the silencer too but does not unfit it, so showing the rifle again
    // brings it back.
    m_pxParts->HideAttachment(true);
    EXPECT_FALSE(Shown(Rifle::kBarrelAttachmentModel));
    m_pxParts->HideAttachment(false);
    EXPECT_TRUE(Shown(Rifle::kBarrelAttachmentModel));
}

// Setting up the stowed copy again must not pile a second set of parts on it: two parts are
// expected after each pass, where a repeated hang would give four.
TEST_F(RifleParts, TheStowedRifleCarriesItsMagazineAndSilencerOnceHoweverOftenItIsPutAway) {
    // The rifle's model with the magazine's and the muzzle's markers, and the silencer's model.
    ASSERT_NE(actor_world::MakeOneBoneSkin(tools::NameForHash(Rifle::kSkin, "rifle_", "").c_str(),
                                           {{tools::NameForHash(Rifle::kMagazineMarker, "mag_", "").c_str(), {}},
                                            {tools::NameForHash(Rifle::kBarrelMarker, "muzzle_", "").c_str(), {}}}),
              nullptr);
    ASSERT_NE(actor_world::MakeOneBoneSkin(tools::NameForHash(Rifle::kSilencerSkin, "silencer_", "").c_str()), nullptr);
    m_pxParts->AttachSilencer();
    for (int holster = 0; holster < 2; ++holster) {
        m_pxParts->SetupStowedAttachment();
        // Fetched anew on each pass, because setting up the copy may put a different animation in
        // its place.
        const Tavik_Animation* const stowed = m_pxPlayer->Attachments()->GetAnimAttachment(Rifle::kStowedAttachment);
        ASSERT_NE(stowed, nullptr);
        int parts = 0;
        // The parts form a singly linked list that ends in null, and the count covers whatever
        // hangs on the stowed model, not just the two expected parts.
        for (const Tavik_AnimationAttachment* part = stowed->GetAttachments(); part != nullptr; part = part->m_pxNext) {
            ++parts;
        }
        EXPECT_EQ(parts, 2) << "magazine and silencer, holster " << holster;
    }
}

// The player's attachments set up again (a checkpoint restore) hide every back model; a rifle carried on
// the back is dressed and shown again, another weapon there is not.
TEST_F(RifleParts, ARifleOnTheBackIsShownAgainWhenThePlayersAttachmentsAreSetUpAgain) {
    ASSERT_NE(actor_world::MakeOneBoneSkin(tools::NameForHash(Rifle::kSkin, "rifle_", "").c_str()), nullptr);
    struct Row {
        const char* name;
        uint32_t onBack;
        bool shown;
    };
    const Row rows[] = {{"the rifle", 3, true}, {"the sniping rifle", 4, true}, {"the pistol", 8, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The player's stowed weapon is a raw pointer, so the old one is destroyed before it is
        // overwritten by the row's weapon.
        KX_Weapon::DestroyWeapon(m_pxPlayer->m_pxStowedWeapon);
        m_pxPlayer->m_pxStowedWeapon = KX_Weapon::CreateClientWeapon(row.onBack, m_pxPlayer->GetGuid());
        ASSERT_NE(m_pxPlayer->m_pxStowedWeapon, nullptr);
        // Made visible on purpose: for the pistol, a hidden model afterwards then proves that
        // SetupAttachments hid it.
        m_pxPlayer->Attachments()->HideAttachment(Rifle::kStowedAttachment, false);
        m_pxPlayer->SetupAttachments();
        // Makes sure the model is there, so that a false result from Shown in the pistol's row
        // means hidden and not missing.
        ASSERT_TRUE(m_pxPlayer->Attachments()->AttachmentExists(Rifle::kStowedAttachment));
        EXPECT_EQ(Shown(Rifle::kStowedAttachment), row.shown);
    }
    KX_Weapon::DestroyWeapon(m_pxPlayer->m_pxStowedWeapon);
    // Cleared so that the player is not left with a pointer to a destroyed weapon when the fixture
    // is torn down.
    m_pxPlayer->m_pxStowedWeapon = nullptr;
}

TEST_F(RifleParts, AServerRifleBuildsNoParts) {
    // The client rifle from SetUp has already hung its parts on this player. They are removed
    // before counting, so a magazine found at the end could only come from the server rifle.
    m_pxParts->RemoveAttachment();
    const int32_t before = m_pxPlayer->Attachments()->GetAttachmentCount();
    PartsRifle server(m_pxPlayer->GetGuid());
    // The flag has to be set before SetupAttachment, which is where a client rifle would build its
    // parts.
    server.SetServer(true);
    server.SetupAttachment();
    EXPECT_EQ(m_pxPlayer->Attachments()->GetAttachmentCount(), before);
    EXPECT_FALSE(m_pxPlayer->Attachments()->AttachmentExists(Rifle::kMagazineAttachment));
}

}  // namespace KX_Weapon_DodezaPlanting_test_scope
}  // namespace

// The player's rifle: its tables by mode, level and silencer, clips kept per mode, NPC bursts, refused
// states, the save block and hostile records, the server's reading of the player commands, and the
// underslung weapons: creation from the inventory or an endless reserve, swaps in Idle and OutOfAmmo,
// refused attachment changes and those no owner animation will ever play, the grenade launcher picked in
// the weapon selector and fired before the rifle fires again, aborted reloads and the Vizaz lock-on beeps.
#include "game/weapons/KX_Weapon_Dodeza.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_PullOutSelector.h"
#include "game/player/KX_Msg_Player_Commands.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Msg_WeaponHit.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_GrenadeLauncher.h"
#include "game/weapons/KX_Weapon_Underslung.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"
#include "tests/game/player/PlayerBodySupport.h"

namespace {
namespace KX_Weapon_Dodeza_test_scope {

using Rifle = KX_Weapon_Dodeza;
using player_sent_test::SentMessages;
using player_sent_test::SentWithId;
constexpr uint32_t kOwner = 1000;

class RifleTables : public ::testing::Test {
protected:
    void SetUp() override { KX_Upgradeable_Object::Initialise(); }
    void TearDown() override { KX_Upgradeable_Object::Initialise(); }
};

// ---- Tables ----

struct TableRow {
    const char* name;
    uint32_t mode;
    uint32_t level;
    bool silenced;
    uint32_t clip;
    float damage;
    float hearing;
};

const TableRow kTableRows[] = {
    {"NormalLevel1", 0, 1, false, 30, 8.0f, 30.0f},
    {"NormalLevel2", 0, 2, false, 40, 9.0f, 30.0f},
    {"NormalLevel3", 0, 3, false, 50, 10.0f, 30.0f},
    {"NormalLevel1Silenced", 0, 1, true, 30, 6.8f, 2.0f},
    {"NormalLevel2Silenced", 0, 2, true, 40, 7.65f, 2.0f},
    {"NormalLevel4Silenced", 0, 4, true, 50, 8.5f, 2.0f},
    {"SniperLevel1", 1, 1, false, 6, 60.0f, 40.0f},
    {"SniperLevel2", 1, 2, false, 6, 80.0f, 40.0f},
    {"SniperLevel3", 1, 3, false, 8, 100.0f, 40.0f},
    {"SniperLevel1Silenced", 1, 1, true, 6, 51.0f, 2.0f},
    {"SniperLevel2Silenced", 1, 2, true, 6, 68.0f, 2.0f},
    {"SniperLevel3Silenced", 1, 3, true, 8, 85.0f, 2.0f},
};

class RifleTable : public RifleTables, public ::testing::WithParamInterface<TableRow> {};

TEST_P(RifleTable, ByModeLevelAndSilencer) {
    const TableRow& row = GetParam();
    const uint32_t feature = row.mode == Rifle::MODE_SNIPER ? Rifle::FEATURE_SNIPER : Rifle::FEATURE_NORMAL;
    KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, row.level, feature, kOwner);
    Rifle rifle(kOwner, row.mode);
    if (row.silenced) {
        rifle.AttachSilencer();
    }
    EXPECT_EQ(rifle.GetClipSize(), row.clip);
    EXPECT_EQ(Rifle::GetClipSize(row.mode, kOwner), row.clip);
    EXPECT_FLOAT_EQ((*rifle.GetDamage())[0], row.damage);
    EXPECT_EQ(rifle.GetGunshotSoundForAIRange(), row.hearing);
    EXPECT_EQ(rifle.GetType(), row.mode == 0 ? 3u : 4u);
}

INSTANTIATE_TEST_SUITE_P(Table, RifleTable, ::testing::ValuesIn(kTableRows),
                         [](const ::testing::TestParamInfo<TableRow>& info) { return std::string(info.param.name); });

TEST_F(RifleTables, MaxZoomFollowsTheScopeAndTheScopeIsNeverBelowOne) {
    {
        Rifle rifle(kOwner);
        EXPECT_EQ(rifle.GetUpgradeLevel(Rifle::FEATURE_SNIPER), 1u) << "level 0 becomes 1";
        EXPECT_EQ(KX_Upgradeable_Object::GetUpgradeLevelFromStaticData(1, 0, kOwner), 1u) << "and so does the list";
        EXPECT_EQ(rifle.GetMaxZoomLevel(), 2u);
        rifle.SetMode(Rifle::MODE_SNIPER);
        EXPECT_EQ(rifle.GetClipSize(), 6u);
    }
    const uint32_t expected[5] = {2, 2, 3, 4, 4};
    for (uint32_t level = 1; level < 5; ++level) {
        KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, level, 0, kOwner);
        Rifle rifle(kOwner);
        EXPECT_EQ(rifle.GetMaxZoomLevel(), expected[level]) << "scope level " << level;
        EXPECT_EQ(Rifle::GetMaxZoomLevelForPlayer(kOwner), expected[level]) << "scope level " << level;
    }
}

TEST_F(RifleTables, EachModeKeepsItsClip) {
    Rifle rifle(kOwner);
    rifle.SetAmmoInWeapon(23);
    rifle.Update();
    rifle.SetMode(Rifle::MODE_SNIPER);
    EXPECT_EQ(rifle.GetAmmoInWeapon(), 6u);
    rifle.SetMode(Rifle::MODE_NORMAL);
    EXPECT_EQ(rifle.GetAmmoInWeapon(), 23u);
    EXPECT_EQ(rifle.GetState(), static_cast<uint32_t>(KX_Weapon::STATE_IDLE));
}

TEST_F(RifleTables, AnNPCBurstEndsAfterTwoToFiveRounds) {
    Rifle rifle(kOwner);
    bool seen[6] = {};
    for (int draw = 0; draw < 200; ++draw) {
        const int32_t length = rifle.GetNPCBurstLength();
        ASSERT_GE(length, 2);
        ASSERT_LE(length, 5);
        seen[length] = true;
    }
    EXPECT_TRUE(seen[2] && seen[3] && seen[4] && seen[5]);
    EXPECT_EQ(rifle.GetNPCBurstPause(), 1.5f);
}

TEST_F(RifleTables, StatesAboveElevenAreRefused) {
    Rifle rifle(kOwner);
    for (const uint32_t state : {12u, 40u, 63u}) {
        EXPECT_FALSE(rifle.EnterState(state)) << state;
        EXPECT_EQ(rifle.GetState(), static_cast<uint32_t>(KX_Weapon::STATE_IDLE)) << state;
    }
    EXPECT_TRUE(rifle.EnterState(Rifle::STATE_PLANTING));
    EXPECT_EQ(rifle.GetState(), Rifle::STATE_PLANTING);
}

// ---- Save block ----

std::vector<uint8_t> SaveRifle(const Rifle& rifle) {
    std::vector<uint8_t> bytes(rifle.GetChunkBufferSize());
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(rifle.FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), bytes.size());
    return bytes;
}

TEST_F(RifleTables, TheSaveBlockKeepsModeClipsAndAttachments) {
    Rifle rifle(kOwner);
    rifle.SetAmmoInWeapon(17);
    rifle.Update();
    rifle.SetMode(Rifle::MODE_SNIPER);
    rifle.SetAmmoInWeapon(4);
    rifle.AttachSilencer();
    const std::vector<uint8_t> bytes = SaveRifle(rifle);
    EXPECT_EQ(bytes.size(), KX_Weapon::kSaveSize + 28u + 24u);

    Rifle restored(kOwner);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(KX_Weapon::SetupFromChunkBuffer(&restored, reader));
    EXPECT_EQ(reader.BytesLeft(), 0u);
    EXPECT_EQ(restored.GetMode(), static_cast<uint32_t>(Rifle::MODE_SNIPER));
    EXPECT_EQ(restored.GetAmmoInWeapon(), 4u);
    EXPECT_EQ(restored.GetClipInMode(Rifle::MODE_NORMAL), 17u);
    EXPECT_TRUE(restored.IsSilenced());
}

// A rifle record written by hand: the weapon's words, then the rifle's with `count` clips.
std::vector<uint8_t> RifleRecord(uint32_t version, uint32_t count, uint32_t mode, const std::vector<uint32_t>& clips) {
    std::vector<uint8_t> bytes(256);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    writer << KX_Weapon::kSaveVersion << 5u << version << count << 0u << 0u;
    if (version >= 2) {
        writer << mode;
    }
    for (const uint32_t clip : clips) {
        writer << clip;
    }
    writer << 0u << 1u << 2u << kOwner << 1u << 1u;  // the upgrade block
    bytes.resize(writer.GetPosition());
    return bytes;
}

TEST_F(RifleTables, HostileSaveRecordsStayInsideTheirTables) {
    {
        // Five clips: two read, three passed over, and the upgrade block behind them still found.
        Rifle rifle(kOwner);
        const std::vector<uint8_t> bytes = RifleRecord(2, 5, 0, {11, 3, 0xDEAD, 0xBEEF, 7});
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(KX_Weapon::SetupFromChunkBuffer(&rifle, reader));
        EXPECT_EQ(reader.BytesLeft(), 0u);
        EXPECT_EQ(rifle.GetAmmoInWeapon(), 11u);
        EXPECT_EQ(rifle.GetClipInMode(Rifle::MODE_SNIPER), 3u);
    }
    {
        // A mode past sniper is sniper; a clip past its mode's size is held to it.
        Rifle rifle(kOwner);
        const std::vector<uint8_t> bytes = RifleRecord(2, 2, 7, {1000, 0xFFFFFFFFu});
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(KX_Weapon::SetupFromChunkBuffer(&rifle, reader));
        EXPECT_EQ(rifle.GetMode(), static_cast<uint32_t>(Rifle::MODE_SNIPER));
        EXPECT_EQ(rifle.GetAmmoInWeapon(), 6u);
        EXPECT_EQ(rifle.GetClipInMode(Rifle::MODE_NORMAL), 30u);
    }
    {
        // A version-1 record has no mode word; a clip count past the data fails.
        Rifle rifle(kOwner);
        const std::vector<uint8_t> bytes = RifleRecord(1, 2, 0, {12, 2});
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(KX_Weapon::SetupFromChunkBuffer(&rifle, reader));
        EXPECT_EQ(rifle.GetAmmoInWeapon(), 12u);
        const std::vector<uint8_t> hostile = RifleRecord(2, 0x40000000u, 0, {1});
        Tavik_DataReader hostileReader(hostile.data(), static_cast<uint32_t>(hostile.size()));
        EXPECT_FALSE(KX_Weapon::SetupFromChunkBuffer(&rifle, hostileReader));
    }
}

// ---- The player's rifle on both halves ----

class PlayerRifle : public player_body_test::BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        ASSERT_EQ(KX_ClientActor_Player::GetPlayerByGUID(m_pxPlayer->GetGuid()), m_pxPlayer) << "found by its GUID";
        m_pxPlayer->HoldWeapon(KX_WEAPON_DODEZA);
        m_pxRifle = static_cast<Rifle*>(m_pxPlayer->GetWeapon());
        ASSERT_NE(m_pxRifle, nullptr);
        m_pxRifle->SetPlayer(true);
    }
    void TearDown() override {
        m_pxPlayer->UseAnimTable(nullptr);
        Tavik_AnimTable_System::s_xHandler.ReleaseAll();
        BodyTest::TearDown();
    }
    // A table in which the owner states of attachment changes exist.
    void AllowAttachmentChanges() {
        Tavik_AnimTable* const table = Tavik_AnimTable_System::s_xHandler.AddNewTable(0x4321u, 2, 12);
        ASSERT_NE(table, nullptr);
        for (uint32_t state = 0; state < 2; ++state) {
            for (const uint32_t column : {3u, 4u, 9u, 10u}) {
                table->SetEntry(state, 0, column, 0x1000u + column);
            }
        }
        m_pxPlayer->UseAnimTable(table);
        m_pxPlayer->SetPrimaryAnimNumber(0);
    }
    KX_Player_Dazidi& Inventory() { return *m_pxPlayer->GetInventory(); }

    Rifle* m_pxRifle = nullptr;
};

TEST_F(PlayerRifle, ANewUnderslungWeaponFillsItsClipFromTheInventory) {
    Inventory().SetNumInInventory(KX_Player_Dazidi::INV_GRENADE_LAUNCHER_AMMO, 2, false);
    ASSERT_TRUE(m_pxRifle->AttachUnderslungWeapon(KX_WEAPON_GRENADE_LAUNCHER));
    EXPECT_EQ(m_pxRifle->GetUnderslungWeapon()->GetAmmoInWeapon(), 2u);
    EXPECT_EQ(Inventory().GetNumInInventory(KX_Player_Dazidi::INV_GRENADE_LAUNCHER_AMMO), 0u);
    EXPECT_TRUE(m_pxRifle->GetUnderslungWeapon()->IsPlayer());
    EXPECT_EQ(m_pxRifle->GetUnderslungWeapon()->GetAttachmentID(), KX_Weapon_Underslung::kUnderslungAttachmentID);
    EXPECT_FALSE(m_pxRifle->AttachUnderslungWeapon(KX_WEAPON_PISTOL)) << "not an underslung type";
    EXPECT_EQ(m_pxRifle->GetUnderslungWeapon(), nullptr);
}

TEST_F(PlayerRifle, AnEndlessReserveFillsTheClipAndStaysEndless) {
    // A remote copy: no role, so its reserve is endless.
    Rifle remote(m_pxPlayer->GetGuid() + 7);
    KX_Weapon_Underslung* const shotgun = remote.CreateUnderslungWeapon(KX_WEAPON_SHOTGUN, remote.GetOwnerGuid(), true);
    ASSERT_NE(shotgun, nullptr);
    EXPECT_EQ(shotgun->GetAmmoInWeapon(), 12u) << "not the endless reserve's -1";
    EXPECT_EQ(shotgun->GetAmmoInInventory(), KX_Weapon::kNoInventoryAmmo);
    KX_Weapon::DestroyWeapon(shotgun);
}

TEST_F(PlayerRifle, OnlyThePlayersOwnLauncherDrawsOnHisPack) {
    // In one process the server's copy carries the same owner GUID as the local player's.
    Inventory().SetNumInInventory(KX_Player_Dazidi::INV_GRENADE_LAUNCHER_AMMO, 7, false);
    KX_Weapon_GrenadeLauncher server(m_pxPlayer->GetGuid());
    server.SetServer(true);
    EXPECT_EQ(server.GetAmmoInInventory(), KX_Weapon::kNoInventoryAmmo) << "the server's reserve is endless";
    server.SetAmmoInInventory(1);
    EXPECT_EQ(Inventory().GetNumInInventory(KX_Player_Dazidi::INV_GRENADE_LAUNCHER_AMMO), 7u) << "the pack untouched";

    KX_Weapon_GrenadeLauncher own(m_pxPlayer->GetGuid());
    own.SetPlayer(true);
    EXPECT_EQ(own.GetAmmoInInventory(), 7u);
    own.SetAmmoInInventory(3);
    EXPECT_EQ(Inventory().GetNumInInventory(KX_Player_Dazidi::INV_GRENADE_LAUNCHER_AMMO), 3u);

    KX_Weapon_GrenadeLauncher packless(m_pxPlayer->GetGuid() + 7);
    packless.SetPlayer(true);
    EXPECT_EQ(packless.GetAmmoInInventory(), 0u) << "a player's launcher without a pack has nothing in reserve";
    KX_Weapon_VizazLauncher packlessVizaz(m_pxPlayer->GetGuid() + 7, nullptr);
    packlessVizaz.SetPlayer(true);
    EXPECT_EQ(packlessVizaz.GetAmmoInInventory(), 0u);
}

TEST_F(PlayerRifle, ASwapInIdleDropsReturnsAndLoads) {
    AllowAttachmentChanges();
    Inventory().SetNumInInventory(KX_Player_Dazidi::INV_SHOTGUN_AMMO, 20, false);
    Inventory().SetNumInInventory(KX_Player_Dazidi::INV_GRENADE_LAUNCHER_AMMO, 10, false);
    ASSERT_TRUE(m_pxRifle->AttachUnderslungWeapon(KX_WEAPON_SHOTGUN));
    m_pxRifle->GetUnderslungWeapon()->SetAmmoInWeapon(5);
    m_pxRifle->SetRequestedUnderslung(KX_WEAPON_GRENADE_LAUNCHER);
    m_pxRifle->Update();
    EXPECT_EQ(m_pxRifle->GetState(), Rifle::STATE_LOADING_ATTACHMENT);
    EXPECT_EQ(Inventory().GetNumInInventory(KX_Player_Dazidi::INV_SHOTGUN_AMMO), 8u + 5u) << "the clip went back";
    ASSERT_NE(m_pxRifle->GetUnderslungWeapon(), nullptr);
    EXPECT_EQ(m_pxRifle->GetUnderslungWeaponType(), static_cast<uint32_t>(KX_WEAPON_GRENADE_LAUNCHER));
    EXPECT_EQ(m_pxRifle->GetUnderslungWeapon()->GetAmmoInWeapon(), 6u);
    EXPECT_EQ(Inventory().GetNumInInventory(KX_Player_Dazidi::INV_GRENADE_LAUNCHER_AMMO), 4u);
    m_pxRifle->Update();
    EXPECT_EQ(m_pxRifle->GetState(), static_cast<uint32_t>(KX_Weapon::STATE_IDLE)) << "no animation to wait for";
    EXPECT_EQ(m_pxRifle->GetRequestedUnderslung(), Rifle::kNoRequest);
}

TEST_F(PlayerRifle, ASwapWhileOutOfAmmoUnloadsFirstThenLoads) {
    AllowAttachmentChanges();
    Inventory().SetNumInInventory(KX_Player_Dazidi::INV_SHOTGUN_AMMO, 12, false);
    ASSERT_TRUE(m_pxRifle->AttachUnderslungWeapon(KX_WEAPON_SHOTGUN));
    m_pxRifle->SetAmmoInWeapon(0);
    Inventory().SetNumInInventory(KX_Player_Dazidi::INV_DODEZA_AMMO, 0, false);
    m_pxRifle->Update();
    ASSERT_EQ(m_pxRifle->GetState(), static_cast<uint32_t>(KX_Weapon::STATE_OUT_OF_AMMO));
    m_pxRifle->SetRequestedUnderslung(KX_WEAPON_VIZAZ_LAUNCHER);
    m_pxRifle->Update();
    EXPECT_EQ(m_pxRifle->GetState(), Rifle::STATE_UNLOADING_ATTACHMENT);
    m_pxRifle->Update();
    EXPECT_EQ(m_pxRifle->GetUnderslungWeapon(), nullptr) << "unloaded";
    EXPECT_EQ(m_pxRifle->GetRequestedUnderslung(), static_cast<uint32_t>(KX_WEAPON_VIZAZ_LAUNCHER)) << "still asked";
    EXPECT_EQ(Inventory().GetNumInInventory(KX_Player_Dazidi::INV_SHOTGUN_AMMO), 12u);
    m_pxRifle->Update();
    EXPECT_EQ(m_pxRifle->GetState(), Rifle::STATE_LOADING_ATTACHMENT);
    EXPECT_EQ(m_pxRifle->GetUnderslungWeaponType(), static_cast<uint32_t>(KX_WEAPON_VIZAZ_LAUNCHER));
}

TEST_F(PlayerRifle, ARefusedChangeKeepsItsRequest) {
    // The owner has the silencer's animation only when aiming: lowered, the rifle stays Idle and asks again
    // next frame.
    Tavik_AnimTable* const table = Tavik_AnimTable_System::s_xHandler.AddNewTable(0x4321u, 2, 12);
    ASSERT_NE(table, nullptr);
    for (uint32_t state = 0; state < 2; ++state) {
        for (uint32_t column = 0; column < 12; ++column) {
            table->SetEntry(state, 0, column, Tavik_AnimTable::OUTSIDE_ENTRY);
        }
    }
    table->SetEntry(1, 0, 9, 0x1009u);
    m_pxPlayer->UseAnimTable(table);
    m_pxPlayer->SetPrimaryAnimNumber(0);
    m_pxPlayer->ChangeAnimState(0);
    m_pxRifle->SetRequestedBarrelAttach(Rifle::BARREL_SILENCER);
    m_pxRifle->Update();
    m_pxRifle->Update();
    EXPECT_EQ(m_pxRifle->GetState(), static_cast<uint32_t>(KX_Weapon::STATE_IDLE));
    EXPECT_EQ(m_pxRifle->GetRequestedBarrelAttach(), static_cast<uint32_t>(Rifle::BARREL_SILENCER));
    EXPECT_FALSE(m_pxRifle->IsSilenced());
    m_pxPlayer->ChangeAnimState(1);
    m_pxRifle->Update();
    EXPECT_TRUE(m_pxRifle->IsSilenced());
    EXPECT_EQ(m_pxRifle->GetActiveSoundTable(), Rifle::s_axSilencedSounds);
    ASSERT_EQ(SentWithId(Rifle::kMessageChipEvent).size(), 1u) << "the chip hears of the silencer";
}

// A table that has the owner's animation for a change in no state at all will never have it: the change
// goes ahead unanimated rather than holding the rifle, which asks for it instead of firing, for good.
TEST_F(PlayerRifle, AChangeTheOwnerHasNoAnimationForAnywhereStillHappens) {
    struct Row {
        const char* name;
        uint32_t barrel;
        uint32_t underslung;
    };
    const Row rows[] = {
        {"silencer", Rifle::BARREL_SILENCER, Rifle::kNoRequest},
        {"grenade launcher", Rifle::kNoRequest, KX_WEAPON_GRENADE_LAUNCHER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Without a table at all, and with one whose attachment layers are absent in every state.
        for (const bool withTable : {false, true}) {
            SCOPED_TRACE(withTable);
            m_pxPlayer->UseAnimTable(nullptr);
            Tavik_AnimTable_System::s_xHandler.ReleaseAll();
            if (withTable) {
                Tavik_AnimTable* const table = Tavik_AnimTable_System::s_xHandler.AddNewTable(0x4321u, 2, 12);
                ASSERT_NE(table, nullptr);
                for (uint32_t state = 0; state < 2; ++state) {
                    for (uint32_t primary = 0; primary < 2; ++primary) {
                        for (uint32_t column = 1; column < 12; ++column) {
                            table->SetEntry(state, primary, column, Tavik_AnimTable::OUTSIDE_ENTRY);
                        }
                    }
                }
                m_pxPlayer->UseAnimTable(table);
            }
            m_pxPlayer->HoldWeapon(KX_WEAPON_DODEZA);
            m_pxRifle = static_cast<Rifle*>(m_pxPlayer->GetWeapon());
            m_pxRifle->SetPlayer(true);
            Inventory().SetNumInInventory(KX_Player_Dazidi::INV_GRENADE_LAUNCHER_AMMO, 6, false);
            m_pxRifle->SetRequestedBarrelAttach(row.barrel);
            m_pxRifle->SetRequestedUnderslung(row.underslung);
            m_pxRifle->Update();
            EXPECT_EQ(m_pxRifle->GetState(), Rifle::STATE_LOADING_ATTACHMENT);
            m_pxRifle->Update();
            EXPECT_EQ(m_pxRifle->GetState(), static_cast<uint32_t>(KX_Weapon::STATE_IDLE));
            EXPECT_EQ(m_pxRifle->IsSilenced(), row.barrel == Rifle::BARREL_SILENCER);
            EXPECT_EQ(m_pxRifle->GetUnderslungWeapon() != nullptr, row.underslung != Rifle::kNoRequest);
            EXPECT_EQ(m_pxRifle->GetRequestedUnderslung(), Rifle::kNoRequest);
            EXPECT_EQ(m_pxRifle->GetRequestedBarrelAttach(), Rifle::kNoRequest);
        }
    }
}

// The player picks the grenade launcher the level hands out in the HUD's weapon selector, with an animation
// table like the demo disc's (no layer for fitting it, in any state): the rifle fits it, the fire key lobs a
// shell, and once the selector picks the rifle again the fire key fires the rifle.
class SelectorPick : public PlayerRifle {
protected:
    static constexpr uint32_t kKeyNext = 40;
    static constexpr uint32_t kKeyPrevious = 41;
    static constexpr uint32_t kSlotFire = 9;

    void SetUp() override {
        PlayerRifle::SetUp();
        m_fSavedFrameTime = Tavik_Timers::s_fFrameTime;
        Tavik_Timers::s_fFrameTime = Tavik_Timers::s_fGameTime;
        m_pxProfile->GetKeyConfig().m_auKeys[45] = kKeyNext;
        m_pxProfile->GetKeyConfig().m_auKeys[46] = kKeyPrevious;
        // Rest and aiming rows only; every attachment layer reads as absent.
        Tavik_AnimTable* const table = Tavik_AnimTable_System::s_xHandler.AddNewTable(0x4321u, 2, 18);
        ASSERT_NE(table, nullptr);
        for (uint32_t state = 0; state < 2; ++state) {
            for (uint32_t row = 0; row < 2; ++row) {
                for (uint32_t column = 1; column < 18; ++column) {
                    table->SetEntry(state, row, column, Tavik_AnimTable::OUTSIDE_ENTRY);
                }
            }
        }
        m_pxPlayer->UseAnimTable(table);
        Inventory().SetNumInInventory(KX_Player_Dazidi::INV_UNDERSLUNG_GRENADE_LAUNCHER_1, 1, false);
        Inventory().SetNumInInventory(KX_Player_Dazidi::INV_GRENADE_LAUNCHER_AMMO, 6, false);
        Inventory().SetNumInInventory(KX_Player_Dazidi::INV_DODEZA_AMMO, 120, false);
        m_pxRifle->SetAmmoInWeapon(30);
        ASSERT_NE(m_pxPlayer->GetHUD(), nullptr);
        m_pxSelector = m_pxPlayer->GetHUD()->GetWeaponSelector();
        ASSERT_NE(m_pxSelector, nullptr);
    }
    void TearDown() override {
        Tavik_Timers::s_fFrameTime = m_fSavedFrameTime;
        PlayerRifle::TearDown();
    }
    // One pass of the player's update with the key pressed in it (0: none).
    void Frame(uint32_t key = 0) {
        if (key != 0) {
            Tavik_UserInput::CurrentInput[key] = 1;
        }
        m_pxPlayer->Update();
        ClearInput();
    }
    // Opens the selector, moves the highlight by the presses and leaves it alone until it picks.
    void Pick(std::initializer_list<uint32_t> browse) {
        Frame(kKeyNext);
        ASSERT_TRUE(m_pxSelector->IsOpen() || m_pxSelector->GetSizeSpeed() > 0.0f) << "the selector opens";
        for (const uint32_t key : browse) {
            Frame(key);
        }
        for (int frame = 0; frame < 200 && m_pxSelector->IsOpen(); ++frame) {
            Frame();
        }
        ASSERT_FALSE(m_pxSelector->IsOpen()) << "the idle selector picked and closed";
    }
    // Holds fire for a few passes (the first raises the rifle, the shot follows).
    void HoldFire() {
        for (int frame = 0; frame < 20; ++frame) {
            SetKeySlot(kSlotFire, frame == 0 ? 0 : 255, 255);
            m_pxPlayer->HandleFiring();
            m_pxPlayer->Update();
        }
        ClearInput();
        for (int frame = 0; frame < 30; ++frame) {
            m_pxPlayer->Update();
        }
    }

    KX_HUD_PullOutSelector* m_pxSelector = nullptr;
    float m_fSavedFrameTime = 0.0f;
};

TEST_F(SelectorPick, TheLauncherPickedInTheSelectorFiresAndTheRifleFiresAgainAfterwards) {
    Pick({kKeyNext});  // from the rifle past the attachments not carried to the launcher
    for (int frame = 0; frame < 10 && m_pxRifle->GetState() != KX_Weapon::STATE_IDLE; ++frame) {
        Frame();
    }
    Frame();
    ASSERT_NE(m_pxRifle->GetUnderslungWeapon(), nullptr) << "the rifle fitted the launcher";
    EXPECT_EQ(m_pxRifle->GetUnderslungWeaponType(), static_cast<uint32_t>(KX_WEAPON_GRENADE_LAUNCHER));
    EXPECT_EQ(m_pxRifle->GetState(), static_cast<uint32_t>(KX_Weapon::STATE_IDLE));
    EXPECT_EQ(m_pxRifle->GetRequestedUnderslung(), Rifle::kNoRequest);
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected));
    const uint32_t shells = m_pxRifle->GetUnderslungWeapon()->GetAmmoInWeapon();
    ASSERT_GT(shells, 0u);

    SentMessages().clear();
    HoldFire();
    EXPECT_EQ(m_pxRifle->GetUnderslungWeapon()->GetAmmoInWeapon(), shells - 1) << "one shell lobbed";
    EXPECT_EQ(SentWithId(KX_Msg_WeaponHit::kMessageID).size(), 1u) << "the shell's launch goes to the server";
    EXPECT_EQ(m_pxRifle->GetAmmoInWeapon(), 30u) << "the rifle itself did not fire";

    Pick({kKeyPrevious});  // opens on the launcher; back to the rifle
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected));
    HoldFire();
    EXPECT_LT(m_pxRifle->GetAmmoInWeapon(), 30u) << "the rifle fires again";
    EXPECT_EQ(m_pxRifle->GetUnderslungWeapon()->GetAmmoInWeapon(), shells - 1);
}

TEST_F(PlayerRifle, FiringTheUnderslungWeaponAbortsTheRifleReload) {
    Inventory().SetNumInInventory(KX_Player_Dazidi::INV_SHOTGUN_AMMO, 24, false);
    Inventory().SetNumInInventory(KX_Player_Dazidi::INV_DODEZA_AMMO, 60, false);
    ASSERT_TRUE(m_pxRifle->AttachUnderslungWeapon(KX_WEAPON_SHOTGUN));
    m_pxRifle->SetAmmoInWeapon(10);
    m_pxRifle->SetState(KX_Weapon::STATE_RELOADING);
    m_pxRifle->GetUnderslungWeapon()->RequestPrimaryFire();
    m_pxRifle->Update();
    EXPECT_EQ(m_pxRifle->GetState(), static_cast<uint32_t>(KX_Weapon::STATE_IDLE)) << "the reload was aborted";
}

TEST_F(PlayerRifle, VizazBeepsQuickenTowardsTheLock) {
    Inventory().SetNumInInventory(KX_Player_Dazidi::INV_VIZAZ_AMMO, 1, false);
    ASSERT_TRUE(m_pxRifle->AttachUnderslungWeapon(KX_WEAPON_VIZAZ_LAUNCHER));
    ASSERT_TRUE(m_pxRifle->EnterState(Rifle::STATE_VIZAZ_AIMING));
    EXPECT_EQ(m_pxRifle->GetVizazLockTimer(), 2.5f);
    EXPECT_FLOAT_EQ(m_pxRifle->GetVizazLockOnPercent(), 0.0f);
    const float lockTimes[] = {2.5f, 1.25f, 0.2f};
    const float gaps[] = {0.5f, 0.25f, 0.1f};
    for (uint32_t step = 0; step < 3; ++step) {
        m_pxRifle->SetVizazLockTimer(lockTimes[step]);
        // Frames until the beep timer runs out: that frame beeps and sets the next gap.
        Tavik_Timers::s_fGameTime = 0.05f;
        bool beeped = false;
        for (int frame = 0; frame < 100 && !beeped; ++frame) {
            const float before = m_pxRifle->GetVizazBeepTimer();
            m_pxRifle->UpdateSound();
            beeped = m_pxRifle->GetVizazBeepTimer() > before;
        }
        ASSERT_TRUE(beeped);
        EXPECT_NEAR(m_pxRifle->GetVizazBeepTimer(), gaps[step], 1.0e-5f) << "lock timer " << lockTimes[step];
    }
    KX_Upgradeable_Object::SetUpgradeLevel(6, 2, 0, m_pxPlayer->GetGuid());
    EXPECT_EQ(m_pxRifle->GetVizazLockTime(), 1.5f) << "from launcher level 2";
    m_pxRifle->GetUnderslungWeapon()->SetLockedOn(true);
    EXPECT_TRUE(m_pxRifle->IsVizazLockedOn());
}

TEST_F(PlayerRifle, AFreshPullOnAnEmptyRifleTellsTheChipOnce) {
    Inventory().SetNumInInventory(KX_Player_Dazidi::INV_DODEZA_AMMO, 0, false);
    m_pxRifle->SetAmmoInWeapon(0);
    m_pxRifle->Update();
    ASSERT_EQ(m_pxRifle->GetState(), static_cast<uint32_t>(KX_Weapon::STATE_OUT_OF_AMMO));
    SentMessages().clear();
    const auto emptyEvents = [] {
        size_t count = 0;
        for (const player_sent_test::Sent& sent : SentWithId(Rifle::kMessageChipEvent)) {
            count += sent.data.size() >= 4 && sent.data[0] == 0 && sent.data[1] == 0 && sent.data[2] == 0 &&
                     sent.data[3] == 1;
        }
        return count;
    };
    // Held for three frames: one event; released and pulled again: a second.
    for (int frame = 0; frame < 3; ++frame) {
        m_pxRifle->RequestPrimaryFire();
        m_pxRifle->Update();
    }
    EXPECT_EQ(emptyEvents(), 1u);
    m_pxRifle->Update();
    m_pxRifle->RequestPrimaryFire();
    m_pxRifle->Update();
    EXPECT_EQ(emptyEvents(), 2u);
    for (const player_sent_test::Sent& sent : SentWithId(Rifle::kMessageChipEvent)) {
        EXPECT_EQ(sent.destination, m_pxPlayer->GetGuid());
        EXPECT_EQ(sent.source, m_pxPlayer->GetGuid());
    }
    // A copy that is not the local player's never speaks for the chip.
    Rifle remote(m_pxPlayer->GetGuid());
    remote.SetAmmoInWeapon(0);
    remote.SetState(KX_Weapon::STATE_OUT_OF_AMMO);
    remote.RequestPrimaryFire();
    remote.Update();
    EXPECT_EQ(emptyEvents(), 2u);
}

// ---- The sniper shot ----

// A rifle whose penetrating cast answers what the test scripts.
class ScriptedSniper : public Rifle {
public:
    using Rifle::Rifle;
    int32_t CastSniperShot(const Tavik_LOS_InputData& /*input*/, Tavik_LOS_OutputData (&hits)[kMaxSniperHits]) override {
        for (size_t index = 0; index < m_axHits.size(); ++index) {
            hits[index] = m_axHits[index];
        }
        return static_cast<int32_t>(m_axHits.size());
    }
    std::vector<Tavik_LOS_OutputData> m_axHits;
};

Tavik_LOS_OutputData EntityHit(uint32_t guid, float distance) {
    Tavik_LOS_OutputData hit;
    hit.m_uEntityGUID = guid;
    hit.m_fDistance = distance;
    hit.m_iPart = 3;
    return hit;
}

Tavik_LOS_OutputData WallHit(float distance) {
    Tavik_LOS_OutputData hit;
    hit.m_bHitEnvironment = true;
    hit.m_fDistance = distance;
    return hit;
}

struct SniperRow {
    const char* name;
    std::vector<Tavik_LOS_OutputData> hits;
    size_t hitMessages;
    size_t tracers;
};

class SniperShot : public PlayerRifle, public ::testing::WithParamInterface<SniperRow> {};

TEST_P(SniperShot, SendsOneReportPerProcessedHit) {
    const SniperRow& row = GetParam();
    // An NPC's rifle always wants a tracer (a player's draws one at random).
    ScriptedSniper rifle(m_pxPlayer->GetGuid());
    rifle.SetAI(true);
    rifle.SetMode(Rifle::MODE_SNIPER);
    rifle.m_axHits = row.hits;
    SentMessages().clear();
    ASSERT_TRUE(rifle.FireRound());
    EXPECT_EQ(rifle.GetAmmoInWeapon(), 5u);
    EXPECT_EQ(SentWithId(KX_Msg_WeaponHit::kMessageID).size(), row.hitMessages);
    EXPECT_EQ(SentWithId(KX_Msg_CreateTracerFire::kMessageID).size(), row.tracers);
}

const SniperRow kSniperRows[] = {
    {"TwoSoldiersAndAWall", {EntityHit(70001, 5.0f), EntityHit(70002, 9.0f), WallHit(12.0f)}, 2, 0},
    {"AWallAlone", {WallHit(12.0f)}, 1, 0},
    {"TheSky", {}, 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Table, SniperShot, ::testing::ValuesIn(kSniperRows),
                         [](const ::testing::TestParamInfo<SniperRow>& info) { return std::string(info.param.name); });

TEST_F(PlayerRifle, AnEmptySniperClipFiresNothing) {
    ScriptedSniper rifle(m_pxPlayer->GetGuid());
    rifle.SetPlayer(true);
    rifle.SetMode(Rifle::MODE_SNIPER);
    rifle.SetAmmoInWeapon(0);
    SentMessages().clear();
    EXPECT_FALSE(rifle.FireRound());
    EXPECT_TRUE(SentWithId(KX_Msg_CreateTracerFire::kMessageID).empty());
}

TEST_F(PlayerRifle, OnlyTheSniperShotRumblesTheOwnersController) {
    Tavik_Rumble_System::Initialise();
    const auto rumbles = [] { return Tavik_Rumble_System::s_pxHUDRumbleList->GetCount(); };
    ASSERT_EQ(rumbles(), 0u);
    ScriptedSniper rifle(m_pxPlayer->GetGuid());
    rifle.SetPlayer(true);
    rifle.SetMode(Rifle::MODE_NORMAL);
    rifle.SetAmmoInWeapon(30);
    ASSERT_TRUE(rifle.FireRound());
    EXPECT_EQ(rumbles(), 0u) << "the normal mode has no rumble";
    rifle.SetMode(Rifle::MODE_SNIPER);
    rifle.SetAmmoInWeapon(6);
    ASSERT_TRUE(rifle.FireRound());
    EXPECT_EQ(rumbles(), 1u);
    // An NPC's sniper shot shakes nobody's controller.
    ScriptedSniper npcs(m_pxPlayer->GetGuid());
    npcs.SetAI(true);
    npcs.SetMode(Rifle::MODE_SNIPER);
    ASSERT_TRUE(npcs.FireRound());
    EXPECT_EQ(rumbles(), 1u);
    Tavik_Rumble_System::Shutdown();
}

TEST_F(PlayerRifle, TheOwnersCameraRecoilsWithEveryPlayerShot) {
    KX_GameCamera* const camera = m_pxPlayer->GetCamera();
    ASSERT_NE(camera, nullptr);
    camera->StopShake(KX_GameCamera::kAllShakes);
    ScriptedSniper rifle(m_pxPlayer->GetGuid());
    rifle.SetPlayer(true);
    rifle.SetMode(Rifle::MODE_NORMAL);
    rifle.SetAmmoInWeapon(30);
    ASSERT_TRUE(rifle.FireRound());
    ASSERT_EQ(camera->GetNumActiveShakes(), 1u);
    for (uint32_t slot = 0; slot < KX_GameCamera::kMaxShakes; ++slot) {
        KX_CameraShake shake = camera->GetShake(slot);
        if (!shake.m_bActive) {
            continue;
        }
        EXPECT_TRUE(shake.m_bUnanchored) << "recoil follows the camera, not a place";
        const Tavik_Vector_3 far(500.0f, 0.0f, 500.0f);
        shake.Update(&far);
        EXPECT_GT(shake.m_fAmplitude, 0.0f) << "the shake is felt wherever the camera is";
    }
    // An NPC's shot leaves the camera alone.
    camera->StopShake(KX_GameCamera::kAllShakes);
    ScriptedSniper npcs(m_pxPlayer->GetGuid());
    npcs.SetAI(true);
    npcs.SetAmmoInWeapon(30);
    ASSERT_TRUE(npcs.FireRound());
    EXPECT_EQ(camera->GetNumActiveShakes(), 0u);
}

TEST(SniperPenetration, ABoneStopsTheShotAnythingElseAThird) {
    Tavik_LOS_OutputData bone;
    bone.m_iPart = 4;
    Tavik_LOS_OutputData body;
    EXPECT_EQ(Rifle::s_xSniperBulletPenetration.GetStoppingPower(bone, 0x8001), 1.0f);
    const float third = Rifle::s_xSniperBulletPenetration.GetStoppingPower(body, 0x8001);
    uint32_t bits = 0;
    std::memcpy(&bits, &third, sizeof(bits));
    EXPECT_EQ(bits, 0x3EAAAAC1u);
    EXPECT_EQ(Rifle::s_xSniperBulletPenetration.GetStoppingPower(int16_t{5}), 1.0f);
}

// ---- The server rifle and the player commands ----

struct CommandRow {
    const char* name;
    uint32_t status;
    bool underslungFiring;
    int32_t requestedState;
    uint32_t underslungType;
    uint32_t barrel;
    uint32_t mode;
};

using Commands = KX_Msg_Player_Commands;
constexpr uint32_t Bits(uint32_t value, uint32_t shift) { return value << shift; }

const CommandRow kCommandRows[] = {
    {"Firing", Bits(1, Commands::kWeaponStateShift) | Bits(3, Commands::kWeaponTypeShift), false, 1, 0, 0, 0},
    {"UnderslungFireWithoutWeapon", Commands::STATUS_UNDERSLUNG_SELECTED | Bits(3, Commands::kWeaponTypeShift), true, -1,
     0, 0, 0},
    {"FitsTheShotgun", Bits(6, Commands::kAttachmentTypeShift) | Bits(3, Commands::kWeaponTypeShift), false, -1, 6, 0, 0},
    {"UnderslungFireWithShotgun",
     Commands::STATUS_UNDERSLUNG_SELECTED | Bits(6, Commands::kAttachmentTypeShift) | Bits(3, Commands::kWeaponTypeShift),
     true, -1, 6, 0, 0},
    {"Silencer", Bits(1, Commands::kBarrelKindShift) | Bits(3, Commands::kWeaponTypeShift), false, -1, 0, 1, 0},
    {"SniperMode", Bits(4, Commands::kWeaponTypeShift), false, -1, 0, 0, 1},
    {"UnknownType", Bits(13, Commands::kAttachmentTypeShift) | Bits(3, Commands::kWeaponTypeShift), false, -1, 0, 0, 0},
};

class ServerRifleCommands : public player_body_test::BodyTest, public ::testing::WithParamInterface<CommandRow> {};

TEST_P(ServerRifleCommands, AreReadFromTheFirstWord) {
    const CommandRow& row = GetParam();
    KX_ServerActor_Player* const player = KX_ServerActor_Player::Create(kOwner + 50, {}, Tavik_Matrix_3x3(), false);
    ASSERT_NE(player, nullptr);
    std::unique_ptr<KX_Weapon> weapon(KX_Weapon::CreateServerWeapon(kOwner + 50, KX_WEAPON_DODEZA));
    auto* const rifle = static_cast<Rifle*>(weapon.get());
    ASSERT_TRUE(rifle->IsServer());

    Commands commands;
    commands.m_uStatus = row.status;
    std::vector<uint8_t> bytes(Commands::kDataSize);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(Tavik_FieldList::Write(writer, commands));
    Tavik_Message message;
    message.m_usID = Commands::kMessageID;
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    message.m_pData = bytes.data();
    EXPECT_TRUE(rifle->HandleMessage(&message));

    EXPECT_EQ(player->IsUnderslungFiring(), row.underslungFiring);
    EXPECT_EQ(rifle->GetUnderslungWeaponType(), row.underslungType);
    if (rifle->GetUnderslungWeapon() != nullptr) {
        EXPECT_TRUE(rifle->GetUnderslungWeapon()->IsServer());
        EXPECT_EQ(rifle->GetUnderslungWeapon()->GetAmmoInWeapon(), 12u) << "a full clip from the endless reserve";
    }
    EXPECT_EQ(rifle->GetBarrelAttachment(), row.barrel);
    EXPECT_EQ(rifle->GetMode(), row.mode);
    if (row.requestedState >= 0) {
        EXPECT_EQ(rifle->GetRequestedState(), row.requestedState);
    }
    weapon.reset();
    delete player;
}

INSTANTIATE_TEST_SUITE_P(Table, ServerRifleCommands, ::testing::ValuesIn(kCommandRows),
                         [](const ::testing::TestParamInfo<CommandRow>& info) { return std::string(info.param.name); });

}  // namespace KX_Weapon_Dodeza_test_scope
}  // namespace

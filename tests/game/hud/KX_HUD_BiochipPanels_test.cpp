// The bio-chip menu's petals with a real player: the silencer petal is disabled with the pistol out and
// fits or takes off the rifle's silencer; the attract petal waits 5 s between uses and needs the radar
// chip; the rifle petal needs the rifle chip installed and, once the rifle is planted, a turret that still
// stands.
#include <gtest/gtest.h>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include <memory>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "game/actors/KX_ClientActor_DodezaTurret.h"
#include "game/entities/KX_ClientEntity_BiochipPlacementVolume.h"
#include "game/entities/KX_Msg_BiochipVolume_Create.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_BiochipMenu.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/player/PlayerTargetSupport.h"

namespace {
namespace KX_HUD_BiochipPanels_test_scope {

using player_target_test::MakePlayer;
using player_target_test::TargetPlayer;

class BiochipPanels : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        KX_Upgradeable_Object::Initialise();
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = 0;
        m_pxPlayer = MakePlayer();
        ASSERT_NE(m_pxPlayer->GetHUD(), nullptr);
        m_pxMenu = m_pxPlayer->GetHUD()->GetBiochipMenu();
        ASSERT_NE(m_pxMenu, nullptr);
    }
    void TearDown() override {
        KX_ClientActor_Player::DeleteAll();
        actor_world::StopEntityWorld();
        Tavik_Animation_System::Reset();
        KX_Upgradeable_Object::Initialise();
        KX_Settings::s_eGameType = m_iSavedGameType;
    }
    KX_HUD_BiochipMenu_Panel* Panel(const char* name) const { return m_pxMenu->FindPanel(Tavik_GetHashID(name)); }

    int32_t m_iSavedGameType = 0;
    TargetPlayer* m_pxPlayer = nullptr;
    KX_HUD_BiochipMenu* m_pxMenu = nullptr;
};

TEST_F(BiochipPanels, TheSilencerPetalIsOffWithThePistolAndSwitchesTheRiflesSilencer) {
    KX_HUD_BiochipMenu_Panel* const silencer = Panel("Silencer");
    ASSERT_NE(silencer, nullptr);
    m_pxPlayer->SetupWeapon(8);  // the pistol
    ASSERT_NE(m_pxPlayer->GetWeapon(), nullptr);
    EXPECT_TRUE(silencer->ShouldDisable());
    silencer->Update();
    EXPECT_FALSE(silencer->OnSelect()) << "a disabled petal only plays the refusal";
    EXPECT_EQ(m_pxMenu->GetSelectDelay(), 0.0f);

    m_pxPlayer->SetupWeapon(3);  // the rifle
    auto* const rifle = static_cast<KX_Weapon_Dodeza*>(m_pxPlayer->GetWeapon());
    ASSERT_NE(rifle, nullptr);
    ASSERT_EQ(rifle->GetType(), 3u);
    EXPECT_FALSE(silencer->ShouldDisable());
    EXPECT_FALSE(silencer->IsOn());
    silencer->Select();
    EXPECT_EQ(rifle->GetRequestedBarrelAttach(), 1u) << "fitted when off";
    rifle->AttachSilencer();
    EXPECT_TRUE(silencer->IsOn());
    silencer->Select();
    EXPECT_EQ(rifle->GetRequestedBarrelAttach(), 0u) << "taken off when on";
}

TEST_F(BiochipPanels, TheAttractPetalNeedsTheRadarChipAndWaitsFiveSecondsAfterUse) {
    KX_HUD_BiochipMenu_Panel* const attract = Panel("Attract");
    ASSERT_NE(attract, nullptr);
    EXPECT_TRUE(attract->ShouldDisable()) << "no radar chip installed";
    // Installed (feature 0 of the radar at level 1) and carried (the gain-chip message).
    KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_HUD_RADAR, 1, 0, m_pxPlayer->GetGUID());
    Tavik_Message gain{};
    gain.m_usID = 0x8022;
    m_pxPlayer->HandleMessage(&gain);
    ASSERT_TRUE(m_pxPlayer->IsCarryingChip(KX_BIOCHIP_ZORU));
    EXPECT_FALSE(attract->ShouldDisable());

    const float start = Tavik_Timers::s_fLocalScaledTime;
    attract->Select();
    Tavik_Timers::s_fLocalScaledTime = start + 4.9f;
    EXPECT_TRUE(attract->ShouldDisable()) << "within 5 s of its use";
    Tavik_Timers::s_fLocalScaledTime = start + 5.1f;
    EXPECT_FALSE(attract->ShouldDisable());
    Tavik_Timers::s_fLocalScaledTime = start;
}

TEST_F(BiochipPanels, TheRiflePetalIsOffUntilTheRifleChipIsInstalled) {
    KX_HUD_BiochipMenu_Panel* const plant = m_pxMenu->FindPanel(KX_HUD::uPLANTDODEZA_PANEL_HASH_ID);
    ASSERT_NE(plant, nullptr);
    EXPECT_FALSE(m_pxPlayer->HasChipBeenInstalled(KX_BIOCHIP_DODEZA));
    EXPECT_TRUE(plant->ShouldDisable());
    plant->Update();
    EXPECT_EQ(plant->GetTextID(), 258u);
}

// With the rifle planted the petal pauses its turret: enabled while a turret stands, named by its state; a
// turret being destroyed (listed until the list is purged) no longer counts.
TEST_F(BiochipPanels, ThePlantedRiflesPetalNeedsAStandingTurret) {
    KX_HUD_BiochipMenu_Panel* const plant = m_pxMenu->FindPanel(KX_HUD::uPLANTDODEZA_PANEL_HASH_ID);
    ASSERT_NE(plant, nullptr);
    KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 1, 1, m_pxPlayer->GetGUID());
    ASSERT_TRUE(m_pxPlayer->HasChipBeenInstalled(KX_BIOCHIP_DODEZA));
    Tavik_Message lose{};
    lose.m_usID = 0x8033;  // the script takes the rifle chip: planted
    m_pxPlayer->HandleMessage(&lose);
    ASSERT_FALSE(m_pxPlayer->IsCarryingChip(KX_BIOCHIP_DODEZA));
    EXPECT_TRUE(plant->ShouldDisable()) << "no turret stands";
    Tavik_Entity_System::NextClientGuid = 240000;
    auto turret = std::make_unique<KX_ClientActor_DodezaTurret>();
    EXPECT_FALSE(plant->ShouldDisable());
    plant->Update();
    EXPECT_EQ(plant->GetTextID(), 272u) << "still folded: deploying";
    turret->SetAsDestroyed();
    ASSERT_EQ(KX_ClientActor_DodezaTurret::s_xList.GetEntryCount(), 1);
    EXPECT_TRUE(plant->ShouldDisable()) << "a destroyed turret is listed but gone";
}

// Beside a placement volume made for the rifle chip, choosing the petal asks the player's own update to
// place the chip there instead of planting it where he stands.
TEST_F(BiochipPanels, TheRiflePetalBesideARifleVolumeAsksForTheChipToBePlaced) {
    KX_HUD_BiochipMenu_Panel* const plant = m_pxMenu->FindPanel(KX_HUD::uPLANTDODEZA_PANEL_HASH_ID);
    ASSERT_NE(plant, nullptr);
    ASSERT_TRUE(m_pxPlayer->IsCarryingChip(KX_BIOCHIP_DODEZA));
    KX_Msg_BiochipVolume_Create create;
    create.m_uChipType = 2;
    std::vector<uint8_t> bytes(KX_Msg_BiochipVolume_Create::kDataSize, 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(create.Write(writer));
    Tavik_Message message;
    message.m_usID = KX_ClientEntity_BiochipPlacementVolume::kMessageCreate;
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    message.m_pData = bytes.data();
    Tavik_Entity_System::NextClientGuid = 6400;
    auto volume = std::make_unique<KX_ClientEntity_BiochipPlacementVolume>(message);
    ASSERT_EQ(volume->GetChipType(), 2u);
    m_pxPlayer->SetSelectedUsableGUID(volume->GetGuid());
    plant->Select();
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagUseRequested));
    EXPECT_NE(m_pxPlayer->GetPlayerState(), KX_PLAYER_STATE_PLANTING_DODEZA) << "no planting where he stands";
    m_pxPlayer->SetSelectedUsableGUID(KX_ClientActor_Player::kGuidNone);
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagUseRequested, false);
}

}  // namespace KX_HUD_BiochipPanels_test_scope
}  // namespace

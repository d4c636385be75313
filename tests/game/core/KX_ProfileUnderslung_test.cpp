// The rifle's underslung weapon carried from one story level into the next: taken into the profile at a
// level's end, stored in profiles.bin, read back and fitted again when the next level sets the player up.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "console/flash.h"
#include "engine/net/Tavik_Network.h"
#include "engine/platform/Tavik_Wii_NAND.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_PlayerSetupData.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_ProfilePage.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace KX_ProfileUnderslung_test_scope {

namespace flash = console::flash;

// Takes each listed weapon on one round trip: it is attached to the player's rifle, copied into
// the profile, saved, loaded into a fresh profile and fitted from there by the set-up code. The
// fixture builds the global state this path uses, namely flash, settings, network, set-up data and
// player, and clears it again afterwards. Between the steps the test wipes what is held in memory,
// so that a value left over from an earlier step cannot satisfy a later check.
struct UnderslungCase {
    const char* name;
    uint32_t weapon;
};

const UnderslungCase kCases[] = {
    {"VizazLauncher", KX_WEAPON_VIZAZ_LAUNCHER},
    {"Shotgun", KX_WEAPON_SHOTGUN},
    {"BeamRifle", KX_WEAPON_BEAM_RIFLE},
    {"GrenadeLauncher", KX_WEAPON_GRENADE_LAUNCHER},
};

// Local player 0 (GUID 1000) holding the rifle, with a set-up record, and an empty flash folder.
class ProfileUnderslung : public testing::TestWithParam<UnderslungCase> {
protected:
    void SetUp() override {
        flash::ResetForTests();
        flash::SetFolder(m_scratch.Path());
        Tavik_Wii_NAND::s_eState = Tavik_Wii_NAND::eNAND_STATE_IDLE;
        KX_ProfileSystem::Reset();
        KX_ProfilePage::s_uSelectedProfile = 0;
        std::memset(KX_ProfileSystem::s_wszOldProfileName, 0, sizeof KX_ProfileSystem::s_wszOldProfileName);
        KX_Settings::s_eGameType = 0;
        KX_Settings::SetNumberOfLocalPlayers(1);
        Tavik_Network::Initialise(false, true, nullptr, nullptr, 1, 1, 1, nullptr);
        KX_PlayerSetupData::Reset();
        KX_MP_Scoring::Shutdown();
        KX_Settings::DeleteAllPlayerProfiles();
        KX_Upgradeable_Object::Initialise();
        m_pxPlayer = KX_ClientActor_Player::Create(0, 0);
        ASSERT_NE(m_pxPlayer, nullptr);
        // The record carries the player's own GUID, so it can be made only once the player exists.
        ASSERT_TRUE(KX_PlayerSetupData::AddDataForPlayer(new KX_PlayerSetupData(m_pxPlayer->GetGUID())));
        m_pxPlayer->SetupWeapon(KX_WEAPON_DODEZA);
        // The test body uses Rifle() without checking it; a fatal failure here keeps that body
        // from running.
        ASSERT_NE(Rifle(), nullptr);
    }
    void TearDown() override {
        KX_ClientActor_Player::DeleteAll();
        KX_PlayerSetupData::Reset();
        KX_Settings::DeleteAllPlayerProfiles();
        KX_ProfileSystem::Reset();
        Tavik_Network::Shutdown();
        KX_Upgradeable_Object::Initialise();
        flash::ResetForTests();
    }
    // The type is checked before the downcast, so another weapon, or none, gives null instead of a
    // wrongly typed pointer.
    KX_Weapon_Dodeza* Rifle() const {
        KX_Weapon* const weapon = m_pxPlayer->GetWeapon();
        return weapon != nullptr && weapon->GetType() == KX_WEAPON_DODEZA ? static_cast<KX_Weapon_Dodeza*>(weapon)
                                                                          : nullptr;
    }
    // The profile is handed to settings slot 0 and goes with DeleteAllPlayerProfiles, so a caller
    // must neither delete it nor use the returned pointer after that call.
    static KX_PlayerProfile* NewProfileInSlot0() {
        KX_PlayerProfile* const profile = new (std::nothrow) KX_PlayerProfile(0, false);
        profile->SetName(u"Ada");
        KX_Settings::SetPlayerProfile(profile, 0);
        return profile;
    }

    // As a member it outlives TearDown, so flash is reset before the scratch object goes away.
    tools::ScratchDisc m_scratch;
    KX_ClientActor_Player* m_pxPlayer = nullptr;
};

TEST_P(ProfileUnderslung, TheAttachmentSurvivesTheProfileFileAndIsFittedAgain) {
    const uint32_t weapon = GetParam().weapon;
    ASSERT_TRUE(Rifle()->AttachUnderslungWeapon(weapon));

    // The level ends: the profile takes the attachment and is stored.
    KX_PlayerProfile* const profile = NewProfileInSlot0();
    profile->SavePlayerAttributes();
    EXPECT_EQ(profile->m_iUnderslungType, static_cast<int32_t>(weapon));
    ASSERT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false));

    // A later run reads the file and chooses the profile.
    KX_ProfileSystem::Reset();
    KX_Settings::DeleteAllPlayerProfiles();
    // A blank profile takes slot 0 before the load, so the type checked below cannot be left over
    // from the profile that was saved.
    KX_Settings::SetPlayerProfile(new (std::nothrow) KX_PlayerProfile(0, false), 0);
    KX_ProfileSystem::Platform_GetProfileList(true);
    EXPECT_EQ(KX_ProfileSystem::s_iLastErrorPage, -1);
    // Entry 0 is loaded next, so the list has to hold it; a count of exactly one also shows that
    // no other profile was in the folder.
    ASSERT_EQ(KX_ProfileSystem::s_uNumProfiles, 1u);
    ASSERT_TRUE(KX_ProfileSystem::Platform_LoadProfile(0, 0));
    EXPECT_EQ(KX_Settings::GetPlayerProfile(0)->m_iUnderslungType, static_cast<int32_t>(weapon));

    // The next level's set-up fits it to the bare rifle.
    Rifle()->AttachUnderslungWeapon(KX_WEAPON_NONE);
    // With the rifle proved bare, the last check cannot pass just because the weapon from the
    // start of the test is still fitted.
    ASSERT_EQ(Rifle()->GetUnderslungWeaponType(), 0u);
    KX_PlayerSetupData::InitialiseFromSetupData(m_pxPlayer);
    EXPECT_EQ(Rifle()->GetUnderslungWeaponType(), weapon);
}

// The row's name ends the test's name, as in ".../Shotgun". GoogleTest needs these names to be
// unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Weapons, ProfileUnderslung, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<UnderslungCase>& info) { return std::string(info.param.name); });

}  // namespace KX_ProfileUnderslung_test_scope
}  // namespace

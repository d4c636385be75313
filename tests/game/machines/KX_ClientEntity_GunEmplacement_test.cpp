/*
 * Exercises a mounted gun whose server half and client half run in one process, together with the
 * player who takes it. A take or return request sent from the client gun changes the server gun at
 * once, while the client gun's holder follows when Replicate carries the server's update across,
 * so the order of those steps matters in nearly every check. The guid 999 stands for nobody
 * wherever a holder or a focus object is read. The input tests fill key or axis slots and then
 * call HandleInput or HandleRotation directly, so one call stands for one frame of input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/machines/KX_Msg_GunEmplacement.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/machines/KX_ClientEntity_FlakCannonEmplacement.h"
#include "game/machines/KX_ClientEntity_HeavyMachineGunEmplacement.h"
#include "game/machines/KX_ClientEntity_HellCannonEmplacement.h"
#include "game/machines/KX_ClientEntity_TrainMachineGunEmplacement.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/machines/KX_ServerEntity_HeavyMachineGunEmplacement.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/engine/cutscene/CameraCutsceneTestSupport.h"
#include "tests/game/machines/EmplacementTestSupport.h"

namespace {
namespace KX_ClientEntity_GunEmplacement_test_scope {

using namespace emplacement_test;

// Base plus stick axis is the numbering that both the binding slots and the AxisValue array use,
// so the same constant can bind a stick and later poke its value directly.
constexpr uint32_t kStickX = TAVIK_AXIS_CONTROLLER_BASE + TAVIK_CONTROLLER_AXIS_STICK_X;
constexpr uint32_t kStickY = TAVIK_AXIS_CONTROLLER_BASE + TAVIK_CONTROLLER_AXIS_STICK_Y;

// Reads the gun just as the fixture made it, before anybody takes it, so the holder must still be
// 999.
TEST_F(GunOnOneConsole, TheCreateMessageCarriesTheLimitsAndTheRest) {
    EXPECT_FLOAT_EQ(m_pxGun->GetMinYaw(), -0.5f);
    EXPECT_FLOAT_EQ(m_pxGun->GetMaxElevation(), 0.25f);
    EXPECT_EQ(m_pxGun->GetClassification(), 0x8019);
    EXPECT_EQ(m_pxGun->GetHolderGUID(), 999u);
}

// Follows one full round trip: the player takes the gun, sends commands while he holds it, and
// gives it back. Camera, zoom, target and weapon are checked at both ends because each has to be
// switched on taking and switched back on leaving.
TEST_F(GunOnOneConsole, TakingTheGunGivesTheSentryCameraAndWeapon2AndGivingItBackTheThirdPerson) {
    ManTheGun();
    // Four records of the same fact, two on the server and two on the client. They have to agree,
    // since each half decides from its own copy who controls what.
    EXPECT_EQ(m_pxServerGun->GetTakeFocusGuid(), kPlayer);
    EXPECT_EQ(m_pxServerPlayer->GetFocusObjectGUID(), kGun);
    EXPECT_EQ(m_pxPlayer->GetTakeFocusObject(), kGun);
    EXPECT_EQ(m_pxPlayer->GetSelectedUsableGUID(), kGun);
    ASSERT_NE(m_pxPlayer->GetCamera(), nullptr);
    EXPECT_EQ(m_pxPlayer->GetCamera()->GetMode(), static_cast<uint32_t>(KX_GameCamera::MODE_SENTRY_GUN));
    EXPECT_EQ(m_pxPlayer->GetCamera()->GetTargetGUID(), kGun);
    // This is the eye position for a full-screen view. Side by side in multiplayer the z offset is
    // -0.5 instead, which has its own test further down.
    EXPECT_EQ(m_pxPlayer->GetCamera()->GetFirstPersonCameraOffset(), Tavik_Vector_3(0.0f, -0.65f, -1.5f));
    EXPECT_FLOAT_EQ(m_pxPlayer->GetCamera()->GetZoom(), 1.5f);
    ASSERT_NE(m_pxGun->GetWeapon(), nullptr);
    EXPECT_EQ(m_pxGun->GetWeapon()->GetType(), 2u);
    EXPECT_EQ(m_pxGun->GetUserKind(), 4) << "the test player wears no known skin";

    // His commands go through his server actor to the gun.
    KX_Msg_Player_Commands commands;
    // While he mans a gun his commands name it, which is how his server actor knows that they are
    // meant for the emplacement.
    commands.m_uEmplacementGUID = kGun;
    commands.SetCommands(KX_Msg_Player_Commands::COMMAND_CROUCHED);
    std::vector<uint8_t> bytes(KX_Msg_Player_Commands::kDataSize, 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(commands.Write(writer));
    Tavik_Message message;
    message.m_usID = KX_Msg_Player_Commands::kMessageID;
    message.m_uDestination = kPlayer;
    // The message points at the vector's storage, so the vector must stay alive and keep its size
    // for as long as the message is in use.
    message.m_pData = bytes.data();
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    EXPECT_TRUE(m_pxServerPlayer->HandleMessage(&message));
    // The crouch command still changes his own bounding box, so manning the gun does not stop his
    // body from following his stance.
    EXPECT_EQ(m_pxServerPlayer->GetBBIndex(), KX_BoundingBox_System::kPlayerCrouched);
    commands.SetCommands(0);
    // A fresh writer starts again at the front of the same buffer. The message still points there,
    // so sending it a second time delivers the cleared commands without being rebuilt.
    Tavik_DataWriter again(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(commands.Write(again));
    EXPECT_TRUE(m_pxServerPlayer->HandleMessage(&message));
    EXPECT_EQ(m_pxServerPlayer->GetBBIndex(), KX_BoundingBox_System::kPlayerStanding);

    // The request reaches the server gun straight away, but the client gun keeps its old holder
    // until the update that Replicate delivers.
    m_pxGun->SendReturnFocusMessage();
    Replicate();
    EXPECT_EQ(m_pxGun->GetHolderGUID(), 999u);
    EXPECT_EQ(m_pxPlayer->GetTakeFocusObject(), 999u);
    EXPECT_EQ(m_pxPlayer->GetCamera()->GetMode(), static_cast<uint32_t>(KX_GameCamera::MODE_AIM)) << "mode 0 selects aim";
    EXPECT_EQ(m_pxPlayer->GetCamera()->GetTargetGUID(), kPlayer);
    EXPECT_EQ(m_pxPlayer->GetCamera()->GetThirdPersonTargetOffset(), Tavik_Vector_3(0.0f, -1.75f, 0.0f));
    EXPECT_FLOAT_EQ(m_pxPlayer->GetCamera()->GetZoom(), 1.0f);
    // Leaving does not destroy the weapon. It stays with the gun and is owned by the gun's guid,
    // ready for the next holder.
    ASSERT_NE(m_pxGun->GetWeapon(), nullptr) << "parked at the gun";
    EXPECT_EQ(m_pxGun->GetWeapon()->GetOwnerGuid(), kGun);
}

// The client gun judges an update by the usable flags it received in the one before, so switching
// the gun on and taking it between two updates costs one extra update before the client accepts
// the holder.
TEST_F(GunOnOneConsole, AnUpdateWhileSwitchedOffLeavesTheGunFreeAndTheNextTakesIt) {
    // Clears the one bit and leaves the other usable flags alone. The Replicate that follows is
    // what plants the switched-off state on the client.
    m_pxServerGun->SetUsableFlags(m_pxServerGun->GetUsableFlags() & ~0x10000000u);
    Replicate();
    m_pxServerGun->SetUsableFlags(m_pxServerGun->GetUsableFlags() | 0x10000000u);
    m_pxGun->SendTakeFocusMessage(kPlayer);
    // The server's own flag is already set again, so it accepts the player at once. The delay
    // tested here is on the client side alone.
    EXPECT_EQ(m_pxServerGun->GetTakeFocusGuid(), kPlayer);
    // This update is judged on the flags of the one before, which said switched off.
    Replicate();
    EXPECT_EQ(m_pxGun->GetHolderGUID(), 999u);
    EXPECT_EQ(m_pxPlayer->GetTakeFocusObject(), 999u) << "his controls stay his own";
    // The previous update carried the bit as set, so this one passes the test and the holder is
    // taken over on both the gun and the player.
    Replicate();
    EXPECT_EQ(m_pxGun->GetHolderGUID(), kPlayer);
    EXPECT_EQ(m_pxPlayer->GetTakeFocusObject(), kGun);
}

// The holder's machine owns the aim. If server updates were applied to it, the view would jump
// back to an older direction with each update that arrives.
TEST_F(GunOnOneConsole, TheLocalHoldersAimIsNeverOverwrittenByTheServer) {
    ManTheGun();
    m_pxGun->SetAimAngles(Tavik_Euler_3(0.1f, 0.3f, 0.0f));
    // The server gun is turned to yaw -0.4 against the client's 0.3, far enough apart that taking
    // over the server's value could not pass unnoticed.
    m_pxServerGun->SetOrientation(KX_EmplacementOrientation::BuildEuler(Tavik_Euler_3(0.0f, -0.4f, 0.0f)));
    Replicate();
    EXPECT_FLOAT_EQ(m_pxGun->GetAimAngles().y, 0.3f);
}

// The use key alone is not enough. The key stays pressed through both HandleInput calls and just
// the selected object changes, so the difference in outcome comes from the selection.
TEST_F(GunOnOneConsole, ReleasingNeedsTheGunToBeHisSelectedObject) {
    ManTheGun();
    SetKeySlot(KX_ClientEntity_GunEmplacement::kSlotUse, 0, 1);
    // A guid 50 above the gun's own, which merely has to differ from it.
    m_pxPlayer->SetSelectedUsableGUID(kGun + 50);
    m_pxGun->HandleInput();
    EXPECT_EQ(m_pxServerGun->GetTakeFocusGuid(), kPlayer) << "another object selected: nothing";
    m_pxPlayer->SetSelectedUsableGUID(kGun);
    m_pxGun->HandleInput();
    EXPECT_EQ(m_pxServerGun->GetTakeFocusGuid(), 999u);
    // Besides freeing the gun, the release marks the player as having requested a use.
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagUseRequested));
}

// Key numbers come from bindings, so one past the end of the table must read as not pressed
// instead of reading memory beyond it.
TEST_F(GunOnOneConsole, AKeyOutsideTheKeyTableNeverCounts) {
    ManTheGun();
    // With the gun selected the release would go through on a valid key, so the key number is what
    // holds it back.
    m_pxPlayer->SetSelectedUsableGUID(kGun);
    // The last value is the largest a uint32_t can hold. A range check that added to the key
    // before comparing would wrap round and let it through.
    for (uint32_t key : {533u, 5000u, 0xFFFFFFFFu}) {
        SetKeySlot(KX_ClientEntity_GunEmplacement::kSlotUse, 0, 1, key);
        m_pxGun->HandleInput();
        EXPECT_EQ(m_pxServerGun->GetTakeFocusGuid(), kPlayer) << "key " << key;
    }
}

// Death arrives at the client actor as a message, and he gives the gun back himself. His own focus
// and the server gun are freed within that one call, while the client gun waits for the next
// update.
TEST_F(GunOnOneConsole, ADeadGunnerLetsGo) {
    ManTheGun();
    KX_Msg_Actor_Death death;
    // A default death message is enough, because the test depends on its arrival and not on its
    // contents.
    std::vector<uint8_t> bytes(KX_Msg_Actor_Death::kDataSize, 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(death.Write(writer));
    Tavik_Message message;
    message.m_usID = KX_Msg_Actor_Death::kMessageID;
    message.m_uDestination = kPlayer;
    message.m_pData = bytes.data();
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    // Addressed to him: the gun declines it, so it reaches his own handling.
    EXPECT_TRUE(m_pxPlayer->HandleMessage(&message));
    EXPECT_EQ(m_pxPlayer->GetTakeFocusObject(), 999u);
    EXPECT_EQ(m_pxServerGun->GetTakeFocusGuid(), 999u) << "the server was told";
    Replicate();
    EXPECT_EQ(m_pxGun->GetHolderGUID(), 999u);
}

// What the server sends for the gunner reaches his client half through the real send and relay: such
// a message names him as its source, not as its destination, and the gun must hand it on to him.
TEST_F(GunOnOneConsole, TheServersMessagesForTheGunnerReachHimAndNotTheGun) {
    ManTheGun();
    KX_Msg_Damage damage;
    damage.m_fTotalDamage = 1000.0f;
    // The death travels from the server actor to his client half inside this call. The two checks
    // that follow run before any Replicate, so they show that it did not wait for an update.
    m_pxServerPlayer->MakeDeadByMessage(&damage);
    EXPECT_EQ(m_pxPlayer->GetTakeFocusObject(), 999u) << "his death reached him";
    EXPECT_EQ(m_pxServerGun->GetTakeFocusGuid(), 999u) << "and he gave the gun back";
    Replicate();
    EXPECT_EQ(m_pxGun->GetHolderGUID(), 999u);
}

// The destroy message for the gunner passes through the gun he holds. Were the gun to act on it as
// its own, killing the player would also remove the emplacement.
TEST_F(GunOnOneConsole, DestroyingTheGunnerLeavesTheGunStanding) {
    ManTheGun();
    m_pxServerPlayer->SetThisAndClientsAsDestroyed();
    EXPECT_TRUE(m_pxPlayer->IsDestroyed()) << "the gunner's client half goes";
    EXPECT_FALSE(m_pxGun->IsDestroyed()) << "the gun he manned stays";
    // The gun's own messages are still its own.
    m_pxServerGun->SetThisAndClientsAsDestroyed();
    EXPECT_TRUE(m_pxGun->IsDestroyed());
}

// ---- The holder's other buttons ---------------------------------------------------------------------

struct DigipadRow {
    // Becomes the last part of the generated test name, so it must be unique in the table and made
    // of letters, digits and underscores.
    const char* name;
    // As the table uses it, 0 is a story game and 1 a multiplayer game.
    int32_t gameType;
    bool allowed;
    // The expected result, read from the global pause flag after one press.
    bool opens;
};

class GunDigipad : public GunOnOneConsole, public testing::WithParamInterface<DigipadRow> {
protected:
    // The game type and the pause flag are static and would leak into later tests. Google Test
    // calls this even when an assertion has ended the test body early.
    void TearDown() override {
        KX_Settings::s_eGameType = m_iSavedGameType;
        KX_Game_Core::s_bGamePaused = false;
        GunOnOneConsole::TearDown();
    }
    // Initialised when the fixture object is constructed, which is before SetUp and the test body,
    // so it holds the value from before either could change it.
    int32_t m_iSavedGameType = KX_Settings::s_eGameType;
};

TEST_P(GunDigipad, TheDigipadKeyPausesOnTheDigipadWhenAllowedInAStoryGame) {
    const DigipadRow& row = GetParam();
    ManTheGun();
    // Set after the gun is taken, so the taking itself runs under the game type that was there
    // before and the row affects the key press alone.
    KX_Settings::s_eGameType = row.gameType;
    KX_Game_Core::s_bGamePaused = false;
    const uint32_t controls = m_pxPlayer->GetAllowedControlsFlags();
    // Changes the digipad bit and keeps the other permissions as they were, so a row that forbids
    // it does not also forbid unrelated controls.
    m_pxPlayer->SetAllowedControlsFlags(row.allowed ? (controls | KX_ClientEntity_GunEmplacement::kAllowDigipad)
                                                    : (controls & ~KX_ClientEntity_GunEmplacement::kAllowDigipad));
    SetKeySlot(KX_ClientEntity_GunEmplacement::kSlotDigipad, 0, 1);
    m_pxGun->HandleInput();
    EXPECT_EQ(KX_Game_Core::s_bGamePaused, row.opens);
    EXPECT_EQ(m_pxServerGun->GetTakeFocusGuid(), kPlayer) << "he keeps the gun";
}

// Permission and a story game are both needed. The second row removes the permission and the third
// keeps it but changes the game type, so each condition is shown to block by itself.
INSTANTIATE_TEST_SUITE_P(Table, GunDigipad,
                         testing::Values(DigipadRow{"StoryAllowed", 0, true, true},
                                         DigipadRow{"StoryNotAllowed", 0, false, false},
                                         DigipadRow{"Multiplayer", 1, true, false}),
                         [](const testing::TestParamInfo<DigipadRow>& info) { return std::string(info.param.name); });

// The radar takes up its mode during the HUD's update, so the HUD is updated before each reading.
// The range grows from 40 to 60 while he holds the gun.
TEST_F(GunOnOneConsole, TheGunnersRadarWatchesFurtherWhileHeMansTheGunAndComesBackWhenHeLeavesIt) {
    ASSERT_NE(m_pxPlayer->GetHUD(), nullptr);
    KX_HUD_Radar* const radar = m_pxPlayer->GetHUD()->GetRadar();
    ASSERT_NE(radar, nullptr);
    m_pxPlayer->GetHUD()->Update();
    EXPECT_EQ(radar->GetMode(), KX_HUD_Radar::MODE_NORMAL);
    EXPECT_FLOAT_EQ(radar->GetRange(), 40.0f);
    // The holder reaches his client actor through the server's update, as in play.
    ManTheGun();
    m_pxPlayer->GetHUD()->Update();
    EXPECT_EQ(radar->GetMode(), KX_HUD_Radar::MODE_MACHINE_GUN);
    EXPECT_FLOAT_EQ(radar->GetRange(), 60.0f);
    // Compares addresses, not values: the radar must hand out the shared machine gun colour
    // itself, so a change to that variable shows at once.
    EXPECT_EQ(&radar->GetColour(), &KX_HUD_Radar::dbg_xMachineGunColour);
    m_pxGun->SendReturnFocusMessage();
    Replicate();
    // The radar can return to normal only if the player has really let go, so a failed release
    // stops the test here with a clearer message.
    ASSERT_EQ(m_pxPlayer->GetTakeFocusObject(), 999u);
    m_pxPlayer->GetHUD()->Update();
    EXPECT_EQ(radar->GetMode(), KX_HUD_Radar::MODE_NORMAL);
}

struct RadarModeRow {
    const char* name;
    uint16_t classification;
    // A plain function pointer, so that a row can choose the gun class while the test body stays
    // free of types.
    KX_ClientEntity_GunEmplacement* (*create)(const Tavik_Message* message);
    KX_HUD_Radar::MODE mode;
};

// Gives each gun class a maker of one common type that returns the base pointer, which is what
// lets makers for different classes sit in the same table column.
template <class Gun>
KX_ClientEntity_GunEmplacement* MakeGun(const Tavik_Message* message) {
    return Gun::Create(message);
}

class RadarModes : public GunOnOneConsole, public ::testing::WithParamInterface<RadarModeRow> {};

// A gun of each kind on the client's list (made by its own create message) gives its own mode.
TEST_P(RadarModes, EachGunKindHasItsRadarMode) {
    constexpr uint32_t kOtherGun = 5301;
    KX_Msg_GunEmplacement_Create create;
    create.m_fMinYaw = -0.5f;
    create.m_fMaxYaw = 0.5f;
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(create.kMessageID, create.kDataSize, GetParam().classification, nullptr);
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(Tavik_MessageData::Write(create, *message));
    // The client entity made next takes its guid from this counter. It is set to 5301 for the
    // single create call and then put back, so that entities made later are numbered as if this
    // gun had not been made.
    const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
    Tavik_Entity_System::NextClientGuid = kOtherGun;
    KX_ClientEntity_GunEmplacement* const gun = GetParam().create(message);
    Tavik_Entity_System::NextClientGuid = waiting;
    // The test made the message and must release it. This comes before the assertion on the gun,
    // so the message is freed even when creation fails.
    Tavik_Network::DestroyMessage(message);
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(gun->GetGuid(), kOtherGun);
    ASSERT_EQ(gun->GetClassification(), GetParam().classification);
    EXPECT_EQ(KX_HUD_Radar::ModeForEmplacement(kOtherGun), GetParam().mode);
    // Deleting the gun takes it off the client's list, so the same guid then finds nothing and
    // falls back to the normal mode, as the guid for nobody does.
    delete gun;
    EXPECT_EQ(KX_HUD_Radar::ModeForEmplacement(kOtherGun), KX_HUD_Radar::MODE_NORMAL) << "a gun gone is no gun";
    EXPECT_EQ(KX_HUD_Radar::ModeForEmplacement(999), KX_HUD_Radar::MODE_NORMAL);
}

// The heavy machine gun and the hell cannon share one mode, while the flak cannon and the train
// gun each have their own.
INSTANTIATE_TEST_SUITE_P(Table, RadarModes,
                         testing::Values(RadarModeRow{"FlakCannon", 0x800B, &MakeGun<KX_ClientEntity_FlakCannonEmplacement>,
                                                      KX_HUD_Radar::MODE_FLAK_CANNON},
                                         RadarModeRow{"TrainMachineGun", 0x8026,
                                                      &MakeGun<KX_ClientEntity_TrainMachineGunEmplacement>,
                                                      KX_HUD_Radar::MODE_TRAIN_GUN},
                                         RadarModeRow{"HeavyMachineGun", 0x8019,
                                                      &MakeGun<KX_ClientEntity_HeavyMachineGunEmplacement>,
                                                      KX_HUD_Radar::MODE_MACHINE_GUN},
                                         RadarModeRow{"HellCannon", 0x8039, &MakeGun<KX_ClientEntity_HellCannonEmplacement>,
                                                      KX_HUD_Radar::MODE_MACHINE_GUN}),
                         [](const testing::TestParamInfo<RadarModeRow>& info) { return std::string(info.param.name); });

// Three presses of the same held key meet three states: packs and no cooldown, packs but a
// cooldown, and no packs. The hint belongs to the last one alone.
TEST_F(GunOnOneConsole, AHealthPackIsUsedFromTheGunOrItsLackIsHintedButNotItsCooldown) {
    ManTheGun();
    KX_Player_Dazidi* const inventory = m_pxPlayer->GetInventory();
    ASSERT_NE(inventory, nullptr);
    ASSERT_NE(m_pxPlayer->GetHUD(), nullptr);
    m_pxProfile->m_iHintsShown = 1;
    m_pxPlayer->GetHUD()->Update();
    SetKeySlot(KX_ClientEntity_GunEmplacement::kSlotHealthPack, 0, 1);
    // Counts the hint whether it is on screen now or already recorded as seen, so the check does
    // not depend on how far the HUD has got with it.
    const auto hinted = [&] {
        return m_pxPlayer->GetHUD()->HasSeenHint(KX_ClientEntity_GunEmplacement::kHintNoHealthPack) ||
               m_pxPlayer->GetHUD()->IsHintShown(KX_ClientEntity_GunEmplacement::kHintNoHealthPack);
    };

    inventory->SetNumInInventory(KX_Player_Dazidi::INV_MEDIPAK, 2, false);
    ASSERT_TRUE(m_pxPlayer->CanUseHealthPack());
    m_pxGun->HandleInput();
    EXPECT_EQ(inventory->GetNumInInventory(KX_Player_Dazidi::INV_MEDIPAK), 1u) << "one pack spent";
    EXPECT_FALSE(m_pxPlayer->CanUseHealthPack()) << "the cooldown runs";
    m_pxGun->HandleInput();
    EXPECT_EQ(inventory->GetNumInInventory(KX_Player_Dazidi::INV_MEDIPAK), 1u) << "not a second in the cooldown";
    EXPECT_FALSE(hinted()) << "a pack held back by the cooldown is no lack of packs";

    // Nothing has run the cooldown down since the first pack, so this also shows that an empty
    // inventory brings the hint even while the cooldown is active.
    inventory->SetNumInInventory(KX_Player_Dazidi::INV_MEDIPAK, 0, false);
    m_pxGun->HandleInput();
    EXPECT_TRUE(hinted()) << "none to use: the hint";
    EXPECT_EQ(m_pxServerGun->GetTakeFocusGuid(), kPlayer);
}

TEST_F(GunOnOneConsole, WhileHeHoldsTheGunHisBackpackGoesOnMakingWhatHeQueued) {
    ManTheGun();
    KX_Player_Dazidi* const inventory = m_pxPlayer->GetInventory();
    ASSERT_NE(inventory, nullptr);
    // Making a grenade needs capacity, permission and salvage. If one were missing, the request
    // would be refused and return kNoEntry, which the assertion catches.
    inventory->SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);
    inventory->SetAvailableForManufacture(KX_Player_Dazidi::INV_FRAG_GRENADE, true);
    inventory->AddSalvage(1000, false, nullptr);
    ASSERT_NE(inventory->AddManufactureItem(KX_Player_Dazidi::INV_FRAG_GRENADE, 1), KX_Player_Dazidi::kNoEntry);
    const float savedFrameTime = Tavik_Timers::s_fFrameTime;
    // Four updates of 0.25 give the backpack one second in all, enough to finish the single
    // grenade queued.
    Tavik_Timers::s_fFrameTime = 0.25f;
    // His own update hands the frame to the gun he holds, which does his duties.
    for (int frame = 0; frame < 4; ++frame) {
        m_pxPlayer->Update();
    }
    Tavik_Timers::s_fFrameTime = savedFrameTime;
    EXPECT_EQ(inventory->GetCurrentEntry(), nullptr) << "the queue was worked through";
    EXPECT_GT(inventory->GetNumInInventory(KX_Player_Dazidi::INV_FRAG_GRENADE), 0u);
}

TEST_F(GunOnOneConsole, InASideBySideMultiplayerGameTheGunnersEyeSitsNearer) {
    const int32_t savedType = KX_Settings::s_eGameType;
    // The game type and the layout are set before the gun is taken, because the camera's offset is
    // chosen on taking. Together they move the eye from z -1.5 to -0.5.
    KX_Settings::s_eGameType = 1;
    m_pxProfile->m_ucSplitScreenLayout = 1;
    ManTheGun();
    ASSERT_NE(m_pxPlayer->GetCamera(), nullptr);
    EXPECT_EQ(m_pxPlayer->GetCamera()->GetFirstPersonCameraOffset(), Tavik_Vector_3(0.0f, -0.65f, -0.5f));
    KX_Settings::s_eGameType = savedType;
    m_pxProfile->m_ucSplitScreenLayout = 0;
}

// ---- Look controls --------------------------------------------------------------------------------------

TEST_F(GunOnOneConsole, AFullStickReachesAThirdOfItsRateInTheFirstFrame) {
    ManTheGun();
    SetAxisSlot(KX_ClientEntity_GunEmplacement::kSlotLookHorizontal, kStickX, 1.0f);
    // Starts at zero, so after the call it holds exactly the turn added in this one frame.
    Tavik_Euler_3 aim;
    m_pxGun->HandleRotation(aim);
    // 1 -> 1 (curve) x 1.25 (full) x 0.75 (sensitivity) x 1 (profile speed), a third of it at once.
    const float shaped = 1.25f * 0.75f;
    // The full rate is 1.25 x 0.75 = 0.9375, and a third of that is 0.3125. The yaw then moves by
    // that rate times the frame time.
    EXPECT_NEAR(m_pxGun->GetHorizontalRate(), 0.3125f, 1.0e-5f);
    EXPECT_NEAR(aim.y, shaped / 3.0f * kFrame, 1.0e-6f);
}

// The stick has priority over the look buttons, and the buttons are read only when both axes are
// exactly zero.
TEST_F(GunOnOneConsole, AStickOfExactlyZeroFallsBackToTheButtonsAndATinyOneDoesNot) {
    ManTheGun();
    SetKeySlot(KX_ClientEntity_GunEmplacement::kSlotLookRight, 1, 1);
    SetAxisSlot(KX_ClientEntity_GunEmplacement::kSlotLookHorizontal, kStickX, 0.0f);
    SetAxisSlot(KX_ClientEntity_GunEmplacement::kSlotLookVertical, kStickY, 0.0f);
    Tavik_Euler_3 aim;
    m_pxGun->HandleRotation(aim);
    EXPECT_GT(m_pxGun->GetHorizontalRate(), 0.0f);

    // Only the vertical axis moves, and by a hair, yet the horizontal button stops counting too.
    // The choice between stick and buttons is therefore made once for both directions.
    Tavik_UserInput::AxisValue[kStickY] = 0.001f;
    const float before = m_pxGun->GetHorizontalRate();
    m_pxGun->HandleRotation(aim);
    EXPECT_LT(m_pxGun->GetHorizontalRate(), before) << "the button is not read: the rate decays";
}

// ---- Drawing ----------------------------------------------------------------------------------------------

TEST_F(GunOnOneConsole, NotDrawnUnderACameraCutsceneUnlessItIsAKillMove) {
    // Type 0 runs no cutscene, and of the two camera cutscenes the kill move alone leaves the gun
    // visible.
    const struct {
        const char* name;
        int32_t type;  // 0: none
        bool drawn;
    } cases[] = {{"NoCutscene", 0, true}, {"KillMove", 1000, true}, {"OtherCameraCutscene", 1001, false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        camera_cutscene_test::WhileCameraCutsceneRuns(row.type,
                                                      [&] { EXPECT_EQ(m_pxGun->ShouldRender(), row.drawn); });
    }
}

}  // namespace KX_ClientEntity_GunEmplacement_test_scope
}  // namespace

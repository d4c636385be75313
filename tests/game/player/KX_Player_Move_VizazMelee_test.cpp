// The Vizaz shot and the melee attack: the shot starts on a key's release with a locked, ready launcher,
// turns the player to the camera's heading, fires only on the launch frame and aborts in the rifle's own
// fire mode; the melee attack plays its target's animation, once per request, turning to the target.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_PullOutSelector.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/player/KX_Player_Move_MeleeAttack.h"
#include "game/player/KX_Player_Move_ShootVizaz.h"
#include "game/player/KX_Player_Move_StartShootVizaz.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "game/weapons/KX_Weapon_Underslung.h"
#include "tests/game/player/PlayerBodySupport.h"

namespace {
namespace KX_Player_Move_VizazMelee_test_scope {

using namespace player_body_test;

// Indices into the profile's key configuration, not key codes. The code bound to an entry is
// stored in m_auKeys at that index.
constexpr uint32_t kFireEntry = 9;
constexpr uint32_t kShootEntry = 10;
constexpr uint32_t kOverrideEntry = 11;

// A melee target standing where the test puts it, with the attack the test names.
class MeleeTarget : public KX_ClientEntity_PhysicalObject {
public:
    // Position and attack come straight from the fields, so a test can move the target or change
    // its attack after construction.
    Tavik_Vector_3 GetCurrentPosition() const override { return m_xPlace; }
    int32_t GetTolvoMeleeAttackAnim() const override { return m_iAttack; }
    Tavik_Vector_3 m_xPlace;
    // The same slot the attack falls back to without a target, so a test of the target's own
    // answer needs another value, such as 133.
    int32_t m_iAttack = 79;
};

// Sets up a player for whom a shot is possible: a rifle with a fitted launcher, ammunition, a lock
// and the underslung fire mode. Each test then takes away or changes the one condition it is
// about.
class VizazAndMelee : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        m_pxPlayer->GiveBody(Tavik_Vector_3());
        // Built on the player and owned by the fixture, which deletes it in TearDown.
        m_pxSystem = new KX_Player_Movement_System(m_pxPlayer);
        m_pxPlayer->GetInventory()->SetNumInInventory(KX_Player_Dazidi::INV_VIZAZ_AMMO, 2, false);
        m_pxPlayer->HoldWeapon(KX_WEAPON_DODEZA);
        // The cast is unchecked and relies on HoldWeapon having just made this weapon type. The
        // assertion after it catches only a missing weapon, not one of another class.
        m_pxRifle = static_cast<KX_Weapon_Dodeza*>(m_pxPlayer->GetWeapon());
        ASSERT_NE(m_pxRifle, nullptr);
        m_pxRifle->SetPlayer(true);
        // Has to succeed before the lock is set, as there is no underslung weapon to ask for until
        // then.
        ASSERT_TRUE(m_pxRifle->AttachUnderslungWeapon(KX_WEAPON_VIZAZ_LAUNCHER));
        m_pxRifle->GetUnderslungWeapon()->SetLockedOn(true);
        // Underslung fire mode: the fire key fires the launcher.
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, false);
    }
    void TearDown() override {
        // The movement system refers to the player, so it goes before the base class tears the
        // player down. The animation tables are released as well, so that the next test can add
        // its table under the same name.
        delete m_pxSystem;
        Tavik_AnimTable_System::s_xHandler.ReleaseAll();
        BodyTest::TearDown();
    }

    template <class Move>
    Move* Make() {
        // Registered with the movement system and from then on used through the returned pointer;
        // the tests do not delete it.
        auto* const move = new Move(m_pxSystem);
        m_pxSystem->AddMove(move);
        return move;
    }

    // One-second clips for the slots.
    void PlayableSlots(std::initializer_list<uint32_t> slots) {
        // Room for 160 slots, numbered 0 to 159, which covers the highest melee slot used here,
        // 133.
        Tavik_AnimTable* const table = Tavik_AnimTable_System::s_xHandler.AddNewTable(Tavik_GetHashID("vizaz_table"), 160, 1);
        ASSERT_NE(table, nullptr);
        // Every state needs its grid before SetEntry can write to it, and the state count is
        // raised only once all four exist.
        for (uint32_t state = 0; state < 4; ++state) {
            ASSERT_TRUE(table->EnsureStateGrid(state));
        }
        table->m_uNumStates = 4;
        for (const uint32_t slot : slots) {
            // The slot number makes each name distinct, for example vizaz_clip_79, so the hashes
            // stored in the table lead to separate clips.
            const std::string name = "vizaz_clip_" + std::to_string(slot);
            Tavik_Hierarchy_Anim* clip = nullptr;
            Tavik_Animation_System::s_xHandler.NewAnimation(name.c_str(), clip);
            ASSERT_NE(clip, nullptr);
            clip->m_xName.Set(name.c_str());
            clip->m_fDuration = 1.0f;
            // The same clip goes into all four states, so the slot can be played whichever of them
            // the player is in.
            for (uint32_t state = 0; state < 4; ++state) {
                table->SetEntry(state, slot, 0, clip->m_uNameHash);
            }
        }
        m_pxPlayer->UseAnimTable(table);
    }

    KX_Player_Movement_System* m_pxSystem = nullptr;
    KX_Weapon_Dodeza* m_pxRifle = nullptr;
};

// ---- Starting the shot ----

TEST_F(VizazAndMelee, TheShotStartsOnTheReleaseOfTheFireKeyNotItsPress) {
    auto* const start = Make<KX_Player_Move_StartShootVizaz>();
    EXPECT_EQ(start->GetProperties(), 0x2ED0);
    // The two numbers are the key's state in the previous and the current frame: 0 then 1 is a
    // press, 1 then 1 a hold, and 1 then 0 the release that starts the shot.
    SetKeySlot(kFireEntry, 0, 1);
    EXPECT_FALSE(start->ShouldStart()) << "pressed";
    SetKeySlot(kFireEntry, 1, 1);
    EXPECT_FALSE(start->ShouldStart()) << "held";
    SetKeySlot(kFireEntry, 1, 0);
    EXPECT_TRUE(start->ShouldStart()) << "released";
    // The key still reads as released, so the changed fire mode alone turns the answer to false.
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, true);
    EXPECT_FALSE(start->ShouldStart()) << "the fire key fires the rifle itself in its own fire mode";
}

TEST_F(VizazAndMelee, TheShotKeyCountsOnlyWhileTheOverridingEntryIsUnbound) {
    auto* const start = Make<KX_Player_Move_StartShootVizaz>();
    // With the rifle's own mode selected the fire key no longer starts this move, which leaves the
    // separate shoot entry as the only way in.
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, true);
    SetKeySlot(kShootEntry, 1, 0);
    EXPECT_TRUE(start->ShouldStart());
    // Any non-zero code counts as bound. The shoot key is still released, so the binding by itself
    // is what blocks it.
    m_pxProfile->GetKeyConfig().m_auKeys[kOverrideEntry] = 300;
    EXPECT_FALSE(start->ShouldStart()) << "entry 11 bound";
    // Unbound again first, so that the refusal below comes from the key code and not from entry
    // 11.
    m_pxProfile->GetKeyConfig().m_auKeys[kOverrideEntry] = 0;
    m_pxProfile->GetKeyConfig().m_auKeys[kShootEntry] = 533;
    EXPECT_FALSE(start->ShouldStart()) << "a key past the input snapshot never counts";
}

TEST_F(VizazAndMelee, NoLockNoLauncherOrABlockedPlayerStartsNoShot) {
    auto* const start = Make<KX_Player_Move_StartShootVizaz>();
    SetKeySlot(kFireEntry, 1, 0);
    // The starting point where everything is in order. Each refusal after it breaks one condition,
    // and the earlier ones are restored in between so that no two overlap.
    ASSERT_TRUE(start->ShouldStart());
    m_pxPlayer->SetPlayerFlag(KX_Player_Move_StartShootVizaz::kFlagFiringBlocked, true);
    EXPECT_FALSE(start->ShouldStart()) << "firing moves blocked";
    m_pxPlayer->SetPlayerFlag(KX_Player_Move_StartShootVizaz::kFlagFiringBlocked, false);
    m_pxRifle->GetUnderslungWeapon()->SetLockedOn(false);
    EXPECT_FALSE(start->ShouldStart()) << "not locked on";
    m_pxRifle->GetUnderslungWeapon()->SetLockedOn(true);
    m_pxRifle->GetUnderslungWeapon()->SetState(KX_Weapon::STATE_RELOADING);
    EXPECT_FALSE(start->ShouldStart()) << "launcher not ready";
}

TEST_F(VizazAndMelee, TheTurnKeepsTheCamerasHeadingWithoutItsPitch) {
    // A pitch of 0.4 and a heading of 1.1, both in radians. HeadingOf has to return 1.1 about y
    // and nothing about the other two axes.
    const Tavik_Matrix_3x3 pitchedYaw = KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(0.4f, 1.1f, 0.0f));
    const Tavik_Quat heading = KX_Player_Move_StartShootVizaz::HeadingOf(Tavik_Quat::FromRotationMatrix(pitchedYaw));
    const Tavik_Euler_3 angles = KX_ClientEntity_Actor::ToEuler(heading.ToMatrix());
    EXPECT_NEAR(angles.x, 0.0f, 1.0e-4f);
    EXPECT_NEAR(angles.y, 1.1f, 1.0e-4f);
    EXPECT_NEAR(angles.z, 0.0f, 1.0e-4f);
}

TEST_F(VizazAndMelee, AlreadyFacingTheHeadingTheTurnEndsAtOnceAndHandsOverToTheLaunch) {
    PlayableSlots({0, KX_Player_Move_ShootVizaz::kSlotShootVizaz});
    auto* const start = Make<KX_Player_Move_StartShootVizaz>();
    auto* const shoot = new KX_Player_Move_ShootVizaz(m_pxSystem);
    // The launch is registered as a follow-up and then linked to the start move, which is how
    // Update can return it as its successor.
    m_pxSystem->AddFollowUpMove(shoot);
    start->AddNextMove(shoot);
    ASSERT_TRUE(start->Start());
    // The camera looks where the player faces.
    start->m_xTargetOrientation = Tavik_Quat::FromRotationMatrix(m_pxPlayer->GetBodyOrientation());
    // Returning another move instead of itself is the hand-over. The launch slot is already
    // playing afterwards, so the new move has been started and not merely named.
    EXPECT_EQ(start->Update(), shoot);
    EXPECT_EQ(m_pxPlayer->GetPrimaryAnim(), KX_Player_Move_ShootVizaz::kSlotShootVizaz);
}

// ---- The launch ----

struct LaunchRow {
    const char* name;
    uint32_t flags;
    bool fires;
};

// The launch with the frame flags the test raises.
class FlaggedShoot : public KX_Player_Move_ShootVizaz {
public:
    using KX_Player_Move_ShootVizaz::KX_Player_Move_ShootVizaz;
    // Stands in for the flags that would come from the animation frame, so a test can raise the
    // launch frame without playing the clip up to it.
    uint32_t GetLastFrameFlags() const override { return m_uFlags; }
    uint32_t m_uFlags = 0;
};

class LaunchFrame : public VizazAndMelee, public ::testing::WithParamInterface<LaunchRow> {};

TEST_P(LaunchFrame, TheLauncherFiresOnlyOnTheLaunchFrame) {
    const LaunchRow& row = GetParam();
    PlayableSlots({0, KX_Player_Move_ShootVizaz::kSlotShootVizaz});
    // Lives on the stack and is not added to the movement system, so the test drives Start and
    // Update itself.
    FlaggedShoot shoot(m_pxSystem);
    ASSERT_TRUE(shoot.Start());
    // Disabled after Start, so the enabled rifle seen in the firing row must be the work of the
    // launch frame.
    m_pxRifle->SetDisabled(true);
    // An update with no flags comes first, to show that time passing does not fire the launcher.
    shoot.Update();
    EXPECT_FALSE(m_pxRifle->GetUnderslungWeapon()->HasFlag(KX_Weapon::FLAG_PRIMARY_FIRE)) << "before the frame";
    shoot.m_uFlags = row.flags;
    shoot.Update();
    const KX_Weapon_Underslung* const launcher = m_pxRifle->GetUnderslungWeapon();
    EXPECT_EQ(launcher->HasFlag(KX_Weapon::FLAG_PRIMARY_FIRE), row.fires);
    // Firing, enabling the rifle and dropping the property that disables weapons happen together;
    // without the launch flag none of the three does.
    EXPECT_EQ(m_pxRifle->IsDisabled(), !row.fires);
    EXPECT_EQ(shoot.HasProperty(KX_Player_Move::kDisablesWeapon), !row.fires);
}

// The two rows raise neighbouring bits, so testing for any non-zero flag instead of the right one
// would fail the first row.
INSTANTIATE_TEST_SUITE_P(Table, LaunchFrame,
                         ::testing::Values(LaunchRow{"AnotherFlag", 0x00010000u, false},
                                           LaunchRow{"LaunchFlag", 0x00020000u, true}),
                         [](const ::testing::TestParamInfo<LaunchRow>& info) { return std::string(info.param.name); });

TEST_F(VizazAndMelee, TheRiflesOwnFireModeMidAnimationAbortsWithoutAShot) {
    PlayableSlots({0, KX_Player_Move_ShootVizaz::kSlotShootVizaz});
    FlaggedShoot shoot(m_pxSystem);
    // Raised before the first update, so a shot would be due at once. The fire mode therefore has
    // to be checked before the launch flag.
    shoot.m_uFlags = KX_Player_Move_ShootVizaz::kLaunchFrameFlag;
    ASSERT_TRUE(shoot.Start());
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, true);
    EXPECT_EQ(shoot.Update(), nullptr);
    EXPECT_FALSE(m_pxRifle->GetUnderslungWeapon()->HasFlag(KX_Weapon::FLAG_PRIMARY_FIRE));
    // SetUp had locked the launcher on, so a false here shows that the abort changed the weapon's
    // state.
    EXPECT_FALSE(m_pxRifle->IsVizazLockedOn()) << "the weapon went back to idle";
}

// ---- Melee ----

TEST_F(VizazAndMelee, TheAttackPlaysTheTargetsAnimationOncePerRequest) {
    PlayableSlots({0, 79, 133});
    auto* const melee = Make<KX_Player_Move_MeleeAttack>();
    EXPECT_EQ(melee->GetProperties(), 0x2CD0);
    EXPECT_FALSE(melee->ShouldStart()) << "no request";
    struct Row {
        const char* name;
        bool target;
        int32_t attack;
        uint32_t slot;
    };
    uint32_t guid = 8100;
    // Without a target the attack falls back to slot 79. The soldier gives the same number, so
    // only the creature's 133 proves that the target is really asked.
    for (const Row& row : {Row{"NoTarget", false, 0, 79}, Row{"Soldier", true, 79, 79}, Row{"Creature", true, 133, 133}}) {
        // No entity carries this GUID, so the row without a target also covers a GUID that leads
        // nowhere.
        m_pxPlayer->SetMeleeTargetGUID(999);
        if (row.target) {
            // Counted up before use, giving 8101 and 8102, so the second target does not share a
            // GUID with the first.
            Tavik_Entity_System::NextClientGuid = ++guid;
            auto* const target = new MeleeTarget();
            target->m_iAttack = row.attack;
            target->m_xPlace = Tavik_Vector_3(0.0f, 0.0f, 2.0f);
            m_pxPlayer->SetMeleeTargetGUID(target->GetGuid());
        }
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMeleeRequested, true);
        ASSERT_TRUE(melee->ShouldStart()) << row.name;
        melee->Start();
        EXPECT_EQ(melee->GetAnimation(), row.slot) << row.name;
        // Start uses up the request flag. Without that, the same key press would start the attack
        // again on the next poll.
        EXPECT_FALSE(melee->ShouldStart()) << row.name << ": one request, one attack";
    }
}

TEST_F(VizazAndMelee, TheAttackTurnsTowardsItsTargetAndALongFrameDoesNotSwingPast) {
    PlayableSlots({0, 79});
    auto* const melee = Make<KX_Player_Move_MeleeAttack>();
    Tavik_Entity_System::NextClientGuid = 8200;
    auto* const target = new MeleeTarget();
    // Straight to the player's side.
    target->m_xPlace = m_pxPlayer->GetCurrentPosition() + m_pxPlayer->GetBodyOrientation().GetColumn(0) * 3.0f;
    m_pxPlayer->SetMeleeTargetGUID(target->GetGuid());
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMeleeRequested, true);
    ASSERT_TRUE(melee->Start());
    Tavik_Vector_3 towards = target->m_xPlace - m_pxPlayer->GetCurrentPosition();
    // Height is dropped before normalising, because the attack turns the player about the vertical
    // only; a target at another height must not tilt him.
    towards.y = 0.0f;
    towards.Normalise();
    // Four frames a second: 8 x 0.25 would be a fraction of 2; held to 1 it faces the target exactly.
    Tavik_Timers::s_fGameTime = 0.25f;
    melee->Update();
    const Tavik_Vector_3 facing = melee->GetStartOrientation().ToMatrix().GetColumn(2);
    EXPECT_NEAR((facing - towards).Length(), 0.0f, 1.0e-3f);
}

// ---- The fire mode the weapon selector leaves ----


TEST_F(VizazAndMelee, PickingTheWeaponBelowTheRifleMakesTheFireKeyFireItAndPickingTheRifleUndoesIt) {
    KX_HUD* const hud = m_pxPlayer->GetHUD();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->GetWeaponSelector(), nullptr);
    // Starts in the rifle's own mode, the opposite of what SetUp leaves, so that picking the
    // launcher has something to change.
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, true);
    hud->GetWeaponSelector()->SelectItem(4);  // the Vizaz launcher, already fitted
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected));
    hud->GetWeaponSelector()->SelectItem(0);  // the rifle
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected));
}

}  // namespace KX_Player_Move_VizazMelee_test_scope
}  // namespace

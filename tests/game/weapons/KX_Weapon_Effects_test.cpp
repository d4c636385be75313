// What a weapon shows besides its hits: the muzzle flash for a round's display time and the smoke while
// it fires, both hidden from the cameras that ignore the owner and stopped where the owner has no muzzle
// marker; the casing ejected the frame after a round; and server weapons, which make no effects at all.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/render/Tavik_Camera.h"
#include "game/fx/KX_ElectricArc_System.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "tests/engine/fx/PfxTestSupport.h"
#include "tests/game/player/PlayerBodySupport.h"

namespace {
namespace KX_Weapon_Effects_test_scope {

constexpr uint32_t kFlashTemplate = 0x284f2c70u;
constexpr uint32_t kSmokeTemplate = 0xe07521a4u;
constexpr uint32_t kBeamGlowTemplate = 0xB355E6FEu;
constexpr uint32_t kLauncherFlashTemplate = 0x14C0B138u;
constexpr uint32_t kSuitCannonFlashTemplate = 0xF8E74051u;

// The player's world, driven from the particle fixture.
class PlayerWorld : public player_body_test::BodyTest {
public:
    void TestBody() override {}
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    player_body_test::BodyPlayer* Player() const { return m_pxPlayer; }
};

// The frame step as it was, put back when the scope ends.
struct SavedStep {
    SavedStep() : m_fStep(Tavik_Timers::s_fGameTime) {}
    ~SavedStep() { Tavik_Timers::s_fGameTime = m_fStep; }
    float m_fStep;
};

// A rifle that counts the casings it is asked to eject.
class CountingRifle : public KX_Weapon_Dodeza {
public:
    using KX_Weapon_Dodeza::KX_Weapon_Dodeza;
    void CreateShellCasing() override { ++m_iCasings; }
    int m_iCasings = 0;
};

class MuzzleEffects : public PfxTest {
protected:
    void SetUp() override {
        PfxTest::SetUp();
        for (const uint32_t hash : {kFlashTemplate, kSmokeTemplate, kBeamGlowTemplate, kLauncherFlashTemplate,
                                    kSuitCannonFlashTemplate}) {
            RegisterEffectByHash(hash, "muzzle_");
        }
        m_xWorld.Start();
        Player()->HoldWeapon(KX_WEAPON_DODEZA);
        m_pxRifle = static_cast<KX_Weapon_Dodeza*>(Player()->GetWeapon());
        ASSERT_NE(m_pxRifle, nullptr);
        ASSERT_TRUE(m_pxRifle->IsPlayer());
        Player()->GetInventory()->SetNumInInventory(KX_Player_Dazidi::INV_DODEZA_AMMO, 200, false);
    }
    void TearDown() override {
        m_xWorld.Stop();
        // The beam rifle's links are arcs of the arc system, which the game empties between levels.
        KX_ElectricArc_System::Reset();
        PfxTest::TearDown();
    }
    player_body_test::BodyPlayer* Player() const { return m_xWorld.Player(); }
    static Tavik_PFX_Entity_Effect* Effect(uint32_t id) {
        return id != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(id) : nullptr;
    }
    Tavik_PFX_Entity_Effect* Flash() const { return Effect(m_pxRifle->GetMuzzleFlashEffect()); }
    Tavik_PFX_Entity_Effect* Smoke() const { return Effect(m_pxRifle->GetMuzzleSmokeEffect()); }
    static bool Running(const Tavik_PFX_Entity_Effect* effect) {
        return effect != nullptr && effect->m_uState == Tavik_PFX_Effect::STATE_RUNNING;
    }
    void FireFrame() {
        m_pxRifle->RequestPrimaryFire();
        m_pxRifle->Update();
    }

    PlayerWorld m_xWorld;
    KX_Weapon_Dodeza* m_pxRifle = nullptr;
};

TEST_F(MuzzleEffects, TheFlashShowsForItsDisplayTimeAndTheSmokeWhileFiring) {
    ASSERT_NE(Flash(), nullptr);
    ASSERT_NE(Smoke(), nullptr);
    EXPECT_FALSE(Running(Flash())) << "made asleep";
    EXPECT_FALSE(Running(Smoke()));
    EXPECT_EQ(Flash()->GetTemplate(), Tavik_PFX_System::GetEffectTempByHash(kFlashTemplate));

    FireFrame();
    ASSERT_TRUE(m_pxRifle->IsFiring());
    EXPECT_TRUE(Running(Flash()));
    EXPECT_TRUE(Running(Smoke()));

    // Held fire within one round's display time keeps the flash; past it the flash goes out, the smoke
    // stays while the rifle fires on.
    bool flashWentOut = false;
    for (int frame = 0; frame < 12 && m_pxRifle->IsFiring(); ++frame) {
        FireFrame();
        flashWentOut = flashWentOut || !Running(Flash());
        if (m_pxRifle->IsFiring()) {
            EXPECT_TRUE(Running(Smoke())) << "frame " << frame;
        }
    }
    EXPECT_TRUE(flashWentOut);

    for (int frame = 0; frame < 60 && m_pxRifle->IsFiring(); ++frame) {
        m_pxRifle->Update();
    }
    ASSERT_FALSE(m_pxRifle->IsFiring());
    EXPECT_FALSE(Running(Flash()));
    ASSERT_NE(Smoke(), nullptr);
    EXPECT_EQ(Smoke()->m_uState, Tavik_PFX_Effect::STATE_STOPPING) << "the last puff fades out";
}

TEST_F(MuzzleEffects, AreHiddenFromTheCamerasThatIgnoreTheOwner) {
    // Split screen: the first camera is the owner's own, the second another player's.
    Tavik_Camera::SetNumberOfCameras(2);
    Tavik_Camera::s_axCameraStorage[0].m_uEntityToIgnore = Player()->GetGuid();
    Tavik_Camera::s_axCameraStorage[1].m_uEntityToIgnore = Player()->GetGuid() + 1;
    EXPECT_EQ(m_pxRifle->CalculatePFXVisibilityFlags(), 0xEu);
    FireFrame();
    ASSERT_NE(Flash(), nullptr);
    EXPECT_EQ(Flash()->GetFlags() & Tavik_PFX_Effect::FLAG_CAMERA_MASK, 0xE);
    EXPECT_EQ(Smoke()->GetFlags() & Tavik_PFX_Effect::FLAG_CAMERA_MASK, 0xE);

    Tavik_Camera::s_axCameraStorage[0].m_uEntityToIgnore = 0;
    EXPECT_EQ(m_pxRifle->CalculatePFXVisibilityFlags(), 0xFu) << "nobody ignores the owner";
}

TEST_F(MuzzleEffects, MountedGunsShowTheirFlashEvenToTheGunnersOwnCamera) {
    Tavik_Camera::SetNumberOfCameras(2);
    Tavik_Camera::s_axCameraStorage[0].m_uEntityToIgnore = Player()->GetGuid();
    struct Row {
        const char* name;
        uint32_t id;
        uint32_t flags;
    } rows[] = {{"sentry gun", 2, 0xF}, {"flak cannon", 12, 0xF}, {"hell cannon", 18, 0xF},
                {"Virud side gun", 21, 0xF}, {"pistol", 8, 0xE}};
    for (const Row& row : rows) {
        std::unique_ptr<KX_Weapon> weapon(KX_Weapon::CreateWeapon(Player()->GetGuid(), row.id));
        ASSERT_NE(weapon, nullptr) << row.name;
        EXPECT_EQ(weapon->CalculatePFXVisibilityFlags(), row.flags) << row.name;
    }
    Tavik_Camera::s_axCameraStorage[0].m_uEntityToIgnore = 0;
}

TEST_F(MuzzleEffects, TheBeamRiflesGlowIsMadeAsleepRunsAtTheMuzzleWhileItFiresAndStops) {
    std::unique_ptr<KX_Weapon> beam(KX_Weapon::CreateClientWeapon(KX_WEAPON_BEAM_RIFLE, Player()->GetGuid()));
    ASSERT_NE(beam, nullptr);
    Tavik_PFX_Entity_Effect* const glow = Effect(beam->GetMuzzleFlashEffect());
    ASSERT_NE(glow, nullptr) << "made with the weapon";
    EXPECT_EQ(glow->GetTemplate(), Tavik_PFX_System::GetEffectTempByHash(kBeamGlowTemplate));
    EXPECT_FALSE(Running(glow));
    beam->SetMuzzlePosition(Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    beam->SetRequestedState(KX_Weapon::STATE_FIRING);
    beam->Update();
    ASSERT_TRUE(beam->IsFiring());
    EXPECT_TRUE(Running(glow));
    beam->SetRequestedState(KX_Weapon::STATE_IDLE);
    beam->Update();
    ASSERT_FALSE(beam->IsFiring());
    EXPECT_FALSE(Running(glow));
}

TEST_F(MuzzleEffects, TheSoldiersLaunchersRestartTheirFlashForEveryRound) {
    for (const uint32_t id : {static_cast<uint32_t>(KX_WEAPON_ZOVADAZ), static_cast<uint32_t>(KX_WEAPON_MORTAR)}) {
        // A copy driven by messages, as the other machines show a soldier's launcher.
        std::unique_ptr<KX_Weapon> launcher(KX_Weapon::CreateWeapon(Player()->GetGuid(), id));
        ASSERT_NE(launcher, nullptr) << id;
        launcher->SetupSFX();
        const SavedStep step;
        uint32_t previous = launcher->GetMuzzleFlashEffect();
        for (int round = 0; round < 2; ++round) {
            launcher->SetRequestedState(KX_Weapon::STATE_FIRING);
            launcher->Update();
            ASSERT_TRUE(launcher->IsFiring()) << id << " round " << round;
            const uint32_t flash = launcher->GetMuzzleFlashEffect();
            EXPECT_NE(flash, previous) << id << ": a fresh flash for round " << round;
            EXPECT_TRUE(Running(Effect(flash))) << id;
            if (const Tavik_PFX_Entity_Effect* const old = Effect(previous)) {
                EXPECT_EQ(old->m_uState, Tavik_PFX_Effect::STATE_ENDING) << id << ": the last one is finished";
            }
            previous = flash;
            // The launcher's pause between rounds runs out.
            Tavik_Timers::s_fGameTime = 6.0f;
            launcher->Update();
            Tavik_Timers::s_fGameTime = step.m_fStep;
        }
    }
}

TEST_F(MuzzleEffects, ASupportCannonAnywhereButOnTheSuitPutsItsFlashOut) {
    std::unique_ptr<KX_Weapon> cannon(KX_Weapon::CreateClientWeapon(KX_WEAPON_SUPPORT_ARMOUR_CANNON, Player()->GetGuid()));
    ASSERT_NE(cannon, nullptr);
    cannon->SetRequestedState(KX_Weapon::STATE_FIRING);
    cannon->Update();
    ASSERT_TRUE(cannon->IsFiring());
    ASSERT_TRUE(Running(Effect(cannon->GetMuzzleFlashEffect())));
    cannon->Render();
    EXPECT_FALSE(Running(Effect(cannon->GetMuzzleFlashEffect()))) << "a player is no armoured suit";
}

TEST_F(MuzzleEffects, WithoutAMuzzleMarkerTheyStopAtTheWeapon) {
    const Tavik_Vector_3 held(1.0f, -1.2f, 3.0f);
    m_pxRifle->SetPositionAndOrientation(held, Tavik_Matrix_3x3());
    FireFrame();
    ASSERT_TRUE(Running(Flash()));
    m_pxRifle->Render();
    EXPECT_FALSE(Running(Flash())) << "the owner has no muzzle marker";
    EXPECT_FALSE(Running(Smoke()));
    EXPECT_EQ(m_pxRifle->GetMuzzlePosition(), held);
}

TEST_F(MuzzleEffects, ACasingIsEjectedTheFrameAfterARound) {
    CountingRifle rifle(Player()->GetGuid());
    rifle.SetPlayer(true);
    rifle.SetAmmoInWeapon(30);
    rifle.RequestPrimaryFire();
    rifle.Update();
    ASSERT_TRUE(rifle.IsFiring());
    EXPECT_EQ(rifle.m_iCasings, 0) << "not in the round's own frame";
    rifle.Update();
    EXPECT_EQ(rifle.m_iCasings, 1);
}

TEST_F(MuzzleEffects, ServerAndResetWeaponsHoldNoLeftoverEffects) {
    std::unique_ptr<KX_Weapon> server(KX_Weapon::CreateServerWeapon(Player()->GetGuid(), KX_WEAPON_DODEZA));
    ASSERT_NE(server, nullptr);
    server->SetServer(true);
    server->SetupSFX();
    EXPECT_EQ(server->GetMuzzleFlashEffect(), 0u);
    EXPECT_EQ(server->GetMuzzleSmokeEffect(), 0u);

    // A reset makes a fresh pair and ends the old one.
    const uint32_t oldFlash = m_pxRifle->GetMuzzleFlashEffect();
    m_pxRifle->Reset();
    EXPECT_NE(m_pxRifle->GetMuzzleFlashEffect(), oldFlash);
    ASSERT_NE(Effect(oldFlash), nullptr);
    EXPECT_EQ(Effect(oldFlash)->m_uState, Tavik_PFX_Effect::STATE_ENDING);
}

}  // namespace KX_Weapon_Effects_test_scope
}  // namespace

// What a weapon shows and sounds besides its hits: the muzzle flash for a round's display time and the
// smoke while it fires, both hidden from the cameras that ignore the owner and stopped where the owner has
// no muzzle marker; the casing ejected the frame after a round; server weapons, which make no effects at
// all; and the state's sound: its pitch and variant draws, flat for the local player and at the gun for
// everybody else, a loop that ends with its state, and the empty click once per pull of the trigger.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/fx/KX_ElectricArc_System.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "tests/engine/fx/PfxTestSupport.h"
#include "tests/engine/sound/SoundSystemFixture.h"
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

// ---- Sounds ----

using SS = Tavik_Sound_System;

constexpr Tavik_Sound_ID kRifleShot = 1309;  // and its two variants after it
constexpr Tavik_Sound_ID kEmptyClick = 1312;
constexpr Tavik_Sound_ID kTurretLoop = 1395;
constexpr uint32_t kSomebodyElse = 5000;

// The player's world with the sound system started and the rifle's and a turret's sounds loaded; the
// camera at the origin hears what sounds near it.
class WeaponSounds : public MuzzleEffects {
protected:
    void SetUp() override {
        MuzzleEffects::SetUp();
        SS::Initialise();
        for (const Tavik_Sound_ID id : {kRifleShot, kRifleShot + 1, kRifleShot + 2, kEmptyClick, kTurretLoop}) {
            ASSERT_TRUE(sound_test::LoadSample(id, "weapon.wav"));
        }
        SS::RefreshListeners();
    }
    void TearDown() override {
        // The rifle's sound goes with it while the sound system still runs.
        Player()->DropWeapon();
        m_pxRifle = nullptr;
        SS::Shutdown();
        MuzzleEffects::TearDown();
    }
    static const Tavik_ActiveSoundSample* Sound(int32_t handle) { return SS::GetActiveSound(handle); }
    static bool Positioned(int32_t handle) {
        return Sound(handle) != nullptr && (Sound(handle)->m_uFlags & Tavik_ActiveSoundSample::FLAG_POSITIONED) != 0;
    }
    // Sounds of the id that are made and not yet destroyed.
    static int Made(Tavik_Sound_ID id) {
        int count = 0;
        for (int32_t handle = 0; handle < SS::MAX_ACTIVE_SOUNDS; ++handle) {
            count += SS::SoundHandleIsInUse(handle) && SS::GetSoundID(handle) == id ? 1 : 0;
        }
        return count;
    }
};

TEST_F(WeaponSounds, EachSoundDrawsItsPitchFirstAndItsVariantSecond) {
    const KX_Weapon::StateSoundData record = {kRifleShot, false, 0.8f, 0.4f, 3};
    for (int round = 0; round < 12; ++round) {
        Tavik_RandomGenerator expected = Tavik_Random::s_xSharedGenerator;
        const float fraction = static_cast<float>(expected.Step() >> 1) / 2147483648.0f;
        const Tavik_Sound_ID variant = kRifleShot + (expected.Step() >> 1) % 3;
        ASSERT_TRUE(m_pxRifle->PlaySound(record)) << "round " << round;
        const int32_t handle = m_pxRifle->GetSoundHandle();
        EXPECT_EQ(SS::GetSoundID(handle), variant) << "round " << round;
        ASSERT_NE(Sound(handle), nullptr);
        EXPECT_FLOAT_EQ(Sound(handle)->m_fPitch, 0.8f + 0.4f * fraction) << "round " << round;
        EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uA, expected.m_uA) << "two draws, no more";
    }
    EXPECT_EQ(Made(kRifleShot) + Made(kRifleShot + 1) + Made(kRifleShot + 2), 1) << "each replaced the last";

    // A silent record draws nothing; a sound that cannot be made keeps the one that plays.
    const int32_t playing = m_pxRifle->GetSoundHandle();
    const Tavik_RandomGenerator before = Tavik_Random::s_xSharedGenerator;
    EXPECT_FALSE(m_pxRifle->PlaySound({0, false, 1.0f, 0.0f, 1}));
    EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uA, before.m_uA);
    EXPECT_FALSE(m_pxRifle->PlaySound({kRifleShot + 50, false, 1.0f, 0.0f, 1})) << "not loaded";
    EXPECT_EQ(m_pxRifle->GetSoundHandle(), playing);
    EXPECT_TRUE(SS::SoundHandleIsInUse(playing));
}

struct HeardShot {
    const char* name;
    bool localPlayer;
    bool positioned;
};

void PrintTo(const HeardShot& row, std::ostream* out) { *out << row.name; }

class ShotHeard : public WeaponSounds, public ::testing::WithParamInterface<HeardShot> {};

TEST_P(ShotHeard, EveryRoundRestartsAVariantOfTheShotFlatForItsOwnerAndAtTheGunForOthers) {
    const HeardShot& row = GetParam();
    // The local player's own rifle, or the copy that shows somebody else's.
    std::unique_ptr<KX_Weapon> copy;
    KX_Weapon* rifle = m_pxRifle;
    if (!row.localPlayer) {
        copy.reset(KX_Weapon::CreateClientWeapon(KX_WEAPON_DODEZA, kSomebodyElse));
        ASSERT_NE(copy, nullptr);
        rifle = copy.get();
    }
    Tavik_Vector_3 at(1.0f, -1.0f, 3.0f);
    rifle->SetPositionAndOrientation(at, Tavik_Matrix_3x3());
    int rounds = 0;
    int restarts = 0;
    int32_t last = -1;
    for (int frame = 0; frame < 40; ++frame) {
        row.localPlayer ? (void)rifle->RequestPrimaryFire() : rifle->SetRequestedState(KX_Weapon::STATE_FIRING);
        // The gun moves on while it fires.
        at.x += 0.01f;
        rifle->SetPositionAndOrientation(at, Tavik_Matrix_3x3());
        rifle->Update();
        rounds += (rifle->GetFlags() & KX_Weapon::FLAG_ROUND_FIRED_LAST) != 0 ? 1 : 0;
        const int32_t handle = rifle->GetSoundHandle();
        ASSERT_NE(handle, -1) << row.name << " frame " << frame;
        restarts += handle != last ? 1 : 0;
        last = handle;
        const Tavik_Sound_ID id = SS::GetSoundID(handle);
        EXPECT_GE(id, kRifleShot) << row.name;
        EXPECT_LE(id, kRifleShot + 2) << row.name;
        EXPECT_GE(Sound(handle)->m_fPitch, 1.0f) << row.name;
        EXPECT_LT(Sound(handle)->m_fPitch, 1.01f) << row.name;
        EXPECT_EQ(Positioned(handle), row.positioned) << row.name << " frame " << frame;
        if (row.positioned) {
            EXPECT_EQ(Sound(handle)->m_xPosition, at) << row.name << ": it follows the gun, frame " << frame;
        }
    }
    EXPECT_GT(rounds, 3) << row.name;
    EXPECT_EQ(restarts, rounds) << row.name << ": one shot a round";
}

INSTANTIATE_TEST_SUITE_P(Table, ShotHeard,
                         ::testing::Values(HeardShot{"LocalPlayer", true, false},
                                           HeardShot{"SomebodyElsesCopy", false, true}),
                         [](const ::testing::TestParamInfo<HeardShot>& info) { return std::string(info.param.name); });

TEST_F(WeaponSounds, ALoopedFiringSoundStartsOnceAndIsDestroyedWhenTheFiringEnds) {
    // A turret's copy, firing a round nearly every frame while its machine says it fires.
    std::unique_ptr<KX_Weapon> turret(KX_Weapon::CreateClientWeapon(KX_WEAPON_ZIZADOZOR_TURRET_LEFT, kSomebodyElse));
    ASSERT_NE(turret, nullptr);
    turret->SetPositionAndOrientation(Tavik_Vector_3(0.0f, 0.0f, 2.0f), Tavik_Matrix_3x3());
    int32_t loop = -1;
    int rounds = 0;
    for (int frame = 0; frame < 20; ++frame) {
        turret->SetRequestedState(KX_Weapon::STATE_FIRING);
        turret->Update();
        ASSERT_TRUE(turret->IsFiring()) << "frame " << frame;
        rounds += (turret->GetFlags() & KX_Weapon::FLAG_ROUND_FIRED_LAST) != 0 ? 1 : 0;
        if (frame == 0) {
            loop = turret->GetSoundHandle();
            ASSERT_NE(loop, -1);
            EXPECT_EQ(SS::GetSoundID(loop), kTurretLoop);
            EXPECT_TRUE(SS::SoundIsLooping(loop));
        }
        EXPECT_EQ(turret->GetSoundHandle(), loop) << "not restarted by the round of frame " << frame;
        EXPECT_TRUE(SS::SoundIsPlaying(loop));
    }
    EXPECT_GE(rounds, 8);
    // Its machine says it has stopped.
    turret->ResetRequestedState();
    for (int frame = 0; frame < 10 && turret->IsFiring(); ++frame) {
        turret->Update();
    }
    ASSERT_FALSE(turret->IsFiring());
    EXPECT_EQ(turret->GetSoundHandle(), -1);
    EXPECT_EQ(Made(kTurretLoop), 0) << "the loop ends with the firing";
}

TEST_F(WeaponSounds, AnEmptyRifleClicksOnceForEachPullOfTheTrigger) {
    Player()->GetInventory()->SetNumInInventory(KX_Player_Dazidi::INV_DODEZA_AMMO, 0, false);
    m_pxRifle->SetAmmoInWeapon(0);
    int clicks = 0;
    int32_t last = -1;
    // Each frame the trigger is held or not; a click is a new sound of the empty click.
    const auto frame = [&](bool held) {
        if (held) {
            m_pxRifle->RequestPrimaryFire();
        }
        m_pxRifle->Update();
        const int32_t handle = m_pxRifle->GetSoundHandle();
        if (handle != -1 && handle != last && SS::GetSoundID(handle) == kEmptyClick) {
            ++clicks;
        }
        last = handle;
        // The click runs out long before the next frame's.
        sound_test::RunOutOneShots();
    };
    for (int pull = 1; pull <= 2; ++pull) {
        for (int held = 0; held < 20; ++held) {
            frame(true);
            ASSERT_EQ(m_pxRifle->GetState(), static_cast<uint32_t>(KX_Weapon::STATE_OUT_OF_AMMO)) << "pull " << pull;
        }
        EXPECT_EQ(clicks, pull) << "held down, the trigger clicks once";
        for (int released = 0; released < 5; ++released) {
            frame(false);
        }
        EXPECT_EQ(clicks, pull) << "released, it is silent";
    }
}

}  // namespace KX_Weapon_Effects_test_scope
}  // namespace

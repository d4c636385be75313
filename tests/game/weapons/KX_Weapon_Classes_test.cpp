// The gun classes the factory makes beside the player's rifle: each answers its own row of statistics,
// draws its NPC bursts inside its range, and keeps the few behaviours of its own (the pistol's air-tank
// shot, the pill box cannon following its pill box's update, the dropship cannon's long bursts).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/core/KX_DamageBlock.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/machines/KX_ServerEntity_AutomatedTurret.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "game/vehicles/KX_ServerVehicle_Virud.h"
#include "game/weapons/KX_Msg_WeaponHit.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_DrillProbeGun.h"
#include "game/weapons/KX_Weapon_FlakCannon.h"
#include "game/weapons/KX_Weapon_SentryGun_Cannon.h"
#include "game/weapons/KX_Weapon_PillBox_Cannon.h"
#include "game/weapons/KX_Weapon_Pistol.h"
#include "game/weapons/KX_Weapon_VirudCannon.h"
#include "game/weapons/KX_Weapon_ZizadozorTurret.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace {
namespace KX_Weapon_Classes_test_scope {

constexpr uint32_t kOwner = 1000;
constexpr uint32_t kEndless = 0xFFFFFFFFu;

struct Row {
    const char* name;
    uint32_t id;
    uint32_t type;
    uint32_t clip;
    float range;
    float reload;
    float rate;
    float maxRecoil;
    float recoilPerRound;
    float coolOff;
    uint32_t burst;
    float burstDelay;
    float idealRange;
    float maxRange;
    int32_t npcBurstMinimum;
    int32_t npcBurstMaximum;
    float npcPause;
    uint32_t damageComponent;
    float damage;
    uint32_t skin;
    uint32_t pose;
    uint32_t alternativePose;
    uint32_t usagePerShot;
    float extraDamage = 0.0f;  // what the block holds beside the listed component
};

constexpr uint32_t A = KX_DamageBlock::COMPONENT_A;
constexpr uint32_t B = KX_DamageBlock::COMPONENT_B;

const Row kRows[] = {
    {"RivuRifle", 1, 1, 32, 80, 3.0f, 0.2f, 0.04f, 0.015f, 0.04f, 3, 1.0f, 17, 25, 2, 8, 1.5f, A, 8, 0x2467b34cu, 1, 2, 1},
    {"VozizozRifle", 29, 29, 32, 80, 3.0f, 0.2f, 0.04f, 0.015f, 0.04f, 3, 1.0f, 17, 25, 2, 8, 1.5f, A, 8, 0xa76de583u, 1, 2, 1},
    {"AssaultRifle", 17, 17, 40, 40, 2.0f, 0.125f, 0.1f, 0.0075f, 0.04f, 4, 2.0f, 12.5f, 20, 6, 12, 2.0f, A, 8, 0x5bacc227u, 1, 2, 1},
    {"GalaRifle", 16, 16, 40, 40, 2.0f, 0.1f, 0.1f, 0.05f, 0.04f, 4, 2.0f, 12.5f, 20, 3, 5, 0.75f, A, 4, 0x5bad02d1u, 1, 5, 1},
    {"DodezaGrunt", 23, 23, 40, 80, 3.0f, 0.2f, 0.04f, 0.015f, 0.04f, 3, 1.0f, 17, 25, 2, 8, 1.5f, A, 4, 0xb6678fdfu, 1, 2, 1},
    {"Pistol", 8, 8, 12, 80, 2.3f, 0.225f, 0.04f, 0.0125f, 0.04f, 1, 0.0f, 17, 25, 1, 1, 1.5f, A, 16, 0xc51c7177u, 2, 3, 1},
    {"DuzarerRiderPistol", 30, 30, 12, 80, 2.3f, 0.6f, 0.25f, 0.0125f, 0.04f, 1, 0.0f, 17, 25, 1, 1, 1.5f, A, 4, 0xc51c7177u, 2, 3, 1},
    {"SniperRifle", 10, 10, 6, 200, 2.3f, 2.0f, 0.04f, 0.0125f, 0.04f, 1, 0.0f, 60, 80, 1, 1, 1.5f, A, 60, 0x0823f674u, 1, 2, 1},
    {"LeftZizadozorTurret", 25, 25, 12, 40, 2.3f, 0.03f, 0.1f, 0.1f, 0.04f, 36, 1.0f, 17, 25, -1, -1, 1.5f, B, 25, 0, 0, 0, 0},
    {"RightZizadozorTurret", 26, 26, 12, 40, 2.3f, 0.03f, 0.1f, 0.1f, 0.04f, 36, 1.0f, 17, 25, -1, -1, 1.5f, B, 25, 0, 0, 0, 0},
    {"LeftDrillProbeGun", 27, 27, 12, 20, 2.3f, 0.1f, 0.04f, 0.015f, 0.04f, 10, 1.0f, 5, 25, -1, -1, 1.5f, B, 5, 0, 0, 0, 0},
    {"RightDrillProbeGun", 28, 28, 12, 20, 2.3f, 0.1f, 0.04f, 0.015f, 0.04f, 10, 1.0f, 5, 25, -1, -1, 1.5f, B, 5, 0, 0, 0, 0},
    {"VirudCannon", 11, 11, 12, 200, 2.3f, 0.03f, 0.1f, 0.1f, 0.04f, 36, 1.0f, 17, 25, -1, -1, 1.5f, B, 25, 0, 0, 0, 0},
    {"SentryGunCannon", 2, 2, kEndless, 80, 0.0f, 1.0f / 6.0f, 0.025f, 0.01f, 0.04f, 8, 1.0f, 17, 25, 10, 30, 1.5f, B, 25, 0, 0, 0, 1},
    {"VirudSideCannon", 21, 21, kEndless, 500, 0.0f, 1.0f / 6.0f, 0.0f, 0.0f, 1.0f, 8, 1.0f, 17, 25, 10, 30, 1.5f, KX_DamageBlock::COMPONENT_FLAG8, 25, 0, 0, 0, 1, 5},
    {"FlakCannon", 12, 12, 8, 250, 2.0f, 0.425f, 0.0f, 0.0f, 0.0f, 1, 0.0f, 100, 999.9f, 1, 1, 1.5f, KX_DamageBlock::COMPONENT_FLAG8, 20, 0, 3, 3, 1},
    {"TacticalArmourCannon", 19, 19, kEndless, 40, 1.0f, 0.2f, 0.035f, 0.01f, 0.0f, 4, 2.0f, 12.5f, 20, -1, -1, 2.0f, A, 25, 0, 0, 0, 0},
    {"SupportArmourCannon", 20, 20, kEndless, 40, 1.0f, 0.2f, 0.035f, 0.01f, 0.0f, 4, 2.0f, 12.5f, 20, -1, -1, 2.0f, A, 20, 0, 0, 0, 0},
    {"HellCannon", 18, 18, 1, 0, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 750, 1000, 1, 1, 10.0f, A, 0, 0, 1, 2, 0},
    {"Zovadaz", 13, 13, 1, 200, 3.0f, 5.0f, 0.04f, 0.015f, 0.04f, 1, 1.0f, 75, 200, 1, 1, 1.5f, A, 80, 0xFD926A5Bu, 1, 2, 0},
    {"Mortar", 24, 24, 1, 200, 3.0f, 5.0f, 0.04f, 0.015f, 0.04f, 1, 1.0f, 75, 200, 1, 1, 1.5f, A, 80, 0xC051FE95u, 1, 2, 0},
    {"PillBoxCannon", 14, 14, kEndless, 32, 0.0f, 0.05f, 0.04f, 0.01f, 0.04f, 30, 1.0f, 17, 25, 10, 30, 1.5f, A, 5, 0, 0, 0, 1},
};

class WeaponClass : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override { actor_world::StartEntityWorld(); }
    void TearDown() override { actor_world::StopEntityWorld(); }
};

TEST_P(WeaponClass, AnswersItsRowAndAnEndlessReserve) {
    const Row& row = GetParam();
    std::unique_ptr<KX_Weapon> weapon(KX_Weapon::CreateServerWeapon(kOwner, row.id));
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->GetType(), row.type);
    EXPECT_EQ(weapon->GetClipSize(), row.clip);
    EXPECT_EQ(weapon->GetAmmoInWeapon(), row.clip) << "made with a full clip";
    EXPECT_FLOAT_EQ(weapon->GetRange(), row.range);
    EXPECT_FLOAT_EQ(weapon->GetReloadTime(), row.reload);
    EXPECT_FLOAT_EQ(weapon->GetRateOfFire(), row.rate);
    EXPECT_FLOAT_EQ(weapon->GetMaxRecoil(), row.maxRecoil);
    EXPECT_FLOAT_EQ(weapon->GetRecoilIncreasePerRound(), row.recoilPerRound);
    EXPECT_FLOAT_EQ(weapon->GetRecoilCoolOffRate(), row.coolOff);
    EXPECT_EQ(weapon->GetBurstFireRounds(), row.burst);
    EXPECT_FLOAT_EQ(weapon->GetBurstFireDelay(), row.burstDelay);
    EXPECT_FLOAT_EQ(weapon->GetIdealCombatRange(), row.idealRange);
    EXPECT_FLOAT_EQ(weapon->GetMaxCombatRange(), row.maxRange);
    EXPECT_FLOAT_EQ(weapon->GetNPCBurstPause(), row.npcPause);
    EXPECT_FLOAT_EQ((*weapon->GetDamage())[row.damageComponent], row.damage);
    EXPECT_FLOAT_EQ(weapon->GetDamage()->GetTotal(), row.damage + row.extraDamage) << "no other component";
    EXPECT_EQ(weapon->GetSkinHash(), row.skin);
    EXPECT_EQ(weapon->GetAnimState(false), row.pose);
    EXPECT_EQ(weapon->GetAnimState(true), row.alternativePose);
    EXPECT_EQ(weapon->GetAmmoUsagePerShot(), row.usagePerShot);
    EXPECT_EQ(weapon->GetAmmoInInventory(), KX_Weapon::kNoInventoryAmmo);
    weapon->SetAmmoInInventory(3);
    EXPECT_EQ(weapon->GetAmmoInInventory(), KX_Weapon::kNoInventoryAmmo) << "the reserve cannot be set";
}

TEST_P(WeaponClass, DrawsItsNPCBurstsInsideItsRange) {
    const Row& row = GetParam();
    std::unique_ptr<KX_Weapon> weapon(KX_Weapon::CreateServerWeapon(kOwner, row.id));
    ASSERT_NE(weapon, nullptr);
    bool sawMinimum = false;
    bool sawMaximum = false;
    for (int draw = 0; draw < 400; ++draw) {
        const int32_t length = weapon->GetNPCBurstLength();
        ASSERT_GE(length, row.npcBurstMinimum);
        ASSERT_LE(length, row.npcBurstMaximum);
        sawMinimum = sawMinimum || length == row.npcBurstMinimum;
        sawMaximum = sawMaximum || length == row.npcBurstMaximum;
    }
    EXPECT_TRUE(sawMinimum && sawMaximum) << "both ends of the range come up";
}

INSTANTIATE_TEST_SUITE_P(Table, WeaponClass, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

class WeaponClassWorld : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 0.125f;
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        actor_world::StopEntityWorld();
    }
    float m_fSavedStep = 0.0f;
};

TEST_F(WeaponClassWorld, TheDropshipCannonFiresLongBurstsOnlyWhenItsVehicleAsks) {
    struct Case {
        const char* name;
        bool vehicle;
        uint32_t flags;
        uint32_t rounds;
        float delay;
    } cases[] = {{"long-burst dropship", true, KX_Weapon_VirudCannon::kLongBurstFlag, 136, 0.7f},
                 {"plain dropship", true, 0x00200000u, 36, 1.0f},
                 {"no vehicle", false, 0, 36, 1.0f}};
    for (const Case& test : cases) {
        KX_ServerVehicle_Virud* vehicle = nullptr;
        if (test.vehicle) {
            vehicle = new KX_ServerVehicle_Virud(kOwner);
            vehicle->SetVehicleFlags(test.flags);
        }
        std::unique_ptr<KX_Weapon> cannon(KX_Weapon::CreateServerWeapon(kOwner, KX_WEAPON_VIRUD_CANNON));
        ASSERT_NE(cannon, nullptr);
        EXPECT_EQ(cannon->GetBurstFireRounds(), test.rounds) << test.name;
        EXPECT_FLOAT_EQ(cannon->GetBurstFireDelay(), test.delay) << test.name;
        delete vehicle;
    }
}

// A player's pistol whose crosshair the test puts on target.
class AimedPistol : public KX_Weapon_Pistol {
public:
    explicit AimedPistol(bool onTarget) : KX_Weapon_Pistol(kOwner) {
        SetPlayer(true);
        SetFlag(FLAG_ON_TARGET, onTarget);
    }
};

TEST_F(WeaponClassWorld, APistolHolesAnAirTankOnlyOnTargetAndWithoutRecoil) {
    constexpr uint32_t kVictim = 2000;
    Tavik_LOS_OutputData output;
    output.m_fDistance = 10.0f;
    output.m_uEntityGUID = kVictim;
    output.m_iPart = 3;
    const Tavik_LOS_InputData input(Tavik_Vector_3(), Tavik_Vector_3(1.0f, 0.0f, 0.0f), kOwner, 80.0f, false);
    struct Case {
        const char* name;
        bool onTarget;
        float recoil;
        int32_t attachment;
        uint32_t reported;
    } cases[] = {{"steady on the tank", true, 0.0f, static_cast<int32_t>(KX_Weapon_Pistol::kAirTankAttachment), 85},
                 {"with recoil", true, 0.01f, static_cast<int32_t>(KX_Weapon_Pistol::kAirTankAttachment), 8},
                 {"not on target", false, 0.0f, static_cast<int32_t>(KX_Weapon_Pistol::kAirTankAttachment), 8},
                 {"on the body", true, 0.0f, -1, 8}};
    for (const Case& test : cases) {
        AimedPistol pistol(test.onTarget);
        pistol.SetRecoil(test.recoil);
        output.m_iSubPart = test.attachment;
        Tavik_Message* const message = pistol.ProcessHit(pistol.GetType(), Tavik_Vector_3(10.0f, 0.0f, 0.0f), input,
                                                         output, false);
        ASSERT_NE(message, nullptr) << test.name;
        KX_Msg_WeaponHit hit;
        ASSERT_TRUE(Tavik_MessageData::Read(*message, hit)) << test.name;
        EXPECT_EQ(hit.m_ucWeapon, test.reported) << test.name;
        Tavik_Network::DestroyMessage(message);
    }
}

// The update of an active pill box as its server half writes it, firing or not.
std::vector<uint8_t> PillBoxUpdate(uint8_t firing) {
    KX_Msg_AutomatedTurret_ClientUpdate update;
    update.m_xPhysical.m_fHealth = 100.0f;
    update.m_ucFiring = firing;
    update.m_ucActive = 1;
    std::vector<uint8_t> bytes(KX_Msg_AutomatedTurret_ClientUpdate::kDataSize, 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(update.Write(writer));
    return bytes;
}

bool Deliver(KX_Weapon& weapon, std::vector<uint8_t> bytes) {
    Tavik_Message message;
    message.m_usID = KX_Msg_AutomatedTurret_ClientUpdate::kMessageID;
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    message.m_pData = bytes.empty() ? nullptr : bytes.data();
    return weapon.HandleMessage(&message);
}

TEST_F(WeaponClassWorld, APillBoxCannonFiresWhileItsUpdateSaysSoAndIsIdleTheFrameAfterItStops) {
    std::unique_ptr<KX_Weapon> cannon(KX_Weapon::CreateClientWeapon(KX_WEAPON_PILL_BOX_CANNON, kOwner));
    ASSERT_NE(cannon, nullptr);
    ASSERT_EQ(cannon->GetFlags() & KX_Weapon::FLAGS_ROLES, 0u) << "a copy driven by its pill box";
    EXPECT_TRUE(Deliver(*cannon, PillBoxUpdate(1)));
    for (int frame = 0; frame < 4; ++frame) {
        cannon->Update();
        EXPECT_TRUE(cannon->IsFiring()) << "frame " << frame;
    }
    EXPECT_TRUE(cannon->GetLoopAnim(false)) << "the firing animation loops";
    EXPECT_TRUE(Deliver(*cannon, PillBoxUpdate(0)));
    EXPECT_EQ(cannon->GetRequestedState(), -1);
    cannon->Update();
    EXPECT_TRUE(cannon->IsReadyToFire());
    EXPECT_FALSE(cannon->GetLoopAnim(false));
    EXPECT_EQ(cannon->GetAmmoInWeapon(), KX_Weapon_PillBox_Cannon::s_xStatistics.m_uClipSize)
        << "a copy spends nothing";
}

TEST_F(WeaponClassWorld, APillBoxUpdateTooShortForTheFiringByteChangesNothing) {
    std::unique_ptr<KX_Weapon> cannon(KX_Weapon::CreateClientWeapon(KX_WEAPON_PILL_BOX_CANNON, kOwner));
    ASSERT_NE(cannon, nullptr);
    cannon->SetRequestedState(KX_Weapon::STATE_FIRING);
    // Malformed on purpose: the update cut off just before the byte its sender writes the firing flag in.
    std::vector<uint8_t> cut = PillBoxUpdate(0);
    cut.resize(KX_Msg_AutomatedTurret_ClientUpdate::kOffsetFiring);
    EXPECT_TRUE(Deliver(*cannon, cut));
    EXPECT_EQ(cannon->GetRequestedState(), static_cast<int32_t>(KX_Weapon::STATE_FIRING));
    EXPECT_TRUE(Deliver(*cannon, {}));
    EXPECT_EQ(cannon->GetRequestedState(), static_cast<int32_t>(KX_Weapon::STATE_FIRING));
}

TEST_F(WeaponClassWorld, AnAITurretFiresEndlessBurstsOfThirtySixThenPausesASecond) {
    // An AI weapon: made for a live NPC. Without one the turret is set to the role by hand.
    std::unique_ptr<KX_Weapon> turret(KX_Weapon::CreateServerWeapon(kOwner, KX_WEAPON_ZIZADOZOR_TURRET_LEFT));
    ASSERT_NE(turret, nullptr);
    turret->SetAI(true);
    Tavik_Timers::s_fGameTime = 0.03f;
    ASSERT_TRUE(turret->RequestBurstFire());
    uint32_t rounds = 0;
    int frame = 0;
    for (; frame < 200 && rounds < 36; ++frame) {
        turret->Update();
        rounds += (turret->GetFlags() & KX_Weapon::FLAG_ROUND_FIRED_LAST) != 0 ? 1u : 0u;
    }
    EXPECT_EQ(rounds, 36u);
    turret->Update();
    EXPECT_TRUE(turret->IsReadyToFire()) << "the burst is over";
    EXPECT_FLOAT_EQ(turret->GetStateTimer(), 1.0f) << "a second's pause";
    EXPECT_EQ(turret->GetAmmoInWeapon(), 12u) << "the clip never empties";
}

// ---- The sentry gun's heat ----

TEST_F(WeaponClassWorld, APlayersSentryGunOverheatsAtRoundThirtyOneAndFiresAgainAboutThreeSecondsLater) {
    KX_Weapon_SentryGun_Cannon gun(kOwner);
    gun.SetPlayer(true);
    gun.SetAmmoInWeapon(gun.GetClipSize());
    Tavik_Timers::s_fGameTime = 1.0f / 6.0f;
    uint32_t rounds = 0;
    int frame = 0;
    for (; frame < 100 && gun.GetState() != KX_Weapon_SentryGun_Cannon::STATE_OVERHEATING; ++frame) {
        gun.RequestPrimaryFire();
        gun.Update();
        rounds += (gun.GetFlags() & KX_Weapon::FLAG_ROUND_FIRED_LAST) != 0 ? 1u : 0u;
    }
    EXPECT_EQ(rounds, 31u);
    EXPECT_FLOAT_EQ(gun.GetOverheatingLevel(), 1.0f);
    float cooling = 0.0f;
    while (cooling < 10.0f && !gun.IsFiring()) {
        gun.RequestPrimaryFire();
        gun.Update();
        cooling += Tavik_Timers::s_fGameTime;
    }
    EXPECT_GT(cooling, 2.9f) << "it cools a third a second";
    EXPECT_LT(cooling, 3.5f);
    EXPECT_FLOAT_EQ(gun.GetHeat(), 0.033f) << "cooled to nothing, then one round";
}

TEST_F(WeaponClassWorld, AnNPCsSentryGunNeverHeats) {
    KX_Weapon_SentryGun_Cannon gun(kOwner);
    gun.SetAI(true);
    gun.SetAmmoInWeapon(gun.GetClipSize());
    Tavik_Timers::s_fGameTime = 1.0f / 6.0f;
    for (int frame = 0; frame < 60; ++frame) {
        gun.RequestPrimaryFire();
        gun.Update();
    }
    EXPECT_TRUE(gun.IsFiring());
    EXPECT_EQ(gun.GetHeat(), 0.0f);
    EXPECT_TRUE(gun.ShouldGenerateTracer()) << "an NPC's rounds always draw tracers";
}

TEST(SentryGunHeat, TheHeatSoundIsSilentUpToTwoThirdsAndFullWhenHotThrough) {
    struct Case {
        float heat;
        float volume;
    } cases[] = {{0.0f, 0.0f}, {0.6f, 0.0f}, {0.9f, 0.7f}, {1.0f, 1.0f}};
    for (const Case& test : cases) {
        KX_Weapon_SentryGun_Cannon gun(kOwner);
        gun.SetHeat(test.heat);
        EXPECT_NEAR(gun.GetHeatSoundVolume(), test.volume, 1e-5f) << "heat " << test.heat;
    }
}

// ---- The flak cannon's fuse ----

// A hittable body standing where the test puts it.
class Target : public KX_ClientEntity_PhysicalObject {
public:
    explicit Target(const Tavik_Vector_3& position) : m_xAt(position) {}
    Tavik_Vector_3 GetCurrentPosition() const override { return m_xAt; }
    bool IsCurrentlyHittable() const override { return true; }
    Tavik_Vector_3 m_xAt;
};

Target* MakeTarget(uint32_t guid, const Tavik_Vector_3& position) {
    Tavik_Entity_System::NextClientGuid = guid;
    return new Target(position);
}

TEST_F(WeaponClassWorld, AFlakShellBurstsWhereItEntersTheFuseSphereButNotWithinSixMetres) {
    const Tavik_Vector_3 origin;
    const Tavik_Vector_3 ahead(0.0f, 0.0f, 1.0f);
    std::unique_ptr<Target> far(MakeTarget(2001, Tavik_Vector_3(4.0f, 0.0f, 50.0f)));
    float distance = 250.0f;
    EXPECT_EQ(KX_Weapon_FlakCannon::FindProximityBurst(origin, ahead, 250.0f, kOwner, kOwner, distance), 2001u);
    EXPECT_NEAR(distance, 47.0f, 1e-3f) << "sqrt(5^2 - 4^2) before the closest pass";
    far.reset();

    std::unique_ptr<Target> near(MakeTarget(2002, Tavik_Vector_3(3.0f, 0.0f, 5.0f)));
    distance = 250.0f;
    EXPECT_EQ(KX_Weapon_FlakCannon::FindProximityBurst(origin, ahead, 250.0f, kOwner, kOwner, distance), 999u)
        << "an entry within the arming distance does not burst";
    EXPECT_EQ(distance, 250.0f);
    near.reset();

    std::unique_ptr<Target> owner(MakeTarget(kOwner, Tavik_Vector_3(0.0f, 0.0f, 20.0f)));
    distance = 250.0f;
    EXPECT_EQ(KX_Weapon_FlakCannon::FindProximityBurst(origin, ahead, 250.0f, kOwner, kOwner, distance), 999u)
        << "never beside its own owner";
}

std::vector<KX_Msg_WeaponHit>& FlakReports() {
    static std::vector<KX_Msg_WeaponHit> reports;
    return reports;
}

bool RecordFlakReport(Tavik_Message* message) {
    KX_Msg_WeaponHit hit;
    if (message->m_usID == KX_Msg_WeaponHit::kMessageID && Tavik_MessageData::Read(*message, hit)) {
        FlakReports().push_back(hit);
    }
    return true;
}

TEST_F(WeaponClassWorld, AnAIFlakRoundReportsItsProximityBurstWithNoEntity) {
    FlakReports().clear();
    Tavik_Network_EntityDelivery delivery;
    delivery.m_pfnDeliverToServerEntity = &RecordFlakReport;
    delivery.m_pfnDeliverToClientEntity = &RecordFlakReport;
    Tavik_Network::SetEntityDelivery(delivery);
    std::unique_ptr<Target> target(MakeTarget(2001, Tavik_Vector_3(4.0f, 0.0f, 50.0f)));
    KX_Weapon_FlakCannon flak(kOwner);
    flak.SetAI(true);
    flak.SetAmmoInWeapon(8);
    EXPECT_TRUE(flak.FireRound());
    Tavik_Network::SetEntityDelivery(Tavik_Network_EntityDelivery{});
    ASSERT_EQ(FlakReports().size(), 1u);
    EXPECT_EQ(FlakReports()[0].m_uEntityGUID, 0u);
    EXPECT_NEAR(FlakReports()[0].m_xHitPoint.z, 47.0f, 0.2f) << "within the spread of a round";
    EXPECT_EQ(flak.GetAmmoInWeapon(), 7u);
}

TEST_F(WeaponClassWorld, AFlakCannonLeftThreeSecondsWithAPartClipReloads) {
    KX_Weapon_FlakCannon flak(kOwner);
    flak.SetAI(true);
    flak.SetAmmoInWeapon(5);
    Tavik_Timers::s_fGameTime = 0.5f;
    for (int frame = 0; frame < 6; ++frame) {
        flak.Update();
        EXPECT_FALSE(flak.IsReloading()) << "frame " << frame;
    }
    flak.Update();
    EXPECT_TRUE(flak.IsReloading()) << "past three seconds idle";
    for (int frame = 0; frame < 6; ++frame) {
        flak.Update();
    }
    EXPECT_EQ(flak.GetAmmoInWeapon(), 8u);
}

}  // namespace KX_Weapon_Classes_test_scope
}  // namespace

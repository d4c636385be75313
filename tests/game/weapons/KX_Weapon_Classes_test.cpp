// The gun classes the factory makes beside the player's rifle: each answers its own row of statistics,
// draws its NPC bursts inside its range, and keeps the few behaviours of its own (the pistol's air-tank
// shot, the pill box cannon following its pill box's update, the dropship cannon's long bursts, the
// sentry gun's heat, the flak shell's fuse and the blasts, impacts and tracers of the cannons' server
// halves).
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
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
#include "engine/net/Tavik_NetMsg_Data_CompressedNormal.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ServerActor_DummyTolvo.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/core/KX_DamageBlock.h"
#include "game/core/KX_Msg_ClientExplosion.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/fx/KX_Msg_GlobalPFX.h"
#include "game/machines/KX_Msg_TakeFocus.h"
#include "game/machines/KX_ServerEntity_FlakCannonEmplacement.h"
#include "game/machines/KX_ServerEntity_VirudSideGunEmplacement.h"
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
#include "game/weapons/KX_Weapon_VirudSideCannon.h"
#include "game/weapons/KX_Weapon_ZizadozorTurret.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/machines/EmplacementTestSupport.h"
#include "tests/game/player/ServerPlayerSupport.h"
#include "tools/lib/GunEmplacementRecordWriter.h"

namespace {
namespace KX_Weapon_Classes_test_scope {

// The GUID given as owner to the weapons in the single-weapon tests. Mostly no entity carries it;
// the dropship test makes a vehicle with it and the fuse test a body, and in both the match with
// the owner is the point.
constexpr uint32_t kOwner = 1000;
// The clip size the endless guns answer. It is compared as a plain number, so a gun listed with it
// must return exactly this value both as its clip size and as its ammunition when made.
constexpr uint32_t kEndless = 0xFFFFFFFFu;

// One gun's expected answers. The rows fill it by position, so a field added or moved in the
// middle shifts the later values of every row; only a trailing field with a default, like the last
// one, can be added without touching them.
struct Row {
    const char* name;
    // What the factory is asked for, kept apart from the type the weapon then answers. The two are
    // equal in all the rows, so a factory case wired to the wrong class shows up in the type
    // check.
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
    // Signed because the mounted guns with no NPC burst answer -1. With both ends at -1 the draw
    // test accepts nothing but -1.
    int32_t npcBurstMinimum;
    int32_t npcBurstMaximum;
    float npcPause;
    // The index into the damage block under which the listed damage is expected.
    uint32_t damageComponent;
    float damage;
    uint32_t skin;
    uint32_t pose;
    uint32_t alternativePose;
    uint32_t usagePerShot;
    // Lets the total be checked as well as the one component. Only the side cannon sets it: 25
    // listed and 5 beside it, so its block must total 30, while the other rows must total their
    // listed damage exactly.
    float extraDamage = 0.0f;  // what the block holds beside the listed component
};

constexpr uint32_t A = KX_DamageBlock::COMPONENT_A;
constexpr uint32_t B = KX_DamageBlock::COMPONENT_B;

// The expected table is written out here instead of being read from the weapons' own statistics,
// so a changed number in a class fails its row. The name also becomes part of the test's name, so
// it must be unique and hold only letters, digits or underscores.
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

// Runs its tests once per row, with the entity world started and stopped around each, so nothing
// one gun registers reaches the next.
class WeaponClass : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override { actor_world::StartEntityWorld(); }
    void TearDown() override { actor_world::StopEntityWorld(); }
};

// Goes through the server factory rather than a constructor, so it covers the choice of class, the
// full clip at creation and the statistics together.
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
    // Checks the component first and the total after it. The component alone would miss damage put
    // in a second component, and the total alone would miss damage put in the wrong one.
    EXPECT_FLOAT_EQ((*weapon->GetDamage())[row.damageComponent], row.damage);
    EXPECT_FLOAT_EQ(weapon->GetDamage()->GetTotal(), row.damage + row.extraDamage) << "no other component";
    EXPECT_EQ(weapon->GetSkinHash(), row.skin);
    EXPECT_EQ(weapon->GetAnimState(false), row.pose);
    EXPECT_EQ(weapon->GetAnimState(true), row.alternativePose);
    EXPECT_EQ(weapon->GetAmmoUsagePerShot(), row.usagePerShot);
    EXPECT_EQ(weapon->GetAmmoInInventory(), KX_Weapon::kNoInventoryAmmo);
    // Any number other than the sentinel will do here: the setter has to leave the answer at
    // kNoInventoryAmmo, not store 3.
    weapon->SetAmmoInInventory(3);
    EXPECT_EQ(weapon->GetAmmoInInventory(), KX_Weapon::kNoInventoryAmmo) << "the reserve cannot be set";
}

// The length is random, so the test checks bounds on each draw and reach over many. A range one
// too narrow at either end passes the bounds but fails the final check.
TEST_P(WeaponClass, DrawsItsNPCBurstsInsideItsRange) {
    const Row& row = GetParam();
    std::unique_ptr<KX_Weapon> weapon(KX_Weapon::CreateServerWeapon(kOwner, row.id));
    ASSERT_NE(weapon, nullptr);
    bool sawMinimum = false;
    bool sawMaximum = false;
    // The widest range is 10 to 30, which is 21 lengths. If they come up evenly, the chance that
    // 400 draws miss a given end is (20/21)^400, about 3 in a billion, so a failure means a wrong
    // range and not bad luck.
    for (int draw = 0; draw < 400; ++draw) {
        const int32_t length = weapon->GetNPCBurstLength();
        ASSERT_GE(length, row.npcBurstMinimum);
        ASSERT_LE(length, row.npcBurstMaximum);
        // Where the minimum equals the maximum, as with the pistol's 1 and 1, the first draw sets
        // both marks.
        sawMinimum = sawMinimum || length == row.npcBurstMinimum;
        sawMaximum = sawMaximum || length == row.npcBurstMaximum;
    }
    EXPECT_TRUE(sawMinimum && sawMaximum) << "both ends of the range come up";
}

// Names each case after its gun, so a failure reads as the gun and not as an index into the table.
INSTANTIATE_TEST_SUITE_P(Table, WeaponClass, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The fixture for behaviour that runs over frames. The frame step is a static shared by the whole
// program, so it is saved here and put back, and a test may set its own step without restoring it.
class WeaponClassWorld : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        // Despite its name this is the length of one frame: the tests below count elapsed time by
        // adding it once per Update. An eighth of a second is only the default, and the tests that
        // count rounds or seconds set their own.
        Tavik_Timers::s_fGameTime = 0.125f;
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        actor_world::StopEntityWorld();
    }
    float m_fSavedStep = 0.0f;
};

// The cannon and the vehicle are tied only by the shared owner GUID. The plain dropship has a
// nonzero flags word and still expects 36 rounds, so some other flag must not be enough to
// lengthen the burst.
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
        // Stays null in the case with no vehicle, which makes the delete at the end of the loop
        // harmless there.
        KX_ServerVehicle_Virud* vehicle = nullptr;
        if (test.vehicle) {
            vehicle = new KX_ServerVehicle_Virud(kOwner);
            vehicle->SetVehicleFlags(test.flags);
        }
        std::unique_ptr<KX_Weapon> cannon(KX_Weapon::CreateServerWeapon(kOwner, KX_WEAPON_VIRUD_CANNON));
        ASSERT_NE(cannon, nullptr);
        EXPECT_EQ(cannon->GetBurstFireRounds(), test.rounds) << test.name;
        EXPECT_FLOAT_EQ(cannon->GetBurstFireDelay(), test.delay) << test.name;
        // Removed before the next case, which uses the same GUID: the last case needs an owner for
        // which no vehicle exists.
        delete vehicle;
    }
}

// A player's pistol whose crosshair the test puts on target.
class AimedPistol : public KX_Weapon_Pistol {
public:
    // Sets the player role and the on-target flag directly, so the test needs no crosshair trace
    // and can vary the flag alone.
    explicit AimedPistol(bool onTarget) : KX_Weapon_Pistol(kOwner) {
        SetPlayer(true);
        SetFlag(FLAG_ON_TARGET, onTarget);
    }
};

// Three conditions must hold together: the flag on target, recoil at exactly zero and the air tank
// as the part struck. The first case meets all three and reports 85; each of the others breaks one
// and reports the pistol's own type, 8.
TEST_F(WeaponClassWorld, APistolHolesAnAirTankOnlyOnTargetAndWithoutRecoil) {
    constexpr uint32_t kVictim = 2000;
    Tavik_LOS_OutputData output;
    output.m_fDistance = 10.0f;
    output.m_uEntityGUID = kVictim;
    // The same in all the cases, so the outcome can depend only on the attachment that each case
    // puts in m_iSubPart.
    output.m_iPart = 3;
    // A ray from the origin along +x. The hit point passed below, 10 metres along x, agrees with
    // the distance set in the output.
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
        // The pistol is made anew for each case, so recoil from an earlier one cannot carry over.
        pistol.SetRecoil(test.recoil);
        output.m_iSubPart = test.attachment;
        Tavik_Message* const message = pistol.ProcessHit(pistol.GetType(), Tavik_Vector_3(10.0f, 0.0f, 0.0f), input,
                                                         output, false);
        ASSERT_NE(message, nullptr) << test.name;
        KX_Msg_WeaponHit hit;
        ASSERT_TRUE(Tavik_MessageData::Read(*message, hit)) << test.name;
        EXPECT_EQ(hit.m_ucWeapon, test.reported) << test.name;
        // The message is only read here and not handed to the network, so the test has to destroy
        // it itself.
        Tavik_Network::DestroyMessage(message);
    }
}

// The update of an active pill box as its server half writes it, firing or not.
std::vector<uint8_t> PillBoxUpdate(uint8_t firing) {
    // Health and the active byte are held fixed, so two updates made here differ only in the
    // firing byte.
    KX_Msg_AutomatedTurret_ClientUpdate update;
    update.m_xPhysical.m_fHealth = 100.0f;
    update.m_ucFiring = firing;
    update.m_ucActive = 1;
    std::vector<uint8_t> bytes(KX_Msg_AutomatedTurret_ClientUpdate::kDataSize, 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // An EXPECT and not an ASSERT, because gtest's fatal assertions can only be used in functions
    // that return void.
    EXPECT_TRUE(update.Write(writer));
    return bytes;
}

// Takes the bytes by value: the message holds a bare pointer, and the copy lives until
// HandleMessage has returned. An empty vector is passed on as a null pointer with size 0. Returns
// what the weapon answered.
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
    // With no role flag set the weapon makes no decisions of its own, so the delivered updates are
    // the only thing that can start or stop it here.
    ASSERT_EQ(cannon->GetFlags() & KX_Weapon::FLAGS_ROLES, 0u) << "a copy driven by its pill box";
    EXPECT_TRUE(Deliver(*cannon, PillBoxUpdate(1)));
    // One message is enough to keep the cannon firing: no further update arrives in these four
    // frames. At 0.125 seconds each they are longer than the gun's 0.05 second interval, so it
    // must carry on past its first round.
    for (int frame = 0; frame < 4; ++frame) {
        cannon->Update();
        EXPECT_TRUE(cannon->IsFiring()) << "frame " << frame;
    }
    EXPECT_TRUE(cannon->GetLoopAnim(false)) << "the firing animation loops";
    EXPECT_TRUE(Deliver(*cannon, PillBoxUpdate(0)));
    // The message withdraws the request at once, -1 meaning that none is pending, but the state
    // itself changes only in the next Update. That is why the idle check comes a frame later.
    EXPECT_EQ(cannon->GetRequestedState(), -1);
    cannon->Update();
    EXPECT_TRUE(cannon->IsReadyToFire());
    EXPECT_FALSE(cannon->GetLoopAnim(false));
    EXPECT_EQ(cannon->GetAmmoInWeapon(), KX_Weapon_PillBox_Cannon::s_xStatistics.m_uClipSize)
        << "a copy spends nothing";
}

// The request is set to firing beforehand, so a handler that took the absent byte as 0 would clear
// it and be caught. In both malformed cases the message still counts as handled, and the request
// must stay as it was.
TEST_F(WeaponClassWorld, APillBoxUpdateTooShortForTheFiringByteChangesNothing) {
    std::unique_ptr<KX_Weapon> cannon(KX_Weapon::CreateClientWeapon(KX_WEAPON_PILL_BOX_CANNON, kOwner));
    ASSERT_NE(cannon, nullptr);
    cannon->SetRequestedState(KX_Weapon::STATE_FIRING);
    // Malformed on purpose: the update cut off just before the byte its sender writes the firing flag in.
    std::vector<uint8_t> cut = PillBoxUpdate(0);
    // Keeps the bytes before the firing flag and drops that byte and all after it, the longest
    // update that still lacks the flag.
    cut.resize(KX_Msg_AutomatedTurret_ClientUpdate::kOffsetFiring);
    EXPECT_TRUE(Deliver(*cannon, cut));
    EXPECT_EQ(cannon->GetRequestedState(), static_cast<int32_t>(KX_Weapon::STATE_FIRING));
    // The extreme case: no bytes at all and a null data pointer.
    EXPECT_TRUE(Deliver(*cannon, {}));
    EXPECT_EQ(cannon->GetRequestedState(), static_cast<int32_t>(KX_Weapon::STATE_FIRING));
}

// The burst of 36 is three times the clip of 12. It can only complete because this gun uses no
// ammunition per shot, which the unchanged clip at the end confirms.
TEST_F(WeaponClassWorld, AnAITurretFiresEndlessBurstsOfThirtySixThenPausesASecond) {
    // An AI weapon: made for a live NPC. Without one the turret is set to the role by hand.
    std::unique_ptr<KX_Weapon> turret(KX_Weapon::CreateServerWeapon(kOwner, KX_WEAPON_ZIZADOZOR_TURRET_LEFT));
    ASSERT_NE(turret, nullptr);
    turret->SetAI(true);
    // Equal to the gun's rate of fire, so the burst runs at about a round a frame. The 200 frame
    // limit below only keeps a gun that does not fire from looping for ever.
    Tavik_Timers::s_fGameTime = 0.03f;
    ASSERT_TRUE(turret->RequestBurstFire());
    uint32_t rounds = 0;
    int frame = 0;
    for (; frame < 200 && rounds < 36; ++frame) {
        turret->Update();
        // The flag tells of the latest Update only, so it has to be read after each one for the
        // count to be right.
        rounds += (turret->GetFlags() & KX_Weapon::FLAG_ROUND_FIRED_LAST) != 0 ? 1u : 0u;
    }
    EXPECT_EQ(rounds, 36u);
    // The loop stops on the frame of the 36th round. The gun needs one more Update to leave the
    // firing state and start the pause.
    turret->Update();
    EXPECT_TRUE(turret->IsReadyToFire()) << "the burst is over";
    EXPECT_FLOAT_EQ(turret->GetStateTimer(), 1.0f) << "a second's pause";
    EXPECT_EQ(turret->GetAmmoInWeapon(), 12u) << "the clip never empties";
}

// ---- The sentry gun's heat ----

TEST_F(WeaponClassWorld, APlayersSentryGunOverheatsAtRoundThirtyOneAndFiresAgainAboutThreeSecondsLater) {
    KX_Weapon_SentryGun_Cannon gun(kOwner);
    gun.SetPlayer(true);
    // The gun is constructed directly and not by the factory, so the test fills the clip itself.
    gun.SetAmmoInWeapon(gun.GetClipSize());
    // The gun's own interval between rounds, so that a frame and a round go together.
    Tavik_Timers::s_fGameTime = 1.0f / 6.0f;
    uint32_t rounds = 0;
    int frame = 0;
    for (; frame < 100 && gun.GetState() != KX_Weapon_SentryGun_Cannon::STATE_OVERHEATING; ++frame) {
        // Fire is requested anew each frame, as a trigger held down. The same goes on through the
        // cooling below, which shows that a held trigger does not get a round out early.
        gun.RequestPrimaryFire();
        gun.Update();
        rounds += (gun.GetFlags() & KX_Weapon::FLAG_ROUND_FIRED_LAST) != 0 ? 1u : 0u;
    }
    EXPECT_EQ(rounds, 31u);
    EXPECT_FLOAT_EQ(gun.GetOverheatingLevel(), 1.0f);
    float cooling = 0.0f;
    // From full heat at a third a second the cooling takes 3 seconds, or 18 frames of a sixth. The
    // bounds below allow from 18 to 20 frames, leaving room for the change of state. The 10 second
    // limit ends the loop if the gun stays locked.
    while (cooling < 10.0f && !gun.IsFiring()) {
        gun.RequestPrimaryFire();
        gun.Update();
        cooling += Tavik_Timers::s_fGameTime;
    }
    EXPECT_GT(cooling, 2.9f) << "it cools a third a second";
    EXPECT_LT(cooling, 3.5f);
    EXPECT_FLOAT_EQ(gun.GetHeat(), 0.033f) << "cooled to nothing, then one round";
}

// Sixty frames at the gun's own interval are about twice the 31 rounds that overheat a player's
// gun, so an NPC's gun treated the same way would have locked well before the end.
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
    // Compared exactly: the heat must not have been touched at all, not merely have cooled again.
    EXPECT_EQ(gun.GetHeat(), 0.0f);
    EXPECT_TRUE(gun.ShouldGenerateTracer()) << "an NPC's rounds always draw tracers";
}

// The expected volumes follow 3 * heat - 2, held at 0 from below. Heat 0.6 would give -0.2 and is
// silent, 0.9 gives 0.7, and 1 gives full volume.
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

// A client entity takes its GUID from this static as it is constructed, so it must be set
// immediately before the new. The caller owns the body.
Target* MakeTarget(uint32_t guid, const Tavik_Vector_3& position) {
    Tavik_Entity_System::NextClientGuid = guid;
    return new Target(position);
}

// The fuse sphere has a radius of 5 metres round a body. The first body is passed 4 metres to the
// side at z = 50, so the shell enters 3 metres earlier, at 47. The second is passed 3 metres off
// at z = 5 and entered at 1 metre, inside the 6 metres in which the shell is not yet armed.
TEST_F(WeaponClassWorld, AFlakShellBurstsWhereItEntersTheFuseSphereButNotWithinSixMetres) {
    const Tavik_Vector_3 origin;
    const Tavik_Vector_3 ahead(0.0f, 0.0f, 1.0f);
    std::unique_ptr<Target> far(MakeTarget(2001, Tavik_Vector_3(4.0f, 0.0f, 50.0f)));
    // Goes in as the length of the path and comes back as the burst distance. It is reset before
    // each call because a burst overwrites it; with no burst the result is 999 and the value stays
    // 250.
    float distance = 250.0f;
    EXPECT_EQ(KX_Weapon_FlakCannon::FindProximityBurst(origin, ahead, 250.0f, kOwner, kOwner, distance), 2001u);
    EXPECT_NEAR(distance, 47.0f, 1e-3f) << "sqrt(5^2 - 4^2) before the closest pass";
    // Each body is removed before the next is placed, so that only one can be found by the search.
    far.reset();

    std::unique_ptr<Target> near(MakeTarget(2002, Tavik_Vector_3(3.0f, 0.0f, 5.0f)));
    distance = 250.0f;
    EXPECT_EQ(KX_Weapon_FlakCannon::FindProximityBurst(origin, ahead, 250.0f, kOwner, kOwner, distance), 999u)
        << "an entry within the arming distance does not burst";
    EXPECT_EQ(distance, 250.0f);
    near.reset();

    // Straight ahead at 20 metres, this body would set the fuse off at 15, well past the arming
    // distance. Only its being the owner keeps the shell from bursting.
    std::unique_ptr<Target> owner(MakeTarget(kOwner, Tavik_Vector_3(0.0f, 0.0f, 20.0f)));
    distance = 250.0f;
    EXPECT_EQ(KX_Weapon_FlakCannon::FindProximityBurst(origin, ahead, 250.0f, kOwner, kOwner, distance), 999u)
        << "never beside its own owner";
}

// The delivery hooks are plain function pointers and cannot carry state, so the reports are
// gathered in a static. It outlives a test, and a test that uses it must clear it first.
std::vector<KX_Msg_WeaponHit>& FlakReports() {
    static std::vector<KX_Msg_WeaponHit> reports;
    return reports;
}

// Keeps only weapon hits that can be read. It returns true for other messages as well, so they are
// dropped without being recorded.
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
    // Both routes get the same recorder, so the report is caught whichever half of the entity it
    // is sent to.
    delivery.m_pfnDeliverToServerEntity = &RecordFlakReport;
    delivery.m_pfnDeliverToClientEntity = &RecordFlakReport;
    Tavik_Network::SetEntityDelivery(delivery);
    std::unique_ptr<Target> target(MakeTarget(2001, Tavik_Vector_3(4.0f, 0.0f, 50.0f)));
    KX_Weapon_FlakCannon flak(kOwner);
    flak.SetAI(true);
    flak.SetAmmoInWeapon(8);
    EXPECT_TRUE(flak.FireRound());
    // Put back before the first assertion that can end the test, so a failure does not leave the
    // recorder in place for later tests.
    Tavik_Network::SetEntityDelivery(Tavik_Network_EntityDelivery{});
    ASSERT_EQ(FlakReports().size(), 1u);
    // Body 2001 set the fuse off, yet the report carries 0: a proximity burst is reported as a
    // point in space and not as a hit on that body.
    EXPECT_EQ(FlakReports()[0].m_uEntityGUID, 0u);
    EXPECT_NEAR(FlakReports()[0].m_xHitPoint.z, 47.0f, 0.2f) << "within the spread of a round";
    EXPECT_EQ(flak.GetAmmoInWeapon(), 7u);
}

// The wait must be more than three seconds. Six frames of half a second make exactly 3.0 and must
// not reload; the seventh makes 3.5 and does. The reload takes 2 seconds, or four frames, so the
// six that follow are enough to fill the clip from 5 to 8.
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

// ---- The cannons' server halves ----

// A player of another machine: this one, the server's, shows what the server makes for every machine but
// his.
constexpr uint32_t kGunner = 1001;
constexpr uint32_t kCannon = 5300;
// An owner apart from the player's, so that a report sent to it reaches the NPC and not the
// gunner.
constexpr uint32_t kNPCGunner = 4200;

// A body of the level where the test puts it, in a soldier's box (0.3 either side of its place, the way a
// blast comes): a blast measures to the box.
class ServerObject : public KX_ServerEntity_PhysicalObject {
public:
    // The two Tavik bases are virtual, so this most derived class has to construct them itself;
    // what the class between passes them is ignored.
    ServerObject(uint32_t guid, const Tavik_Vector_3& place)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(KX_BoundingBox_System::kHumanoidStanding) {
        Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxDynamicObject, TAVIK_DYNAMIC_BLOCK_STATIC);
        SetPosition(place);
    }
};

// A server player manning a cannon loaded from its level record, and every message that leaves an
// entity, by where the router hands it.
class CannonServerHalf : public server_player_test::ServerPlayerWorld {
protected:
    using Route = server_player_test::Route;

    void SetUp() override {
        ServerPlayerWorld::SetUp();
        m_pxPlayer = MakeServerPlayer(kGunner);
    }
    void TearDown() override {
        // The bodies are destroyed while the entity world they belong to is still up, before the
        // base class takes it down.
        m_apxObjects.clear();
        ServerPlayerWorld::TearDown();
    }

    // The cannon's server half of the type, taken by the player as its client half hands it over.
    template <class Gun>
    Gun* Man(uint16_t type) {
        // Failures return null instead of asserting, because a function with a result cannot use
        // gtest's fatal assertions. Callers must check the pointer before using it.
        Gun* const gun = Load<Gun>(kCannon, type, tools::GunEmplacementRecordWriter::Record(emplacement_test::GunRecord(3)));
        if (gun == nullptr) {
            return nullptr;
        }
        Tavik_Message* const take =
            Tavik_Network::CreateMessage(KX_Msg_TakeFocus::kMessageID, KX_Msg_TakeFocus::kDataSize, 0, nullptr);
        if (take == nullptr || !Tavik_MessageData::Write(KX_Msg_TakeFocus(kGunner), *take)) {
            return nullptr;
        }
        take->m_uDestination = kCannon;
        take->m_uSource = kCannon;
        Tavik_Network::Send(take, true, true);
        // Loading and manning the cannon send messages of their own. Clearing them here means that
        // what a test counts afterwards comes from its shot alone.
        server_player_test::Outbox().clear();
        return gun;
    }
    // The fixture owns the body, and the returned pointer is good until TearDown. Placing more
    // bodies does not move it, since the vector holds pointers.
    ServerObject* Place(uint32_t guid, const Tavik_Vector_3& place) {
        m_apxObjects.emplace_back(new ServerObject(guid, place));
        return m_apxObjects.back().get();
    }
    // The GUIDs that were sent damage by the weapon.
    static std::set<uint32_t> Damaged(uint32_t weapon) {
        std::set<uint32_t> damaged;
        for (const server_player_test::Sent& sent : server_player_test::SentOf(KX_Msg_Damage::kMessageID)) {
            if (sent.As<KX_Msg_Damage>().m_uWeapon == weapon) {
                damaged.insert(sent.destination);
            }
        }
        return damaged;
    }
    // Kept as a list, not a set, so that a blast sent twice is seen as two.
    static std::vector<KX_Msg_ClientExplosion> Blasts() {
        std::vector<KX_Msg_ClientExplosion> blasts;
        for (const server_player_test::Sent& sent : server_player_test::SentOf(KX_Msg_ClientExplosion::kMessageID)) {
            blasts.push_back(sent.As<KX_Msg_ClientExplosion>());
        }
        return blasts;
    }

    KX_ServerActor_Player* m_pxPlayer = nullptr;
    std::vector<std::unique_ptr<ServerObject>> m_apxObjects;
};

TEST_F(CannonServerHalf, AFlakShellBurstsTenMetresRoundAndEveryOtherMachineSeesTheBurst) {
    auto* const flak = Man<KX_ServerEntity_FlakCannonEmplacement>(0x800B);
    ASSERT_NE(flak, nullptr);
    ASSERT_NE(flak->GetWeapon(), nullptr);
    ASSERT_TRUE(flak->GetWeapon()->IsServer()) << "the gunner's weapon on the server";
    ASSERT_EQ(flak->GetWeapon()->GetType(), static_cast<uint32_t>(KX_WEAPON_FLAK_CANNON));
    // The gunner's own cannon shoots along +z from off to the side; with nothing in the way the shell
    // bursts at the end of its range.
    const Tavik_Vector_3 muzzle(50.0f, 0.0f, 0.0f);
    const Tavik_Vector_3 burst(50.0f, 0.0f, 250.0f);
    // The distance counts to the near face of the box, 0.3 closer than its centre. This body is
    // 9.2 metres from the burst and inside the radius of 10; the next is 10.2 away and outside.
    // Both stand on the line of fire, and the shell is still expected to run on to 250.
    Place(2001, burst + Tavik_Vector_3(0.0f, 0.0f, -9.5f));
    Place(2002, burst + Tavik_Vector_3(0.0f, 0.0f, -10.5f));
    // Confirms that a body really stands where it was put; otherwise a wrong place could pass for
    // a wrong blast radius.
    ASSERT_EQ(m_apxObjects[0]->GetPosition(), burst + Tavik_Vector_3(0.0f, 0.0f, -9.5f));
    // A second weapon, apart from the one on the server: it plays the gunner's machine, traces the
    // shot and sends the report that the server's half answers.
    std::unique_ptr<KX_Weapon> gunner(KX_Weapon::CreateClientWeapon(KX_WEAPON_FLAK_CANNON, kGunner));
    ASSERT_NE(gunner, nullptr);
    gunner->SetPlayer(true);
    gunner->SetPositionAndOrientation(muzzle, Tavik_Matrix_3x3());
    // The report is delivered and answered within this call, so the outbox can be read straight
    // after it with no frame run in between.
    ASSERT_TRUE(gunner->FireRound());

    const std::vector<server_player_test::Sent> reports =
        server_player_test::SentOf(KX_Msg_WeaponHit::kMessageID, Route::SERVER_ENTITY);
    ASSERT_EQ(reports.size(), 1u);
    // The report goes to the player holding the gun, not to the emplacement.
    EXPECT_EQ(reports[0].destination, kGunner);
    const std::vector<KX_Msg_ClientExplosion> blasts = Blasts();
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_FLOAT_EQ(blasts[0].m_fRadius, 10.0f);
    EXPECT_NEAR((blasts[0].m_xCentre - burst).Length(), 0.0f, 1e-3f);
    EXPECT_EQ(Damaged(KX_WEAPON_FLAK_CANNON), (std::set<uint32_t>{2001})) << "inside the ten metres only";
    const std::vector<server_player_test::Sent> bursts = server_player_test::SentOf(KX_Msg_GlobalPFX::kMessageID);
    ASSERT_EQ(bursts.size(), 1u);
    const KX_Msg_GlobalPFX shown = bursts[0].As<KX_Msg_GlobalPFX>();
    EXPECT_EQ(shown.m_uEffect, KX_Weapon_FlakCannon::kBurstEffect);
    EXPECT_NEAR((shown.m_xPosition - burst).Length(), 0.0f, 1e-3f);
    EXPECT_EQ(shown.m_usFlags, 0xFu);
    EXPECT_EQ(bursts[0].source, kGunner) << "not sent back to the gunner's machine, which made its own as it fired";
}

// A side gun's round as the weapon that traced it reports it: into the body standing at the hit point.
Tavik_Message* SideGunReport(KX_Weapon& shooter, const Tavik_Vector_3& hit, uint32_t victim) {
    const Tavik_Vector_3 ahead(0.0f, 0.0f, 1.0f);
    const Tavik_LOS_InputData input(shooter.GetPosition(), ahead, shooter.GetOwnerGuid(), shooter.GetRange(), false);
    Tavik_LOS_OutputData output;
    // Worked out from the shooter's position, so that the distance in the trace agrees with the
    // hit point passed beside it.
    output.m_fDistance = (hit - shooter.GetPosition()).Length();
    output.m_uEntityGUID = victim;
    // Faces back towards the shooter. The impact test looks for this direction again after it has
    // crossed the network.
    output.m_xNormal = Tavik_Vector_3(0.0f, 0.0f, -1.0f);
    // The shooter itself decides on the tracer, so the same helper serves a player's gun, which
    // asks for none, and an NPC's, which does.
    Tavik_Message* const report = shooter.ProcessHit(shooter.GetType(), hit, input, output, shooter.ShouldGenerateTracer());
    if (report != nullptr) {
        // The report is both from and to the owner: the entity that fired receives it and lets its
        // weapon act on it. A null report is passed back for the caller to check.
        report->m_uDestination = shooter.GetOwnerGuid();
        report->m_uSource = shooter.GetOwnerGuid();
    }
    return report;
}

struct SideGunRound {
    const char* name;
    bool decoy;
    bool shown;
};

// gtest finds this by its argument's namespace and prints the row's name in failures instead of
// its raw bytes.
void PrintTo(const SideGunRound& row, std::ostream* out) { *out << row.name; }

// Adds only the parameter interface, because the fixture is already a gtest test; deriving from
// TestWithParam would bring in a second Test base.
class SideGunServerHalf : public CannonServerHalf, public ::testing::WithParamInterface<SideGunRound> {};

TEST_P(SideGunServerHalf, ARoundBlastsThreeMetresRoundItsHitAndShowsItsImpactUnlessItsGunnerIsAHologram) {
    const SideGunRound& row = GetParam();
    auto* const sideGun = Man<KX_ServerEntity_VirudSideGunEmplacement>(0x8031);
    ASSERT_NE(sideGun, nullptr);
    ASSERT_NE(sideGun->GetWeapon(), nullptr);
    ASSERT_TRUE(sideGun->GetWeapon()->IsServer());
    ASSERT_EQ(sideGun->GetWeapon()->GetType(), static_cast<uint32_t>(KX_WEAPON_VIRUD_SIDE_CANNON));
    if (row.decoy) {
        KX_ServerActor_DummyTolvo* const dummy = m_pxPlayer->GetDummyTolvo();
        ASSERT_NE(dummy, nullptr);
        // The player becomes a decoy through his dummy's state, and the assertion after it makes
        // sure that he counts as one before the round is reported.
        dummy->ApplyState(DECOY_MODE_BODY, m_pxPlayer->GetPosition(), Tavik_Vector_3());
        ASSERT_TRUE(m_pxPlayer->IsHoloDecoy());
    }
    const Tavik_Vector_3 hit(50.0f, 0.0f, 40.0f);
    Place(2001, hit);
    // With the box's 0.3 taken off, this body is 2.2 metres from the hit and inside the radius of
    // 3, while the next is 3.2 away and outside.
    Place(2002, hit + Tavik_Vector_3(0.0f, 0.0f, 2.5f));
    Place(2003, hit + Tavik_Vector_3(0.0f, 0.0f, 3.5f));
    std::unique_ptr<KX_Weapon> gunner(KX_Weapon::CreateClientWeapon(KX_WEAPON_VIRUD_SIDE_CANNON, kGunner));
    ASSERT_NE(gunner, nullptr);
    gunner->SetPlayer(true);
    gunner->SetPositionAndOrientation(Tavik_Vector_3(50.0f, 0.0f, 0.0f), Tavik_Matrix_3x3());
    // Built by hand and not fired, so that the hit point, the body struck and the surface normal
    // are known exactly.
    Tavik_Message* const report = SideGunReport(*gunner, hit, 2001);
    ASSERT_NE(report, nullptr);
    Tavik_Network::Send(report, true, true);

    const std::vector<KX_Msg_ClientExplosion> blasts = Blasts();
    const std::vector<server_player_test::Sent> impacts = server_player_test::SentOf(KX_Msg_GlobalImpactPFX::kMessageID);
    // A hologram's round must leave no trace on the server: no blast, no damage and no impact. The
    // checks below expect one of each, so this case ends here.
    if (!row.shown) {
        EXPECT_TRUE(blasts.empty()) << row.name;
        EXPECT_TRUE(Damaged(KX_WEAPON_VIRUD_SIDE_CANNON).empty()) << row.name;
        EXPECT_TRUE(impacts.empty()) << row.name;
        return;
    }
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_FLOAT_EQ(blasts[0].m_fRadius, 3.0f);
    EXPECT_EQ(blasts[0].m_xCentre, hit);
    EXPECT_EQ(Damaged(KX_WEAPON_VIRUD_SIDE_CANNON), (std::set<uint32_t>{2001, 2002}))
        << "the body hit and the one within three metres";
    ASSERT_EQ(impacts.size(), 1u);
    const KX_Msg_GlobalImpactPFX impact = impacts[0].As<KX_Msg_GlobalImpactPFX>();
    EXPECT_EQ(impact.m_uEffect, KX_Weapon_VirudSideCannon::kImpactEffect);
    EXPECT_EQ(impact.m_xPosition, hit);
    EXPECT_EQ(impact.m_usDecalType, 4u);
    EXPECT_EQ(impact.m_usFlags, 0xFu);
    Tavik_Vector_3 normal;
    // The normal is sent packed into 24 bits and loses precision, so only its direction is tested,
    // with room for rounding.
    Tavik_NetMsg_Data_CompressedNormal::From24Bits(impact.m_aucNormal, &normal);
    EXPECT_LT(normal.z, -0.9f) << "off the surface hit";
    EXPECT_TRUE(server_player_test::SentOf(KX_Msg_CreateTracerFire::kMessageID).empty())
        << "a player's rounds ask for no tracer";
}

INSTANTIATE_TEST_SUITE_P(Table, SideGunServerHalf,
                         ::testing::Values(SideGunRound{"PlayersRound", false, true},
                                           SideGunRound{"HologramsRound", true, false}),
                         [](const ::testing::TestParamInfo<SideGunRound>& info) { return std::string(info.param.name); });

TEST_F(CannonServerHalf, AnNPCsSideGunRoundSendsItsTracerToTheNPCsClientHalves) {
    // The NPC has to exist before its weapon is made: the factory gives the weapon the AI role
    // because the owner is a live NPC.
    auto* const npc = new KX_ServerActor_NPC(kNPCGunner);
    npc->SetCurrentWeapon(KX_Weapon::CreateServerWeapon(kNPCGunner, KX_WEAPON_VIRUD_SIDE_CANNON));
    KX_Weapon* const sideGun = npc->GetCurrentWeapon();
    ASSERT_NE(sideGun, nullptr);
    ASSERT_TRUE(sideGun->IsAI()) << "it traces its own rounds";
    ASSERT_TRUE(sideGun->ShouldGenerateTracer());
    const Tavik_Vector_3 hit(50.0f, 0.0f, 40.0f);
    Place(2001, hit);
    Tavik_Message* const report = SideGunReport(*sideGun, hit, 2001);
    ASSERT_NE(report, nullptr);
    Tavik_Network::Send(report, true, true);

    EXPECT_EQ(Damaged(KX_WEAPON_VIRUD_SIDE_CANNON), (std::set<uint32_t>{2001}));
    // Only messages routed to client entities are counted, since the tracer is something for the
    // clients to draw.
    const std::vector<server_player_test::Sent> tracers =
        server_player_test::SentOf(KX_Msg_CreateTracerFire::kMessageID, Route::CLIENT_ENTITY);
    ASSERT_EQ(tracers.size(), 1u);
    EXPECT_EQ(tracers[0].source, kNPCGunner);
    const KX_Msg_CreateTracerFire tracer = tracers[0].As<KX_Msg_CreateTracerFire>();
    EXPECT_EQ(tracer.m_xEndPoint, hit);
    EXPECT_EQ(tracer.m_ucWeapon, KX_WEAPON_VIRUD_SIDE_CANNON);
    delete npc;
}

}  // namespace KX_Weapon_Classes_test_scope
}  // namespace

// The armour suits' cannons: the support cannon's six rocket tubes in turn (and back to the first after a
// reset), no rocket and no tube spent without a body or a live target, and the casings' speeds; then the
// cannons on the suits' client halves as a server NPC's updates drive them: the casings each throws
// from its marker, and the support cannon's flash and smoke, carried at the suit's muzzle and put out
// on any other owner.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_Random.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "game/actors/KX_ClientActor_ArmouredSupport.h"
#include "game/actors/KX_ClientActor_ArmouredTactical.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/entities/KX_ClientEntity_ShellCasing.h"
#include "game/weapons/KX_ServerEntity_SupportArmourRocket.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_SupportArmourCannon.h"
#include "game/weapons/KX_Weapon_TacticalArmourCannon.h"
#include "tests/engine/fx/PfxTestSupport.h"
#include "tests/game/actors/ClientActorTestSupport.h"
#include "tests/game/actors/HashNamedModelSupport.h"
#include "tools/lib/NPCRecordWriter.h"

namespace {
namespace KX_Weapon_ArmourCannon_test_scope {

constexpr uint32_t kOwner = 6200;

class ArmourCannon : public client_actor_test::ClientActorWorld {};

TEST_F(ArmourCannon, SixRocketsLeaveFromTwoRowsOfThreeTubesAndTheSeventhFromTheFirstAgain) {
    ASSERT_NE(MakeActor(kOwner), nullptr);
    KX_Weapon_SupportArmourCannon cannon(kOwner);
    const float expected[7][2] = {{-0.2f, 0.1f}, {0.0f, 0.1f}, {0.2f, 0.1f}, {-0.2f, -0.1f},
                                  {0.0f, -0.1f}, {0.2f, -0.1f}, {-0.2f, 0.1f}};
    for (const auto& tube : expected) {
        const Tavik_Vector_3 offset = KX_Weapon_SupportArmourCannon::GetTubeOffset(cannon.GetRocketTube());
        EXPECT_NEAR(offset.x, tube[0], 1e-6f);
        EXPECT_NEAR(offset.y, tube[1], 1e-6f);
        EXPECT_EQ(offset.z, 0.0f);
        cannon.FireRocket(Tavik_Vector_3(0.0f, 0.0f, 30.0f));
    }
    EXPECT_EQ(cannon.GetRocketTube(), 1u);
    cannon.Reset();
    EXPECT_EQ(cannon.GetRocketTube(), 0u) << "a reset starts again at the first tube";
}

TEST_F(ArmourCannon, NoRocketAndNoTubeSpentWithoutABodyOrALiveTarget) {
    KX_Weapon_SupportArmourCannon bodiless(kOwner + 1);
    EXPECT_EQ(bodiless.FireRocket(Tavik_Vector_3()), nullptr);
    EXPECT_EQ(bodiless.GetRocketTube(), 0u);

    ASSERT_NE(MakeActor(kOwner), nullptr);
    KX_Weapon_SupportArmourCannon cannon(kOwner);
    cannon.FireRocketAtTarget(999);
    cannon.FireRocketAtTarget(424242);
    EXPECT_EQ(cannon.GetRocketTube(), 0u);
}

TEST_F(ArmourCannon, ARocketAtATargetWithoutAClientHalfFliesAtTheTargetsPosition) {
    ASSERT_NE(MakeActor(kOwner), nullptr);
    KX_Weapon_SupportArmourCannon cannon(kOwner);
    // A server NPC with no client twin: it has no head to read.
    constexpr uint32_t kTarget = 6210;
    auto* const target = new KX_ServerActor_NPC(kTarget);
    const Tavik_Vector_3 where(12.0f, -1.0f, 40.0f);
    target->SetPosition(where);
    ASSERT_EQ(KX_ServerEntity_HittableObject::s_xList.FindObject(kTarget), target);
    cannon.FireRocketAtTarget(kTarget);
    const KX_ServerEntity_SupportArmourRocket* rocket = nullptr;
    for (Tavik_Hashed_List_It<KX_ServerEntity_Projectile> it(KX_ServerEntity_Projectile::GetList(), false); !it.Done();
         it.Next(false)) {
        if (const auto* const found = dynamic_cast<const KX_ServerEntity_SupportArmourRocket*>(it.GetCurrent())) {
            rocket = found;
        }
    }
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(rocket->GetTargetGuid(), kTarget);
    EXPECT_EQ(rocket->GetTargetPosition(), where) << "not the world origin";
}

TEST_F(ArmourCannon, TheCannonsNeverSpendARound) {
    for (uint32_t id : {KX_WEAPON_SUPPORT_ARMOUR_CANNON, KX_WEAPON_TACTICAL_ARMOUR_CANNON}) {
        std::unique_ptr<KX_Weapon> cannon(KX_Weapon::CreateServerWeapon(kOwner, id));
        ASSERT_NE(cannon, nullptr);
        cannon->SetAI(true);
        const uint32_t clip = cannon->GetAmmoInWeapon();
        for (int round = 0; round < 5; ++round) {
            EXPECT_TRUE(cannon->FireRound());
        }
        EXPECT_EQ(cannon->GetAmmoInWeapon(), clip) << id;
        EXPECT_EQ(cannon->GetBurstFireRounds(), 4u);
        EXPECT_EQ(cannon->GetNPCBurstLength(), -1);
    }
}

TEST(ArmourCannonCasings, LeaveAtSpeedsFromOnePointEightUpToTwoPointTwo) {
    const Tavik_RandomGenerator saved = Tavik_Random::s_xSeededGenerator;
    float lowest = 10.0f;
    float highest = 0.0f;
    for (int casing = 0; casing < 2000; ++casing) {
        const float speed = KX_Weapon_SupportArmourCannon::DrawCasingSpeed();
        lowest = speed < lowest ? speed : lowest;
        highest = speed > highest ? speed : highest;
    }
    Tavik_Random::s_xSeededGenerator = saved;
    EXPECT_GE(lowest, 1.8f);
    EXPECT_LT(highest, 2.2f);
    EXPECT_LT(lowest, 1.85f) << "the draws spread over the range";
    EXPECT_GT(highest, 2.15f);
}

// ---- On the suits --------------------------------------------------------------------------------------------

constexpr uint32_t kSuit = 6300;
constexpr uint32_t kFlashTemplate = 0xF8E74051u;
constexpr uint32_t kSmokeTemplate = 0xE07521A4u;
constexpr uint32_t kSuitSkin = 0x5EA7C0DEu;
// A suit model without the casing marker.
constexpr uint32_t kBareSkin = 0x5EA7B0D1u;
// The casing marker leans on the bone: its axes are none of the body's.
const Tavik_Matrix_3x3 kMarkerLean = KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(0.4f, -0.7f, 0.3f));
const Tavik_Vector_3 kCasingMarkerAt(0.6f, -1.9f, 0.2f);
const Tavik_Vector_3 kMuzzleMarkerAt(1.1f, -1.4f, 1.5f);

// The client world the suits live in, driven from the particle fixture.
class SuitWorld : public client_actor_test::ClientActorWorld {
public:
    void TestBody() override {}
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    using ClientActorWorld::MakeClip;
    using ClientActorWorld::MakeTable;
};

class CannonOnASuit : public PfxTest {
protected:
    static constexpr uint32_t kBodyAnims = KX_ClientActor_ArmouredSupport::kNumBodyAnims + 4;

    void SetUp() override {
        PfxTest::SetUp();
        for (const uint32_t hash : {kFlashTemplate, kSmokeTemplate}) {
            RegisterEffectByHash(hash, "muzzle_");
        }
        m_xWorld.Start();
        Tavik_Timers::s_fGameTime = kStep;
        Tavik_Hierarchy_Skin* const skin = actor_world::SkinByHash(
            kSuitSkin, {{KX_Weapon_SupportArmourCannon::kCasingMarker, kCasingMarkerAt},
                        {KX_ClientActor_ArmouredSupport::kMuzzleMarker, kMuzzleMarkerAt}});
        ASSERT_NE(skin, nullptr);
        skin->m_pxMarkers[0].m_xOri = kMarkerLean;
        // The muzzle marker leans as well, so that its turn is not the cannon's.
        skin->m_pxMarkers[1].m_xOri = kMarkerLean.Transposed();
        ASSERT_NE(actor_world::SkinByHash(kBareSkin, {{KX_ClientActor_ArmouredSupport::kMuzzleMarker, kMuzzleMarkerAt}}),
                  nullptr);
        // The body animations the suits' state machines ask for.
        std::vector<uint32_t> clips;
        for (uint32_t anim = 0; anim < kBodyAnims; ++anim) {
            clips.push_back(SuitWorld::MakeClip(("suit_" + std::to_string(anim)).c_str()));
        }
        for (const uint32_t skinHash : {kSuitSkin, kBareSkin}) {
            Tavik_AnimTable* const table = Tavik_AnimTable_System::s_xHandler.AddNewTable(skinHash, kBodyAnims, 1);
            ASSERT_NE(table, nullptr);
            ASSERT_TRUE(table->EnsureStateGrid(0));
            table->m_uNumStates = 1;
            for (uint32_t anim = 0; anim < kBodyAnims; ++anim) {
                ASSERT_TRUE(table->SetEntry(0, anim, 0, clips[anim]));
            }
        }
    }
    void TearDown() override {
        m_xWorld.Stop();
        PfxTest::TearDown();
    }

    // The suit's server half, made from its record with its cannon, turned and raised off the ground.
    KX_ServerActor_NPC* ServerSuit(int32_t charType, uint32_t weapon, uint32_t skinHash = kSuitSkin) {
        auto* const npc = new KX_ServerActor_NPC(kSuit);
        tools::NPCRecord record;
        record.actor.charType = static_cast<uint32_t>(charType);
        record.actor.skin = skinHash;
        record.actor.engine.position = {3.0f, -0.5f, 7.0f};
        const float halfTurn = 0.6f;
        record.actor.engine.rotation = {0.0f, std::sin(halfTurn), 0.0f, std::cos(halfTurn)};
        record.weaponType = weapon;
        record.weaponRecord = tools::NPCRecordWriter::WeaponRecord(0xFFFFFFFFu);  // a full (endless) clip
        const std::vector<uint8_t> bytes = tools::NPCRecordWriter::Record(record);
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(npc->InitialiseFromChunkBuffer(reader));
        EXPECT_NE(npc->GetWeapon(), nullptr);
        return npc;
    }
    // Its client half, of the class the character type makes, where the server half stands.
    template <class Suit>
    static Suit* ClientSuit(const KX_ServerActor_NPC& npc) {
        Tavik_Entity_System::NextClientGuid = kSuit;
        auto* const suit = new Suit();
        suit->Initialise(npc.GetPosition(), 0.0f, 500.0f, npc.GetSkin());
        return suit;
    }
    // One frame: the NPC's weapon fires as its AI orders (or not), the server half updates and sends its
    // update, the client half updates and draws. The casings made in the frame, as they were made.
    struct Casing {
        Tavik_Vector_3 position;
        Tavik_Matrix_3x3 orientation;
        Tavik_Vector_3 velocity;
    };
    std::vector<Casing> Frame(KX_ServerActor_NPC& npc, KX_ClientEntity_Actor& suit, bool fire) {
        ++Tavik_Timers::s_uFrameNumber;
        // The update's stamp: a client half takes only updates newer than its last.
        Tavik_Timers::s_fServerAbsoluteTime += kStep;
        if (fire) {
            npc.GetWeapon()->RequestPrimaryFire();
        }
        npc.Update();
        npc.MakeClientUpdateMessage();
        suit.Update();
        suit.Render();
        std::vector<Casing> made;
        for (Tavik_Hashed_List_It<Tavik_Entity_Client> it(Tavik_Entity_Client::s_xList.GetHashed(), false); !it.Done();
             it.Next(false)) {
            const auto* const casing = dynamic_cast<const KX_ClientEntity_ShellCasing*>(it.GetCurrent());
            if (casing != nullptr && m_xSeen.insert(casing).second) {
                made.push_back({casing->GetCurrentPosition(), casing->GetCurrentOrientation(), casing->GetVelocity()});
            }
        }
        return made;
    }
    // Frames without fire until the client half has turned to the server half's facing.
    void Settle(KX_ServerActor_NPC& npc, KX_ClientEntity_Actor& suit) {
        for (int frame = 0; frame < 600; ++frame) {
            Frame(npc, suit, false);
        }
        ExpectNear(suit.GetCurrentOrientation(), npc.GetOrientation(), "settled");
    }
    static Tavik_PFX_Entity_Effect* Effect(uint32_t id) {
        return id != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(id) : nullptr;
    }
    static bool Running(const Tavik_PFX_Entity_Effect* effect) {
        return effect != nullptr && effect->m_uState == Tavik_PFX_Effect::STATE_RUNNING;
    }
    static void ExpectNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected, const char* what) {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
    }
    static void ExpectNear(const Tavik_Matrix_3x3& actual, const Tavik_Matrix_3x3& expected, const char* what) {
        for (int column = 0; column < 3; ++column) {
            ExpectNear(actual.GetColumn(column), expected.GetColumn(column), what);
        }
    }

    SuitWorld m_xWorld;
    std::set<const KX_ClientEntity_ShellCasing*> m_xSeen;
};

// Where a casing should leave from, given the suit's client half as it stands.
enum class CasingFrom {
    kMarkerBackAlongY,          // the support cannon: the marker's place and turn, along its -y
    kBodyBackAlongY,            // the support cannon on a model without the marker: the body's place and turn
    kMarkerAlongZQuarterTurned, // the tactical cannon: along the marker's z, turned a quarter about its y
    kNowhere,                   // the tactical cannon on a model without the marker
};

struct CasingRow {
    const char* name;
    int32_t charType;
    uint32_t weapon;
    uint32_t skin;
    CasingFrom from;
};

class Casings : public CannonOnASuit, public ::testing::WithParamInterface<CasingRow> {};

// A burst from a suit: each round's casing leaves the frame after it, at a speed of one seeded draw.
TEST_P(Casings, EachRoundThrowsOneTheFrameAfter) {
    const CasingRow& row = GetParam();
    KX_ServerActor_NPC* const npc = ServerSuit(row.charType, row.weapon, row.skin);
    KX_ClientEntity_Actor* const suit =
        row.charType == 27 ? static_cast<KX_ClientEntity_Actor*>(ClientSuit<KX_ClientActor_ArmouredSupport>(*npc))
                           : static_cast<KX_ClientEntity_Actor*>(ClientSuit<KX_ClientActor_ArmouredTactical>(*npc));
    Settle(*npc, *suit);
    // The marker's axes are not the body's, so an axis taken from the wrong frame shows.
    const Tavik_Matrix_3x3 body = suit->GetCurrentOrientation();
    const Tavik_Matrix_3x3 quarterTurn = KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(0.0f, 1.5707964f, 0.0f));
    int casings = 0;
    int rounds = 0;
    bool roundLastFrame = false;
    for (int frame = 0; frame < 30; ++frame) {
        Tavik_RandomGenerator draw = Tavik_Random::s_xSeededGenerator;
        const float speed = 1.8f + 0.4f * draw.GetUniformFloat();
        const std::vector<Casing> made = Frame(*npc, *suit, true);
        ASSERT_NE(suit->GetWeapon(), nullptr);
        ASSERT_EQ(suit->GetWeapon()->GetType(), row.weapon);
        const bool expected = roundLastFrame && row.from != CasingFrom::kNowhere;
        EXPECT_EQ(made.size(), expected ? 1u : 0u) << "frame " << frame;
        roundLastFrame = suit->GetWeapon()->HasFlag(KX_Weapon::FLAG_ROUND_FIRED_LAST);
        rounds += roundLastFrame ? 1 : 0;
        for (const Casing& casing : made) {
            ++casings;
            const Tavik_Vector_3 place = suit->GetCurrentPosition();
            switch (row.from) {
                case CasingFrom::kMarkerBackAlongY: {
                    Tavik_Vector_3 marker;
                    Tavik_Matrix_3x3 turn;
                    ASSERT_TRUE(suit->GetMarkerPositionAndOrientation(KX_Weapon_SupportArmourCannon::kCasingMarker,
                                                                      &marker, &turn, 0));
                    ASSERT_LT(turn.GetColumn(1).Dot(body.GetColumn(1)), 0.99f);
                    ExpectNear(casing.position, marker, "position");
                    ExpectNear(casing.orientation, turn, "orientation");
                    ExpectNear(casing.velocity, turn.GetColumn(1) * -speed, "velocity");
                    break;
                }
                case CasingFrom::kBodyBackAlongY:
                    ExpectNear(casing.position, place, "position");
                    ExpectNear(casing.orientation, body, "orientation");
                    ExpectNear(casing.velocity, body.GetColumn(1) * -speed, "velocity");
                    break;
                case CasingFrom::kMarkerAlongZQuarterTurned: {
                    // The marker in the model's frame (one bone at rest), carried by the suit's turn.
                    const Tavik_Matrix_3x3 world = body * kMarkerLean;
                    ExpectNear(casing.position, body * kCasingMarkerAt + place, "position");
                    ExpectNear(casing.orientation, world * quarterTurn, "orientation");
                    ExpectNear(casing.velocity, world.GetColumn(2) * speed, "velocity");
                    break;
                }
                case CasingFrom::kNowhere:
                    break;
            }
        }
    }
    EXPECT_GE(rounds, 2);
    if (row.from != CasingFrom::kNowhere) {
        EXPECT_GE(casings, rounds - 1) << "every round's casing but perhaps the last frame's";
    }
    delete npc;
}

INSTANTIATE_TEST_SUITE_P(
    Cannons, Casings,
    ::testing::Values(
        CasingRow{"SupportFromItsMarker", 27, KX_WEAPON_SUPPORT_ARMOUR_CANNON, kSuitSkin, CasingFrom::kMarkerBackAlongY},
        CasingRow{"SupportOnAModelWithoutTheMarker", 27, KX_WEAPON_SUPPORT_ARMOUR_CANNON, kBareSkin,
                  CasingFrom::kBodyBackAlongY},
        CasingRow{"TacticalFromItsMarker", 25, KX_WEAPON_TACTICAL_ARMOUR_CANNON, kSuitSkin,
                  CasingFrom::kMarkerAlongZQuarterTurned},
        CasingRow{"TacticalOnAModelWithoutTheMarker", 25, KX_WEAPON_TACTICAL_ARMOUR_CANNON, kBareSkin,
                  CasingFrom::kNowhere}),
    [](const ::testing::TestParamInfo<CasingRow>& info) { return std::string(info.param.name); });

struct MuzzleRow {
    const char* name;
    int32_t charType;  // 0: the cannon's owner has no client half at all
    bool placed;
};

class SupportMuzzle : public CannonOnASuit, public ::testing::WithParamInterface<MuzzleRow> {};

// While the support cannon fires, its flash and smoke ride the support suit's muzzle, turned as the
// cannon aims; held by anything else (here the tactical suit's body, or nobody) they are put out.
TEST_P(SupportMuzzle, RidesTheSupportSuitsMuzzleAndGoesOutElsewhere) {
    const MuzzleRow& row = GetParam();
    KX_Weapon* cannon = nullptr;
    std::unique_ptr<KX_Weapon> ownerless;
    KX_ServerActor_NPC* npc = nullptr;
    KX_ClientEntity_Actor* suit = nullptr;
    if (row.charType != 0) {
        npc = ServerSuit(row.charType, KX_WEAPON_SUPPORT_ARMOUR_CANNON);
        suit = row.charType == 27 ? static_cast<KX_ClientEntity_Actor*>(ClientSuit<KX_ClientActor_ArmouredSupport>(*npc))
                                  : static_cast<KX_ClientEntity_Actor*>(ClientSuit<KX_ClientActor_ArmouredTactical>(*npc));
        Settle(*npc, *suit);
        Frame(*npc, *suit, true);
        cannon = suit->GetWeapon();
    } else {
        // A copy driven by messages whose owner's client half is gone.
        ownerless.reset(KX_Weapon::CreateClientWeapon(KX_WEAPON_SUPPORT_ARMOUR_CANNON, kSuit + 1));
        cannon = ownerless.get();
        ASSERT_NE(cannon, nullptr);
        cannon->SetRequestedState(KX_Weapon::STATE_FIRING);
        cannon->Update();
        cannon->Render();
    }
    ASSERT_NE(cannon, nullptr);
    ASSERT_TRUE(cannon->IsFiring());
    Tavik_PFX_Entity_Effect* const flash = Effect(cannon->GetMuzzleFlashEffect());
    Tavik_PFX_Entity_Effect* const smoke = Effect(cannon->GetMuzzleSmokeEffect());
    ASSERT_NE(flash, nullptr);
    ASSERT_NE(smoke, nullptr);
    if (!row.placed) {
        for (const Tavik_PFX_Entity_Effect* const effect : {flash, smoke}) {
            EXPECT_FALSE(Running(effect));
            EXPECT_NE(effect->m_uState, Tavik_PFX_Effect::STATE_STOPPING) << "put out at once, not left to fade";
        }
    } else {
        EXPECT_TRUE(Running(flash));
        EXPECT_TRUE(Running(smoke));
        Tavik_Vector_3 muzzle;
        suit->GetWeaponMuzzlePosition(muzzle);
        Tavik_Vector_3 marker;
        Tavik_Matrix_3x3 markerTurn;
        ASSERT_TRUE(suit->GetMarkerPositionAndOrientation(KX_ClientActor_ArmouredSupport::kMuzzleMarker, &marker,
                                                          &markerTurn, 0));
        ExpectNear(muzzle, marker, "the suit's muzzle is its marker");
        ASSERT_LT(markerTurn.GetColumn(2).Dot(cannon->GetOrientation().GetColumn(2)), 0.99f);
        for (const Tavik_PFX_Entity_Effect* const effect : {flash, smoke}) {
            ExpectNear(effect->m_xPosition, muzzle, "effect position");
            // The cannon's own aim, not the marker's turn.
            ExpectNear(effect->m_xOrientation, cannon->GetOrientation(), "effect turn");
        }
    }
    delete npc;
}

INSTANTIATE_TEST_SUITE_P(Owners, SupportMuzzle,
                         ::testing::Values(MuzzleRow{"OnTheSupportSuit", 27, true},
                                           MuzzleRow{"OnTheTacticalSuit", 25, false},
                                           MuzzleRow{"WithNoClientHalf", 0, false}),
                         [](const ::testing::TestParamInfo<MuzzleRow>& info) { return std::string(info.param.name); });

}  // namespace KX_Weapon_ArmourCannon_test_scope
}  // namespace

// Damage: the block's argument order, resistance and its clamp, the AI difficulty modifier, friendly fire,
// burning, fall-off with distance, and explosions whose rays the level stops but entities do not. Every
// case is observed as the damage messages the victims' server halves receive.
#include "game/core/KX_Damage_System.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Msg_ClientExplosion.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_Settings.h"
#include "tests/engine/physics/LOSTestSupport.h"
#include "tests/game/core/ServerWorldTestSupport.h"

namespace {
namespace KX_Damage_System_test_scope {

using los_test::kRayY;
using los_test::kRayZ;
using los_test::Wall;

constexpr uint32_t kNoGuid = 999;
constexpr uint32_t kVictim = 2000;
constexpr uint32_t kAttacker = 2001;
constexpr uint16_t kVictimClassification = 0x8100;

struct Received {
    uint32_t m_uGuid;
    KX_Msg_Damage m_xDamage;
    // The message's source.
    uint32_t m_uSource;
};

std::vector<Received>& DamageReceived() {
    static std::vector<Received> received;
    return received;
}

std::vector<KX_Msg_ClientExplosion>& ExplosionsAnnounced() {
    static std::vector<KX_Msg_ClientExplosion> announced;
    return announced;
}

// A server half that keeps every damage message addressed to it.
class DamageVictim : public Tavik_Entity_Server {
public:
    explicit DamageVictim(uint32_t guid) : Tavik_Entity_Server(guid) { m_usClassification = kVictimClassification; }
    bool HandleMessage(const Tavik_Message* message) override {
        if (message != nullptr && message->m_usID == KX_Msg_Damage::kMessageID) {
            Received received{GetGuid(), {}, message->m_uSource};
            EXPECT_TRUE(Tavik_MessageData::Read(*message, received.m_xDamage));
            DamageReceived().push_back(received);
            return true;
        }
        return Tavik_Entity_Server::HandleMessage(message);
    }
};

bool CaptureClientMessage(Tavik_Message* message) {
    if (message != nullptr && message->m_usID == KX_Msg_ClientExplosion::kMessageID) {
        KX_Msg_ClientExplosion explosion;
        EXPECT_TRUE(Tavik_MessageData::Read(*message, explosion));
        ExplosionsAnnounced().push_back(explosion);
    }
    return true;
}

// One console running both halves, a wall across the x axis at x = 10, and a described server world.
class DamageTest : public los_test::LOSEntityWorld {
protected:
    void SetUp() override {
        LOSEntityWorld::SetUp();
        Load({Wall(10.0f)});
        Tavik_Network::s_pfnProject_ClientMessageHandler = CaptureClientMessage;
        DamageReceived().clear();
        ExplosionsAnnounced().clear();
        KX_Settings::s_eGameType = 0;
        KX_GameRules::s_eFriendlyFire = 2;
    }
    void TearDown() override {
        KX_Settings::s_eGameType = 0;
        KX_GameRules::s_eFriendlyFire = 2;
        LOSEntityWorld::TearDown();
    }

    // A victim's server half on the ray line at x.
    DamageVictim* Victim(uint32_t guid, float x, const KX_DamageBlock& resistance = KX_DamageBlock(),
                         float z = kRayZ) {
        m_xWorld.AddHittable(guid, {x, kRayY, z}, kVictimClassification, resistance);
        return new DamageVictim(guid);
    }

    // Totals received per victim GUID, in arrival order.
    static std::vector<std::pair<uint32_t, float>> Totals() {
        std::vector<std::pair<uint32_t, float>> totals;
        for (const Received& received : DamageReceived()) {
            totals.emplace_back(received.m_uGuid, received.m_xDamage.m_fTotalDamage);
        }
        return totals;
    }

    world_test::FakeServerWorld m_xWorld;
};

TEST(DamageBlock, FiveFloatConstructorStoresItsArgumentsOutOfOrder) {
    const KX_DamageBlock block(1.0f, 2.0f, 3.0f, 4.0f, 5.0f);
    const float expected[] = {1.0f, 3.0f, 5.0f, 4.0f, 2.0f};
    for (uint32_t component = 0; component < KX_DamageBlock::kNumComponents; ++component) {
        EXPECT_EQ(block[component], expected[component]) << "component " << component;
    }
    // The fire block is built the same way: its 12.0 lands in the fire component.
    EXPECT_EQ(KX_Damage_System::s_xFireDamageBlock[KX_DamageBlock::COMPONENT_FIRE], 12.0f);
    EXPECT_EQ(KX_Damage_System::s_xFireDamageBlock.GetTotal(), 12.0f);

    const KX_DamageBlock half = block * 0.5f;
    EXPECT_EQ(half[1], 1.5f);
    EXPECT_EQ(half.GetTotal(), 7.5f);
}

// ---- One hit through DealDamage ----

struct HitCase {
    const char* name;
    KX_DamageBlock damage;
    KX_DamageBlock resistance;
    int32_t gameType;
    int32_t friendlyFire;
    bool attackerIsPlayer;
    bool victimIsPlayer;
    bool victimIsDecoy;
    uint32_t callerFlags;
    float expectedTotal;
    uint32_t expectedFlags;
};

void PrintTo(const HitCase& row, std::ostream* out) { *out << row.name; }

KX_DamageBlock Components(float c0, float c1, float c2, float c3, float c4) {
    KX_DamageBlock block;
    block[0] = c0;
    block[1] = c1;
    block[2] = c2;
    block[3] = c3;
    block[4] = c4;
    return block;
}

class DealDamageCases : public DamageTest, public testing::WithParamInterface<HitCase> {};

TEST_P(DealDamageCases, TotalAndFlagsReachTheVictim) {
    const HitCase& row = GetParam();
    KX_Settings::s_eGameType = row.gameType;
    KX_GameRules::s_eFriendlyFire = row.friendlyFire;
    Victim(kVictim, 5.0f, row.resistance);
    if (row.attackerIsPlayer) {
        m_xWorld.m_xPlayers.insert(kAttacker);
    }
    if (row.victimIsPlayer) {
        m_xWorld.m_xPlayers.insert(kVictim);
    }
    if (row.victimIsDecoy) {
        m_xWorld.m_xDecoys.insert(kVictim);
    }
    const Tavik_Vector_3 direction(0.0f, 0.0f, 1.0f);
    const Tavik_Vector_3 position(1.0f, 2.0f, 3.0f);
    KX_Damage_System::DealDamage(kAttacker, kVictim, direction, row.damage, KX_WEAPON_ID(7), -3, 44, position,
                                 row.callerFlags);

    ASSERT_EQ(DamageReceived().size(), 1u);
    const KX_Msg_Damage& sent = DamageReceived()[0].m_xDamage;
    EXPECT_FLOAT_EQ(sent.m_fTotalDamage, row.expectedTotal);
    EXPECT_EQ(sent.m_uFlags, row.expectedFlags);
    EXPECT_EQ(sent.m_uAttackerGuid, kAttacker);
    EXPECT_EQ(sent.m_uWeapon, 7u);
    EXPECT_EQ(sent.m_iBoneId, -3);
    EXPECT_EQ(sent.m_uPassedWord, 44u);
    EXPECT_EQ(sent.m_xDirection, direction);
    EXPECT_EQ(sent.m_xPosition, position);
}

INSTANTIATE_TEST_SUITE_P(
    Hits, DealDamageCases,
    testing::Values(
        // Component 4's resistance is not added: component 4 carried no damage.
        HitCase{"ResistanceSkipsEmptyComponents", Components(10, 0, 0, 0, 0), Components(-4, 0, 0, 0, 5), 0, 2,
                false, false, false, 0, 6.0f, 0},
        HitCase{"NegativeResistanceClampsAtZero", Components(10, 0, 0, 0, 0), Components(-20, 0, 0, 0, 0), 0, 2,
                false, false, false, 0, 0.0f, 0},
        HitCase{"PositiveResistanceAddsToHarmOnly", Components(5, 0, 2, 0, 0), Components(3, 3, 3, 3, 3), 0, 2,
                false, false, false, 0, 13.0f, 0},
        HitCase{"NegativeComponentCountsAsNothing", Components(-5, 0, 4, 0, 0), KX_DamageBlock(), 0, 2, false,
                false, false, 0, 4.0f, 0},
        HitCase{"FireAndComponentFourSetTheirFlags", Components(0, 2, 0, 0, 1), KX_DamageBlock(), 0, 2, false,
                false, false, 0x100, 3.0f, 0x100 | 0x8 | 0x2},
        // A fire component brought to 0 by resistance no longer marks the hit as burning.
        HitCase{"ResistedFireSetsNoFlag", Components(3, 2, 0, 0, 0), Components(0, -5, 0, 0, 0), 0, 2, false,
                false, false, 0, 3.0f, 0},
        HitCase{"FriendlyFireNoneStillSendsWithTheFireFlag", Components(4, 6, 0, 0, 0), KX_DamageBlock(), 1, 0,
                true, true, false, 0, 0.0f, 0x2},
        HitCase{"FriendlyFireHalf", Components(4, 6, 0, 0, 0), KX_DamageBlock(), 1, 1, true, true, false, 0, 5.0f,
                0x2},
        HitCase{"FriendlyFireFull", Components(4, 6, 0, 0, 0), KX_DamageBlock(), 1, 2, true, true, false, 0,
                10.0f, 0x2},
        HitCase{"PlayersDecoyIsFriendly", Components(8, 0, 0, 0, 0), KX_DamageBlock(), 1, 0, true, false, true, 0,
                0.0f, 0},
        HitCase{"StoryGameHasNoFriendlyFire", Components(8, 0, 0, 0, 0), KX_DamageBlock(), 0, 0, true, true,
                false, 0, 8.0f, 0},
        HitCase{"NonPlayerAttackerIsNotFriendly", Components(8, 0, 0, 0, 0), KX_DamageBlock(), 1, 0, false, true,
                false, 0, 8.0f, 0},
        HitCase{"PlayerHittingAnNPCIsNotFriendly", Components(8, 0, 0, 0, 0), KX_DamageBlock(), 1, 0, true, false,
                false, 0, 8.0f, 0}),
    [](const testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

TEST_F(DamageTest, UnknownVictimAndAttackerStillGetTheMessageWithoutAdjustments) {
    // No hittable, player or NPC answers for either GUID: no resistance, no modifier, no friendly fire.
    new DamageVictim(kVictim);
    KX_Settings::s_eGameType = 1;
    KX_GameRules::s_eFriendlyFire = 0;
    KX_Damage_System::DealDamage(kNoGuid, kVictim, {}, Components(3, 0, 0, 0, 0), KX_WEAPON_NONE, 0, 0, {}, 0);
    ASSERT_EQ(DamageReceived().size(), 1u);
    EXPECT_EQ(DamageReceived()[0].m_xDamage.m_fTotalDamage, 3.0f);
    EXPECT_EQ(DamageReceived()[0].m_xDamage.m_uAttackerGuid, kNoGuid);
    EXPECT_EQ(DamageReceived()[0].m_uSource, kNoGuid) << "damage that is no explosion's comes from nothing";
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

TEST_F(DamageTest, HostileAIScalesByTheDifficultyTableOnlyForKnownWeapons) {
    // A multiplayer game plays at difficulty 1, whose table doubles weapon 5.
    KX_Settings::s_eGameType = 1;
    Victim(kVictim, 5.0f);
    m_xWorld.m_xNPCs[kAttacker] = {20, 0};
    const uint32_t friendlyNPC = 2002;
    m_xWorld.m_xNPCs[friendlyNPC] = {20, 1};
    const KX_DamageBlock damage = Components(10, 0, 0, 0, 0);
    KX_Damage_System::DealDamage(kAttacker, kVictim, {}, damage, KX_WEAPON_ID(5), 0, 0, {}, 0);
    KX_Damage_System::DealDamage(friendlyNPC, kVictim, {}, damage, KX_WEAPON_ID(5), 0, 0, {}, 0);
    // Identifiers beyond the table leave the damage as it is rather than reading past it.
    KX_Damage_System::DealDamage(kAttacker, kVictim, {}, damage, KX_WEAPON_ID(kWeaponIdCount), 0, 0, {}, 0);
    KX_Damage_System::DealDamage(kAttacker, kVictim, {}, damage, KX_WEAPON_ID(0xFFFFFFFFu), 0, 0, {}, 0);
    const std::vector<std::pair<uint32_t, float>> expected = {
        {kVictim, 20.0f}, {kVictim, 10.0f}, {kVictim, 10.0f}, {kVictim, 10.0f}};
    EXPECT_EQ(Totals(), expected);
}

TEST_F(DamageTest, BurningSendsTwelveFireDamageWithTheVictimFirst) {
    Victim(kVictim, 5.0f);
    KX_Damage_System::DealBurningDamage(kVictim, kAttacker);
    ASSERT_EQ(DamageReceived().size(), 1u);
    const Received& received = DamageReceived()[0];
    EXPECT_EQ(received.m_uGuid, kVictim);
    EXPECT_EQ(received.m_xDamage.m_fTotalDamage, 12.0f);
    EXPECT_EQ(received.m_xDamage.m_uFlags, KX_Msg_Damage::kFlagBurning);
    EXPECT_EQ(received.m_xDamage.m_uAttackerGuid, kAttacker);
    EXPECT_EQ(received.m_xDamage.m_uWeapon, 0u);
}

// ---- Fall-off with distance ----

struct FallOffCase {
    const char* name;
    float squaredDistance;
    float squaredRadius;
    KX_DamageBlock damage;
    bool dealt;
    float expectedTotal;
};

void PrintTo(const FallOffCase& row, std::ostream* out) { *out << row.name; }

class FallOffCases : public DamageTest, public testing::WithParamInterface<FallOffCase> {};

TEST_P(FallOffCases, DamageFallsWithTheSquareOfTheDistance) {
    const FallOffCase& row = GetParam();
    Victim(kVictim, 5.0f);
    EXPECT_EQ(KX_Damage_System::DealDistanceRelativeDamage(kAttacker, kVictim, {}, row.squaredDistance,
                                                           row.squaredRadius, row.damage, KX_WEAPON_NONE, 0),
              row.dealt);
    if (!row.dealt) {
        EXPECT_TRUE(DamageReceived().empty());
        return;
    }
    ASSERT_EQ(DamageReceived().size(), 1u);
    EXPECT_FLOAT_EQ(DamageReceived()[0].m_xDamage.m_fTotalDamage, row.expectedTotal);
}

INSTANTIATE_TEST_SUITE_P(
    Distances, FallOffCases,
    testing::Values(FallOffCase{"AtTheCentre", 0.0f, 16.0f, Components(8, 0, 4, 0, 0), true, 12.0f},
                    FallOffCase{"QuarterOfTheSquaredRadius", 4.0f, 16.0f, Components(8, 0, 4, 0, 0), true, 9.0f},
                    FallOffCase{"AtTheRadiusNothingIsSent", 16.0f, 16.0f, Components(8, 0, 4, 0, 0), false, 0.0f},
                    FallOffCase{"BeyondTheRadiusNothingIsSent", 20.0f, 16.0f, Components(8, 0, 4, 0, 0), false, 0.0f},
                    FallOffCase{"ZeroRadius", 0.0f, 0.0f, Components(8, 0, 0, 0, 0), false, 0.0f},
                    // A negative component is dropped, not carried into the total.
                    FallOffCase{"NegativeComponentDropped", 4.0f, 16.0f, Components(8, 0, -4, 0, 0), true, 6.0f},
                    FallOffCase{"OnlyNegativeComponents", 0.0f, 16.0f, Components(-8, 0, 0, 0, 0), false, 0.0f}),
    [](const testing::TestParamInfo<FallOffCase>& info) { return std::string(info.param.name); });

// ---- Explosions ----

const Tavik_Vector_3 kCentre(5.0f, kRayY, kRayZ);

TEST_F(DamageTest, ExplosionIsAnnouncedWithItsUnscaledDamage) {
    KX_Damage_System::CreateExplosion(kCentre, {}, 3.0f, Components(4, 2, 0, 0, 0), 0, kAttacker, KX_WEAPON_NONE,
                                      kNoGuid);
    ASSERT_EQ(ExplosionsAnnounced().size(), 1u);
    const KX_Msg_ClientExplosion& announced = ExplosionsAnnounced()[0];
    EXPECT_EQ(announced.m_xCentre, kCentre);
    EXPECT_EQ(announced.m_fRadius, 3.0f);
    EXPECT_EQ(announced.m_fTotalDamage, 6.0f);
    EXPECT_EQ(announced.m_ucBurning, 1);
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

TEST_F(DamageTest, TheLevelShieldsButAnotherEntityDoesNot) {
    const uint32_t inTheOpen = 2010;
    const uint32_t behindTheWall = 2011;
    const uint32_t behindAnEntity = 2012;
    Victim(inTheOpen, 2.0f);
    // Off to the side, so that the body below is not in its way.
    Victim(behindTheWall, 12.0f, KX_DamageBlock(), -1.9f);
    Victim(behindAnEntity, 9.0f);
    // A body standing between the centre and the last victim.
    Sphere(0x8200, {7.0f, kRayY, kRayZ}, 0.5f);

    KX_Damage_System::CreateExplosion(kCentre, {}, 10.0f, Components(100, 0, 0, 0, 0), 0, kAttacker,
                                      KX_WEAPON_NONE, kNoGuid);
    // 100 x (1 - d^2 / 100) for d = 3 and d = 4.
    const std::vector<std::pair<uint32_t, float>> expected = {{inTheOpen, 91.0f}, {behindAnEntity, 84.0f}};
    EXPECT_EQ(Totals(), expected);
}

TEST_F(DamageTest, AWallBeyondTheObjectDoesNotShieldIt) {
    // The ray stops at the object's head: level geometry behind it within the radius is no cover.
    Victim(kVictim, 8.0f);
    KX_Damage_System::CreateExplosion(kCentre, {}, 10.0f, Components(100, 0, 0, 0, 0), 0, kAttacker,
                                      KX_WEAPON_NONE, kNoGuid);
    const std::vector<std::pair<uint32_t, float>> expected = {{kVictim, 91.0f}};
    EXPECT_EQ(Totals(), expected);
}

TEST_F(DamageTest, OwnExplosionHalvesAPlayerButNotAnNPC) {
    const uint32_t player = 2020;
    const uint32_t npc = 2021;
    Victim(player, 5.0f);
    Victim(npc, 6.0f);
    m_xWorld.m_xPlayers.insert(player);
    m_xWorld.m_xNPCs[npc] = {20, -1};
    const KX_DamageBlock damage = Components(40, 0, 0, 0, 0);
    // The player stands at the centre of his own explosion, the NPC at the centre of its own.
    KX_Damage_System::CreateExplosion({5.0f, kRayY, kRayZ}, {}, 4.0f, damage, 0, player, KX_WEAPON_NONE, kNoGuid);
    KX_Damage_System::CreateExplosion({6.0f, kRayY, kRayZ}, {}, 4.0f, damage, 0, npc, KX_WEAPON_NONE, kNoGuid);
    // Each explosion reaches the other victim too, 1 away: 40 x (1 - 1/16) = 37.5, not halved (it is not the
    // attacker's own).
    const std::vector<std::pair<uint32_t, float>> expected = {
        {player, 20.0f}, {npc, 37.5f}, {player, 37.5f}, {npc, 40.0f}};
    EXPECT_EQ(Totals(), expected);
}

TEST_F(DamageTest, DirectHitTakesTheWholeBlockOnceAndTheExcludedIsSpared) {
    const uint32_t direct = 2030;
    const uint32_t excluded = 2031;
    const uint32_t bystander = 2032;
    Victim(direct, 6.0f);
    Victim(excluded, 5.5f);
    Victim(bystander, 7.0f);
    KX_Damage_System::CreateExplosion(kCentre, {}, 4.0f, Components(16, 0, 0, 0, 0), direct, kAttacker,
                                      KX_WEAPON_NONE, excluded);
    const std::vector<std::pair<uint32_t, float>> expected = {{direct, 16.0f}, {bystander, 12.0f}};
    EXPECT_EQ(Totals(), expected);
    // The direct hit reports the centre as its position; radius hits carry none.
    EXPECT_EQ(DamageReceived()[0].m_xDamage.m_xPosition, kCentre);
    EXPECT_EQ(DamageReceived()[1].m_xDamage.m_xPosition, Tavik_Vector_3());
    // Both come from what exploded, while the attacker names who set it off.
    for (const Received& received : DamageReceived()) {
        EXPECT_EQ(received.m_uSource, excluded);
        EXPECT_EQ(received.m_xDamage.m_uAttackerGuid, kAttacker);
    }

    // An excluded or absent direct hit is not dealt directly.
    DamageReceived().clear();
    KX_Damage_System::CreateExplosion(kCentre, {}, 0.1f, Components(16, 0, 0, 0, 0), excluded, kAttacker,
                                      KX_WEAPON_NONE, excluded);
    KX_Damage_System::CreateExplosion(kCentre, {}, 0.1f, Components(16, 0, 0, 0, 0), kNoGuid, kAttacker,
                                      KX_WEAPON_NONE, kNoGuid);
    EXPECT_TRUE(DamageReceived().empty());
}

TEST_F(DamageTest, ACollisionBoxBringsAnObjectWithinReach) {
    // The head is 6 away, beyond the radius of 5, but the box around it reaches to 3 from the centre.
    Victim(kVictim, 5.0f);
    m_xWorld.m_axHittables.back().m_xHeadPosition = {5.0f, kRayY + 6.0f, kRayZ};
    m_xWorld.m_xBoxes[kVictim] = {{-1.0f, -3.0f, -1.0f}, {1.0f, 3.0f, 1.0f}};
    KX_Damage_System::CreateExplosion(kCentre, {}, 5.0f, Components(50, 0, 0, 0, 0), 0, kAttacker, KX_WEAPON_NONE,
                                      kNoGuid);
    // 50 x (1 - 9 / 25).
    const std::vector<std::pair<uint32_t, float>> expected = {{kVictim, 32.0f}};
    EXPECT_EQ(Totals(), expected);
}

}  // namespace KX_Damage_System_test_scope
}  // namespace

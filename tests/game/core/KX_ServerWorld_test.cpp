// The world the damage and rules see before the hittable objects, NPCs and start points are built: the
// live server players are the hittable objects and a player's decoy is known by its kind, so that
// friendly fire and explosions already reach real players.
#include "game/core/KX_ServerWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/actors/KX_ServerActor_DummyTolvo.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/core/KX_DamageBlock.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerActors.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"

namespace {
namespace KX_ServerWorld_test_scope {

class Collect final : public KX_ServerWorld::HittableVisitor {
public:
    void Visit(const KX_ServerWorld::Hittable& hittable) override { m_auGuids.push_back(hittable.m_uGuid); }
    std::vector<uint32_t> m_auGuids;
};

class DefaultServerWorld : public entity_test::EntityWorld {};

TEST_F(DefaultServerWorld, LiveServerPlayersAreTheHittablesAndDecoysAreKnown) {
    KX_ServerWorld& world = KX_ServerWorld::Get();
    KX_ServerActor_Player* const player = KX_PlayerActors::CreateServerPlayer(1000);
    ASSERT_NE(player, nullptr);
    KX_ServerActor_Player* const gone = KX_PlayerActors::CreateServerPlayer(1001);
    ASSERT_NE(gone, nullptr);
    gone->SetAsDestroyed();
    new KX_ServerActor_DummyTolvo(3000);

    EXPECT_TRUE(world.IsLivePlayer(1000));
    EXPECT_FALSE(world.IsLivePlayer(1001));
    EXPECT_FALSE(world.IsLivePlayer(999));
    EXPECT_TRUE(world.IsLivePlayerDecoy(3000));
    EXPECT_FALSE(world.IsLivePlayerDecoy(1000));

    KX_DamageBlock resistance(1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(world.GetResistance(1000, resistance));
    EXPECT_EQ(resistance.GetTotal(), 0.0f);
    EXPECT_TRUE(world.GetResistance(3000, resistance)) << "a double is an actor that can be hit";

    // The live player, his double, the double made here and the rifle's volume; nothing of the player
    // who is gone.
    Collect collected;
    world.WalkHittables(collected);
    const std::vector<uint32_t> expected = {player->GetDummyTolvoGUID(), player->GetDodezaVolumeGUID(), 1000, 3000};
    for (const uint32_t guid : expected) {
        EXPECT_NE(std::find(collected.m_auGuids.begin(), collected.m_auGuids.end(), guid), collected.m_auGuids.end())
            << guid;
    }
    EXPECT_EQ(std::find(collected.m_auGuids.begin(), collected.m_auGuids.end(), gone->GetDummyTolvoGUID()),
              collected.m_auGuids.end());
    EXPECT_EQ(collected.m_auGuids.size(), expected.size());

    // Health decides whether anyone is left standing.
    EXPECT_TRUE(world.AnyLivePlayerWithHealth());
    player->SetHealth(0.0f);
    EXPECT_FALSE(world.AnyLivePlayerWithHealth());
    // Only a live player is respawned (the respawn itself is the player's test's).
    EXPECT_FALSE(world.RespawnPlayer(1001, 999));
}

// A kill is worth the victim actor's own score value when it was given one; an actor without one
// (the default) is scored by its kind, as every other hittable object is.
TEST_F(DefaultServerWorld, AnActorIsWorthTheScoreValueItWasGiven) {
    KX_ServerWorld& world = KX_ServerWorld::Get();
    ASSERT_NE(KX_PlayerActors::CreateServerPlayer(1000), nullptr);
    auto* const npc = new KX_ServerActor_NPC(5000);
    npc->SetCharType(4);  // a Rivu infantryman: an enemy of the players

    float value = 0.0f;
    EXPECT_FALSE(world.GetScoreValue(5000, value)) << "no value of its own";
    EXPECT_FLOAT_EQ(KX_GameStats::GetVictimScoreValue(5000), -1.0f);
    npc->SetScoreValue(12.5f);
    ASSERT_TRUE(world.GetScoreValue(5000, value));
    EXPECT_FLOAT_EQ(value, 12.5f);

    // The killer's points through the statistics, as the dying NPC reports its kill.
    const bool wasLogging = KX_GameStats::IsLogging();
    KX_GameStats::StartLogging();
    KX_MP_Scoring::Shutdown();
    KX_PlayerInfo* const killer = KX_MP_Scoring::Server_AddPlayer(1000, u"Tolvo", nullptr);
    ASSERT_NE(killer, nullptr);
    ASSERT_EQ(KX_GameRules::GetEntityRelationship(1000, 5000), KX_GameRules::RELATIONSHIP_ENEMY);
    KX_GameStats::RegisterKill(1000, 5000, false);
    EXPECT_EQ(killer->m_uPoints, 13u) << "12.5 rounds half up";
    KX_GameStats::RegisterKillMove(1000, 5000);
    EXPECT_EQ(killer->m_uPoints, 13u + 52u) << "a kill move is worth four times the rounded value";

    npc->SetAsDestroyed();
    EXPECT_FALSE(world.GetScoreValue(5000, value)) << "only a live actor answers";
    KX_MP_Scoring::Shutdown();
    if (!wasLogging) {
        KX_GameStats::StopLogging();
    }
}

}  // namespace KX_ServerWorld_test_scope
}  // namespace

// The world the damage and rules see before the hittable objects, NPCs and start points are built: the
// live server players are the hittable objects and a player's decoy is known by its kind, so that
// friendly fire and explosions already reach real players.
#include "game/core/KX_ServerWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/actors/KX_ServerActor_DummyTolvo.h"
#include "game/core/KX_DamageBlock.h"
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

}  // namespace KX_ServerWorld_test_scope
}  // namespace

// The server half of a player's rifle in a world with an explosive crate loaded from its level record:
// each reported round wears the crate down through the damage system, the round that destroys it sets
// off its blast once, and rounds into a crate already destroyed or into the level hurt nothing more.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Msg_WeaponHit.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_WeaponID.h"
#include "tests/game/entities/StaticObjectTestSupport.h"

namespace {
namespace KX_Weapon_HitRoad_test_scope {

using game_object_test::kPlayer;

constexpr uint32_t kCrate = 200400;
constexpr uint32_t kNeighbour = 200401;
constexpr float kCrateHealth = 40.0f;
constexpr float kRifleDamage = 8.0f;

class HitRoad : public static_object_test::StaticObjectWorld {
protected:
    void SetUp() override {
        StaticObjectWorld::SetUp();
        m_pxPlayer = KX_ServerActor_Player::Create(kPlayer, {}, Tavik_Matrix_3x3(), false);
        ASSERT_NE(m_pxPlayer, nullptr);
        m_pxWeapon.reset(KX_Weapon::CreateServerWeapon(kPlayer, KX_WEAPON_DODEZA));
        ASSERT_NE(m_pxWeapon, nullptr);
        ASSERT_TRUE(m_pxWeapon->IsServer());
    }
    void TearDown() override {
        m_pxWeapon.reset();
        delete m_pxPlayer;
        StaticObjectWorld::TearDown();
    }

    // The player's client reports one round that struck the entity (0: the level) at the point.
    void Round(uint32_t entity, const Tavik_Vector_3& point) {
        KX_Msg_WeaponHit hit;
        hit.m_xHitPoint = point;
        hit.m_ucWeapon = KX_WEAPON_DODEZA;
        if (entity != 0) {
            hit.m_usFlags |= KX_Msg_WeaponHit::FLAG_ENTITY;
            hit.m_uEntityGUID = entity;
        }
        std::vector<uint8_t> bytes(hit.GetDataSize(), 0);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(hit.Write(writer));
        Tavik_Message message;
        message.m_usID = KX_Msg_WeaponHit::kMessageID;
        message.m_uSource = kPlayer;
        message.m_uDestination = kPlayer;
        message.m_uSize = static_cast<uint32_t>(bytes.size());
        message.m_pData = bytes.data();
        EXPECT_TRUE(m_pxWeapon->HandleMessage(&message));
    }

    KX_ServerActor_Player* m_pxPlayer = nullptr;
    std::unique_ptr<KX_Weapon> m_pxWeapon;
};

TEST_F(HitRoad, RoundsWearAnExplosiveCrateDownAndItExplodesOnce) {
    tools::StaticObjectRecord record;
    record.physical.health = kCrateHealth;
    record.statics.destructibility = tools::DestructibilityPart{.radius = 3.0f, .damage = 40.0f};
    KX_ServerEntity_StaticObject* const crate = LoadProp(kCrate, record);
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(crate->GetDestructibilityData(), nullptr);
    game_object_test::ServerProp* const neighbour = MakeProp(kNeighbour, {1.0f, 0.0f, 0.0f});
    const Tavik_Vector_3 face(0.0f, -0.5f, -0.5f);

    Round(0, Tavik_Vector_3(0.0f, -0.5f, -3.0f));
    EXPECT_FLOAT_EQ(crate->GetHealth(), kCrateHealth) << "a round into the level hurts nothing";
    for (int round = 1; round <= 4; ++round) {
        Round(kCrate, face);
        EXPECT_FLOAT_EQ(crate->GetHealth(), kCrateHealth - kRifleDamage * static_cast<float>(round)) << round;
    }
    EXPECT_FLOAT_EQ(neighbour->GetHealth(), 100.0f) << "no blast while the crate stands";

    Round(kCrate, face);
    EXPECT_LE(crate->GetHealth(), 0.0f);
    const float afterBlast = neighbour->GetHealth();
    EXPECT_LT(afterBlast, 100.0f) << "the fifth round destroys the crate and it explodes";

    Round(kCrate, face);
    EXPECT_FLOAT_EQ(neighbour->GetHealth(), afterBlast) << "a destroyed crate explodes only once";
}

}  // namespace KX_Weapon_HitRoad_test_scope
}  // namespace

// Where an NPC's weapon is, read from the body its client half shows: the rifle's muzzle on the model in
// his hand, a sniper's eyes, the left hand a grenade leaves from, and the muzzle's own axis for a shot
// fired as the animation points. The NPC is read from its level record, its client half made by the
// game's factory from the server's own messages and drawn each frame, as in play.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_ClientActor_RivuInfantryman.h"
#include "game/actors/KX_ClientActor_RivuSniper.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_UpdateScheduler.h"
#include "game/ai/KX_AI_Weapon_Manager.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_WeaponID.h"
#include "tests/game/actors/HashNamedModelSupport.h"
#include "tests/game/ai/goals/InfantrySupport.h"
#include "tests/game/entities/GameFactoryTestSupport.h"
#include "tools/lib/AIBlockWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/NPCRecordWriter.h"

namespace {
namespace KX_AI_Weapon_Manager_Markers_test_scope {

constexpr uint32_t kNPC = 6601;
constexpr uint32_t kPlayer = 1000;
constexpr const char* kBodySkin = "npc_marked_body";
constexpr const char* kBareBodySkin = "npc_bare_body";
const uint32_t kEyes = Tavik_GetHashID("eyes");
const uint32_t kLeftHand = Tavik_GetHashID("hand_left");
const uint32_t kRightHand = Tavik_GetHashID("hand_right");
const Tavik_Vector_3 kEyesAt(0.05f, -1.7f, 0.15f);
const Tavik_Vector_3 kLeftHandAt(-0.3f, -1.2f, 0.25f);
const Tavik_Vector_3 kRightHandAt(0.3f, -1.1f, 0.35f);
// On the rifle's own model, from its root.
const Tavik_Vector_3 kMuzzleAt(0.0f, -0.05f, 0.8f);
// The muzzle leans on the rifle: its forward axis is none of the body's.
const Tavik_Matrix_3x3 kMuzzleLean = KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(0.3f, -0.5f, 0.2f));
const Tavik_Vector_3 kStandsAt(3.0f, -0.5f, 7.0f);
constexpr float kYaw = 1.2f;

void ExpectNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class WeaponFromTheBody : public infantry_test::InfantryWorld {
protected:
    void SetUp() override {
        InfantryWorld::SetUp();
        game_object_test::UseTheGamesFactories();
        Tavik_Animation_System::Initialise();
        actor_world::ClipByName("standard_rest_anim");
        ASSERT_NE(actor_world::SkinByName(kBodySkin, {{kEyes, kEyesAt}, {kLeftHand, kLeftHandAt}, {kRightHand, kRightHandAt}}),
                  nullptr);
        ASSERT_NE(actor_world::SkinByName(kBareBodySkin), nullptr);
        m_pxPlayer = KX_ServerActor_Player::Create(kPlayer, Tavik_Vector_3(3.0f, -0.5f, 30.0f), Tavik_Matrix_3x3(), false);
        ASSERT_NE(m_pxPlayer, nullptr);
        m_pxPlayer->SetHealth(100.0f);
    }
    void TearDown() override {
        // The client halves' models go before the skins they are made of.
        Tavik_Entity_System::DestroyAllEntities();
        Tavik_Animation_System::Reset();
        InfantryWorld::TearDown();
    }

    // The model the weapon hangs in the hand, with its muzzle marker leaning on it.
    static void GiveTheWeaponAModel(uint32_t weapon) {
        const std::unique_ptr<KX_Weapon> probe(KX_Weapon::CreateClientWeapon(weapon, kNPC + 1));
        ASSERT_NE(probe, nullptr);
        ASSERT_NE(probe->GetSkinHash(), 0u);
        Tavik_Hierarchy_Skin* const model =
            actor_world::SkinByHash(probe->GetSkinHash(), {{KX_AI_Weapon_Manager::kMuzzleMarker, kMuzzleAt}});
        ASSERT_NE(model, nullptr);
        model->m_pxMarkers[0].m_xOri = kMuzzleLean;
    }

    // The NPC as the level holds him: his record, with his weapon and an AI in the world's team that the
    // level keeps paused (he stands where he was put). Then play, until his client half stands in view.
    KX_ServerActor_NPC* Level(int32_t charType, uint32_t weapon, const char* skin) {
        tools::NPCRecord record;
        record.actor.charType = static_cast<uint32_t>(charType);
        record.actor.skin = Tavik_GetHashID(skin);
        record.actor.engine.position = {kStandsAt.x, kStandsAt.y, kStandsAt.z};
        record.actor.engine.rotation = {0.0f, std::sin(0.5f * kYaw), 0.0f, std::cos(0.5f * kYaw)};
        record.weaponType = weapon;
        record.weaponRecord = tools::NPCRecordWriter::WeaponRecord(0xFFFFFFFFu);
        record.aiBlock = tools::AIBlockWriter::Block({.teamGuid = ai_test::kTeamGuid, .paused = true});
        const std::vector<uint8_t> bytes = tools::EntityFileWriter::EntityBytes(
            {.guid = kNPC, .type = 0x8001, .data = tools::NPCRecordWriter::Record(record)});
        EXPECT_TRUE(Tavik_Chunk_Entity::Process(bytes.data(), static_cast<uint32_t>(bytes.size())));
        KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(kNPC);
        EXPECT_NE(npc, nullptr);
        if (npc == nullptr) {
            return nullptr;
        }
        KX_AI_System::PrePlayInitialise();
        Frames(120);
        return npc;
    }

    // Frames as the game runs them: the entities between the AI scheduler's frame start and end, the
    // network's end of frame (the server halves' updates reach their client halves), then the picture.
    static void Frames(int count) {
        for (int frame = 0; frame < count; ++frame) {
            ++Tavik_Timers::s_uFrameNumber;
            Tavik_Timers::s_fLocalScaledTime += Tavik_Timers::s_fGameTime;
            Tavik_Timers::s_fServerAbsoluteTime += Tavik_Timers::s_fGameTime;
            KX_AI_UpdateScheduler::BeginFrame();
            Tavik_Entity_System::Update();
            KX_AI_UpdateScheduler::EndFrame();
            Tavik_Timers::s_fFrameTime = Tavik_Timers::s_fGameTime;
            Tavik_Network::EndOfFrameUpdate();
            for (Tavik_Hashed_List_It<KX_ClientEntity_Actor> it(KX_ClientEntity_Actor::s_xList, false); !it.Done();
                 it.Next(false)) {
                it.GetCurrent()->Render();
            }
        }
    }

    static KX_ClientEntity_Actor* Twin() { return KX_ClientEntity_Actor::s_xList.FindObject(kNPC); }
    // A marker of the body in the world: the twin's place, and its body's turn applied to the marker.
    static Tavik_Vector_3 OnTheBody(const Tavik_Vector_3& marker) {
        const KX_ClientEntity_Actor* const twin = Twin();
        return twin->GetCurrentPosition() + twin->GetBodyOrientation() * marker;
    }
    // The muzzle of the model hanging at the right hand (the hand's marker stands unturned on its bone).
    static Tavik_Vector_3 AtTheMuzzle() { return OnTheBody(kRightHandAt + kMuzzleAt); }

    KX_ServerActor_Player* m_pxPlayer = nullptr;
};

enum class From {
    kRifleMuzzle,  // the muzzle marker of the model in his hand
    kEyes,         // a sniper aims through his scope, from the eye
    kFallback,     // no marker: 1.5 m above where his movement stands
};

struct PositionRow {
    const char* name;
    int32_t charType;
    uint32_t weapon;
    const char* skin;
    bool weaponModel;
    From from;
};

void PrintTo(const PositionRow& row, std::ostream* out) { *out << row.name; }

class WeaponPosition : public WeaponFromTheBody, public ::testing::WithParamInterface<PositionRow> {};

// A burst at the player: the weapon manager's update puts the NPC's server weapon at the marker, and
// points it from there at the player.
TEST_P(WeaponPosition, ABurstLeavesFromTheMarkerTheBodyCarries) {
    const PositionRow& row = GetParam();
    if (row.weaponModel) {
        GiveTheWeaponAModel(row.weapon);
    }
    KX_ServerActor_NPC* const npc = Level(row.charType, row.weapon, row.skin);
    ASSERT_NE(npc, nullptr);
    KX_ClientEntity_Actor* const twin = Twin();
    ASSERT_NE(twin, nullptr) << "made by the game's factory from the server's messages";
    ASSERT_NE(twin->GetPosableAnimation(), nullptr);
    ASSERT_NE(twin->GetWeapon(), nullptr);
    ASSERT_EQ(twin->GetWeapon()->GetType(), row.weapon);
    ExpectNear(twin->GetCurrentPosition(), kStandsAt, "the twin stands where the server half does");
    ASSERT_LT(twin->GetBodyOrientation().GetColumn(2).z, 0.9f) << "turned, so that an unturned marker shows";

    KX_AI_Weapon_Manager& manager = npc->GetAISystem()->GetWeaponManager();
    manager.ShootBurst(kPlayer, nullptr);
    ASSERT_EQ(manager.GetStatus(), KX_AI_Weapon_Manager::STATUS_RUNNING);
    manager.Update();
    Tavik_Vector_3 expected = npc->GetAISystem()->GetMovementSystem().GetPosition();
    switch (row.from) {
        case From::kRifleMuzzle: expected = AtTheMuzzle(); break;
        case From::kEyes: expected = OnTheBody(kEyesAt); break;
        case From::kFallback: expected.y -= 1.5f; break;
    }
    ExpectNear(manager.GetWeaponPosition(), expected, "weapon position");
    const KX_Weapon* const weapon = npc->GetWeapon();
    ASSERT_NE(weapon, nullptr);
    ExpectNear(weapon->GetPosition(), expected, "the server weapon fires from there");
    // Aimed from there at the player: across the ground, straight from the marker to him.
    const Tavik_Vector_3 aim = manager.GetAimDirection();
    EXPECT_NEAR(aim.x, m_pxPlayer->GetPosition().x - expected.x, 1e-4f);
    EXPECT_NEAR(aim.z, m_pxPlayer->GetPosition().z - expected.z, 1e-4f);
    Tavik_Vector_3 along = aim;
    along.Normalise();
    ExpectNear(weapon->GetOrientation().GetColumn(2), along, "the server weapon points along the aim");
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, WeaponPosition,
    ::testing::Values(PositionRow{"RiflemanFromHisRiflesMuzzle", 4, KX_WEAPON_RIVU_RIFLE, kBodySkin, true, From::kRifleMuzzle},
                      PositionRow{"SniperFromHisEyes", 13, KX_WEAPON_SNIPER_RIFLE, kBodySkin, true, From::kEyes},
                      PositionRow{"RiflemanWithAnUnmarkedRifle", 4, KX_WEAPON_RIVU_RIFLE, kBareBodySkin, false,
                                  From::kFallback},
                      PositionRow{"SniperWithoutEyes", 13, KX_WEAPON_SNIPER_RIFLE, kBareBodySkin, true, From::kFallback}),
    [](const ::testing::TestParamInfo<PositionRow>& info) { return std::string(info.param.name); });

// A panic burst fires where the animation points: from the muzzle, along the muzzle's own forward axis
// as the body carries it.
TEST_F(WeaponFromTheBody, APanicBurstFiresAlongTheMuzzlesAxis) {
    GiveTheWeaponAModel(KX_WEAPON_RIVU_RIFLE);
    KX_ServerActor_NPC* const npc = Level(4, KX_WEAPON_RIVU_RIFLE, kBodySkin);
    ASSERT_NE(npc, nullptr);
    ASSERT_NE(Twin(), nullptr);
    KX_AI_Weapon_Manager& manager = npc->GetAISystem()->GetWeaponManager();
    manager.PanicShootBurst();
    ASSERT_EQ(manager.GetCommand(), KX_AI_Weapon_Manager::COMMAND_PANIC_BURST);
    manager.Update();
    const Tavik_Vector_3 axis = (Twin()->GetBodyOrientation() * kMuzzleLean).GetColumn(2);
    ASSERT_LT(axis.Dot(Twin()->GetBodyOrientation().GetColumn(2)), 0.99f) << "the muzzle's axis is not the body's";
    ExpectNear(manager.GetWeaponPosition(), AtTheMuzzle(), "weapon position");
    ExpectNear(manager.GetAimDirection(), axis, "aim");
    ExpectNear(npc->GetWeapon()->GetOrientation().GetColumn(2), axis, "the server weapon's aim");
}

// The grenade leaves the left hand a second into the throw.
TEST_F(WeaponFromTheBody, AGrenadeLeavesTheLeftHand) {
    KX_ServerActor_NPC* const npc = Level(4, KX_WEAPON_RIVU_RIFLE, kBodySkin);
    ASSERT_NE(npc, nullptr);
    ASSERT_NE(Twin(), nullptr);
    KX_AI_Weapon_Manager& manager = npc->GetAISystem()->GetWeaponManager();
    manager.ThrowGrenade(m_pxPlayer->GetPosition());
    const float step = Tavik_Timers::s_fGameTime;
    Tavik_Timers::s_fGameTime = 0.25f;
    for (int update = 0; update < 5; ++update) {
        manager.Update();
    }
    Tavik_Timers::s_fGameTime = step;
    ASSERT_NE(manager.GetFlags() & KX_AI_Weapon_Manager::FLAG_GRENADE_RELEASED, 0u);
    const KX_ServerEntity_Projectile* grenade = nullptr;
    for (Tavik_Hashed_List_It<KX_ServerEntity_Projectile> it(KX_ServerEntity_Projectile::GetList(), false); !it.Done();
         it.Next(false)) {
        grenade = it.GetCurrent();
    }
    ASSERT_NE(grenade, nullptr);
    ExpectNear(grenade->GetPosition(), OnTheBody(kLeftHandAt), "launch point");
}

}  // namespace KX_AI_Weapon_Manager_Markers_test_scope
}  // namespace

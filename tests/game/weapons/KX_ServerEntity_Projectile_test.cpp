// The server projectiles: the factory, velocity measurement and rest, the grenade's fuse, ground rule
// and detonation, the blast of each hand grenade, the scrambler's two phases, the sticky grenade's limit
// per thrower, and the save blocks.
#include "game/weapons/KX_ServerEntity_Projectile.h"

#include <gtest/gtest.h>

#include "engine/physics/Tavik_Collision_Object.h"

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/ai/Tavik_AI_Sound_System.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/core/KX_Msg_ClientExplosion.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/actors/KX_ServerActor_DummyTolvo.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"
#include "game/weapons/KX_ServerEntity_FragGrenade.h"
#include "game/weapons/KX_ServerEntity_Grenade.h"
#include "game/weapons/KX_ServerEntity_IncendiaryGrenade.h"
#include "game/weapons/KX_ServerEntity_MicroMine.h"
#include "game/weapons/KX_ServerEntity_ScramblerGrenade.h"
#include "game/weapons/KX_ServerEntity_StickyGrenade.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/player/PlayerTargetSupport.h"
#include "tests/game/actors/ClientActorTestSupport.h"
#include "tools/lib/HashNameFinder.h"
#include "game/weapons/KX_ClientEntity_StickyGrenade.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"

namespace {
namespace KX_ServerEntity_Projectile_test_scope {

constexpr uint32_t kPlayer = 4100;
// The guid used for a firer that is nobody. The sticky grenade reports the same 999 when it is
// stuck to nothing or has no target.
constexpr uint32_t kNobody = 999;

// A copy of one message, payload included, since the message itself may be gone by the time a test
// looks at it.
struct Sent {
    uint16_t id;
    uint16_t classification;
    uint32_t destination;
    uint32_t source;
    std::vector<uint8_t> data;
};

// One list shared by all tests of the program, so SetUp empties it. Tests that care only about
// later messages clear it again midway.
std::vector<Sent>& SentMessages() {
    static std::vector<Sent> sent;
    return sent;
}

// Serves as the client handler and as both entity deliveries. It only records, so a message sent
// through the network never reaches its entity here; tests that want an entity to react call its
// HandleMessage themselves. Returning true reports the message as handled.
bool Record(Tavik_Message* message) {
    Sent sent{message->m_usID, message->m_usClassification, message->m_uDestination, message->m_uSource, {}};
    if (message->m_pData != nullptr) {
        sent.data.assign(message->m_pData, message->m_pData + message->m_uSize);
    }
    SentMessages().push_back(sent);
    return true;
}

int CountSent(uint16_t id) {
    int count = 0;
    for (const Sent& sent : SentMessages()) {
        count += sent.id == id ? 1 : 0;
    }
    return count;
}

// A server world with projectiles but no real delivery: whatever is sent ends up in SentMessages.
// Frame time, profile and delivery are global, so TearDown puts them back for the next test.
class ProjectileWorld : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        // Explosions are announced to every client through the client handler.
        Tavik_Network::Shutdown();
        // The network is started again with Record as a handler, which is why it is shut down just
        // before. The entity delivery is set after this call so that it applies to the newly
        // started network.
        Tavik_Network::Initialise(false, true, actor_world::IgnoreMessage, &Record, 1, 1, 1, nullptr);
        Tavik_Dynamics_System::Initialise();
        Tavik_Network_EntityDelivery delivery;
        // Server and client entities share one recorder, so a test tells messages apart by id and
        // destination and not by the side they went to.
        delivery.m_pfnDeliverToServerEntity = &Record;
        delivery.m_pfnDeliverToClientEntity = &Record;
        Tavik_Network::SetEntityDelivery(delivery);
        // Cleared after the world is up, so that nothing sent while starting it is counted by a
        // test.
        SentMessages().clear();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        // An eighth of a second is exact in binary, so a move of one unit measures as exactly 8
        // units a second and can be compared with EXPECT_EQ.
        Tavik_Timers::s_fGameTime = 0.125f;
        KX_Settings::SetPlayerProfile(nullptr, 0);
    }
    void TearDown() override {
        KX_Settings::SetPlayerProfile(nullptr, 0);
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        Tavik_Network::SetEntityDelivery(Tavik_Network_EntityDelivery{});
        actor_world::StopEntityWorld();
        Tavik_Dynamics_System::Shutdown();
    }

    // The caller deletes the player, and does so before TearDown takes the world down.
    KX_ServerActor_Player* MakePlayer() {
        return KX_ServerActor_Player::Create(kPlayer, {}, Tavik_Matrix_3x3(), false);
    }

    // Launches from a fixed place that the factory test looks for in the update message. The true
    // asks for the firer's velocity to be added, which changes nothing when the firer is nobody.
    static KX_ServerEntity_Projectile* Launch(uint16_t type, uint32_t firer,
                                              const Tavik_Vector_3& velocity = {0.0f, -2.0f, 4.0f}) {
        return KX_ServerEntity_Projectile::CreateAndLaunch(type, {1.0f, 2.0f, 3.0f}, velocity, firer, true, {});
    }

    float m_fSavedStep = 0.0f;
};

// ---- Factory ----

struct MadeKind {
    const char* name;
    uint16_t type;
    // False for types the factory has to refuse.
    bool made;
};

// GoogleTest finds this by argument lookup and prints the row's name in a failure instead of its
// raw bytes.
void PrintTo(const MadeKind& row, std::ostream* out) { *out << row.name; }

class Factory : public ProjectileWorld, public ::testing::WithParamInterface<MadeKind> {};

TEST_P(Factory, MakesTheClassOfTheTypeOrNothingAndAnnouncesItOnce) {
    const MadeKind& row = GetParam();
    const int before = KX_ServerEntity_Projectile::s_xList.GetEntryCount();
    KX_ServerEntity_Projectile* const projectile = Launch(row.type, kNobody);
    // A refused type must leave no trace: no entry in the projectile list and no message to the
    // clients about something that does not exist.
    if (!row.made) {
        EXPECT_EQ(projectile, nullptr);
        EXPECT_EQ(KX_ServerEntity_Projectile::s_xList.GetEntryCount(), before);
        EXPECT_EQ(CountSent(KX_Msg_Projectile_ClientUpdate::kMessageID), 0);
        return;
    }
    ASSERT_NE(projectile, nullptr);
    EXPECT_EQ(projectile->GetClassification(), row.type);
    EXPECT_EQ(KX_ServerEntity_Projectile::s_xList.GetEntryCount(), before + 1);
    ASSERT_EQ(CountSent(KX_Msg_Projectile_ClientUpdate::kMessageID), 1);
    // Exactly one update was sent and it was the last message, so the list's back is that update.
    // Its size is checked before it is read, so the reader has the whole payload in front of it.
    const Sent& update = SentMessages().back();
    EXPECT_EQ(update.classification, row.type);
    ASSERT_EQ(update.data.size(), KX_Msg_Projectile_ClientUpdate::kDataSize);
    KX_Msg_Projectile_ClientUpdate payload;
    Tavik_DataReader reader(update.data.data(), static_cast<uint32_t>(update.data.size()));
    ASSERT_TRUE(payload.Read(reader));
    EXPECT_EQ(payload.m_usEntityType, row.type);
    EXPECT_EQ(payload.m_ucFiredByPlayer, 0);
    EXPECT_EQ(payload.m_xPhysical.m_xPosition, Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    // The values are only written and read back, with no arithmetic on them, so exact comparison
    // is right.
    EXPECT_EQ(payload.m_xVelocity, Tavik_Vector_3(0.0f, -2.0f, 4.0f));
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores. Two unknown types, one of them zero, check the refusal.
INSTANTIATE_TEST_SUITE_P(Table, Factory,
                         ::testing::Values(MadeKind{"Frag", 0x8002, true}, MadeKind{"Scrambler", 0x801E, true},
                                           MadeKind{"Incendiary", 0x802E, true}, MadeKind{"Sticky", 0x802F, true}, MadeKind{"MicroMine", 0x8014, true},
                                           MadeKind{"ZovadazBolt", 0x8027, true}, MadeKind{"NoSuchType", 0x8003, false},
                                           MadeKind{"Zero", 0, false}),
                         [](const ::testing::TestParamInfo<MadeKind>& info) { return std::string(info.param.name); });

// A dynamic_cast of null is null too, so each line fails both when the launch fails and when it
// makes the wrong class.
TEST_F(ProjectileWorld, TheKindsHaveTheirClasses) {
    EXPECT_NE(dynamic_cast<KX_ServerEntity_FragGrenade*>(Launch(0x8002, kNobody)), nullptr);
    EXPECT_NE(dynamic_cast<KX_ServerEntity_IncendiaryGrenade*>(Launch(0x802E, kNobody)), nullptr);
    EXPECT_NE(dynamic_cast<KX_ServerEntity_ScramblerGrenade*>(Launch(0x801E, kNobody)), nullptr);
    EXPECT_NE(dynamic_cast<KX_ServerEntity_StickyGrenade*>(Launch(0x802F, kNobody)), nullptr);
}

TEST_F(ProjectileWorld, APlayersGrenadeIsMarkedAsHisAndTakesHisVelocityOnlyWhenAsked) {
    KX_ServerActor_Player* const player = MakePlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->GetDynamicObject(), nullptr);
    player->SetLinImpulse({3.0f, 0.0f, 0.0f});
    // Read back from the player instead of being written down as 3 along x, so the test depends
    // only on the grenade adding what the player reports.
    const Tavik_Vector_3 playerVelocity = player->GetVelocity();

    KX_ServerEntity_Projectile* const added = Launch(0x8002, kPlayer);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetVelocity(), Tavik_Vector_3(0.0f, -2.0f, 4.0f) + playerVelocity);
    EXPECT_EQ(added->GetDynamicObject()->GetHandleToIgnore(), player->GetDynamicObject()->GetRawHandle())
        << "the grenade passes through its thrower";
    KX_Msg_Projectile_ClientUpdate payload;
    // The grenade's update must be the last message sent at this point; anything the launch sent
    // after it would be read here in its place.
    Tavik_DataReader reader(SentMessages().back().data.data(), KX_Msg_Projectile_ClientUpdate::kDataSize);
    ASSERT_TRUE(payload.Read(reader));
    EXPECT_EQ(payload.m_ucFiredByPlayer, 1);

    // The same throw with the flag off: the firer is still the player, yet the velocity stays
    // exactly the one given.
    KX_ServerEntity_Projectile* const plain =
        KX_ServerEntity_Projectile::CreateAndLaunch(0x8002, {}, {0.0f, -2.0f, 4.0f}, kPlayer, false, {});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetVelocity(), Tavik_Vector_3(0.0f, -2.0f, 4.0f));
    delete player;
}

// ---- Velocity and rest ----

struct RestCase {
    const char* name;
    float impulse;
    bool spinning;
    bool frozen;
};

void PrintTo(const RestCase& row, std::ostream* out) { *out << row.name; }

class Rest : public ProjectileWorld, public ::testing::WithParamInterface<RestCase> {};

// The spin decides whether the rest rule applies at all. A projectile with no spin stays unfrozen
// even at zero speed, while a spinning one freezes once its speed drops below 0.001 and loses its
// spin with that.
TEST_P(Rest, ASpinningProjectileBelowAThousandthIsFrozen) {
    const RestCase& row = GetParam();
    KX_ServerEntity_Projectile projectile(kNobody, 0x8099);
    ASSERT_NE(projectile.GetDynamicObject(), nullptr);
    projectile.SetSpinVelocity(row.spinning ? Tavik_Vector_3(1.0f, 0.0f, 0.0f) : Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    projectile.SetLinImpulse({row.impulse, 0.0f, 0.0f});
    // One Update has to be enough, since the impulse is set by hand and no physics step runs in
    // between to change it.
    projectile.Update();
    EXPECT_EQ(projectile.GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE), row.frozen);
    if (row.frozen) {
        EXPECT_EQ(projectile.GetSpinVelocity(), Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    }
}

// The first two rows lie on either side of 0.001 with the same spin, so only the speed tells them
// apart. The third has the lowest speed possible and still must not freeze.
INSTANTIATE_TEST_SUITE_P(Table, Rest,
                         ::testing::Values(RestCase{"JustBelow", 0.00099f, true, true},
                                           RestCase{"JustAbove", 0.0011f, true, false},
                                           RestCase{"NeverWithoutSpin", 0.0f, false, false}),
                         [](const ::testing::TestParamInfo<RestCase>& info) { return std::string(info.param.name); });

TEST_F(ProjectileWorld, VelocityIsMeasuredFromMovementAndAPausedFrameKeepsIt) {
    KX_ServerEntity_Projectile projectile(kNobody, 0x8099);
    projectile.SetPosition({0.0f, 0.0f, 0.0f});
    // The first Update only sets the last position to the origin. The second then measures 1 unit
    // over 0.125 seconds, which is 8.
    projectile.Update();
    projectile.SetPosition({1.0f, 0.0f, 0.0f});
    projectile.Update();
    EXPECT_EQ(projectile.GetVelocity(), Tavik_Vector_3(8.0f, 0.0f, 0.0f));
    // A frame time of zero would make the velocity 4 divided by 0. The old velocity is kept, but
    // the last position still moves on to 5; otherwise the first frame after the pause would count
    // those 4 units as 32 units a second of extra speed.
    Tavik_Timers::s_fGameTime = 0.0f;
    projectile.SetPosition({5.0f, 0.0f, 0.0f});
    projectile.Update();
    EXPECT_EQ(projectile.GetVelocity(), Tavik_Vector_3(8.0f, 0.0f, 0.0f));
    EXPECT_EQ(projectile.GetLastPosition(), Tavik_Vector_3(5.0f, 0.0f, 0.0f));
}

TEST_F(ProjectileWorld, RespawnMessageEndsTheProjectileWithoutABlast) {
    KX_ServerEntity_Projectile* const grenade = Launch(0x8002, kNobody);
    ASSERT_NE(grenade, nullptr);
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_ServerEntity_Projectile::kMessageRespawn, 0, 0, nullptr);
    ASSERT_NE(message, nullptr);
    // Handed to the grenade directly, since the network of this fixture only records. The message
    // stays the test's own and is destroyed by it.
    EXPECT_TRUE(grenade->HandleMessage(message));
    Tavik_Network::DestroyMessage(message);
    EXPECT_TRUE(grenade->IsDestroyed());
    EXPECT_EQ(CountSent(KX_Msg_ClientExplosion::kMessageID), 0);
}

// ---- Grenade base ----

TEST_F(ProjectileWorld, FuseIsTwoSecondsForALivePlayerAndThreeForAnyoneElse) {
    KX_ServerActor_Player* const player = MakePlayer();
    ASSERT_NE(player, nullptr);
    // The fuse is chosen by looking up the firer's guid: 4100 is a living player, 999 is nobody,
    // and 4321 is a guid that belongs to no player and so gets the 3 seconds of everyone else.
    EXPECT_FLOAT_EQ(Launch(0x8002, kPlayer)->GetTimer(), 2.0f);
    EXPECT_FLOAT_EQ(Launch(0x8002, kNobody)->GetTimer(), 3.0f);
    EXPECT_FLOAT_EQ(Launch(0x8002, 4321)->GetTimer(), 3.0f) << "a firer that is no live player";
    delete player;
}

TEST_F(ProjectileWorld, TheFloorStopsTheTumbleAndAWallDoesNot) {
    KX_ServerEntity_Projectile* const floor = Launch(0x8002, kNobody);
    KX_ServerEntity_Projectile* const wall = Launch(0x8002, kNobody);
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(wall, nullptr);
    floor->SetSpinVelocity({1.0f, 1.0f, 1.0f});
    wall->SetSpinVelocity({1.0f, 1.0f, 1.0f});
    // The contact flags are set by hand in place of a physics step. Both grenades start with the
    // same spin, so any difference after Update comes from the flag alone.
    floor->GetDynamicObject()->AddFlags(Tavik_Dynamic_Object::FLAG_FLOOR_CONTACT);
    wall->GetDynamicObject()->AddFlags(Tavik_Dynamic_Object::FLAG_HIT_WALL);
    floor->Update();
    wall->Update();
    EXPECT_EQ(floor->GetSpinVelocity(), Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    // Once on the floor the grenade also stops colliding with other objects.
    EXPECT_TRUE(floor->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS));
    // A wall must leave the grenade tumbling, as it is still in the air.
    EXPECT_NE(wall->GetSpinVelocity(), Tavik_Vector_3(0.0f, 0.0f, 0.0f));
}

TEST_F(ProjectileWorld, FuseAndABulletInOneFrameDetonateOnce) {
    KX_ServerEntity_Projectile* const grenade = Launch(0x8002, kNobody);
    ASSERT_NE(grenade, nullptr);
    KX_Msg_Damage bullet;
    bullet.m_fTotalDamage = 5.0f;
    // The shot detonates the grenade and the fuse then runs out on one that is already destroyed.
    // The second call must do nothing, or clients would see two explosions and the damage would be
    // dealt twice.
    grenade->MakeDeadByMessage(&bullet);
    grenade->TimerReachedZero();
    EXPECT_TRUE(grenade->IsDestroyed());
    EXPECT_EQ(CountSent(KX_Msg_ClientExplosion::kMessageID), 1);
}

TEST_F(ProjectileWorld, OnlyAPlayersGrenadeIsHeardByNPCs) {
    KX_ServerActor_Player* const player = MakePlayer();
    ASSERT_NE(player, nullptr);
    Tavik_AI_Sound_System::Initialise();
    // The nobody's grenade goes first, while the sound list is still empty. After the player's
    // grenade the list would have an entry and a null check could prove nothing.
    Launch(0x8002, kNobody)->TimerReachedZero();
    EXPECT_EQ(Tavik_AI_Sound_System::m_pxFirstSound, nullptr);
    Launch(0x8002, kPlayer)->TimerReachedZero();
    ASSERT_NE(Tavik_AI_Sound_System::m_pxFirstSound, nullptr);
    // The sound carries the thrower's guid, so NPCs hear the player as its source and not the
    // grenade.
    EXPECT_EQ(Tavik_AI_Sound_System::m_pxFirstSound->m_uSource, kPlayer);
    Tavik_AI_Sound_System::Shutdown();
    delete player;
}

// ---- Blasts ----

TEST_F(ProjectileWorld, FragBlastFollowsTheThrowerAndTheUpgradeLevel) {
    // The same grenade is asked again after every change of profile, difficulty, level and
    // thrower, which shows that the blast is worked out when asked for and not fixed at launch.
    auto* const npcs = static_cast<KX_ServerEntity_FragGrenade*>(Launch(0x8002, kNobody));
    ASSERT_NE(npcs, nullptr);
    EXPECT_FLOAT_EQ(npcs->GetDamage()[4], 75.0f) << "no profile: hard difficulty";
    KX_PlayerProfile* const profile = new KX_PlayerProfile(0, true);
    KX_Settings::SetPlayerProfile(profile, 0);
    // Only the lowest difficulty softens the blast, to 50; the two above it share 75, which is
    // also the answer without a profile.
    for (const auto& [difficulty, damage] : {std::pair{0, 50.0f}, std::pair{1, 75.0f}, std::pair{2, 75.0f}}) {
        profile->SetDifficultyLevel(difficulty);
        EXPECT_FLOAT_EQ(npcs->GetDamage()[4], damage) << "difficulty " << difficulty;
    }
    EXPECT_FLOAT_EQ(npcs->GetDamage()[0], 5.0f);
    EXPECT_FLOAT_EQ(npcs->GetBlastRadius(), 6.0f);

    KX_ServerActor_Player* const player = MakePlayer();
    ASSERT_NE(player, nullptr);
    auto* const players = static_cast<KX_ServerEntity_FragGrenade*>(Launch(0x8002, kPlayer));
    EXPECT_FLOAT_EQ(players->GetDamage()[4], 125.0f);
    // Level 1 gives the same blast as no upgrade. Only level 2 raises it, from 125 to 150 and from
    // a radius of 6 to 8.
    players->SetFeatureLevel(0, 1);
    EXPECT_FLOAT_EQ(players->GetDamage()[4], 125.0f);
    EXPECT_FLOAT_EQ(players->GetBlastRadius(), 6.0f);
    players->SetFeatureLevel(0, 2);
    EXPECT_FLOAT_EQ(players->GetDamage()[4], 150.0f);
    EXPECT_FLOAT_EQ(players->GetBlastRadius(), 8.0f);
    delete player;
    // The thrower is looked up at the moment of asking. With the player deleted the grenade falls
    // back to 75, the NPC value for the difficulty of 2 left by the loop above, although its
    // upgrade level is still 2.
    EXPECT_FLOAT_EQ(players->GetDamage()[4], 75.0f) << "a dead thrower's grenade does NPC damage";
}

TEST_F(ProjectileWorld, IncendiaryBlastIsFireByLevel) {
    auto* const grenade = static_cast<KX_ServerEntity_IncendiaryGrenade*>(Launch(0x802E, kNobody));
    ASSERT_NE(grenade, nullptr);
    // Entry 1 holds the fire damage. Entry 4, which is the large one for a frag grenade, must stay
    // zero here.
    EXPECT_FLOAT_EQ(grenade->GetDamage()[1], 20.0f);
    EXPECT_FLOAT_EQ(grenade->GetDamage()[4], 0.0f);
    EXPECT_FLOAT_EQ(grenade->GetBlastRadius(), 5.0f);
    grenade->SetFeatureLevel(0, 2);
    EXPECT_FLOAT_EQ(grenade->GetDamage()[1], 30.0f);
    EXPECT_FLOAT_EQ(grenade->GetBlastRadius(), 7.0f);
}

// ---- Scrambler ----

TEST_F(ProjectileWorld, ScramblerScramblesThenGoesWithoutABlast) {
    auto* const grenade = static_cast<KX_ServerEntity_ScramblerGrenade*>(Launch(0x801E, kNobody));
    ASSERT_NE(grenade, nullptr);
    EXPECT_FLOAT_EQ(grenade->GetBlastRadius(), 12.0f);
    // The first end of the timer does not destroy the grenade but begins the scrambling, sets a
    // new timer of 4 seconds and tells the clients. Only the second end removes it, and no
    // explosion is sent for either.
    grenade->TimerReachedZero();
    EXPECT_TRUE(grenade->IsScrambling());
    EXPECT_FLOAT_EQ(grenade->GetTimer(), 4.0f);
    EXPECT_EQ(CountSent(KX_ServerEntity_ScramblerGrenade::kMessageScrambling), 1);
    EXPECT_FALSE(grenade->IsDestroyed());
    grenade->TimerReachedZero();
    EXPECT_TRUE(grenade->IsDestroyed());
    EXPECT_EQ(CountSent(KX_Msg_ClientExplosion::kMessageID), 0);

    auto* const upgraded = static_cast<KX_ServerEntity_ScramblerGrenade*>(Launch(0x801E, kNobody));
    // The level is set before the shot because the length of the scrambling is fixed when it
    // begins: level 2 gives 6 seconds instead of 4 and a radius of 18 instead of 12.
    upgraded->SetFeatureLevel(0, 2);
    KX_Msg_Damage bullet;
    bullet.m_fTotalDamage = 5.0f;
    upgraded->MakeDeadByMessage(&bullet);
    EXPECT_TRUE(upgraded->IsScrambling()) << "a shot starts the scrambling";
    EXPECT_FLOAT_EQ(upgraded->GetTimer(), 6.0f);
    EXPECT_FLOAT_EQ(upgraded->GetBlastRadius(), 18.0f);
}

// ---- Sticky ----

TEST_F(ProjectileWorld, AFifthStickyGrenadeSetsOffTheOneWithTheLeastTimeLeft) {
    KX_ServerEntity_Projectile* grenades[4] = {};
    // The loop variable is a reference to the array's pointer, so each launch is stored in the
    // array and not in a copy.
    for (KX_ServerEntity_Projectile*& grenade : grenades) {
        grenade = Launch(0x802F, 4321);
        ASSERT_NE(grenade, nullptr);
    }
    // Below the new one's 3-second NPC fuse, so that one of these is the soonest.
    grenades[0]->SetTimer(2.5f);
    // The shortest time is given to the second grenade on purpose. A rule that picked the oldest
    // or the newest of the four would set off a different one and fail.
    grenades[1]->SetTimer(1.0f);
    grenades[2]->SetTimer(2.0f);
    grenades[3]->SetTimer(2.8f);
    // This is the fifth sticky grenade in the world but the first of its thrower, so it must set
    // nothing off: the limit is counted for each firer.
    Launch(0x802F, 999);  // another thrower's
    for (KX_ServerEntity_Projectile* grenade : grenades) {
        EXPECT_FALSE(grenade->IsDestroyed());
    }
    // The fifth of thrower 4321. Of the times 2.5, 1.0, 2.0, 2.8 and its own 3.0 the least is 1.0,
    // so the second grenade goes and the others stay.
    Launch(0x802F, 4321);
    EXPECT_TRUE(grenades[1]->IsDestroyed());
    EXPECT_FALSE(grenades[0]->IsDestroyed());
    EXPECT_FALSE(grenades[2]->IsDestroyed());
    EXPECT_FALSE(grenades[3]->IsDestroyed());
}

// ---- Saves ----

std::vector<uint8_t> Save(KX_ServerEntity_Projectile& projectile) {
    // The block's size is asked for first, as the writer works in a buffer of fixed size. The
    // check below is an EXPECT because the ASSERT macros cannot be used in a function that returns
    // a value.
    std::vector<uint8_t> bytes(projectile.GetChunkBufferSize());
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(projectile.FillInChunkBuffer(writer));
    return bytes;
}

TEST_F(ProjectileWorld, AFragGrenadeRoundTripsAndMeasuresATrueVelocityAfterLoading) {
    auto* const grenade = static_cast<KX_ServerEntity_FragGrenade*>(Launch(0x8002, 4321));
    ASSERT_NE(grenade, nullptr);
    grenade->SetPosition({10.0f, 20.0f, 30.0f});
    grenade->SetTimer(1.5f);
    const std::vector<uint8_t> bytes = Save(*grenade);

    // Built with nobody as the firer, so the 4321 found after loading can only have come from the
    // block.
    KX_ServerEntity_FragGrenade loaded(kNobody, 7001);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(loaded.InitialiseFromChunkBuffer(reader));
    EXPECT_FLOAT_EQ(loaded.GetTimer(), 1.5f);
    EXPECT_EQ(loaded.GetFirerGuid(), 4321u);
    EXPECT_EQ(loaded.GetUpgradeOwner(), 4321u);
    loaded.SetPosition({10.0f, 20.0f, 30.0f});
    // Without an impulse and without a move, the true velocity is about zero. If the last position
    // were left at the origin, Update would measure about 37.4 units over 0.125 seconds, close to
    // 300 units a second.
    loaded.GetDynamicObject()->SetLinImpulse({0.0f, 0.0f, 0.0f});
    loaded.Update();
    EXPECT_LT(loaded.GetVelocity().Length(), 1.0f) << "not the position divided by the time step";
}

// One save version and whether the scrambler has to accept it.
struct ScramblerVersion {
    const char* name;
    uint32_t version;
    bool loads;
};

void PrintTo(const ScramblerVersion& row, std::ostream* out) { *out << row.name; }

class ScramblerSaves : public ProjectileWorld, public ::testing::WithParamInterface<ScramblerVersion> {};

TEST_P(ScramblerSaves, VersionsOneAndZeroLoadAndAnyOtherIsRefused) {
    const ScramblerVersion& row = GetParam();
    auto* const grenade = static_cast<KX_ServerEntity_ScramblerGrenade*>(Launch(0x801E, 4321));
    ASSERT_NE(grenade, nullptr);
    // The grenade is made to scramble before it is saved, so that the block carries a state a
    // fresh grenade does not have and loading has something to prove.
    grenade->TimerReachedZero();
    // The qualified calls go past the scrambler's own overrides and give only the block of the
    // projectile base, the part that follows the scrambler's header in the blocks built below.
    std::vector<uint8_t> projectileBlock(grenade->KX_ServerEntity_Projectile::GetChunkBufferSize());
    {
        Tavik_DataWriter writer(projectileBlock.data(), static_cast<uint32_t>(projectileBlock.size()));
        ASSERT_TRUE(grenade->KX_ServerEntity_Projectile::FillInChunkBuffer(writer));
    }
    std::vector<uint8_t> bytes;
    // Version 1 comes from the grenade's own save code, so writer and reader are tested together.
    // The other versions are put together by hand: a version word, a word of 1 for scrambling,
    // then the projectile block, 8 bytes in.
    if (row.version == 1) {
        bytes = Save(*grenade);
    } else {
        bytes.resize(8 + projectileBlock.size());
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(writer.WriteU32(row.version) && writer.WriteU32(1));
        std::copy(projectileBlock.begin(), projectileBlock.end(), bytes.begin() + 8);
    }
    // The saved grenade announced its own scrambling above. Clearing the list leaves only what the
    // loading itself sends.
    SentMessages().clear();
    KX_ServerEntity_ScramblerGrenade loaded(kNobody, 7002);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // A refused block must also leave the grenade not scrambling and send nothing, so all three
    // checks follow the same column.
    EXPECT_EQ(loaded.InitialiseFromChunkBuffer(reader), row.loads);
    EXPECT_EQ(loaded.IsScrambling(), row.loads);
    EXPECT_EQ(CountSent(KX_ServerEntity_ScramblerGrenade::kMessageScrambling), row.loads ? 1 : 0)
        << "a scrambling grenade hides on the clients again";
}

INSTANTIATE_TEST_SUITE_P(Table, ScramblerSaves,
                         ::testing::Values(ScramblerVersion{"Version1", 1, true},
                                           ScramblerVersion{"Version0", 0, true},
                                           ScramblerVersion{"Version2", 2, false}),
                         [](const ::testing::TestParamInfo<ScramblerVersion>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ProjectileWorld, AStickyBlockOfAnotherVersionIsRefused) {
    auto* const grenade = static_cast<KX_ServerEntity_StickyGrenade*>(Launch(0x802F, 4321));
    ASSERT_NE(grenade, nullptr);
    std::vector<uint8_t> bytes = Save(*grenade);
    {
        KX_ServerEntity_StickyGrenade loaded(kNobody, 7003);
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(loaded.InitialiseFromChunkBuffer(reader));
        // 999 means that it is stuck to nothing: the grenade was saved while still loose.
        EXPECT_EQ(loaded.GetStuckTo(), 999u);
    }
    // Changes one byte of the version word at the start of the block and leaves the rest as it
    // was, so the version alone can be the reason for the refusal.
    bytes[3] = 1;
    KX_ServerEntity_StickyGrenade loaded(kNobody, 7004);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_FALSE(loaded.InitialiseFromChunkBuffer(reader));
}

// ---- Micro mine ----

TEST_F(ProjectileWorld, AMineIsLaunchedWithoutAFuseAndTurnsOnlyAboutTheVertical) {
    auto* const mine = dynamic_cast<KX_ServerEntity_MicroMine*>(Launch(0x8014, kNobody));
    ASSERT_NE(mine, nullptr);
    // Mines are counted for each firer, so this one counts for nobody and not for the player.
    EXPECT_EQ(KX_ServerEntity_MicroMine::GetNumMines(kNobody), 1);
    EXPECT_EQ(KX_ServerEntity_MicroMine::GetNumMines(kPlayer), 0);
    EXPECT_FALSE(mine->DeleteWhenCutsceneTriggered());
    mine->Update();
    // The timer is checked after an Update. A value this large serves as no fuse at all, while the
    // grenade base would have given a nobody's mine 3 seconds.
    EXPECT_GT(mine->GetTimer(), 1.0e29f) << "the 3-second fuse of a non-player firer is cancelled";
    // Only the parts about x and z have to be zero, which keeps the mine level. The turn about y
    // is left unchecked.
    EXPECT_EQ(mine->GetSpinVelocity().x, 0.0f);
    EXPECT_EQ(mine->GetSpinVelocity().z, 0.0f);
    EXPECT_FALSE(mine->IsResting()) << "a flying mine never arms";
}

// A mine laid as at a volume (no gravity, no speed) at x along the axis and updated until it rests by
// itself with its long timer set; null when it did not come to rest.
KX_ServerEntity_MicroMine* LayRestingMine(float x, uint32_t firer) {
    auto* const mine = dynamic_cast<KX_ServerEntity_MicroMine*>(
        KX_ServerEntity_Projectile::CreateAndLaunch(0x8014, {x, 0.0f, 0.0f}, {}, firer, false, {}));
    if (mine == nullptr || mine->GetDynamicObject() == nullptr) {
        return nullptr;
    }
    // With no gravity and no launch velocity the mine stays where it was put, so it comes to rest
    // in the air at an x the caller knows.
    mine->GetDynamicObject()->ClearFlags(Tavik_Dynamic_Object::FLAG_GRAVITY);
    // Resting is reached over several updates, so up to three are allowed. The loop stops as soon
    // as the mine rests, to run no more proximity checks than needed.
    for (int frame = 0; frame < 3 && !mine->IsResting(); ++frame) {
        mine->Update();
    }
    // A timer above 1 shows that the mine was not set off while it was being laid; a triggered one
    // would have less than a quarter second left.
    return mine->IsResting() && mine->GetTimer() > 1.0f ? mine : nullptr;
}

// One update of a resting mine; true when it was set off (gone, or its timer down to the quarter second
// of a triggered mine).
bool UpdateSetsOff(KX_ServerEntity_MicroMine* mine) {
    mine->Update();
    // An undisturbed mine has a huge timer, so a value below 0.25 can only come from a trigger.
    // Destruction counts as well, in case the short timer has already run out.
    return mine->IsDestroyed() || mine->GetTimer() < 0.25f;
}

// Who sets off a resting mine: not its owner, nor his hologram decoy (a Vozizoz character left standing
// beside it), but another player, whose character type is on the Vozizoz list too.
TEST_F(ProjectileWorld, ARestingMineIgnoresItsOwnerAndTheDecoyButNotAnotherPlayer) {
    KX_ServerActor_Player* const owner = MakePlayer();
    ASSERT_NE(owner, nullptr);
    // The owner must have a decoy, since the second row stands it beside the mine.
    ASSERT_NE(owner->GetDummyTolvo(), nullptr);
    KX_ServerActor_Player* const other = KX_ServerActor_Player::Create(kPlayer + 1, {}, Tavik_Matrix_3x3(), false);
    ASSERT_NE(other, nullptr);
    // Far outside any mine's reach, and the place where everyone waits who is not being tested.
    const Tavik_Vector_3 away(-500.0f, 0.0f, -500.0f);
    struct Row {
        const char* name;
        bool setsOff;
        // Puts the row's character beside the mine. The rows use lambdas without captures, which
        // convert to this plain function pointer, so both players are passed in.
        void (*stand)(KX_ServerActor_Player& owner, KX_ServerActor_Player& other, const Tavik_Vector_3& where);
    };
    const Row rows[] = {
        {"the owner", false,
         [](KX_ServerActor_Player& owner, KX_ServerActor_Player&, const Tavik_Vector_3& where) {
             owner.TeleportTo(where, Tavik_Matrix_3x3());
         }},
        {"the owner's decoy", false,
         [](KX_ServerActor_Player& owner, KX_ServerActor_Player&, const Tavik_Vector_3& where) {
             owner.GetDummyTolvo()->ApplyState(DECOY_MODE_HOLOGRAM, where, Tavik_Vector_3());
         }},
        {"another player", true,
         [](KX_ServerActor_Player&, KX_ServerActor_Player& other, const Tavik_Vector_3& where) {
             other.TeleportTo(where, Tavik_Matrix_3x3());
         }},
    };
    float x = 0.0f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Owner, other player and decoy are all sent away before the new mine is laid. Someone
        // left from the row before could otherwise set it off during the updates that bring it to
        // rest.
        owner->TeleportTo(away, Tavik_Matrix_3x3());
        other->TeleportTo(away, Tavik_Matrix_3x3());
        owner->GetDummyTolvo()->ApplyState(DECOY_MODE_NONE, away, Tavik_Vector_3());
        // Each row has its own mine, 20 units from the last. Mines from earlier rows may still be
        // there, and this keeps them well out of the 2 units at which one reacts.
        x += 20.0f;
        KX_ServerEntity_MicroMine* const mine = LayRestingMine(x, kPlayer);
        ASSERT_NE(mine, nullptr);

        // One unit away, half of the range, so that a mine that stays quiet does so because of who
        // is there and not because of the distance.
        const Tavik_Vector_3 beside = mine->GetPosition() + Tavik_Vector_3(1.0f, 0.0f, 0.0f);
        row.stand(*owner, *other, beside);
        EXPECT_EQ(UpdateSetsOff(mine), row.setsOff);
    }
    owner->GetDummyTolvo()->ApplyState(DECOY_MODE_NONE, away, Tavik_Vector_3());
    delete other;
    delete owner;
}

// NPCs beside a resting mine: a live, active soldier sets it off; a Vozizoz character walks past it, and
// an NPC not yet active or already dead is passed over.
TEST_F(ProjectileWorld, ARestingMineIsSetOffOnlyByALiveActiveNPCThatIsNoVozizoz) {
    struct Row {
        const char* name;
        int32_t charType;
        bool activated;
        bool killed;
        bool setsOff;
    };
    // Each soldier row changes one thing against the first: not activated, or activated and then
    // killed. The two Vozizoz rows are alive and active, so only their character type can spare
    // them.
    const Row rows[] = {
        {"an active soldier", 4, true, false, true},
        {"an active Vozizoz", 5, true, false, false},
        {"the decoy's type on an NPC", 29, true, false, false},
        {"an inactive soldier", 4, false, false, false},
        {"a dead soldier", 4, true, true, false},
    };
    uint32_t guid = 6400;
    float x = 0.0f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        x += 20.0f;
        KX_ServerEntity_MicroMine* const mine = LayRestingMine(x, kNobody);
        ASSERT_NE(mine, nullptr);

        auto* const npc = new KX_ServerActor_NPC(guid++);
        npc->SetCharType(row.charType);
        // Health is given before the order so that the NPC is alive in every row but the killed
        // one, where it is taken away again below.
        npc->SetHealth(100.0f);
        // The level's switch: an NPC is made active, and a level script may deactivate it.
        Tavik_Message* const order = Tavik_Network::CreateMessage(
            row.activated ? KX_ServerActor_NPC::kMessageActivate : KX_ServerActor_NPC::kMessageDeactivate, 0, 0,
            nullptr);
        ASSERT_NE(order, nullptr);
        // The order is handed straight to the NPC, since this fixture's network would only record
        // it.
        npc->HandleMessage(order);
        Tavik_Network::DestroyMessage(order);
        // The row means nothing if the NPC is not in the state it describes, so the state is
        // asserted before the mine is updated.
        ASSERT_EQ(npc->IsActive(), row.activated);
        if (row.killed) {
            npc->MakeDeadByMessage(nullptr);
            ASSERT_LE(npc->GetHealth(), 0.0f);
        }
        // The NPC moves beside the mine only now, when its type, activity and health are settled.
        npc->SetPosition(mine->GetPosition() + Tavik_Vector_3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(UpdateSetsOff(mine), row.setsOff);
        // Removed before the next row, so that one NPC at a time is there to be found.
        delete npc;
    }
}

// A character of the given type standing where the test puts it, without a body.
class StandingActor : public KX_ServerEntity_Actor {
public:
    // Tavik_Entity_Server is a virtual base, so the most derived class has to construct it itself
    // and pass the guid. The classification is overwritten in the body, which lets a row claim to
    // be an NPC without being a KX_ServerActor_NPC.
    StandingActor(uint32_t guid, const Tavik_Vector_3& place, float health, uint16_t classification, int32_t charType)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), m_xPlace(place) {
        m_usClassification = classification;
        SetCharType(charType);
        SetBBIndex(-1);
        SetHealth(health);
    }
    // Answers with the stored place, so the actor needs no body for the mine to measure its
    // distance.
    Tavik_Vector_3 GetPosition() const override { return m_xPlace; }

    // Public so that a test can move the actor away once its row is done.
    Tavik_Vector_3 m_xPlace;
};

// The proximity walk tests the range first and the rest only within it: an actor within 2 units sets a
// resting mine off unless it is dead, destroyed, an NPC without an active NPC record, or a Vozizoz
// character that is no player (type 4 is a soldier's, 3 a Vozizoz's).
TEST_F(ProjectileWorld, OnlyALivingListedActorWithinTwoUnitsSetsARestingMineOff) {
    struct Row {
        const char* name;
        float distance;
        float health;
        bool destroyed;
        uint16_t classification;
        int32_t charType;
        bool setsOff;
    };
    // 1.9 and 2.1 lie on either side of the range of 2. The rows after them stand at 1.0, well
    // inside it, so each is spared by its own fault alone: no health, destroyed, the NPC
    // classification 0x8001 without a record behind it, or a Vozizoz type.
    const Row rows[] = {
        {"a living actor within range", 1.9f, 100.0f, false, 0, 4, true},
        {"a living actor just beyond it", 2.1f, 100.0f, false, 0, 4, false},
        {"a dead actor", 1.0f, 0.0f, false, 0, 4, false},
        {"a destroyed actor", 1.0f, 100.0f, true, 0, 4, false},
        {"an NPC without an NPC record", 1.0f, 100.0f, false, 0x8001, 4, false},
        {"a Vozizoz character", 1.0f, 100.0f, false, 0, 3, false},
    };
    uint32_t guid = 7000;
    float x = 0.0f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        x += 20.0f;
        KX_ServerEntity_MicroMine* const mine = LayRestingMine(x, kNobody);
        ASSERT_NE(mine, nullptr);

        // The offset runs along z alone, so the row's distance is exactly the distance from the
        // mine, while the mines themselves are spread along x.
        auto* const actor = new StandingActor(++guid, mine->GetPosition() + Tavik_Vector_3(0.0f, 0.0f, row.distance),
                                              row.health, row.classification, row.charType);
        if (row.destroyed) {
            actor->SetAsDestroyed();
        }
        EXPECT_EQ(UpdateSetsOff(mine), row.setsOff);
        // Out of the way of the next rows' mines.
        actor->m_xPlace = Tavik_Vector_3(-500.0f, 0.0f, -500.0f);
    }
}

TEST_F(ProjectileWorld, TheDetonateOrderSetsAMineOffWithinAQuarterSecond) {
    auto* const mine = dynamic_cast<KX_ServerEntity_MicroMine*>(Launch(0x8014, kNobody));
    ASSERT_NE(mine, nullptr);
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(KX_ServerEntity_MicroMine::kMessageDetonate, 0, 0, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(mine->HandleMessage(message));
    Tavik_Network::DestroyMessage(message);
    // The order does not blow the mine up at once but cuts its timer to somewhere between zero and
    // a quarter second, so several mines need not all go in the same frame.
    EXPECT_GE(mine->GetTimer(), 0.0f);
    EXPECT_LT(mine->GetTimer(), 0.25f);
}

// The timer before the damage and the bounds it must lie in afterwards. Equal bounds mean that the
// timer must not change at all.
struct MineDamageCase {
    const char* name;
    float timer;
    uint32_t weapon;
    float lowest;
    float highest;
    bool dies;
};

void PrintTo(const MineDamageCase& row, std::ostream* out) { *out << row.name; }

class MineDamage : public ProjectileWorld, public ::testing::WithParamInterface<MineDamageCase> {};

TEST_P(MineDamage, AnotherMinesBlastSetsItOffAMomentLaterAndNearTheEndNothingCounts) {
    const MineDamageCase& row = GetParam();
    auto* const mine = dynamic_cast<KX_ServerEntity_MicroMine*>(Launch(0x8014, kNobody));
    ASSERT_NE(mine, nullptr);
    // Set after the launch, which gives the mine a timer of its own.
    mine->SetTimer(row.timer);
    KX_Msg_Damage damage;
    // The weapon number tells the mine whether the damage came from another mine; in the rows
    // below that is 80.
    damage.m_uWeapon = row.weapon;
    damage.m_fTotalDamage = 50.0f;
    mine->TakeDamageByMessage(&damage);
    EXPECT_GE(mine->GetTimer(), row.lowest);
    EXPECT_LE(mine->GetTimer(), row.highest);
    EXPECT_EQ(mine->IsDestroyed(), row.dies);
}

// A mine's blast brings a waiting mine down to between 0.25 and 0.75 seconds, which makes a chain
// of mines go off one after another. At 0.49, below half a second, the mine is about to go anyway,
// and neither weapon may change its timer: a new delay of up to 0.75 would put the blast off.
INSTANTIATE_TEST_SUITE_P(
    Table, MineDamage,
    ::testing::Values(MineDamageCase{"MineBlastChains", 1.0e30f, 80, 0.25f, 0.75f, false},
                      MineDamageCase{"IgnoredWithinHalfASecond", 0.49f, 80, 0.49f, 0.49f, false},
                      MineDamageCase{"OtherDamageIgnoredWithinHalfASecond", 0.49f, 1, 0.49f, 0.49f, false}),
    [](const ::testing::TestParamInfo<MineDamageCase>& info) { return std::string(info.param.name); });

TEST_F(ProjectileWorld, AMineBlastIsItsOwnAndFreesItsPlacementVolume) {
    auto* const placed = dynamic_cast<KX_ServerEntity_MicroMine*>(Launch(0x8014, kNobody));
    ASSERT_NE(placed, nullptr);
    placed->SetPlacementVolume(6100);
    // The timer ends twice, yet there may be one blast and one message to the volume. A second
    // message could free the place after another mine had been laid there.
    placed->TimerReachedZero();
    placed->TimerReachedZero();
    EXPECT_EQ(CountSent(KX_Msg_ClientExplosion::kMessageID), 1);
    int freed = 0;
    for (const Sent& sent : SentMessages()) {
        // Both the id and the destination have to match, as the volume of this mine is 6100 and no
        // other should be told.
        freed += sent.id == KX_ServerEntity_MicroMine::kMessageVolumeFreed && sent.destination == 6100 ? 1 : 0;
    }
    EXPECT_EQ(freed, 1);
}

TEST_F(ProjectileWorld, ThePlayersDetonateOrderReachesOnlyHisMines) {
    KX_ServerActor_Player* const player = MakePlayer();
    ASSERT_NE(player, nullptr);
    KX_ServerEntity_Projectile* const his = Launch(0x8014, kPlayer);
    KX_ServerEntity_Projectile* const other = Launch(0x8014, 4321);
    ASSERT_NE(his, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(KX_ServerEntity_MicroMine::GetNumMines(kPlayer), 1);
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(KX_ServerEntity_MicroMine::kMessageDetonate, 0, 0, nullptr);
    ASSERT_NE(message, nullptr);
    // The player gets the order and passes it on to the mines that carry his guid. Mine 4321 is of
    // the same type and in the same world, so only its firer can keep it out.
    EXPECT_TRUE(player->HandleMessage(message));
    Tavik_Network::DestroyMessage(message);
    EXPECT_LT(his->GetTimer(), 0.25f);
    // The other mine still has its long timer; below 1 it would have been triggered as well.
    EXPECT_GT(other->GetTimer(), 1.0f);
    delete player;
}

// ---- Sticky seeking and sticking ----

class StickyWorld : public ProjectileWorld {
protected:
    // A loose level-`level` grenade at rest at the origin and an active NPC whose body's centre (its
    // collision box where it stands) lies `distance` along x.
    KX_ServerEntity_StickyGrenade* Prepare(uint32_t level, float distance) {
        auto* const grenade = static_cast<KX_ServerEntity_StickyGrenade*>(
            KX_ServerEntity_Projectile::CreateAndLaunch(0x802F, {}, {}, 4321, false, {}));
        EXPECT_NE(grenade, nullptr);
        grenade->SetFeatureLevel(0, level);
        // The sticky grenade seeks only from rest, and the flag puts it there without a landing
        // having to be simulated.
        grenade->GetDynamicObject()->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
        m_pxNPC = new KX_ServerActor_NPC(6200);
        m_pxNPC->SetNPCFlag(KX_ServerActor_NPC::NPC_FLAG_ACTIVE, true);
        m_pxNPC->SetHealth(100.0f);
        const Tavik_Dynamic_Object* const body = m_pxNPC->GetDynamicObject();
        // The centre is read while the new NPC still stands where it was created, so it is the
        // offset from position to body centre. Taking it off the wanted point puts the centre, not
        // the feet, at the distance. Without a shape the offset is zero.
        const Tavik_Collision_Object* const shape = body != nullptr ? body->GetCollisionObject() : nullptr;
        const Tavik_Vector_3 centre = shape != nullptr ? shape->GetBoundingBox().GetCentre() : Tavik_Vector_3();
        m_pxNPC->SetPosition(Tavik_Vector_3(distance, 0.0f, 0.0f) - centre);
        return grenade;
    }
    void TearDown() override {
        // The NPC goes before the world that holds it. Deleting null is harmless, so tests that
        // never call Prepare or clear the pointer themselves need nothing more.
        delete m_pxNPC;
        ProjectileWorld::TearDown();
    }
    // Owned by the fixture. Prepare overwrites it without deleting, so a test that calls Prepare
    // twice has to delete the NPC and set this to null in between.
    KX_ServerActor_NPC* m_pxNPC = nullptr;
};

// Whether the NPC is taken as the target and how fast the grenade then hops. The two are separate,
// as a target at the very centre is taken without a hop.
struct SeekCase {
    const char* name;
    uint32_t level;
    float distance;
    bool seeks;
    float speed;
};

void PrintTo(const SeekCase& row, std::ostream* out) { *out << row.name; }

class Seeking : public StickyWorld, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(Seeking, ARestingGrenadeHopsAfterAnNPCInItsRadiusFasterNearTheCentre) {
    const SeekCase& row = GetParam();
    KX_ServerEntity_StickyGrenade* const grenade = Prepare(row.level, row.distance);
    ASSERT_NE(grenade, nullptr);
    grenade->Update();
    // 6200 is the guid Prepare gives its NPC, and 999 means no target.
    EXPECT_EQ(grenade->GetSeekTarget(), row.seeks ? 6200u : 999u);
    const Tavik_Vector_3 impulse = grenade->GetDynamicObject()->GetLinImpulse();
    EXPECT_FALSE(std::isnan(impulse.x)) << "no direction at the centre is no hop, not a NaN";
    EXPECT_NEAR(impulse.Length(), row.speed, 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Seeking,
    ::testing::Values(SeekCase{"UpgradedSeeksAt5_9", 2, 5.9f, true, 2.0f + 16.0f * (0.1f / 6.0f) * (0.1f / 6.0f)},
                      SeekCase{"PlainIgnoresAt5_9", 0, 5.9f, false, 0.0f},
                      SeekCase{"HalfwayHopsAt6", 2, 3.0f, true, 6.0f},
                      SeekCase{"NearTheCentreAlmost18", 2, 0.001f, true, 2.0f + 16.0f * (1.0f - 0.001f / 6.0f) * (1.0f - 0.001f / 6.0f)},
                      SeekCase{"AtTheCentreNoHop", 2, 0.0f, true, 0.0f}),
    [](const ::testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.name); });

TEST_F(StickyWorld, StuckLongAfterLandingItStillGoesWithinFourSecondsAndEveryoneIsTold) {
    KX_ServerEntity_StickyGrenade* const grenade = Prepare(0, 50.0f);
    ASSERT_NE(grenade, nullptr);
    // Leaves 20 seconds, far more than a stuck grenade may keep, so the 4 read below shows that
    // sticking cuts the timer down. The NPC is 50 units away, so seeking plays no part.
    grenade->SetTimer(120.0f - 100.0f);
    grenade->AttachToEntity(6200, {1.0f, 2.0f, 3.0f}, 5, 0);
    EXPECT_FLOAT_EQ(grenade->GetTimer(), 4.0f);
    EXPECT_EQ(grenade->GetStuckTo(), 6200u);
    int stuck = 0;
    int told = 0;
    for (const Sent& sent : SentMessages()) {
        if (sent.id == KX_Msg_StickyGrenade_Attach::kMessageID) {
            ++stuck;
            EXPECT_EQ(sent.data.size(), KX_Msg_StickyGrenade_Attach::kDataSize);
        }
        // Besides the attach message to the clients, the victim itself has to be told, so this one
        // counts only when it is addressed to 6200.
        told += sent.id == KX_ServerEntity_StickyGrenade::kMessageStuckOnYou && sent.destination == 6200 ? 1 : 0;
    }
    EXPECT_EQ(stuck, 1);
    EXPECT_EQ(told, 1);

    const std::vector<uint8_t> bytes = Save(*grenade);
    SentMessages().clear();
    KX_ServerEntity_StickyGrenade loaded(kNobody, 7005);
    // A long timer is set before loading, so the 4 seconds or less found afterwards must come from
    // the block or from sticking again, and not from a fresh grenade.
    loaded.SetTimer(100.0f);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(loaded.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(loaded.GetStuckTo(), 6200u);
    EXPECT_EQ(loaded.GetBone(), 5);
    EXPECT_LE(loaded.GetTimer(), 4.0f);
    EXPECT_EQ(CountSent(KX_Msg_StickyGrenade_Attach::kMessageID), 1) << "a reloaded stuck grenade sticks again";
}

// A thrown sticky grenade a short way from a soldier's client body, flying straight at it or past it.
TEST_F(StickyWorld, InFlightItSticksToTheEntityJustAheadAndNothingElse) {
    struct Row {
        const char* name;
        float bodyX;  // the body's centre, across the flight
        bool sticks;
    } rows[] = {{"straight ahead", 0.0f, true}, {"beside the flight", 2.0f, false}};
    for (const Row& row : rows) {
        auto* const grenade = static_cast<KX_ServerEntity_StickyGrenade*>(
            KX_ServerEntity_Projectile::CreateAndLaunch(0x802F, {}, {}, 4321, false, {0.0f, 0.0f, 4.0f}));
        ASSERT_NE(grenade, nullptr) << row.name;
        // The body's rays meet a ball of 0.25 whose front lies 0.25 ahead of where the grenade will be,
        // inside the look-ahead of 0.1 to 0.35.
        Tavik_Entity_System::NextClientGuid = 6300;
        // The body takes the guid set just above. It lives for one pass of the loop, so the next
        // row's body can have 6300 again.
        player_target_test::Character body;
        body.m_xPlace = Tavik_Vector_3(row.bodyX, player_target_test::kChestHeight, 1.0f);
        body.m_bAnswersRays = true;
        SentMessages().clear();
        // One frame of flight: half a metre along z at 4 m/s.
        grenade->Update();
        // From the origin to 0.5 in one frame of 0.125 seconds measures as 4 along z, which gives
        // the look-ahead its direction. The body's centre is at z = 1, so the front of its ball is
        // at 0.75, or 0.25 ahead. In the second row it lies 2 units to the side and the ray goes
        // past.
        grenade->SetPosition(Tavik_Vector_3(0.0f, 0.0f, 0.5f));
        grenade->Update();
        EXPECT_EQ(grenade->GetStuckTo(), row.sticks ? 6300u : 999u) << row.name;
        EXPECT_EQ(CountSent(KX_Msg_StickyGrenade_Attach::kMessageID), row.sticks ? 1 : 0) << row.name;
        if (row.sticks) {
            EXPECT_LE(grenade->GetTimer(), 4.0f) << row.name;
        }
    }
}

TEST_F(StickyWorld, ItsBlastKillsTheUnarmouredSoldierItIsStuckToOutrightButNotAnArmouredOne) {
    struct Row {
        const char* name;
        int32_t charType;
        bool dies;
    } rows[] = {{"a soldier", 3, true}, {"an armoured suit", 10, false}};
    for (const Row& row : rows) {
        KX_ServerEntity_StickyGrenade* const grenade = Prepare(0, 50.0f);
        ASSERT_NE(grenade, nullptr) << row.name;
        m_pxNPC->SetCharType(row.charType);
        m_pxNPC->SetDamageable(true);
        // With this much health the test tells an outright kill from plain blast damage: the
        // armoured suit takes the blast and has health left, while the soldier has none.
        m_pxNPC->SetHealth(1000.0f);
        grenade->AttachToEntity(6200, m_pxNPC->GetPosition(), 0, 0);
        grenade->TimerReachedZero();
        EXPECT_EQ(m_pxNPC->GetHealth() <= 0.0f, row.dies) << row.name;
        // Prepare makes a new NPC with the same guid in the next pass, so this one must be gone
        // first. The null keeps TearDown from deleting it again after the last row.
        delete m_pxNPC;
        m_pxNPC = nullptr;
    }
}

// The server grenade's own stick message reaches a machine that has not met the grenade: the client
// factory makes the twin stuck to the soldier's bone, and the server half then goes where the twin rides.
TEST_F(StickyWorld, TheStickMessageMakesATwinOnTheBoneThatTheServerHalfFollows) {
    Tavik_Animation_System::Initialise();
    ASSERT_NE(actor_world::MakeOneBoneSkin(client_actor_test::kSkinName), nullptr);
    // The client grenade knows its stuck model only by hash. A name that gives this hash is looked
    // up so that a skin can be made under it, and that has to happen before the twin is created.
    const std::string model = tools::NameForHash(KX_ClientEntity_StickyGrenade::kStuckModel, "sticky_", "");
    ASSERT_FALSE(model.empty());
    ASSERT_NE(actor_world::MakeOneBoneSkin(model.c_str()), nullptr);
    Tavik_Entity_System::NextClientGuid = 6400;
    auto* const soldier = new client_actor_test::LayerActor();
    soldier->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f, Tavik_GetHashID(client_actor_test::kSkinName));
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(soldier->GetPosableAnimation(), nullptr);

    KX_ServerEntity_StickyGrenade* const grenade = Prepare(0, 50.0f);
    ASSERT_NE(grenade, nullptr);
    SentMessages().clear();
    // Sticks to 6400, the client soldier made above, and not to the NPC 6200 that Prepare placed
    // far away.
    grenade->AttachToEntity(6400, Tavik_Vector_3(0.0f, -1.0f, 0.3f), 0, 0);
    std::vector<uint8_t> bytes;
    for (const Sent& sent : SentMessages()) {
        if (sent.id == KX_Msg_StickyGrenade_Attach::kMessageID) {
            bytes = sent.data;
        }
    }
    ASSERT_EQ(bytes.size(), KX_Msg_StickyGrenade_Attach::kDataSize);
    // The message is rebuilt from the recorded bytes, as another machine would receive it. It
    // points into the vector and does not copy it, so the vector has to stay unchanged while the
    // message is in use.
    Tavik_Message stick;
    stick.m_usID = KX_Msg_StickyGrenade_Attach::kMessageID;
    stick.m_uSource = grenade->GetGuid();
    stick.m_uSize = static_cast<uint32_t>(bytes.size());
    stick.m_pData = bytes.data();
    // The twin must have the server grenade's own guid, as the two halves belong together through
    // it.
    Tavik_Entity_System::NextClientGuid = grenade->GetGuid();
    KX_ClientEntity_StickyGrenade* const twin = KX_ClientEntity_StickyGrenade::Create(&stick);
    ASSERT_NE(twin, nullptr);
    EXPECT_TRUE(twin->IsStuck());
    EXPECT_EQ(twin->GetStuckTo(), 6400u);
    EXPECT_FLOAT_EQ(twin->GetMaxLifeTime(), 4.0f);
    Tavik_LOS_InputData ray;
    // The ray runs along z at height -1, straight through the place where the grenade was
    // attached, so a miss is the stuck state's doing and not the aim's.
    ray.Initialise(Tavik_Vector_3(0.0f, -1.0f, -5.0f), Tavik_Vector_3(0.0f, 0.0f, 1.0f), 999, 20.0f);
    Tavik_LOS_OutputData answer;
    answer.Reset(20.0f);
    EXPECT_FALSE(twin->LOSTest(&ray, &answer)) << "rays pass a grenade on a body by";

    // A far-off starting value, so that a call that reports success without writing a position
    // would show up in the comparison below.
    Tavik_Vector_3 ridden(99.0f, 99.0f, 99.0f);
    ASSERT_TRUE(twin->GetAttachmentPosition(ridden)) << "the attachment is placed on the bone";
    grenade->Update();
    EXPECT_EQ(grenade->GetPosition(), ridden) << "the server half goes where the twin rides";
    // The victim's skeleton goes: the twin is loose again.
    delete soldier;
    // The twin learns that its carrier is gone only in its own Update, so it is checked after one
    // and not right after the soldier is deleted.
    twin->Update();
    EXPECT_FALSE(twin->IsStuck());
    Tavik_Animation_System::Reset();
}

}  // namespace KX_ServerEntity_Projectile_test_scope
}  // namespace

// The projectiles of the vehicle sequences: the Zovadaz bolts' arc and homing, their damage to the
// train, the Virud missiles and the Daz Ezidiv bombs, against stand-ins for the train and the wave NPCs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/core/KX_Msg_ClientExplosion.h"
#include "game/vehicles/KX_ServerVehicle_AttackVirud.h"
#include "game/weapons/KX_ServerEntity_PosSeekingSunLegionBomb.h"
#include "game/weapons/KX_ServerEntity_TrainSeekingSunLegionBomb.h"
#include "game/weapons/KX_ServerEntity_TrainSeekingZovadazBolt.h"
#include "game/weapons/KX_ServerEntity_VirudMissile.h"
#include "game/weapons/KX_ServerEntity_VirudSeekingVirudMissile.h"
#include "game/weapons/KX_ServerEntity_VirudSeekingZovadazBolt.h"
#include "game/weapons/KX_ServerEntity_ZovadazBolt.h"
#include "tests/game/weapons/MachineProjectileWorld.h"

namespace {
namespace KX_VehicleSequenceProjectiles_test_scope {

using machine_world::kNobody;
using machine_world::kVehicleGuid;

constexpr uint32_t kWaveNPC = 6200;
constexpr float kStep = 1.0f / 60.0f;

class Sequence : public machine_world::World {
protected:
    // Only messages addressed to the vehicle count here. Blasts are checked separately through
    // ExplosionTotals, because several of these projectiles explode without hurting the train.
    static std::vector<KX_Msg_Damage> VehicleDamage() { return machine_world::SentPayloads<KX_Msg_Damage>(kVehicleGuid); }
    // The amount is fixed at 10, well above the health of 1 that the projectiles are checked for
    // below, so a shot that leaves one intact was ignored and not merely too weak.
    static KX_Msg_Damage DamageFrom(uint32_t attacker) {
        KX_Msg_Damage damage;
        damage.m_uAttackerGuid = attacker;
        damage.m_fTotalDamage = 10.0f;
        return damage;
    }
};

// ---- The Zovadaz bolt's arc ----

TEST_F(Sequence, TheArcPeaksAtHalfTheDistanceAtThreeQuartersAndFollowsTheSineBefore) {
    const float distance = 40.0f;
    const Tavik_Vector_3 half = KX_ServerEntity_ZovadazBolt::ArcPosition({}, {1.0f, 0.0f, 0.0f}, distance, 0.5f, 0.5f);
    // Up is negative y, hence the sign. Half way is two thirds of the way to the peak at 0.75, and
    // two thirds of a quarter turn is PI / 3: 0.5 * 40 * 0.866 gives a height of about 17.3.
    EXPECT_NEAR(-half.y, 0.5f * distance * std::sin(Tavik_Maths::PI / 3.0f), 1.0e-3f);
    // Only the height follows the sine. Along the ground the bolt advances evenly, so half the arc
    // is half of 40.
    EXPECT_NEAR(half.x, 20.0f, 1.0e-4f);
    const Tavik_Vector_3 peak = KX_ServerEntity_ZovadazBolt::ArcPosition({}, {1.0f, 0.0f, 0.0f}, distance, 0.5f, 0.75f);
    EXPECT_NEAR(-peak.y, 0.5f * distance, 1.0e-3f);
}

TEST_F(Sequence, ABoltIsHeldStillForASecondThenFliesTheArcAndAMissEndsTwentySecondsAfterItsFirstUpdate) {
    auto* const bolt = Launch<KX_ServerEntity_ZovadazBolt>(0x8027, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 15.0f}, kNobody,
                                                           {0.0f, 0.0f, 40.0f});
    ASSERT_NE(bolt, nullptr);
    Tavik_Timers::s_fGameTime = 0.25f;
    bolt->Update();
    EXPECT_TRUE(bolt->IsLaunched());
    // The start is one unit above the target, and the straight line between them would be about
    // 40.01. An exact 40 means that only the horizontal distance counts.
    EXPECT_FLOAT_EQ(bolt->GetDistance(), 40.0f);
    bolt->Update();
    EXPECT_TRUE(bolt->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE)) << "0.25 s: frozen";
    // The first update starts the clock at zero and the second makes it 0.25 s, so fourteen more
    // give 15 * 0.25 = 3.75 s. That is three quarters of the five seconds of the arc, the fraction
    // at which it peaks.
    for (int frame = 0; frame < 14; ++frame) {
        bolt->Update();
    }
    EXPECT_NEAR(bolt->GetElapsed(), 3.75f, 1.0e-4f);
    EXPECT_FALSE(bolt->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));
    // The start height of -1 is carried along: half of the distance 40 is added upwards, which
    // gives -21, while z has covered 0.75 * 40 = 30.
    EXPECT_NEAR(bolt->GetPosition().y, -1.0f - 20.0f, 1.0e-3f) << "the peak";
    EXPECT_NEAR(bolt->GetPosition().z, 30.0f, 1.0e-3f);
    // The rest of the arc and the free flight in the air: 20 s after the first update in all.
    Fly(*bolt, 19.75f - 3.75f - 0.01f, 0.25f);
    // The clock is now just short of 20 s. The half second that follows carries it past the limit,
    // so the two checks bracket the end.
    EXPECT_FALSE(bolt->IsDestroyed());
    Fly(*bolt, 0.5f, 0.25f);
    EXPECT_TRUE(bolt->IsDestroyed());
    EXPECT_EQ(ExplosionTotals(), std::vector<float>({100.0f}));
}

TEST_F(Sequence, ABoltStraightAboveItsStartStaysFiveSecondsThenFalls) {
    // Start and target share x and z, so the horizontal distance is zero and there is no direction
    // to fly in. The arc's height scales with that distance, so the bolt does not rise either.
    auto* const bolt = Launch<KX_ServerEntity_ZovadazBolt>(0x8027, {2.0f, -1.0f, 3.0f}, {}, kNobody, {2.0f, -30.0f, 3.0f});
    ASSERT_NE(bolt, nullptr);
    Tavik_Timers::s_fGameTime = 0.5f;
    // The first update only starts the arc; ten more take it to its five seconds.
    for (int frame = 0; frame < 11; ++frame) {
        bolt->Update();
    }
    EXPECT_NEAR((bolt->GetPosition() - Tavik_Vector_3(2.0f, -1.0f, 3.0f)).Length(), 0.0f, 1.0e-5f);
    // Normalising a zero direction would divide by zero and put NaN into the orientation. One
    // component of the facing axis is enough to notice it.
    EXPECT_TRUE(std::isfinite(bolt->GetOrientation().GetColumn(2).x));
    // The twelfth update brings the clock to 5.5 s, the first step beyond the arc. From here
    // physics moves the bolt, so the inactive flag has to be cleared and gravity left on.
    bolt->Update();
    EXPECT_NEAR(bolt->GetElapsed(), 5.5f, 1.0e-4f);
    EXPECT_FALSE(bolt->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE)) << "free to fall";
    EXPECT_TRUE(bolt->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_GRAVITY));
}

TEST_F(Sequence, OnlyAPlayersShotCounts) {
    auto* const bolt = Launch<KX_ServerEntity_ZovadazBolt>(0x8027, {}, {}, kNobody, {0.0f, 0.0f, 10.0f});
    ASSERT_NE(bolt, nullptr);
    // The attacker's guid is the only thing that disqualifies this shot. Its damage of 10 would be
    // far more than the bolt's health of 1.
    const KX_Msg_Damage npcShot = DamageFrom(5000);
    bolt->TakeDamageByMessage(&npcShot);
    EXPECT_FALSE(bolt->IsDestroyed());
    EXPECT_FLOAT_EQ(bolt->GetHealth(), 1.0f);
}

// ---- The bolts' damage to the train ----

TEST_F(Sequence, ATrainSeekingBoltDealsFiveHundredOnlyWhenAimedTrueAndNotShotDown) {
    struct Row {
        const char* name;
        bool vehicle;
        bool shootsToMiss;
        bool shotDown;
        size_t messages;
    };
    const Row rows[] = {{"Plain", true, false, false, 1},
                        {"ShotDown", true, false, true, 0},
                        {"ShootingToMiss", true, true, false, 0},
                        {"NoVehicle", false, false, false, 0}};
    for (const Row& row : rows) {
        // All rows share one world and one message record, so the messages of the previous row
        // must be dropped before counting.
        machine_world::Record().clear();
        Vehicle().exists = row.vehicle;
        Vehicle().waveNPC = kWaveNPC;
        Vehicle().waveShootsToMiss = row.shootsToMiss;
        auto* const bolt = Launch<KX_ServerEntity_TrainSeekingZovadazBolt>(0x8030, {1.0f, -2.0f, 3.0f}, {}, kWaveNPC,
                                                                           {0.0f, 0.0f, 30.0f});
        ASSERT_NE(bolt, nullptr) << row.name;
        bolt->Update();
        EXPECT_EQ(bolt->GetShootToMiss(), row.shootsToMiss) << row.name;
        if (row.shotDown) {
            // Zero health is what marks the bolt as shot down. Every row then ends through the
            // same timer call, so the missing damage can only be due to its state.
            bolt->SetHealth(0.0f);
        }
        bolt->TimerReachedZero();
        const std::vector<KX_Msg_Damage> damage = VehicleDamage();
        // A wrong count has to stop the test here, because the lines below index the first
        // message.
        ASSERT_EQ(damage.size(), row.messages) << row.name;
        if (row.messages == 1) {
            EXPECT_FLOAT_EQ(damage[0].m_fTotalDamage, 500.0f);
            EXPECT_EQ(damage[0].m_uAttackerGuid, kWaveNPC);
            EXPECT_EQ(damage[0].m_uWeapon, 13u);
            // The damage is reported where the bolt is when it ends. It has had a single update,
            // so this is still its launch position.
            EXPECT_NEAR((damage[0].m_xPosition - Tavik_Vector_3(1.0f, -2.0f, 3.0f)).Length(), 0.0f, 1.0e-5f);
        }
        EXPECT_EQ(ExplosionTotals().size(), 1u) << row.name << ": the blast either way";
    }
}

TEST_F(Sequence, AVirudSeekingBoltsMissOffsetIsFixedBetweenTenAndTwenty) {
    // The offset differs from bolt to bolt, so one sample would prove little. Each bolt is only
    // constructed, neither launched nor updated, so the offset is already settled in the
    // constructor. The small slack on both bounds allows for rounding in the length.
    for (int bolt = 0; bolt < 20; ++bolt) {
        KX_ServerEntity_VirudSeekingZovadazBolt seeking(kNobody);
        const float length = seeking.GetMissOffset().Length();
        EXPECT_GE(length, 10.0f - 1.0e-4f);
        EXPECT_LE(length, 20.0f + 1.0e-4f);
        EXPECT_FALSE(seeking.GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_GRAVITY));
    }
}

TEST_F(Sequence, AVirudSeekingBoltHomesAtTenAndArrivesWithinOneUnit) {
    Vehicle().exists = true;
    Vehicle().hasActor = true;
    Vehicle().actorPosition = {0.0f, 0.0f, 0.0f};
    struct Row {
        const char* name;
        float start;
        bool arrives;
    };
    // With the vehicle's actor at the origin the start value is the distance itself, and the two
    // rows lie 0.01 on either side of the limit of one unit.
    const Row rows[] = {{"Inside", 0.99f, true}, {"Outside", 1.01f, false}};
    for (const Row& row : rows) {
        machine_world::Record().clear();
        auto* const bolt = Launch<KX_ServerEntity_VirudSeekingZovadazBolt>(0x8042, {row.start, 0.0f, 0.0f}, {}, kNobody, {});
        ASSERT_NE(bolt, nullptr);
        // A frame of zero length keeps the bolt from closing the gap during the update. Otherwise
        // the row at 1.01 could move inside the limit and arrive.
        Tavik_Timers::s_fGameTime = 0.0f;
        bolt->Update();
        EXPECT_EQ(bolt->IsDestroyed(), row.arrives) << row.name;
        EXPECT_EQ(VehicleDamage().size(), row.arrives ? 1u : 0u) << row.name;
    }
    auto* const bolt = Launch<KX_ServerEntity_VirudSeekingZovadazBolt>(0x8042, {0.0f, 0.0f, 50.0f}, {}, kNobody, {});
    ASSERT_NE(bolt, nullptr);
    // Half a second at speed 10 covers 5 of the 50 units, hence z = 45. The bolt is still inactive
    // for physics at this point, so the position must be written by its own update.
    Fly(*bolt, 0.5f, kStep);
    EXPECT_TRUE(bolt->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE)) << "moved by hand at first";
    EXPECT_NEAR(bolt->GetPosition().z, 45.0f, 0.05f);
    // A total of 1.5 s is past the phase of moving by hand. The same speed of 10 must now show up
    // as an impulse on the physics object.
    Fly(*bolt, 1.0f, kStep);
    EXPECT_NEAR(bolt->GetDynamicObject()->GetLinImpulse().Length(), 10.0f, 1.0e-3f);
}

TEST_F(Sequence, AVirudSeekingBoltWithoutAVehicleEndsTwentySecondsAfterItsFirstUpdate) {
    auto* const bolt = Launch<KX_ServerEntity_VirudSeekingZovadazBolt>(0x8042, {0.0f, -500.0f, 0.0f}, {}, kNobody, {});
    ASSERT_NE(bolt, nullptr);
    Tavik_Timers::s_fGameTime = 0.5f;
    // Forty updates of 0.5 s make 20 s, and the loop stops one short. It also stops if the bolt
    // dies early, so that the check below reports it and no destroyed bolt is updated.
    for (int frame = 0; frame < 39 && !bolt->IsDestroyed(); ++frame) {
        // Putting the bolt back high in the air before every update keeps it away from anything it
        // could hit, so only the clock can end it.
        bolt->SetPosition({0.0f, -500.0f, 0.0f});
        bolt->Update();
    }
    EXPECT_FALSE(bolt->IsDestroyed()) << "19.5 s";
    bolt->Update();
    EXPECT_TRUE(bolt->IsDestroyed()) << "20 s";
}

TEST_F(Sequence, BoltsSaveTheirArcAndASeekingBoltRefusesAnotherArcVersion) {
    Vehicle().waveNPC = kWaveNPC;
    // Missing is switched on so that the flag restored below differs from what a failed read would
    // leave.
    Vehicle().waveShootsToMiss = true;
    auto* const bolt = Launch<KX_ServerEntity_TrainSeekingZovadazBolt>(0x8030, {1.0f, 0.0f, 0.0f}, {}, kWaveNPC,
                                                                       {1.0f, 0.0f, 30.0f});
    ASSERT_NE(bolt, nullptr);
    // Two seconds of flight make the launched flag true and the elapsed time non-zero. A bolt
    // saved straight after launch could not show that these are restored.
    Fly(*bolt, 2.0f, 0.25f);
    const uint32_t size = bolt->GetChunkBufferSize();
    // That is 8 bytes more than the 108 which the plain bolt adds to the same base block, as
    // checked at the end of this test.
    EXPECT_EQ(size, bolt->KX_ServerEntity_PhysicalObject::GetChunkBufferSize() + 116);
    std::vector<uint8_t> bytes(size);
    Tavik_DataWriter writer(bytes.data(), size);
    ASSERT_TRUE(bolt->FillInChunkBuffer(writer));
    ASSERT_EQ(writer.GetPosition(), size);
    {
        KX_ServerEntity_TrainSeekingZovadazBolt copy(kNobody);
        Tavik_DataReader reader(bytes.data(), size);
        ASSERT_TRUE(copy.InitialiseFromChunkBuffer(reader));
        EXPECT_TRUE(copy.GetShootToMiss());
        EXPECT_TRUE(copy.IsLaunched());
        EXPECT_FLOAT_EQ(copy.GetElapsed(), bolt->GetElapsed());
        EXPECT_FLOAT_EQ(copy.GetDistance(), 30.0f);
    }
    // The arc's version word follows the projectile's block.
    const uint32_t arcAt = bolt->KX_ServerEntity_Projectile::GetChunkBufferSize();
    // The version is stored with its low byte last, at offset 3 of the word. Asserting the 1 first
    // makes sure that the next line patches the version and not some other field, should the
    // layout before it change.
    ASSERT_EQ(bytes[arcAt + 3], 1);
    bytes[arcAt + 3] = 2;
    {
        KX_ServerEntity_TrainSeekingZovadazBolt refused(kNobody);
        Tavik_DataReader reader(bytes.data(), size);
        EXPECT_FALSE(refused.InitialiseFromChunkBuffer(reader));
    }
    KX_ServerEntity_ZovadazBolt plain(kNobody);
    Tavik_DataReader reader(bytes.data(), size);
    // The same altered block gets two different answers. The seeking bolt rejects it, while the
    // plain bolt accepts it and leaves its arc at the defaults, so it comes back as not yet
    // launched.
    ASSERT_TRUE(plain.InitialiseFromChunkBuffer(reader));
    EXPECT_FALSE(plain.IsLaunched()) << "defaults kept";
    EXPECT_FLOAT_EQ(plain.GetElapsed(), 0.0f);
    EXPECT_EQ(KX_ServerEntity_ZovadazBolt(kNobody).GetChunkBufferSize(),
              KX_ServerEntity_ZovadazBolt(kNobody).KX_ServerEntity_PhysicalObject::GetChunkBufferSize() + 108);
}

// ---- Virud missiles ----

TEST_F(Sequence, AMissileHitsForOneFiftyFromAnAttackDropshipElseTwoFiftyAndIgnoresItsFirer) {
    // The missile's damage depends on what kind of entity fired it, so the dropship must exist
    // under guid 6300 until the missile has exploded. The wave NPC's guid belongs to no dropship
    // and gives the larger amount.
    auto* const dropship = new KX_ServerVehicle_AttackVirud(6300);
    auto* const fromDropship = Launch<KX_ServerEntity_VirudMissile>(0x8038, {}, {0.0f, 0.0f, 30.0f}, 6300, {});
    auto* const fromOther = Launch<KX_ServerEntity_VirudMissile>(0x8038, {}, {0.0f, 0.0f, 30.0f}, kWaveNPC, {});
    ASSERT_NE(fromDropship, nullptr);
    ASSERT_NE(fromOther, nullptr);
    EXPECT_FALSE(fromDropship->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_GRAVITY));
    const KX_Msg_Damage own = DamageFrom(6300);
    fromDropship->TakeDamageByMessage(&own);
    EXPECT_FALSE(fromDropship->IsDestroyed());
    EXPECT_FLOAT_EQ(fromDropship->GetHealth(), 1.0f);
    fromDropship->TimerReachedZero();
    // Impact and timer both try to end this missile, yet the list below holds its 250 once. The
    // order of the two values is the order in which the missiles end.
    fromOther->ProcessImpact();
    fromOther->TimerReachedZero();
    EXPECT_EQ(ExplosionTotals(), std::vector<float>({150.0f, 250.0f}));
    delete dropship;
}

TEST_F(Sequence, ASeekingMissileFliesItsLineInTheFlightTimeAndSaneTimesReplaceBadOnes) {
    struct Row {
        const char* name;
        bool hasTime;
        float time;
        float speed;
    };
    // The line is 30 units long, so 3 s gives speed 10. Zero, negative and NaN times give the same
    // 10, which means they are replaced by 3 s. Without a cutscene actor the speed is 7.5, a
    // flight time of 4 s. NaN needs its own row because every ordered comparison with it is false,
    // so a simple test for "not positive" would let it through.
    const Row rows[] = {{"ThreeSeconds", true, 3.0f, 10.0f}, {"Zero", true, 0.0f, 10.0f},
                        {"Negative", true, -1.0f, 10.0f},    {"NotANumber", true, std::nanf(""), 10.0f},
                        {"NoCutsceneActor", false, 0.0f, 7.5f}};
    for (const Row& row : rows) {
        Vehicle().waveNPC = kWaveNPC;
        Vehicle().waveHasFlightTime = row.hasTime;
        Vehicle().waveFlightTime = row.time;
        auto* const missile = Launch<KX_ServerEntity_VirudSeekingVirudMissile>(0x8045, {0.0f, 0.0f, 0.0f}, {}, kWaveNPC,
                                                                               {0.0f, 0.0f, 30.0f});
        ASSERT_NE(missile, nullptr) << row.name;
        EXPECT_EQ(missile->GetClassification(), 0x8045);
        missile->Update();
        EXPECT_NEAR(missile->GetDynamicObject()->GetLinImpulse().z, row.speed, 1.0e-4f) << row.name;
        // Ending the missile here keeps it from staying in the world while the next row launches
        // another from the same spot.
        missile->SetThisAndClientsAsDestroyed();
    }
}

TEST_F(Sequence, ASeekingMissileSendsTheTrainOneTwoFiftyOnlyOnTheTrainAndNotMissing) {
    struct Row {
        const char* name;
        bool trainEngine;
        bool shootsToMiss;
        size_t messages;
    };
    const Row rows[] = {{"TrainEngine", true, false, 1}, {"OtherCutscene", false, false, 0}, {"Missing", true, true, 0}};
    for (const Row& row : rows) {
        machine_world::Record().clear();
        Vehicle().exists = true;
        Vehicle().trainEngine = row.trainEngine;
        Vehicle().waveNPC = kWaveNPC;
        Vehicle().waveShootsToMiss = row.shootsToMiss;
        auto* const missile = Launch<KX_ServerEntity_VirudSeekingVirudMissile>(0x8045, {0.0f, 0.0f, 0.0f}, {}, kWaveNPC,
                                                                               {0.0f, 0.0f, 30.0f});
        ASSERT_NE(missile, nullptr);
        // The distance is taken before any update, so the aim point has already been shifted by
        // the launch. A missing missile is aimed 10 to 20 units off, the same range as the miss
        // offset of the seeking bolts; a true one is not shifted at all.
        const float scatter = (missile->GetTargetPosition() - Tavik_Vector_3(0.0f, 0.0f, 30.0f)).Length();
        if (row.shootsToMiss) {
            EXPECT_GE(scatter, 10.0f - 1.0e-3f) << row.name;
            EXPECT_LE(scatter, 20.0f + 1.0e-3f) << row.name;
        } else {
            EXPECT_FLOAT_EQ(scatter, 0.0f) << row.name;
        }
        // One unit short of its own aim point, shifted or not, counts as arrived. A missing
        // missile therefore also ends here, but far enough from the train to send nothing.
        missile->SetPosition(missile->GetTargetPosition() + Tavik_Vector_3(0.0f, 0.0f, -1.0f));
        missile->Update();
        missile->Update();
        EXPECT_TRUE(missile->IsDestroyed()) << row.name;
        const std::vector<KX_Msg_Damage> damage = VehicleDamage();
        ASSERT_EQ(damage.size(), row.messages) << row.name;
        if (row.messages == 1) {
            EXPECT_FLOAT_EQ(damage[0].m_fTotalDamage, 250.0f);
            EXPECT_EQ(damage[0].m_uWeapon, 86u);
        }
    }
}

// The frame in which a missile first comes within reach of its aim point may also be the one in which it
// strikes something or its timer runs out: it explodes once and the train still takes its one hit.
TEST_F(Sequence, ASeekingMissileThatExplodesOnTheFrameItArrivesStillHurtsTheTrainOnce) {
    // Each of the first two rows adds a second reason to explode to the arrival, and the last is
    // the control without one. All three must give the same result: one explosion, one hit.
    struct Row {
        const char* name;
        bool contact;
        bool timerRunsOut;
    };
    const Row rows[] = {{"Contact", true, false}, {"TimerRunsOut", false, true}, {"ArrivalAlone", false, false}};
    for (const Row& row : rows) {
        machine_world::Record().clear();
        Vehicle().exists = true;
        Vehicle().trainEngine = true;
        Vehicle().waveNPC = kWaveNPC;
        Vehicle().waveShootsToMiss = false;
        auto* const missile = Launch<KX_ServerEntity_VirudSeekingVirudMissile>(0x8045, {0.0f, 0.0f, 0.0f}, {}, kWaveNPC,
                                                                               {0.0f, 0.0f, 30.0f});
        ASSERT_NE(missile, nullptr) << row.name;
        Tavik_Timers::s_fGameTime = kStep;
        missile->SetPosition(missile->GetTargetPosition() + Tavik_Vector_3(0.0f, 0.0f, -1.0f));
        if (row.contact) {
            // Setting the flag by hand makes the next update see a strike in the very frame of
            // arrival, without needing anything to collide with.
            missile->GetDynamicObject()->AddFlags(Tavik_Dynamic_Object::FLAG_COLLIDED);
        }
        if (row.timerRunsOut) {
            // Half a frame left on the timer means that it runs out during the next update and not
            // before it.
            missile->SetTimer(kStep * 0.5f);
        }
        missile->Update();
        // The second update would show a repeat, such as an arrival that is handled only after the
        // contact has already ended the missile.
        missile->Update();
        EXPECT_TRUE(missile->IsDestroyed()) << row.name;
        EXPECT_EQ(machine_world::SentPayloads<KX_Msg_ClientExplosion>().size(), 1u) << row.name << ": one explosion";
        const std::vector<KX_Msg_Damage> damage = VehicleDamage();
        ASSERT_EQ(damage.size(), 1u) << row.name;
        EXPECT_FLOAT_EQ(damage[0].m_fTotalDamage, 250.0f) << row.name;
    }
}

TEST_F(Sequence, ASeekingMissileSavesVersionTwoWithZeroPadding) {
    auto* const missile = Launch<KX_ServerEntity_VirudSeekingVirudMissile>(0x8045, {1.0f, 2.0f, 3.0f}, {}, kNobody,
                                                                           {4.0f, 5.0f, 6.0f});
    ASSERT_NE(missile, nullptr);
    const uint32_t size = missile->GetChunkBufferSize();
    EXPECT_EQ(size, missile->KX_ServerEntity_PhysicalObject::GetChunkBufferSize() + 88);
    // The buffer starts full of 0xEE so that padding the writer merely skips would keep that
    // value. The two zero checks below only mean something because of it.
    std::vector<uint8_t> bytes(size, 0xEE);
    Tavik_DataWriter writer(bytes.data(), size);
    ASSERT_TRUE(missile->FillInChunkBuffer(writer));
    ASSERT_EQ(writer.GetPosition(), size);
    EXPECT_EQ(bytes[size - 1], 0);
    EXPECT_EQ(bytes[size - 3], 0);
    KX_ServerEntity_VirudSeekingVirudMissile copy(kNobody);
    Tavik_DataReader reader(bytes.data(), size);
    ASSERT_TRUE(copy.InitialiseFromChunkBuffer(reader));
    EXPECT_NEAR((copy.GetStartPosition() - Tavik_Vector_3(1.0f, 2.0f, 3.0f)).Length(), 0.0f, 1.0e-6f);
    EXPECT_NEAR((copy.GetTargetPosition() - Tavik_Vector_3(4.0f, 5.0f, 6.0f)).Length(), 0.0f, 1.0e-6f);
    // The missile was launched for nobody, so no cutscene supplied a time and the default of 4 s
    // is saved. It is the same 4 s that gives 30 / 4 = 7.5 in the flight time test.
    EXPECT_FLOAT_EQ(copy.GetFlightTime(), 4.0f);
    EXPECT_FALSE(copy.GetShootToMiss());
}

// ---- Daz Ezidiv bombs ----

TEST_F(Sequence, APositionSeekingBombKeepsItsCarriersSpeedWhileItsFallGrowsToThirty) {
    auto* const bomb = Launch<KX_ServerEntity_PosSeekingSunLegionBomb>(0x802D, {0.0f, -100.0f, 0.0f},
                                                                       {0.0f, 0.0f, 8.0f}, kNobody, {});
    ASSERT_NE(bomb, nullptr);
    // The bomb ignores objects from the moment of launch, before its first update.
    EXPECT_TRUE(bomb->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS));
    Fly(*bomb, 0.5f, 0.1f);
    // Positive y is down. The fall gains 20 per second, so half a second gives 10, while the 8
    // along z from the carrier stays untouched.
    EXPECT_NEAR(bomb->GetDynamicObject()->GetLinImpulse().y, 10.0f, 1.0e-3f);
    EXPECT_NEAR(bomb->GetDynamicObject()->GetLinImpulse().z, 8.0f, 1.0e-5f);
    // After 2.5 s in all, unlimited growth would have reached 50. The limit of 30 is met after 1.5
    // s and held from then on.
    Fly(*bomb, 2.0f, 0.1f);
    EXPECT_NEAR(bomb->GetDynamicObject()->GetLinImpulse().y, 30.0f, 1.0e-5f);
    // The velocity is now 30 down and 8 forward, and 30 / 31.05 is about 0.97, so a nose that
    // follows the path clears 0.9 with a little room.
    EXPECT_GT(bomb->GetOrientation().GetColumn(2).y, 0.9f) << "nose along its path";
}

TEST_F(Sequence, TheTrainSeekingFallTimeSolvesTheDrop) {
    struct Row {
        const char* name;
        float drop;
        float time;
    };
    // With acceleration 3 and top speed 5, full speed takes 5 / 3 s and 4.1667 units. A drop of 20
    // leaves 15.8333 units at speed 5, or 3.1667 s, 4.8333 s in total. A drop of 3 ends before
    // that, so the time is sqrt(2 * 3 / 3) = 1.41421. Level and negative drops give 0, which keeps
    // a negative number out of the square root.
    const Row rows[] = {{"ReachesFullSpeed", 20.0f, 4.8333f}, {"NeverFullSpeed", 3.0f, 1.41421f},
                        {"Level", 0.0f, 0.0f}, {"Below", -2.0f, 0.0f}};
    for (const Row& row : rows) {
        EXPECT_NEAR(KX_ServerEntity_TrainSeekingSunLegionBomb::FallTime(row.drop, 3.0f, 5.0f), row.time, 1.0e-3f)
            << row.name;
    }
}

TEST_F(Sequence, ATrainSeekingBombLandsOnTheMovingAimPointAndHurtsTheTrain) {
    Vehicle().exists = true;
    Vehicle().aimStart = {0.0f, 0.0f, 0.0f};
    Vehicle().aimVelocity = {0.0f, 0.0f, 6.0f};
    auto* const bomb = Launch<KX_ServerEntity_TrainSeekingSunLegionBomb>(0x803C, {0.0f, -20.0f, 0.0f}, {}, 7000, {});
    ASSERT_NE(bomb, nullptr);
    // The bomb starts 20 above the aim point, which is the first row of the fall time test. The
    // aim point moves only along z, so its motion does not alter the time to fall.
    EXPECT_NEAR(bomb->GetTimer(), 4.8333f, 1.0e-3f);
    bomb->TimerReachedZero();
    const std::vector<KX_Msg_Damage> damage = VehicleDamage();
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_FLOAT_EQ(damage[0].m_fTotalDamage, 200.0f);
    EXPECT_EQ(damage[0].m_uAttackerGuid, 7000u);
    // The train is hurt by the direct message alone. A blast on top of it would count the hit
    // twice.
    EXPECT_TRUE(ExplosionTotals().empty()) << "the base burst deals no blast";
}

TEST_F(Sequence, ATrainSeekingBombLevelWithItsAimBurstsOnItsNextUpdate) {
    Vehicle().exists = true;
    Vehicle().aimStart = {0.0f, 0.0f, 0.0f};
    // Positive y is down, so 0 is level with the aim point and 2 is already below it. Both leave
    // no distance to fall.
    for (const float height : {0.0f, 2.0f}) {
        auto* const bomb = Launch<KX_ServerEntity_TrainSeekingSunLegionBomb>(0x803C, {0.0f, height, 0.0f}, {}, 7000, {});
        ASSERT_NE(bomb, nullptr);
        // A fall time of zero must not burst the bomb inside the launch, because the caller still
        // uses the pointer it gets back. The burst waits for the next update.
        EXPECT_FALSE(bomb->IsDestroyed());
        bomb->Update();
        EXPECT_TRUE(bomb->IsDestroyed()) << height;
    }
}

TEST_F(Sequence, ShotBombsAndABombWithoutATrainBurstOnce) {
    // The vehicle exists for this half of the test, so the absence of damage messages below is due
    // to the bombs being shot and not to a missing target.
    Vehicle().exists = true;
    auto* const seeking = Launch<KX_ServerEntity_TrainSeekingSunLegionBomb>(0x803C, {0.0f, -20.0f, 0.0f}, {}, 7000, {});
    auto* const positional = Launch<KX_ServerEntity_PosSeekingSunLegionBomb>(0x802D, {0.0f, -20.0f, 0.0f}, {}, 7000, {});
    ASSERT_NE(seeking, nullptr);
    ASSERT_NE(positional, nullptr);
    const KX_Msg_Damage shot = DamageFrom(1000);
    seeking->MakeDeadByMessage(&shot);
    positional->MakeDeadByMessage(&shot);
    // The positional bomb is already dead when its timer ends. The single 35 in the list shows
    // that this second ending adds no blast, and that the seeking bomb contributes none.
    positional->TimerReachedZero();
    EXPECT_TRUE(seeking->IsDestroyed());
    EXPECT_TRUE(VehicleDamage().empty()) << "shot down: harmless to the train";
    EXPECT_EQ(ExplosionTotals(), std::vector<float>({35.0f})) << "the positional bomb's blast, once";

    // Without a vehicle there is no aim point to compute a fall time from. The launch must still
    // produce a bomb, and the end of its timer must still remove it.
    Vehicle().exists = false;
    auto* const lost = Launch<KX_ServerEntity_TrainSeekingSunLegionBomb>(0x803C, {0.0f, -20.0f, 0.0f}, {}, 7000, {});
    ASSERT_NE(lost, nullptr);
    lost->TimerReachedZero();
    EXPECT_TRUE(lost->IsDestroyed()) << "no bomb lingers without the train";
}

}  // namespace KX_VehicleSequenceProjectiles_test_scope
}  // namespace

// The attack dropship on the server: missiles from its four rails at the bomb targets between the
// bombardment points, its cannon's target search, its immunity to its own missiles, its update and its
// record (including a refused vehicle part).
#include "game/vehicles/KX_ServerVehicle_AttackVirud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/entities/KX_ServerEntity_VehicleBombTarget.h"
#include "game/vehicles/KX_ClientVehicle_AttackVirud.h"
#include "game/vehicles/KX_Msg_AttackVirud.h"
#include "game/weapons/KX_ServerEntity_VirudMissile.h"
#include "tests/game/player/PlayerSentMessageSupport.h"
#include "tests/game/vehicles/VehicleTestSupport.h"
#include "tools/lib/BombardmentRecordWriter.h"

namespace {
namespace KX_ServerVehicle_AttackVirud_test_scope {

using namespace server_player_test;
using namespace vehicle_test;
using AttackVirud = KX_ServerVehicle_AttackVirud;

// The client twin takes the same guid. Tests that build a dropship per case destroy the entities
// between cases, so the number is free again.
constexpr uint32_t kGuid = 7300;
// Eight updates make one second.
constexpr float kStep = 0.125f;  // exact in binary: intervals come out whole

// Drives one dropship by hand on a fixed clock. The dropship, its client twin and the bomb targets
// come from the helpers below, and a test moves time itself through Run, so launches and target
// holds can be counted in whole updates.
class ServerAttackVirud : public ServerPlayerWorld {
protected:
    // The step and the clock are statics shared by the whole process. They are saved before being
    // overwritten, so TearDown can put them back for whatever test runs next.
    void SetUp() override {
        ServerPlayerWorld::SetUp();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        m_fSavedClock = Tavik_Timers::s_fLocalScaledTime;
        Tavik_Timers::s_fGameTime = kStep;
        Tavik_Timers::s_fLocalScaledTime = 100.0f;
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        Tavik_Timers::s_fLocalScaledTime = m_fSavedClock;
        ServerPlayerWorld::TearDown();
        // Tracks are kept outside the fixture, so a track loaded here would otherwise still be
        // found by name in a later test.
        KX_Vehicle_Track::DeleteAll();
    }
    // The caller gets a plain pointer and does not delete it; tests that need a clean world call
    // DestroyAllEntities. The name "none" belongs to no track loaded in these tests, so such a
    // dropship has no path to follow.
    static AttackVirud* MakeDropship(const char* track) {
        auto* const dropship = new AttackVirud(kGuid);
        dropship->SetTrackName(track);
        return dropship;
    }
    // The client twin on this machine, where the dropship is.
    static KX_ClientVehicle_AttackVirud* MakeTwin(const Tavik_Vector_3& position) {
        // Create takes no guid, so the next client guid is set first. This gives the twin the
        // dropship's own number, which is what pairs the two: FireMissile launches nothing until
        // the twin exists.
        Tavik_Entity_System::NextClientGuid = kGuid;
        return KX_ClientVehicle_AttackVirud::Create(position, 0.0f, 112.5f, AttackVirud::kSkin, 0);
    }
    static KX_ServerEntity_VehicleBombTarget* MakeTarget(uint32_t guid, const Tavik_Vector_3& at) {
        auto* const target = new KX_ServerEntity_VehicleBombTarget(guid);
        // The lower and upper bounds are equal on each axis, so the box shrinks to a single point
        // and the place a missile aims at is known exactly.
        target->SetBox(Tavik_Bounding_Box(at.x, at.x, at.y, at.y, at.z, at.z));
        return target;
    }
    // The clock moves before Update, so each update sees the time at the end of its own step.
    // Nothing else is updated: missiles and targets stay as they were made.
    static void Run(AttackVirud& dropship, int32_t updates) {
        for (int32_t i = 0; i < updates; ++i) {
            Tavik_Timers::s_fLocalScaledTime += Tavik_Timers::s_fGameTime;
            dropship.Update();
        }
    }
    static std::vector<KX_ServerEntity_VirudMissile*> Missiles() {
        std::vector<KX_ServerEntity_VirudMissile*> found;
        // Walks the whole server entity list and picks missiles by their dynamic type. The
        // pointers hold good until the entities are destroyed.
        for (Tavik_Hashed_List_ConstIt<Tavik_Entity_Server> it(Tavik_Entity_Server::s_xList.GetHashed()); !it.Done();
             it.Next()) {
            if (auto* const missile = dynamic_cast<KX_ServerEntity_VirudMissile*>(it.GetCurrent())) {
                found.push_back(missile);
            }
        }
        return found;
    }
    // Ten points is well below the full health of 112.5, so a hit that counts shows as a loss
    // without killing. The weapon is the one thing that differs between two hits.
    static KX_Msg_Damage Hit(uint32_t weapon) {
        KX_Msg_Damage damage;
        damage.m_fTotalDamage = 10.0f;
        damage.m_uAttackerGuid = 1000;
        damage.m_uWeapon = weapon;
        return damage;
    }
    float m_fSavedStep = 0.0f;
    float m_fSavedClock = 0.0f;
};

TEST_F(ServerAttackVirud, BuiltAsAnAttackDropship) {
    AttackVirud* const dropship = new AttackVirud(kGuid);
    EXPECT_EQ(dropship->GetClassification(), 0x8037);
    EXPECT_EQ(dropship->GetCharType(), 28);
    EXPECT_EQ(dropship->GetSkin(), 0x317F2F43u);
    EXPECT_FLOAT_EQ(dropship->GetHealth(), 112.5f);
    EXPECT_EQ(dropship->GetTurnGain(), 0.0f) << "it takes its track's orientation exactly";
    EXPECT_FLOAT_EQ(dropship->GetMissileInterval(), 1.0f);
    // The starting value is checked as a range from zero up to, but not including, the interval,
    // so the tests must not count on the exact moment of a first launch.
    EXPECT_GE(dropship->GetMissileTimer(), 0.0f);
    EXPECT_LT(dropship->GetMissileTimer(), 1.0f);
    // 999 is the value that stands for no target; the cannon goes back to it when it lets an enemy
    // go.
    EXPECT_EQ(dropship->GetCannonTarget(), 999u);
    ASSERT_NE(dropship->GetCurrentWeapon(), nullptr);
    EXPECT_EQ(AttackVirud::FindAttackVirud(kGuid), dropship);
    EXPECT_EQ(KX_ServerActor_Vehicle::FindVehicle(kGuid), dropship);
}

TEST_F(ServerAttackVirud, BombardsEveryIntervalThroughTheRailsInOrderBetweenItsPoints) {
    tools::VehicleTrack track = StraightTrack("raid", {0.0f, 1.0f, 100.0f, 101.0f, 400.0f});
    // The flag on the second point opens the bombardment and the one on the fourth closes it. The
    // section runs from 1 to 101, which is 100 units.
    track.points[1].flags |= 0x8000;
    track.points[3].flags |= 0x10000;
    LoadTrack(track);
    MakeTarget(6200, {0.0f, 10.0f, 60.0f});
    AttackVirud* const dropship = MakeDropship("raid");
    dropship->SetMissileInterval(4.0f);
    MakeTwin({});
    std::vector<float> launchTimes;
    std::vector<uint32_t> rails;
    float time = 0.0f;
    bool started = false;
    float startedAt = 0.0f;
    // 110 updates are 13.75 s, enough to pass the end point at 101 and still be far from the
    // track's end at 400.
    for (int32_t update = 0; update < 110; ++update) {  // 10 u/s: the section lasts 10 s
        // A launch is seen by the rail changing, since the rail stays put when nothing is fired.
        // The value read before the update is therefore the rail that fired.
        const uint32_t railBefore = dropship->GetRail();
        Run(*dropship, 1);
        time += kStep;
        if (!started && dropship->IsBombarding()) {
            started = true;
            startedAt = time;
        }
        if (dropship->GetRail() != railBefore) {
            launchTimes.push_back(time);
            rails.push_back(railBefore);
        }
    }
    ASSERT_TRUE(started);
    EXPECT_FALSE(dropship->IsBombarding()) << "the end point closes the section";
    // With the first launch at most 4 s into a 10 s section, the latest case gives launches at 4 s
    // and 8 s, so two are certain.
    ASSERT_GE(launchTimes.size(), 2u);
    EXPECT_LE(launchTimes[0] - startedAt, 4.0f + 1e-3f);
    for (size_t index = 1; index < launchTimes.size(); ++index) {
        EXPECT_NEAR(launchTimes[index] - launchTimes[index - 1], 4.0f, 1e-3f) << "launch " << index;
    }
    for (size_t index = 0; index < rails.size(); ++index) {
        // The rails go 0, 1, 2, 3 and then start again at 0.
        EXPECT_EQ(rails[index], index % 4) << "launch " << index;
    }
    EXPECT_EQ(Missiles().size(), launchTimes.size());
    // Past the end point nothing more is launched.
    Run(*dropship, 60);
    // The 60 extra updates cover 7.5 s, longer than one 4 s interval, so a bombardment still
    // running would have added a missile by now.
    EXPECT_EQ(Missiles().size(), launchTimes.size());
}

TEST_F(ServerAttackVirud, WithoutATargetOrATwinTheRailStays) {
    AttackVirud* const dropship = MakeDropship("none");
    // The rail number sits in the flag word from bit 29 up, so 2u << 29 starts the dropship on
    // rail 2. FireMissile is then called directly, without waiting for the timer.
    dropship->SetVehicleFlags(AttackVirud::FLAG_BOMBARDING | (2u << 29));
    dropship->FireMissile();
    EXPECT_EQ(dropship->GetRail(), 2u) << "no target";
    // Now the target is there and the twin is still missing, which shows that either one alone is
    // not enough.
    MakeTarget(6201, {0.0f, 0.0f, 50.0f});
    dropship->FireMissile();
    EXPECT_EQ(dropship->GetRail(), 2u) << "no twin";
    EXPECT_TRUE(Missiles().empty());
    MakeTwin({});
    dropship->FireMissile();
    EXPECT_EQ(dropship->GetRail(), 3u) << "it launches from the rail where it stopped";
    dropship->FireMissile();
    // Rail 3 is the last of the four, so the next one is 0.
    EXPECT_EQ(dropship->GetRail(), 0u);
    EXPECT_EQ(Missiles().size(), 2u);
}

TEST_F(ServerAttackVirud, AMissileFliesAtThirtyStraightAtItsPoint) {
    AttackVirud* const dropship = MakeDropship("none");
    // The twin's model has no rail markers: the missile leaves 5 units ahead of the twin, 40 from the point.
    MakeTwin({3.0f, -10.0f, 0.0f});
    // Twin and target share x 3 and y -10, so the flight is purely along z: from 5 to 45 is 40
    // units, and scaling that direction to a speed of 30 gives (0, 0, 30).
    MakeTarget(6202, {3.0f, -10.0f, 45.0f});
    dropship->FireMissile();
    const std::vector<KX_ServerEntity_VirudMissile*> missiles = Missiles();
    ASSERT_EQ(missiles.size(), 1u);
    EXPECT_NEAR(missiles[0]->GetPosition().z, 5.0f, 1e-4f);
    ASSERT_NE(missiles[0]->GetDynamicObject(), nullptr);
    const Tavik_Vector_3 velocity = missiles[0]->GetDynamicObject()->GetLinImpulse();
    EXPECT_NEAR(velocity.x, 0.0f, 1e-4f);
    EXPECT_NEAR(velocity.y, 0.0f, 1e-4f);
    EXPECT_NEAR(velocity.z, 30.0f, 1e-4f);
    EXPECT_EQ(missiles[0]->GetFirerGuid(), kGuid);
}

TEST_F(ServerAttackVirud, ItsOwnMissilesBlastsLeaveItsHealthARifleHitDoesNot) {
    AttackVirud* const dropship = MakeDropship("none");
    // 86 is the weapon word the dropship recognises as its own missile.
    const KX_Msg_Damage own = Hit(86);
    dropship->TakeDamageByMessage(&own);
    EXPECT_FLOAT_EQ(dropship->GetHealth(), 112.5f);
    // A null message has to be survived without a crash.
    dropship->TakeDamageByMessage(nullptr);
    const KX_Msg_Damage rifle = Hit(3);
    dropship->TakeDamageByMessage(&rifle);
    // The check asks for a loss, not for exactly 10 points.
    EXPECT_LT(dropship->GetHealth(), 112.5f);
}

// The real missile's blast beside the dropship, as the damage system addresses it: the dropship knows the
// blast by the weapon word the explosion writes, and keeps its health.
TEST_F(ServerAttackVirud, ABlastOfItsOwnMissileBesideItLeavesItsHealth) {
    AttackVirud* const dropship = MakeDropship("none");
    dropship->SetPosition({0.0f, -10.0f, 0.0f});
    // The missile starts 2 units from the dropship and names it as the firer.
    KX_ServerEntity_Projectile* const missile = KX_ServerEntity_Projectile::CreateAndLaunch(
        KX_ServerEntity_VirudMissile::kClassification, {0.0f, -10.0f, 2.0f}, {0.0f, 0.0f, 30.0f}, kGuid, false,
        {0.0f, -10.0f, 40.0f});
    ASSERT_NE(missile, nullptr);
    // The recorders take the place of normal delivery, so the blast's messages are stored and
    // handed to the dropship by hand below. They must be in place before ProcessImpact, and the
    // list is cleared so that earlier messages are not counted.
    Tavik_Network_EntityDelivery delivery;
    delivery.m_pfnDeliverToServerEntity = &player_sent_test::RecordServerEntityMessage;
    delivery.m_pfnDeliverToClientEntity = &player_sent_test::RecordClientEntityMessage;
    Tavik_Network::SetEntityDelivery(delivery);
    player_sent_test::SentMessages().clear();
    missile->ProcessImpact();
    size_t blows = 0;
    for (const player_sent_test::Sent& sent : player_sent_test::SentWithId(KX_Msg_Damage::kMessageID)) {
        if (sent.destination != kGuid) {
            continue;
        }
        ++blows;
        // The recorded message is const here, so the bytes are copied. The copy must live until
        // HandleMessage returns, because the message merely points at it.
        std::vector<uint8_t> data = sent.data;
        Tavik_Message message{};
        message.m_usID = sent.id;
        message.m_uSource = sent.source;
        message.m_uDestination = sent.destination;
        message.m_uSize = static_cast<uint32_t>(data.size());
        message.m_pData = data.data();
        EXPECT_TRUE(dropship->HandleMessage(&message));
    }
    // Without this count the health check would also pass if the blast had never reached the
    // dropship.
    EXPECT_EQ(blows, 1u) << "the blast reaches the dropship";
    EXPECT_FLOAT_EQ(dropship->GetHealth(), 112.5f);
}

TEST_F(ServerAttackVirud, TheCannonTakesOnlyEnemiesWithinAHundredAndItsConeAndHoldsThemASecond) {
    struct Case {
        const char* name;
        float distance;
        float degreesOff;
        bool optionSet;
        bool taken;
    };
    // Each refused case breaks a single rule: distance, angle or the search flag. The edge of the
    // cone lies somewhere between 20 and 25 degrees.
    const Case cases[] = {{"101 ahead", 101.0f, 0.0f, false, false},
                          {"25 degrees off", 50.0f, 25.0f, false, false},
                          {"99 at 20 degrees", 99.0f, 20.0f, false, true},
                          {"99 at 20 degrees, search off", 99.0f, 20.0f, true, false}};
    for (const Case& c : cases) {
        AttackVirud* const dropship = MakeDropship("none");
        if (c.optionSet) {
            dropship->SetVehicleFlags(AttackVirud::FLAG_NO_CANNON_SEARCH);
        }
        const float radians = c.degreesOff * 3.14159265f / 180.0f;
        // The angle is measured from +z, the way an unturned dropship faces. For 99 units at 20
        // degrees this gives about x 33.9 and z 93.0.
        MakeServerPlayer(1000, {c.distance * std::sin(radians), 0.0f, c.distance * std::cos(radians)});
        Run(*dropship, 3);  // the search at 0.25 s took it, 0.125 s ago
        EXPECT_EQ(dropship->GetCannonTarget() == 1000, c.taken) << c.name;
        if (c.taken) {
            EXPECT_GT(dropship->GetSightHold(), 0.7f) << c.name;
            Run(*dropship, 6);
            EXPECT_EQ(dropship->GetCannonTarget(), 1000u) << c.name << ": held 0.875 s";
            // The search took the enemy on the second update. Nine updates make seven steps since
            // then, or 0.875 s; this tenth one makes eight, a full second. The player has not
            // moved, so it is time that ends the hold.
            Run(*dropship, 1);
            EXPECT_EQ(dropship->GetCannonTarget(), 999u) << c.name << ": let go after a second";
        }
        // The next case uses the same guids for its dropship and player, so the old ones have to
        // go first.
        Tavik_Entity_System::DestroyAllEntities();
    }
}

TEST_F(ServerAttackVirud, TheUpdateCarriesThePositionInItsOwnField) {
    AttackVirud* const dropship = MakeDropship("none");
    dropship->SetPosition(Tavik_Vector_3(4.0f, -6.0f, 8.0f));
    dropship->MakeClientUpdateMessage();
    const std::vector<Sent> updates = SentOf(0x8043, Route::CLIENT_ENTITY);
    ASSERT_EQ(updates.size(), 1u);
    // The size is pinned because the message is read back by its memory layout below.
    ASSERT_EQ(updates[0].data.size(), 68u);
    const KX_Msg_AttackVirud_ClientUpdate update = updates[0].As<KX_Msg_AttackVirud_ClientUpdate>();
    // The position inherited from the actor part stays at zero, so a receiver that read it there
    // would put the dropship at the origin.
    EXPECT_EQ(update.m_xVehicle.m_xActor.m_xPosition, (Tavik_Vector_3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(update.m_xPosition, (Tavik_Vector_3{4.0f, -6.0f, 8.0f}));
}

TEST_F(ServerAttackVirud, RecordsRoundTripAndARefusedPartKeepsTheDefaults) {
    struct Case {
        const char* name;
        uint32_t version;
        uint32_t vehicleVersion;
        bool ownRead;
    };
    // A record is refused either for its own version or for that of the vehicle part inside it.
    // Loading still returns true in both cases, so the return value does not tell whether the
    // values were taken.
    const Case cases[] = {{"v2", 2, 5, true}, {"v1", 1, 5, false}, {"vehicle v6", 2, 6, false}};
    for (const Case& c : cases) {
        // The interval and flags differ from the defaults of 1.0 and 0, so a skipped read can be
        // told from a done one.
        tools::AttackVirudPart part{.version = c.version, .missileTimer = 0.5f, .interval = 4.0f, .flags = 0x1000000Fu};
        part.vehicle.version = c.vehicleVersion;
        part.vehicle.trackName = "raid";
        part.vehicle.actor.engine.health = 20.0f;
        const std::vector<uint8_t> bytes = tools::BombardmentRecordWriter::AttackVirud(part);
        AttackVirud* const dropship = new AttackVirud(kGuid);
        // The record holds 20 and the dropship 50, so ending at 112.5 shows that neither value
        // survives the load.
        dropship->SetHealth(50.0f);
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(dropship->InitialiseFromChunkBuffer(reader)) << c.name;
        EXPECT_FLOAT_EQ(dropship->GetHealth(), 112.5f) << c.name << ": full health after any load";
        EXPECT_EQ(dropship->GetCharType(), 28) << c.name;
        if (c.ownRead) {
            EXPECT_FLOAT_EQ(dropship->GetMissileInterval(), 4.0f) << c.name;
            EXPECT_FLOAT_EQ(dropship->GetMissileTimer(), 0.5f) << c.name;
            EXPECT_EQ(dropship->GetVehicleFlags(), 0x1000000Fu) << c.name;
            EXPECT_EQ(reader.BytesLeft(), 0u) << c.name;
            // Written back, the same bytes.
            std::vector<uint8_t> saved(dropship->GetChunkBufferSize());
            Tavik_DataWriter writer(saved.data(), static_cast<uint32_t>(saved.size()));
            ASSERT_TRUE(dropship->FillInChunkBuffer(writer)) << c.name;
            EXPECT_EQ(writer.GetPosition(), bytes.size()) << c.name;
            // The reader's length is where the writer stopped, not the size of the buffer.
            Tavik_DataReader again(saved.data(), writer.GetPosition());
            // The first dropship is still alive under kGuid, so the copy needs another number.
            AttackVirud* const copy = new AttackVirud(kGuid + 1);
            EXPECT_TRUE(copy->InitialiseFromChunkBuffer(again));
            EXPECT_FLOAT_EQ(copy->GetMissileInterval(), 4.0f);
            EXPECT_EQ(copy->GetTrackHash(), dropship->GetTrackHash());
        } else {
            EXPECT_FLOAT_EQ(dropship->GetMissileInterval(), 1.0f) << c.name;
            EXPECT_EQ(dropship->GetVehicleFlags(), 0u) << c.name;
        }
        Tavik_Entity_System::DestroyAllEntities();
    }
}

TEST_F(ServerAttackVirud, RespawnEndsTheBombardmentAndForgetsTheTarget) {
    AttackVirud* const dropship = MakeDropship("none");
    // Rail 3, the bombardment, the search option and some low bits are all set at once. Respawn
    // must clear the first two and leave the rest alone.
    dropship->SetVehicleFlags(AttackVirud::FLAG_BOMBARDING | AttackVirud::FLAG_NO_CANNON_SEARCH | (3u << 29) | 0x5u);
    const Tavik_Vector_3 position(0.0f, 0.0f, 0.0f);
    const Tavik_Euler_3 angles;
    dropship->Respawn(&position, &angles);
    EXPECT_EQ(dropship->GetVehicleFlags(), AttackVirud::FLAG_NO_CANNON_SEARCH | 0x5u);
    EXPECT_EQ(dropship->GetCannonTarget(), 999u);
}

}  // namespace KX_ServerVehicle_AttackVirud_test_scope
}  // namespace

// The patrol boat on the server: riding above its track, shelling the active bomb target between its
// bombardment points, stopping when no longer under way, its death and its record; and its wreck, which
// sinks slowly, loses its drift and throws two pieces at 45 degrees upwards.
#include "game/vehicles/KX_ServerVehicle_PatrolBoat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/entities/KX_ServerEntity_VehicleBombTarget.h"
#include "game/fx/KX_Msg_GlobalPFX.h"
#include "game/vehicles/KX_ClientEntity_VehicleWreck.h"
#include "game/vehicles/KX_ServerEntity_PatrolBoatWreck.h"
#include "game/weapons/KX_ServerEntity_BoatMortarShell.h"
#include "tests/game/vehicles/VehicleTestSupport.h"
#include "tests/game/weapons/MachineProjectileWorld.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/PatrolBoatRecordWriter.h"

namespace {
namespace KX_PatrolBoat_test_scope {

using namespace machine_world;
using Boat = KX_ServerVehicle_PatrolBoat;
using BoatWreck = KX_ServerEntity_PatrolBoatWreck;

// Boat and target have different guids because both are live in the same world. The wreck tests
// use 7460, clear of both.
constexpr uint32_t kBoatGuid = 7400;
constexpr uint32_t kTargetGuid = 7450;
// Seconds per update. Expected values follow from it: at 10 units a second the boat covers 1 unit
// per update, and a timer can only fire on a multiple of 0.1 s, so intervals are compared with a
// tolerance of one step.
constexpr float kStep = 0.1f;

// Tests create boats with new and delete them by hand. Shells, wrecks and pieces left over are
// picked up from the projectile list in TearDown.
class PatrolBoat : public World {
protected:
    void SetUp() override {
        World::SetUp();
        Tavik_Animation_System::Initialise();
        // Set after the base set-up so that the step of this fixture is the one in force when the
        // first boat updates.
        Tavik_Timers::s_fGameTime = kStep;
    }
    void TearDown() override {
        // Projectiles(0) returns a separate vector, so deleting an entity, which takes it out of
        // the hashed list, does not disturb this loop. It runs before the animation system and the
        // tracks go, while everything the projectiles were built on still exists.
        for (KX_ServerEntity_Projectile* projectile : Projectiles(0)) {
            delete projectile;
        }
        Tavik_Animation_System::Reset();
        KX_Vehicle_Track::DeleteAll();
        World::TearDown();
    }
    // A boat on the track, active.
    static Boat* MakeBoat(const char* track) {
        // The caller owns the boat. The track must be loaded under the same name for the boat to
        // move, since only the name is handed over here.
        auto* const boat = new Boat(kBoatGuid);
        boat->SetTrackName(track);
        return boat;
    }
    // An active bomb target that is the one point.
    static KX_ServerEntity_VehicleBombTarget* MakeTarget(const Tavik_Vector_3& point) {
        auto* const target = new KX_ServerEntity_VehicleBombTarget(kTargetGuid);
        // Both corners are the same point, so whatever place in the box a shell is aimed at, the
        // result is exactly that point and the aim can be checked without tolerance for a spread.
        target->SetBox(Tavik_Bounding_Box(point, point));
        return target;
    }
    // The live projectiles of a type (every type for 0).
    static std::vector<KX_ServerEntity_Projectile*> Projectiles(uint16_t type) {
        std::vector<KX_ServerEntity_Projectile*> found;
        for (Tavik_Hashed_List_It<KX_ServerEntity_Projectile> it(KX_ServerEntity_Projectile::s_xList, false);
             !it.Done(); it.Next(false)) {
            // The filter compares the classification, not the C++ type. Tests that care about the
            // class itself add a dynamic_cast.
            if (type == 0 || it.GetCurrent()->GetClassification() == type) {
                found.push_back(it.GetCurrent());
            }
        }
        return found;
    }
    // Runs the updates; the times (from the first update's end) at which shells were launched.
    static std::vector<float> RunAndTimeShells(Boat& boat, int updates) {
        std::vector<float> times;
        // Shells already in the list are counted first, so that a second run on the same boat does
        // not report them as new.
        size_t seen = Projectiles(Boat::kShellType).size();
        for (int update = 1; update <= updates; ++update) {
            // Only the boat is updated, not its shells. The count below relies on none leaving the
            // list during the run, because a removal in the same update would hide a launch.
            boat.Update();
            const size_t now = Projectiles(Boat::kShellType).size();
            // Two shells in one update would give two equal times. A launch seen after the second
            // update is reported as 2 * 0.1 = 0.2 s.
            for (; seen < now; ++seen) {
                times.push_back(static_cast<float>(update) * kStep);
            }
        }
        return times;
    }
};

TEST_F(PatrolBoat, BuiltAsAPatrolBoat) {
    Boat* const boat = new Boat(kBoatGuid);
    EXPECT_EQ(boat->GetClassification(), 0x8025);
    EXPECT_EQ(boat->GetCharType(), 15);
    EXPECT_EQ(boat->GetSkin(), 0xD2B25F53u);
    EXPECT_EQ(boat->GetSkinHash(), 0xD2B25F53u);
    EXPECT_EQ(boat->GetShapeHash(), 0x3EE5B37Cu);
    EXPECT_EQ(boat->GetBBIndex(), 8);
    EXPECT_FLOAT_EQ(boat->GetHealth(), 200.0f);
    // Only the top bit is set at first. This goes with IsAllowedToStop() being false below; with
    // the flags at 0 a later test sees it turn true.
    EXPECT_EQ(boat->GetBoatFlags(), 0x80000000u);
    EXPECT_EQ(boat->GetShellTimer(), 5.0f);
    EXPECT_EQ(boat->GetShellInterval(), 5.0f);
    EXPECT_EQ(boat->GetTurnGain(), 5.0f);
    EXPECT_EQ(boat->GetCurrentWeapon(), nullptr);
    EXPECT_FALSE(boat->IsAllowedToStop());
    // The constructor enters the boat in two lists, its own and the one for vehicles in general,
    // so both lookups must give the same object. The destructor has to take it out again, or a
    // lookup would return a dangling pointer.
    EXPECT_EQ(Boat::s_xList.FindObject(kBoatGuid), boat);
    EXPECT_EQ(KX_ServerActor_Vehicle::FindVehicle(kBoatGuid), boat);
    delete boat;
    EXPECT_EQ(Boat::s_xList.FindObject(kBoatGuid), nullptr);
}

TEST_F(PatrolBoat, RidesOneAndAQuarterUnitsAboveItsTrack) {
    vehicle_test::LoadTrack(vehicle_test::StraightTrack("river", {0.0f, 50.0f, 100.0f}, 2.0f));
    Boat* const boat = MakeBoat("river");
    for (int update = 0; update < 30; ++update) {
        boat->Update();
        // Up is negative y, so riding above a track at y = 2 means 2 - 1.25 = 0.75. The height is
        // checked after every update, the first included, and ASSERT ends the test at the first
        // wrong one.
        ASSERT_NEAR(boat->GetPosition().y, 2.0f - 1.25f, 1.0e-5f) << update;
    }
    // Thirty updates at 10 units a second give about 30 units. The limit of 20 only shows that the
    // boat travelled while its height was being checked.
    EXPECT_GT(boat->GetPosition().z, 20.0f);
    delete boat;
}

TEST_F(PatrolBoat, ShellsEveryIntervalBetweenTheBombardmentPointsOnly) {
    tools::VehicleTrack track = vehicle_test::StraightTrack("river", {0.0f, 1.0f, 151.0f, 400.0f});
    // Bit 0x8000 marks the point where the bombardment starts and 0x10000 the one where it ends.
    // They are 150 units apart, and the last point at 400 is out of reach of the 250 updates, so
    // the end of the route plays no part.
    track.points[1].flags |= 0x8000;
    track.points[2].flags |= 0x10000;
    vehicle_test::LoadTrack(track);
    MakeTarget({0.0f, 0.0f, 60.0f});
    Boat* const boat = MakeBoat("river");
    // Only the interval is changed; the timer still holds its initial 5 s. The first shell is
    // nevertheless expected within 3 s of the start point, so the old timer value must not delay
    // it.
    boat->SetShellInterval(3.0f);
    // At 10 units a second it passes the start point by its second update and the end point 15 s later.
    const std::vector<float> times = RunAndTimeShells(*boat, 250);
    EXPECT_FALSE(boat->IsBombarding());
    // Fifteen seconds with a shell every 3 s have room for at least four. The check also guards
    // times[0] and times.back() below against an empty vector.
    ASSERT_GE(times.size(), 4u);
    EXPECT_LE(times[0], 0.2f + 3.0f + 1.0e-4f) << "the first within one interval of the start point";
    for (size_t index = 1; index < times.size(); ++index) {
        EXPECT_NEAR(times[index] - times[index - 1], 3.0f, 0.1f + 1.0e-4f) << index;
    }
    EXPECT_LE(times.back(), 15.2f) << "none after the end point";
    delete boat;
}

TEST_F(PatrolBoat, AShellLeavesThreeUnitsAboveTheBoatAtFiftyUnitsASecondStraightAtItsPoint) {
    tools::VehicleTrack track = vehicle_test::StraightTrack("river", {0.0f, 1.0f, 1000.0f});
    track.points[1].flags |= 0x8000;
    vehicle_test::LoadTrack(track);
    Boat* const boat = MakeBoat("river");
    // The bound of five updates keeps a boat that never starts its bombardment from hanging the
    // test; the ASSERT after the loop then reports it.
    for (int update = 0; update < 5 && !boat->IsBombarding(); ++update) {
        boat->Update();
    }
    ASSERT_TRUE(boat->IsBombarding());
    const Tavik_Vector_3 launch = boat->GetPosition() + Tavik_Vector_3(0.0f, -3.0f, 0.0f);
    // The offset is a 3-4-5 triangle: sqrt(60 * 60 + 80 * 80) = 100. It lies to the side as well
    // as ahead, so a shell fired merely along the boat's heading would fail the direction check.
    const Tavik_Vector_3 aim = launch + Tavik_Vector_3(60.0f, 0.0f, 80.0f);  // 100 units away
    KX_ServerEntity_VehicleBombTarget* const target = MakeTarget(aim);
    // Less than one step of 0.1 s is left, so the shell is due in the very next update. The target
    // was created only just before, which rules out any earlier launch.
    boat->SetShellTimer(0.05f);
    Record().clear();
    boat->Update();
    const std::vector<KX_ServerEntity_Projectile*> shells = Projectiles(Boat::kShellType);
    ASSERT_EQ(shells.size(), 1u);
    auto* const shell = dynamic_cast<KX_ServerEntity_BoatMortarShell*>(shells[0]);
    ASSERT_NE(shell, nullptr);
    // The boat moves first and fires afterwards, so the launch point has advanced by one step, 10
    // * 0.1 = 1 unit along z, from the place computed above.
    const Tavik_Vector_3 movedLaunch = launch + Tavik_Vector_3(0.0f, 0.0f, boat->GetSpeed() * kStep);
    EXPECT_NEAR((shell->GetPosition() - movedLaunch).Length(), 0.0f, 1.0e-3f);
    EXPECT_NEAR(shell->GetVelocity().Length(), 50.0f, 1.0e-3f);
    // The dot product of two unit vectors is 1 only when they point the same way. The aim is taken
    // from the moved launch point, since the shell flies straight from there.
    EXPECT_NEAR((aim - movedLaunch).Normalised().Dot(shell->GetVelocity().Normalised()), 1.0f, 1.0e-5f);
    EXPECT_EQ(shell->GetTargetPosition(), aim);
    EXPECT_EQ(shell->GetFirerGuid(), kBoatGuid);
    // Compared exactly: the 0.05 s by which the timer overran is dropped, not taken off the next
    // interval.
    EXPECT_EQ(boat->GetShellTimer(), 5.0f) << "the next after a whole interval";
    delete target;
    delete boat;
}

TEST_F(PatrolBoat, WithoutAnActiveTargetADueShellIsSkipped) {
    tools::VehicleTrack track = vehicle_test::StraightTrack("river", {0.0f, 1.0f, 1000.0f});
    track.points[1].flags |= 0x8000;
    vehicle_test::LoadTrack(track);
    Boat* const boat = MakeBoat("river");
    boat->SetShellInterval(1.0f);
    // Fifty updates are 5 s, so with an interval of 1 s several shells fall due, and no target
    // exists for any of them.
    EXPECT_TRUE(RunAndTimeShells(*boat, 50).empty());
    EXPECT_TRUE(boat->IsBombarding());
    EXPECT_GT(boat->GetShellTimer(), 0.0f);
    // A timer that stopped resetting without a target would have run below zero by now. Staying
    // within (0, 1] shows that skipped shells restart it just like fired ones.
    EXPECT_LE(boat->GetShellTimer(), 1.0f) << "the timer was reset all the same";
    delete boat;
}

TEST_F(PatrolBoat, ABoatNotUnderWaySlowsToAStopAndNeverFires) {
    tools::VehicleTrack track = vehicle_test::StraightTrack("river", {0.0f, 1.0f, 1000.0f});
    track.points[1].flags |= 0x8000;
    vehicle_test::LoadTrack(track);
    MakeTarget({0.0f, 0.0f, 60.0f});
    Boat* const boat = MakeBoat("river");
    // Clearing the flags takes away the under-way bit before the first update, so the boat starts
    // braking while its speed is still the initial 10.
    boat->SetBoatFlags(0);
    boat->SetShellInterval(0.5f);
    EXPECT_TRUE(boat->IsAllowedToStop());
    // Braking takes 10 / 5 = 2 s, or 20 updates, and 40 are run. On the way it drifts some 9.5
    // units, well past the start point at 1, so the missing shells are due to the flags and not to
    // the distance.
    const std::vector<float> times = RunAndTimeShells(*boat, 40);
    EXPECT_TRUE(times.empty());
    EXPECT_EQ(boat->GetTargetSpeed(), 0.0f);
    EXPECT_EQ(boat->GetSpeed(), 0.0f) << "from 10 at 5 units per second squared";
    const float stoppedAt = boat->GetDistance();
    // A further second on the same boat shows that it really stands still and does not creep on at
    // a tiny speed.
    RunAndTimeShells(*boat, 10);
    EXPECT_EQ(boat->GetDistance(), stoppedAt);
    delete boat;
}

TEST_F(PatrolBoat, DeathThrowsTheWreckOnceAndEndsTheVoyage) {
    vehicle_test::LoadTrack(vehicle_test::StraightTrack("river", {0.0f, 100.0f}));
    Boat* const boat = MakeBoat("river");
    boat->Update();
    KX_Msg_Damage damage;
    // More than the boat's 200 health. The message is then delivered twice, so that a second death
    // report on a boat already dead would show up as a second wreck or blast.
    damage.m_fTotalDamage = 300.0f;
    damage.m_uAttackerGuid = 1000;
    boat->MakeDeadByMessage(&damage);
    boat->MakeDeadByMessage(&damage);
    const std::vector<KX_ServerEntity_Projectile*> wrecks = Projectiles(0x8050);
    ASSERT_EQ(wrecks.size(), 1u);
    EXPECT_NE(dynamic_cast<BoatWreck*>(wrecks[0]), nullptr);
    EXPECT_EQ(wrecks[0]->GetFirerGuid(), kBoatGuid);
    EXPECT_NEAR((wrecks[0]->GetPosition() - boat->GetPosition()).Length(), 0.0f, 1.0e-5f);
    EXPECT_EQ(boat->GetBoatFlags() & Boat::FLAG_UNDER_WAY, 0u);
    EXPECT_FALSE(boat->IsActive());
    // Launched, then announced once more as it looks for its client half to throw its pieces.
    size_t updates = 0;
    // The record is not cleared in this test, so the count covers everything sent since set-up.
    // The sender's guid is compared too, because only updates of this wreck matter.
    for (const Sent& sent : Record()) {
        updates += sent.message.m_usID == 0x8048 && sent.message.m_uSource == wrecks[0]->GetGuid() ? 1 : 0;
    }
    EXPECT_EQ(updates, 2u);
    size_t blasts = 0;
    for (const KX_Msg_GlobalPFX& effect : SentPayloads<KX_Msg_GlobalPFX>()) {
        blasts += effect.m_uEffect == Boat::kDeathEffect ? 1 : 0;
    }
    EXPECT_EQ(blasts, 1u);
    delete boat;
}

// ---- Record ----

TEST_F(PatrolBoat, TheRecordRoundTripsWithTheVehiclesPartFirst) {
    Boat* const boat = new Boat(kBoatGuid);
    boat->SetTrackName("river");
    boat->SetShellTimer(1.5f);
    boat->SetShellInterval(3.0f);
    // Bits other than the top one are set on purpose, to see whether the whole word is stored or
    // only the bit the boat acts on.
    boat->SetBoatFlags(0xC0000007u);
    std::vector<uint8_t> record(boat->GetChunkBufferSize());
    Tavik_DataWriter writer(record.data(), static_cast<uint32_t>(record.size()));
    ASSERT_TRUE(boat->FillInChunkBuffer(writer));
    // The buffer was sized by GetChunkBufferSize(), so ending exactly at its end proves that the
    // announced size and the bytes written agree. Both must change together when a field is added.
    EXPECT_EQ(writer.GetPosition(), record.size());
    // The boat adds 16 bytes: its version word, the timer, the interval and the flags, four bytes
    // each.
    EXPECT_EQ(boat->GetChunkBufferSize(), boat->KX_ServerActor_Vehicle::GetChunkBufferSize() + 16);
    // The first word is stored with its highest byte first, so version 5 shows up in the fourth
    // byte.
    EXPECT_EQ(record[3], 5) << "the vehicle's version word leads";
    delete boat;

    Boat copy(kBoatGuid + 1);
    Tavik_DataReader reader(record.data(), static_cast<uint32_t>(record.size()));
    ASSERT_TRUE(copy.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(copy.GetShellTimer(), 1.5f);
    EXPECT_EQ(copy.GetShellInterval(), 3.0f);
    EXPECT_EQ(copy.GetBoatFlags(), 0xC0000007u) << "the unused bits are kept";
    EXPECT_EQ(copy.GetTrackName().GetTextOrEmpty(), std::string("river"));
    EXPECT_FLOAT_EQ(copy.GetHealth(), 200.0f);
}

TEST_F(PatrolBoat, TheToolsRecordAndItsVersions) {
    struct Case {
        const char* name;
        tools::PatrolBoatPart part;
        bool reads;
        float interval;      // after the read
        uint32_t flags;
        float health;
    };
    // Set on the boat before each read, and different from the 200 and 100 a read can leave
    // behind. Finding 120 afterwards therefore means that the read never touched the health.
    const float hurt = 120.0f;
    // A version that is not known does not fail the read: it returns true and the fields stay as
    // constructed. With the vehicle's version 6 even the boat's part is left alone, so its
    // interval of 1 and flags of 0 do not arrive.
    const Case cases[] = {
        {"version 0", {.shellInterval = 3.0f, .flags = 0x40000000u, .vehicle = {.trackName = "river"}}, true, 3.0f,
         0x40000000u, 200.0f},
        {"vehicle version 4",
         {.shellInterval = 2.0f, .vehicle = {.version = 4, .trackName = "river", .actor = {.charType = 15}}}, true,
         2.0f, 0x80000000u, 200.0f},
        {"a vehicle version 3 record has no boat part, and the health is the actor record's",
         {.withBoatPart = false, .vehicle = {.version = 3, .trackName = "river", .actor = {.charType = 15}}}, true,
         5.0f, 0x80000000u, 100.0f},
        {"a refused vehicle version 6 keeps the boat's defaults",
         {.shellInterval = 1.0f, .flags = 0, .vehicle = {.version = 6, .trackName = "river", .actor = {.charType = 15}}},
         true, 5.0f, 0x80000000u, hurt},
        {"an own version the boat does not know keeps its fields", {.version = 1, .shellInterval = 1.0f}, true, 5.0f,
         0x80000000u, 200.0f},
    };
    for (const Case& c : cases) {
        // A new boat for each case, as the expected defaults are those of the constructor. It is
        // destroyed at the end of the pass, which frees the guid for the next one.
        Boat boat(kBoatGuid);
        boat.SetHealth(hurt);
        const std::vector<uint8_t> record = tools::PatrolBoatRecordWriter::Record(c.part);
        Tavik_DataReader reader(record.data(), static_cast<uint32_t>(record.size()));
        EXPECT_EQ(boat.InitialiseFromChunkBuffer(reader), c.reads) << c.name;
        EXPECT_EQ(boat.GetShellInterval(), c.interval) << c.name;
        EXPECT_EQ(boat.GetBoatFlags(), c.flags) << c.name;
        EXPECT_FLOAT_EQ(boat.GetHealth(), c.health) << c.name;
    }
    // The boat's part cut short: refused.
    std::vector<uint8_t> cut = tools::PatrolBoatRecordWriter::Record({});
    // The vehicle's part comes first and stays whole; the cut goes through the last word of the
    // boat's part. Unlike an unknown version, missing bytes must make the read return false.
    cut.resize(cut.size() - 2);
    Boat boat(kBoatGuid);
    Tavik_DataReader reader(cut.data(), static_cast<uint32_t>(cut.size()));
    EXPECT_FALSE(boat.InitialiseFromChunkBuffer(reader));
}

// ---- The wreck ----

TEST_F(PatrolBoat, TheWreckSinksAtATenthOfGravityWhileItsDriftDiesAway) {
    BoatWreck wreck(kNobody, 7460);
    EXPECT_EQ(wreck.GetClassification(), 0x8050);
    EXPECT_EQ(wreck.GetSkinHash(), 0xC4B2FEE6u);
    EXPECT_EQ(wreck.GetShapeHash(), 0xAB00016Eu);
    EXPECT_EQ(wreck.GetBBIndex(), 7);
    ASSERT_NE(wreck.GetDynamicObject(), nullptr);
    // The engine's own gravity is off because the update adds its tenth itself. With both at work
    // the wreck would sink much too fast.
    EXPECT_FALSE(wreck.GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_GRAVITY));
    wreck.SetLinImpulse({10.0f, 0.0f, -4.0f});
    wreck.Update();
    const Tavik_Vector_3 first = wreck.GetDynamicObject()->GetLinImpulse();
    EXPECT_NEAR(first.x, 9.0f, 1.0e-5f);
    EXPECT_NEAR(first.z, -3.6f, 1.0e-5f);
    // The sideways drift keeps nine tenths per update, 10 becoming 9, while the downward part
    // starts from 0 and gains 0.1 * gravity * 0.1 s.
    EXPECT_NEAR(first.y, 0.1f * Tavik_Dynamics_System::s_fGravity * kStep, 1.0e-5f);
    wreck.Update();
    const Tavik_Vector_3 second = wreck.GetDynamicObject()->GetLinImpulse();
    // A second update tells a factor from a fixed loss: 10 * 0.9 * 0.9 = 8.1, where losing 1 each
    // time would give 8.
    EXPECT_NEAR(second.x, 8.1f, 1.0e-4f);
    // The sinking speed is not damped. If the factor applied to y as well, this would be 0.19 and
    // not 0.2 times gravity * step.
    EXPECT_NEAR(second.y, 0.2f * Tavik_Dynamics_System::s_fGravity * kStep, 1.0e-5f);
}

TEST_F(PatrolBoat, TheWrecksPiecesRiseAtFortyFiveDegreesAtTwoPointEightToTwentyEightPointThree) {
    // The wreck knows its skin by hash only, but a test skin has to be made by name, so the name
    // is looked up from the hash first.
    const std::string skinName = tools::NameForHash(BoatWreck::kSkin, "bw_", "");
    ASSERT_FALSE(skinName.empty());
    ASSERT_NE(actor_world::MakeOneBoneSkin(skinName.c_str()), nullptr);
    auto* const wreck = new BoatWreck(kNobody, 7460);
    wreck->SetPosition({5.0f, 1.0f, 5.0f});
    wreck->CreateGibs();
    EXPECT_TRUE(Projectiles(0x8051).empty()) << "no client half: no pieces";
    // The client half from the wreck's update, as this machine would make it.
    KX_ClientEntity_VehicleWreck* twin = nullptr;
    for (const Sent& sent : Record()) {
        if (sent.message.m_usID == 0x8048 && sent.message.m_uSource == 7460) {
            Tavik_Message message = sent.message;
            // The recorded message is pointed at the bytes kept with it, since the sender's own
            // buffer need not exist any more. The const_cast is needed only because the field is
            // not const.
            message.m_pData = const_cast<uint8_t*>(sent.data.data());
            // The client half must get the same guid as the wreck, because that is how the server
            // side finds it when it throws its pieces.
            Tavik_Entity_System::NextClientGuid = 7460;
            twin = KX_ClientEntity_VehicleWreck::Create(0, 0, &message);
        }
    }
    ASSERT_NE(twin, nullptr);
    // Starting values outside the possible range, so the first piece replaces both.
    float slowest = 100.0f;
    float fastest = 0.0f;
    // The speed differs from throw to throw, so the limits are checked on 80 pieces. Each one is
    // deleted in the loop, which is why exactly one of each type is found every time.
    for (int throwCount = 0; throwCount < 40; ++throwCount) {
        wreck->CreateGibs();
        const std::vector<KX_ServerEntity_Projectile*> first = Projectiles(0x8051);
        const std::vector<KX_ServerEntity_Projectile*> second = Projectiles(0x8052);
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(second.size(), 1u);
        const struct {
            KX_ServerEntity_Projectile* piece;
            // The first piece goes along negative x, the second along positive z.
            Tavik_Vector_3 along;
        } thrown[] = {{first[0], {-1.0f, 0.0f, 0.0f}}, {second[0], {0.0f, 0.0f, 1.0f}}};
        for (const auto& [piece, along] : thrown) {
            const Tavik_Vector_3 velocity = piece->GetVelocity();
            EXPECT_NEAR(velocity.Dot(along), -velocity.y, 1.0e-4f) << "as much up as along";
            // At 45 degrees the two equal parts make up the whole speed: twice the square of one
            // is the square of the length. Any drift along the third axis would break this.
            EXPECT_NEAR(velocity.Dot(along) * velocity.Dot(along) * 2.0f, velocity.LengthSquared(), 1.0e-2f);
            EXPECT_NEAR((piece->GetPosition() - wreck->GetPosition()).Length(), 0.0f, 1.0e-4f) << "no markers";
            slowest = std::fmin(slowest, velocity.Length());
            fastest = std::fmax(fastest, velocity.Length());
            delete piece;
        }
    }
    // Each of the two equal parts lies between 2 and 20, so the length runs from 2 * 1.414 = 2.83
    // to 20 * 1.414 = 28.28.
    EXPECT_GE(slowest, 2.0f * std::sqrt(2.0f) - 1.0e-4f);
    EXPECT_LT(fastest, 20.0f * std::sqrt(2.0f));
    // These two make sure that the throws spread over the range; a constant speed inside it would
    // pass the limits above but fail here.
    EXPECT_LT(slowest, 6.0f);
    EXPECT_GT(fastest, 24.0f);
    delete twin;
    delete wreck;
}

}  // namespace KX_PatrolBoat_test_scope
}  // namespace

// The track-following vehicle on the server: speed easing, point types and speed changes, the ends of
// routes (loop, closed loop, stop, next track), turning, branching, activation and its record.
#include "game/vehicles/KX_ServerActor_Vehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/vehicles/KX_Msg_Vehicle_ClientUpdate.h"
#include "tests/game/vehicles/VehicleTestSupport.h"

namespace {
namespace KX_ServerActor_Vehicle_test_scope {

using namespace server_player_test;
using namespace vehicle_test;

constexpr uint32_t kGuid = 7100;
// Radians per degree, since the Euler angles here are in radians.
constexpr float kDegrees = 3.14159265f / 180.0f;

// A vehicle that notes its point types and teleports and then passes both calls on, so the
// behaviour under test stays that of the base class.
class TestVehicle : public KX_ServerActor_Vehicle {
public:
    // The first two are virtual bases, so the most derived class has to construct them itself; the
    // arguments given further down the hierarchy are ignored for them.
    explicit TestVehicle(uint32_t guid)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(7), KX_ServerActor_Vehicle(guid, 7) {
        m_usClassification = 0x8025;
        // The health a dead vehicle gets back on activation. The activation test expects exactly
        // this value.
        m_fRespawnHealth = 100.0f;
    }
    void HandleNewPointType(uint32_t type) override {
        // Noted before the base class acts on it, so the list holds the calls in the order in
        // which they were made.
        m_auTypes.push_back(type);
        KX_ServerActor_Vehicle::HandleNewPointType(type);
    }
    void TeleportTo(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) override {
        ++m_iTeleports;
        KX_ServerActor_Vehicle::TeleportTo(position, orientation);
    }
    std::vector<uint32_t> m_auTypes;
    // Counts jumps only. Normal movement along the track does not go through TeleportTo, so the
    // count separates a jump back from running on.
    int32_t m_iTeleports = 0;
};

class ServerVehicle : public ServerPlayerWorld {
protected:
    void SetUp() override {
        ServerPlayerWorld::SetUp();
        // The step is a global shared with other tests, so it is saved here and put back in
        // TearDown.
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 0.1f;
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        ServerPlayerWorld::TearDown();
        // The tracks go last, after the world has been taken down, so no vehicle outlives the
        // track it follows.
        KX_Vehicle_Track::DeleteAll();
    }
    static TestVehicle* MakeVehicle(const char* track) {
        // The guid is always the same, so there may be just one such vehicle at a time. Tests that
        // loop over cases destroy it before the next pass.
        auto* vehicle = new TestVehicle(kGuid);
        vehicle->SetTrackName(track);
        return vehicle;
    }
    static void Run(TestVehicle& vehicle, int32_t updates) {
        for (int32_t i = 0; i < updates; ++i) {
            vehicle.Update();
        }
    }
    static bool Send(TestVehicle& vehicle, uint16_t id) {
        Tavik_Message message;
        message.m_usID = id;
        message.m_uDestination = vehicle.GetGuid();
        // The handler is called directly, without a trip through the message queue, so the effect
        // is there on return. The result says whether the vehicle took the message. No payload is
        // set, as the messages sent this way need only their id.
        return vehicle.HandleMessage(&message);
    }
    float m_fSavedStep = 0.0f;
};

TEST_F(ServerVehicle, SpeedEasesTowardsTheTargetAtFiveUnitsPerSecondSquared) {
    LoadTrack(StraightTrack("route", {0.0f, 100.0f, 200.0f}));
    TestVehicle* vehicle = MakeVehicle("route");
    vehicle->SetSpeed(10.0f);
    vehicle->SetTargetSpeed(20.0f);
    vehicle->Update();
    // The speed changes first and the move uses the new value: 10 + 5 * 0.1 = 10.5, then 10.5 *
    // 0.1 = 1.05 units. Moving at the old speed would give 1.0.
    EXPECT_FLOAT_EQ(vehicle->GetSpeed(), 10.5f);
    EXPECT_NEAR(vehicle->GetDistance(), 1.05f, 1e-4f);
    EXPECT_NEAR(vehicle->GetPosition().z, 1.05f, 1e-3f);
    EXPECT_NEAR(vehicle->GetVelocity().z, 10.5f, 1e-2f);
    // Nineteen more updates would reach 20; the remaining eleven must leave the speed exactly
    // there.
    Run(*vehicle, 30);
    EXPECT_FLOAT_EQ(vehicle->GetSpeed(), 20.0f) << "never past the target";
    EXPECT_EQ(vehicle->GetDynamicObject()->GetFlags() & Tavik_Dynamic_Object::FLAG_GRAVITY, 0) << "it never falls";
}

TEST_F(ServerVehicle, SpeedChangesApplyOnceAndANegativeTargetBecomesZero) {
    tools::VehicleTrack track = StraightTrack("route", {0.0f, 1.0f, 100.0f, 200.0f});
    track.points[1].speedChange = 4.0f;
    // Speed changes are added to the target speed, they do not replace it: 10 + 4 = 14 at the
    // first of these points, and 14 - 50 = -36 at the second, which is held at 0.
    track.points[2].speedChange = -50.0f;
    LoadTrack(track);
    TestVehicle* vehicle = MakeVehicle("route");
    // The points are looked at before the move. The first update ends at distance 1.0, the second
    // still sees the vehicle on the point and moves it to 2.0, and only the third finds the point
    // behind it.
    Run(*vehicle, 2);  // exactly at point 1 counts as before it
    EXPECT_FLOAT_EQ(vehicle->GetTargetSpeed(), 10.0f);
    vehicle->Update();  // past point 1
    EXPECT_FLOAT_EQ(vehicle->GetTargetSpeed(), 14.0f);
    // The vehicle stays past point 1 all this time. Applying the change on every update would have
    // raised the target to 34.
    Run(*vehicle, 5);
    EXPECT_FLOAT_EQ(vehicle->GetTargetSpeed(), 14.0f) << "once per point";
    // Placed just beyond point 2, which saves driving the whole stretch.
    vehicle->SetDistance(100.5f);
    vehicle->Update();
    EXPECT_FLOAT_EQ(vehicle->GetTargetSpeed(), 0.0f);
    const float before = vehicle->GetSpeed();
    vehicle->Update();
    EXPECT_NEAR(vehicle->GetSpeed(), before - 0.5f, 1e-5f) << "decelerates at 5 u/s2";
    // The speed was at most 14 and falls by 0.5 per update, so 28 updates are enough to stop from
    // any value it can have here.
    Run(*vehicle, 40);
    EXPECT_EQ(vehicle->GetSpeed(), 0.0f);
}

TEST_F(ServerVehicle, PointTypesAreReportedWhenTheyChange) {
    tools::VehicleTrack track = StraightTrack("route", {0.0f, 2.0f, 4.0f, 6.0f, 100.0f});
    track.points[0].flags |= 0x8000;
    track.points[1].flags |= 0x2000;
    // Both type bits are set on this point. It has to count as 0x2000, the same as the point
    // before it, so that passing it is no change and brings no report.
    track.points[2].flags |= 0x2000 | 0x8000;
    LoadTrack(track);
    TestVehicle* vehicle = MakeVehicle("route");
    vehicle->SetSpeed(5.0f);
    vehicle->SetTargetSpeed(5.0f);
    vehicle->Update();
    ASSERT_EQ(vehicle->m_auTypes.size(), 1u);
    EXPECT_EQ(vehicle->m_auTypes[0], 0x8000u) << "the first point counts at distance 0";
    // At 5 units a second each update covers 0.5, so the vehicle ends near 10.5, past the points
    // at 2, 4 and 6 but far from the end at 100.
    Run(*vehicle, 20);  // past points 1, 2 and 3
    // Three reports for four points passed: the start, the change to 0x2000, and 0 for the plain
    // point that ends it.
    EXPECT_EQ(vehicle->m_auTypes, (std::vector<uint32_t>{0x8000, 0x2000, 0}));
    EXPECT_EQ(vehicle->GetPointType(), 0u);
}

TEST_F(ServerVehicle, TheEndsOfARoute) {
    struct Case {
        const char* name;
        uint32_t trackFlags;
        const char* next;
        bool active;
        int32_t teleports;
        uint32_t trackHash;
    };
    // The loop bit is 0x10 and 0x20 closes the loop. Only an open loop teleports, because its end
    // and its start are apart. A next name leads on to that track unless 0x1000 is set, and even a
    // name that is not loaded is taken over.
    const Case cases[] = {
        {"open loop jumps back", 0x10, "", true, 1, Tavik_GetHashID("route")},
        {"closed loop runs on", 0x10 | 0x20, "", true, 0, Tavik_GetHashID("route")},
        {"no next track stops", 0, "", false, 0, Tavik_GetHashID("route")},
        {"stop flag with a next name stops", 0x1000, "second", false, 0, Tavik_GetHashID("route")},
        {"next track follows", 0, "second", true, 0, Tavik_GetHashID("second")},
        {"missing next track", 0, "missing", true, 0, Tavik_GetHashID("missing")},
    };
    for (const Case& c : cases) {
        tools::VehicleTrack track = StraightTrack("route", {0.0f, 5.0f, 10.0f});
        track.trackFlags = c.trackFlags;
        track.nextName = c.next;
        LoadTrack(track);
        // Loaded in every case, so that where the vehicle stays on its own route the reason is the
        // flags and not a missing track.
        LoadTrack(StraightTrack("second", {10.0f, 20.0f, 30.0f}));
        TestVehicle* vehicle = MakeVehicle("route");
        // Half a unit before the end at 10. One update at 10 units a second covers a whole unit,
        // so the end is passed in that single call.
        vehicle->SetDistance(9.5f);
        vehicle->Update();
        EXPECT_EQ(vehicle->IsActive(), c.active) << c.name;
        EXPECT_EQ(vehicle->m_iTeleports, c.teleports) << c.name;
        EXPECT_EQ(vehicle->GetTrackHash(), c.trackHash) << c.name;
        // Every case that does not go on to another name ends at the start, the stopped ones too.
        // A loop drops the overshoot as well: the distance is exactly 0, not the 0.5 left over
        // from 10.5.
        if (!c.active || c.trackFlags != 0) {
            EXPECT_EQ(vehicle->GetDistance(), 0.0f) << c.name;
            EXPECT_NEAR(vehicle->GetPosition().z, 0.0f, 1e-3f) << c.name << ": at the start";
        }
        if (c.trackHash == Tavik_GetHashID("second")) {
            // The new track begins at z = 10, next to the end of the old one, so the nearest point
            // is its first and the distance starts again at 0.
            EXPECT_NEAR(vehicle->GetDistance(), 0.0f, 1e-3f) << "the nearest point of the new track";
            EXPECT_NEAR(vehicle->GetPosition().z, 10.0f, 1e-3f);
        }
        if (c.trackHash == Tavik_GetHashID("missing")) {
            const Tavik_Vector_3 stopped = vehicle->GetPosition();
            // The vehicle still counts as active but has nothing to follow, so further updates
            // must not move it.
            Run(*vehicle, 3);
            EXPECT_EQ(vehicle->GetPosition().z, stopped.z) << "a missing track stops it";
        }
        // Guid and track names are used again in the next case, so vehicle and tracks must both be
        // gone by then.
        vehicle->SetThisAndClientsAsDestroyed();
        Tavik_Entity_System::DestroyAllEntities();
        KX_Vehicle_Track::DeleteAll();
    }
}

TEST_F(ServerVehicle, TurningTakesTheShortWayAndGainZeroIsExact) {
    Tavik_Matrix_3x3 current;
    current.FromEuler(Tavik_Euler_3(0.0f, 0.0f, 0.0f));
    Tavik_Matrix_3x3 wanted;
    wanted.FromEuler(Tavik_Euler_3(0.0f, 350.0f * kDegrees, 0.0f));
    Tavik_Euler_3 speed;
    // The very high acceleration takes the limit out of play, leaving only the gain: speed is the
    // remaining angle times 5. From 0 to 350 degrees that is -10 and not +350, so -50 degrees a
    // second.
    KX_ServerActor_Vehicle::TurnTowardsOrientation(&current, &speed, wanted, 5.0f, 1000.0f);
    EXPECT_NEAR(speed.y, -10.0f * kDegrees * 5.0f, 1e-4f) << "10 degrees the negative way";
    Tavik_Euler_3 turned;
    turned.FromMatrix(current);
    // One step of 0.1 s at -50 degrees a second turns by -5 degrees, half of what was missing.
    EXPECT_NEAR(turned.y, -5.0f * kDegrees, 1e-4f);
    // The angular speed changes by at most the acceleration per second.
    Tavik_Euler_3 slow;
    // Turned back to zero, because the call above has already changed it.
    current.FromEuler(Tavik_Euler_3(0.0f, 0.0f, 0.0f));
    KX_ServerActor_Vehicle::TurnTowardsOrientation(&current, &slow, wanted, 5.0f, 3.14159274f);
    // The gain asks for -50 degrees a second, about -0.87 radians, but from rest the limit allows
    // only 3.14159 * 0.1 = 0.314 in one step.
    EXPECT_NEAR(slow.y, -0.314159274f, 1e-5f);

    tools::VehicleTrack track{.name = "curve"};
    track.points = {{.position = {0, 0, 0}}, {.position = {10, 0, 10}}, {.position = {30, 0, 10}}};
    LoadTrack(track);
    TestVehicle* vehicle = MakeVehicle("curve");
    // A gain of 0 switches the gradual turning off, and the vehicle takes the direction of the
    // track as it is.
    vehicle->SetTurnGain(0.0f);
    for (int32_t i = 0; i < 12; ++i) {
        vehicle->Update();
        Tavik_Matrix_3x3 expected;
        // Read at the distance after the update, so the orientation has to be taken after the
        // move. One from before it would lag a step behind wherever the track bends.
        KX_Vehicle_Track::FindTrack(Tavik_GetHashID("curve"))->GetOrientationFromDistance(vehicle->GetDistance(), &expected);
        const Tavik_Matrix_3x3 actual = vehicle->GetOrientation();
        for (int32_t row = 0; row < 3; ++row) {
            for (int32_t column = 0; column < 3; ++column) {
                // Compared exactly, as the matrix should be copied from the track. A detour
                // through Euler angles would leave rounding errors.
                EXPECT_EQ(actual.m[row][column], expected.m[row][column]);
            }
        }
    }
}

TEST_F(ServerVehicle, ALateBranchRequestWaitsForTheNextBranchPoint) {
    tools::VehicleTrack track = StraightTrack("route", {0.0f, 2.0f, 4.0f, 6.0f, 8.0f, 100.0f});
    // Bit 0x4000 marks a branch point. A branch leads to the track named in nextName, the same
    // field that is followed at the end of a route.
    track.points[1].flags |= 0x4000;
    track.points[3].flags |= 0x4000;
    track.nextName = "side";
    LoadTrack(track);
    LoadTrack(StraightTrack("side", {0.0f, 7.0f, 50.0f}, -5.0f));
    TestVehicle* vehicle = MakeVehicle("route");
    vehicle->SetSpeed(10.0f);
    // Four updates reach distance 4, past the branch point at 2. Without a request it is passed
    // like any other.
    Run(*vehicle, 4);  // past the first branch point without a request
    EXPECT_EQ(vehicle->GetTrackHash(), Tavik_GetHashID("route"));
    EXPECT_TRUE(Send(*vehicle, KX_ServerActor_Vehicle::kMessageBranch));
    // The request is only remembered here; the track changes later, inside an update.
    EXPECT_TRUE(vehicle->IsBranchRequested());
    // These reach distance 6 and go past the plain point at 4. The branch point lies exactly at 6
    // and does not yet count as passed.
    Run(*vehicle, 2);
    EXPECT_EQ(vehicle->GetTrackHash(), Tavik_GetHashID("route")) << "not at a plain point";
    // Past point 3: the update that changes to the side track already moves the vehicle along it.
    for (int32_t frame = 0; frame < 2 && vehicle->GetTrackHash() == Tavik_GetHashID("route"); ++frame) {
        vehicle->Update();
    }
    EXPECT_EQ(vehicle->GetTrackHash(), Tavik_GetHashID("side"));
    EXPECT_NEAR(vehicle->GetPosition().y, -5.0f, 1e-3f) << "placed on the new track in the same update";
    // The request is used up by the branch; if it stayed, the next branch point would divert the
    // vehicle again without being asked.
    EXPECT_FALSE(vehicle->IsBranchRequested());
}

TEST_F(ServerVehicle, ActivationPutsItAtTheStartAndDeactivationStopsIt) {
    // The first point is at z = 5, so distance 0 and position 0 differ and a vehicle left at the
    // origin would be noticed.
    LoadTrack(StraightTrack("route", {5.0f, 50.0f}));
    TestVehicle* vehicle = MakeVehicle("route");
    EXPECT_TRUE(Send(*vehicle, KX_ServerActor_Vehicle::kMessageDeactivate));
    EXPECT_FALSE(vehicle->IsActive());
    vehicle->Update();
    // The physics object is switched off by the update, not by the message, hence the call in
    // between.
    EXPECT_NE(vehicle->GetDynamicObject()->GetFlags() & Tavik_Dynamic_Object::FLAG_INACTIVE, 0);
    EXPECT_EQ(vehicle->GetDistance(), 0.0f);
    EXPECT_TRUE(Send(*vehicle, KX_ServerActor_Vehicle::kMessageActivate));
    EXPECT_TRUE(vehicle->IsActive());
    EXPECT_EQ(vehicle->m_iTeleports, 1);
    EXPECT_NEAR(vehicle->GetPosition().z, 5.0f, 1e-4f);
    // Moved off the track by hand, so that a second jump to the start would show. The message
    // still counts as handled, though it changes nothing.
    vehicle->SetPosition(Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(Send(*vehicle, KX_ServerActor_Vehicle::kMessageActivate));
    EXPECT_EQ(vehicle->m_iTeleports, 1) << "an active vehicle stays where it is";
    EXPECT_EQ(vehicle->GetPosition().x, 1.0f);
    // A dead vehicle is respawned at the start.
    EXPECT_TRUE(Send(*vehicle, KX_ServerActor_Vehicle::kMessageDeactivate));
    vehicle->SetHealth(0.0f);
    // A distance other than 0 makes the reset visible. Health, distance and position must all come
    // back with the one message.
    vehicle->SetDistance(20.0f);
    EXPECT_TRUE(Send(*vehicle, KX_ServerActor_Vehicle::kMessageActivate));
    EXPECT_FLOAT_EQ(vehicle->GetHealth(), 100.0f);
    EXPECT_EQ(vehicle->GetDistance(), 0.0f);
    EXPECT_NEAR(vehicle->GetPosition().z, 5.0f, 1e-4f);
}

TEST_F(ServerVehicle, TheUpdateCarriesTheRoll) {
    // No track of this name is loaded, which leaves the orientation to the test alone.
    TestVehicle* vehicle = MakeVehicle("none");
    Tavik_Matrix_3x3 rolled;
    // The three angles differ, so a mix-up of roll (z) with yaw (y) or pitch (x) in the message
    // could not pass.
    rolled.FromEuler(Tavik_Euler_3(0.1f, 0.2f, 0.5f));
    vehicle->SetOrientation(rolled);
    Outbox().clear();
    vehicle->MakeClientUpdateMessage();
    const std::vector<Sent> updates = SentOf(0x8043, Route::CLIENT_ENTITY);
    ASSERT_EQ(updates.size(), 1u);
    // The size is fixed because the client reads the payload as this struct; a new field changes
    // it on both sides.
    ASSERT_EQ(updates[0].data.size(), 56u);
    const KX_Msg_Vehicle_ClientUpdate update = updates[0].As<KX_Msg_Vehicle_ClientUpdate>();
    EXPECT_NEAR(update.m_fRoll, 0.5f, 1e-5f);
    EXPECT_NEAR(update.m_xActor.m_fYaw, 0.2f, 1e-5f);
    // A vehicle on no track stays put.
    vehicle->Update();
    EXPECT_EQ(vehicle->GetPointType(), 0u);
}

TEST_F(ServerVehicle, RecordsOfEachVersion) {
    struct Case {
        const char* name;
        uint32_t version;
        bool read;
        float distance;
    };
    // The distance is in the record from version 5 on. Older ones that can still be read leave it
    // at the 4 set below, and versions 2 and 6 leave everything as it was.
    const Case cases[] = {{"v3", 3, true, 4.0f}, {"v4 keeps the distance", 4, true, 4.0f}, {"v5", 5, true, 33.0f},
                          {"v2 ignored", 2, false, 4.0f}, {"v6 ignored", 6, false, 4.0f}};
    for (const Case& c : cases) {
        tools::VehiclePart part{.version = c.version, .active = true, .branchRequested = true, .pointType = 0x2000,
                                .lastPoint = 3, .speed = 6.0f, .targetSpeed = 7.0f, .startSpeed = 8.0f,
                                .distance = 33.0f, .trackName = "leg_one",
                                .staticIds = {11, 12, 13, 14, 15, 16, 17}};
        const std::vector<uint8_t> bytes = tools::VehicleRecordWriter::VehicleRecord(part);
        TestVehicle* vehicle = MakeVehicle("old");
        // Values unlike those in the record, so that each one shows afterwards whether it was read
        // or kept.
        vehicle->SetActive(false);
        vehicle->SetDistance(4.0f);
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // True even for the versions that are ignored: not knowing a version is no error here, so
        // callers cannot tell from the result whether anything was loaded.
        EXPECT_TRUE(vehicle->InitialiseFromChunkBuffer(reader)) << c.name;
        EXPECT_EQ(vehicle->GetDistance(), c.distance) << c.name;
        if (c.read) {
            EXPECT_TRUE(vehicle->IsActive()) << c.name;
            EXPECT_TRUE(vehicle->IsBranchRequested()) << c.name;
            EXPECT_EQ(vehicle->GetPointType(), 0x2000u) << c.name;
            EXPECT_EQ(vehicle->GetLastPoint(), 3u) << c.name;
            EXPECT_EQ(vehicle->GetStartSpeed(), 8.0f) << c.name;
            EXPECT_EQ(vehicle->GetTrackHash(), Tavik_GetHashID("leg_one")) << c.name;
            EXPECT_EQ(vehicle->GetStaticMessageSet(0), 11) << c.name;
            EXPECT_EQ(vehicle->GetStaticMessageSet(5), 16) << c.name;
            EXPECT_EQ(vehicle->GetCharType(), 14) << c.name << ": the actor part follows";
            // Nothing may be left over, or whatever reads next from the same data would start in
            // the wrong place.
            EXPECT_EQ(reader.BytesLeft(), 0u) << c.name;
        } else {
            EXPECT_FALSE(vehicle->IsActive()) << c.name;
            EXPECT_EQ(vehicle->GetTrackHash(), Tavik_GetHashID("old")) << c.name;
            // Only the version word has been consumed, and the rest is not skipped. A derived
            // class that reads on from here would take the vehicle's data for its own.
            EXPECT_EQ(reader.GetPosition(), 4u) << c.name << ": behind the version word";
        }
        // What is written reads back the same.
        if (c.version == 5) {
            // Saved from the vehicle that was just loaded, so the values pass through one read,
            // one write and a second read before they are compared.
            std::vector<uint8_t> saved(vehicle->GetChunkBufferSize());
            Tavik_DataWriter writer(saved.data(), static_cast<uint32_t>(saved.size()));
            ASSERT_TRUE(vehicle->FillInChunkBuffer(writer));
            EXPECT_EQ(writer.BytesLeft(), 0u);
            // A guid of its own, since the first vehicle is still alive at this point.
            TestVehicle copy(kGuid + 1);
            Tavik_DataReader back(saved.data(), static_cast<uint32_t>(saved.size()));
            ASSERT_TRUE(copy.InitialiseFromChunkBuffer(back));
            EXPECT_EQ(copy.GetDistance(), 33.0f);
            EXPECT_EQ(copy.GetTrackHash(), Tavik_GetHashID("leg_one"));
            EXPECT_EQ(copy.GetStaticMessageSet(3), 14);
            EXPECT_TRUE(copy.IsBranchRequested());
        }
        vehicle->SetThisAndClientsAsDestroyed();
        Tavik_Entity_System::DestroyAllEntities();
    }
}

TEST_F(ServerVehicle, UnsafeRecordsAreRefused) {
    struct Case {
        const char* name;
        tools::VehiclePart part;
        bool accepted;
        uint32_t state;
    };
    // Longer than the 512 bytes within which the end of the name must be found.
    const std::string longName(600, 'x');
    // The limit for the count is tested on both sides: 64 is accepted and 65 is not. A count of
    // 1000 with no such data behind it must be refused too, before anything is read by it. A
    // missing name is allowed, and an unknown state falls back to 0 without failing the read.
    const Case cases[] = {
        {"count past the data", {.staticCountField = 1000}, false, 0},
        {"count above 64", {.staticIds = std::vector<uint32_t>(65, 1)}, false, 0},
        {"64 words", {.staticIds = std::vector<uint32_t>(64, 1)}, true, 0},
        {"name without its NUL in 512 bytes", {.trackName = longName}, false, 0},
        {"no name", {.trackName = std::nullopt}, true, 0},
        {"unknown state reads as 0", {.state = 1002}, true, 0},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = tools::VehicleRecordWriter::VehicleRecord(c.part);
        TestVehicle* vehicle = MakeVehicle("old");
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_EQ(vehicle->InitialiseFromChunkBuffer(reader), c.accepted) << c.name;
        // Checked after refused records as well: a read that breaks off must not leave a state
        // behind.
        EXPECT_EQ(vehicle->GetState(), c.state) << c.name;
        vehicle->SetThisAndClientsAsDestroyed();
        Tavik_Entity_System::DestroyAllEntities();
    }
}

}  // namespace KX_ServerActor_Vehicle_test_scope
}  // namespace

// The simple vehicle a route drives, frame by frame: it faces its target when the scene has one and
// turns smoothly when its record asks; its engine loop follows it, pitched by its speed, and changes
// with the route's sound event; the route's animation events reach its client twin; the route's own
// words in the level file and in a save; the actor's record written back; the message sets it gives
// back before the scene goes; and an entity that goes before its route.
#include "game/cutscene/KX_ServerCutscene_Actor_SimpleVehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorCommands.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/cutscene/KX_Cutscene_Event_Kinds.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "tests/engine/resource/ChunkReadingSupport.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/vehicles/SimpleVehicleWorldSupport.h"
#include "tools/lib/CutsceneWriter.h"
#include "tools/lib/LevelWorldWriter.h"

namespace {
namespace KX_ServerCutscene_Actor_SimpleVehicle_test_scope {

using tools::CutsceneWriter;
using Actor = KX_ServerCutscene_Actor_SimpleVehicle;
using Entity = KX_ServerEntity_Cutscene_Actor_SimpleVehicle;
using Route = KX_ServerCutscene_SimpleVehicleRoute;
using player_sent_test::SentWithId;
using simple_vehicle_test::kVehicleGuid;

void ExpectNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

Tavik_Vector_3 Forward(const Tavik_Cutscene_Actor& actor) { return actor.GetOrientation().GetColumn(2); }

// The vehicle's track laid again from the origin to a point, reached in the seconds given.
void Relay(Actor& vehicle, const Tavik_Vector_3& to, float seconds) {
    Tavik_Cutscene_Track* const track = vehicle.GetTrack(0);
    ASSERT_NE(track, nullptr);
    const Tavik_Vector_3 points[] = {{0.0f, 0.0f, 0.0f}, to};
    ASSERT_TRUE(track->SetPoints(2, points));
    track->m_pfTimes[1] = seconds;
    track->CalculateLengths();
}

class SimpleVehicleFrames : public simple_vehicle_test::SimpleVehicleWorld {
protected:
    void SetUp() override {
        SimpleVehicleWorld::SetUp();
        m_fSavedGameTime = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 0.1f;
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedGameTime;
        SimpleVehicleWorld::TearDown();
    }
    // A route of the vehicle given, loaded but not started, with a target on the points given and the
    // scene's animation names.
    static Route* LoadOnly(const CutsceneWriter::SimpleVehicle& vehicle, std::vector<std::array<float, 3>> targetTrack = {},
                           CutsceneWriter::Table animations = {}) {
        const bool read = simple_vehicle_test::LoadRoute(CutsceneWriter::SimpleVehicleFields(vehicle),
                                                          {.target = !targetTrack.empty(),
                                                           .targetTrack = std::move(targetTrack),
                                                           .vehicleGuid = kVehicleGuid,
                                                           .animations = std::move(animations)});
        EXPECT_TRUE(read);
        return FindRoute();
    }

    float m_fSavedGameTime = 0.0f;
};

// ---- Facing and turning -----------------------------------------------------------------------------------

TEST_F(SimpleVehicleFrames, AVehicleWithATargetFacesItAlongItsWholeRoute) {
    // The target stands 30 to the side of the start; the vehicle drives 100 along +z in 10 s.
    Route* const route = LoadOnly(Dropship(), {{30, 0, 0}, {30, 0, 0}});
    ASSERT_NE(route, nullptr);
    Actor* const vehicle = VehicleOf(route);
    route->Initialise();
    ASSERT_NE(vehicle->GetTargetActor(), nullptr);
    EXPECT_EQ(vehicle->GetTargetActor()->GetKind(), KX_ServerCutscene_Actor_SimpleVehicleTarget::kKind);
    // The vehicle moves before the target: it faces where the target stood at the end of the last frame.
    route->Update(0.0f);
    route->Update(0.0f);
    ExpectNear(Forward(*vehicle), {1, 0, 0}, 1e-4f, "at the start, side on");
    route->Update(5.0f);
    ExpectNear(vehicle->GetPosition(), {0, 0, 50}, 1e-2f, "half way");
    const float length = std::sqrt(30.0f * 30.0f + 50.0f * 50.0f);
    ExpectNear(Forward(*vehicle), {30.0f / length, 0, -50.0f / length}, 1e-4f, "looking back at it");
    route->Finish();
    EXPECT_EQ(vehicle->GetTargetActor(), nullptr) << "forgotten at the end";

    // Standing on its target it keeps the way it faced rather than face no way at all.
    Tavik_Cutscene_System::Reset();
    Route* const onTop = LoadOnly(Dropship(), {{0, 0, 50}, {0, 0, 50}});
    ASSERT_NE(onTop, nullptr);
    onTop->Initialise();
    onTop->Update(0.0f);
    onTop->Update(0.0f);
    ExpectNear(Forward(*VehicleOf(onTop)), {0, 0, 1}, 1e-4f, "facing the target ahead");
    onTop->Update(5.0f);
    ExpectNear(Forward(*VehicleOf(onTop)), {0, 0, 1}, 1e-4f, "on the target");
    onTop->Finish();
}

// A track that sets off along +x: a vehicle that turns smoothly starts from its resting way (+z) and
// comes round over a few seconds (its rate of turn gathering and easing off as the smoother of the
// tracks does it); one that does not faces the track's way at once and keeps it.
TEST_F(SimpleVehicleFrames, ASmoothTurningVehicleComesRoundToItsTrackOverSeveralFrames) {
    const struct {
        const char* name;
        uint32_t smooth;
    } cases[] = {{"snapping", 0}, {"smooth", 1}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene_System::Reset();
        CutsceneWriter::SimpleVehicle fields = Dropship();
        fields.smooth = row.smooth;
        Route* const route = LoadOnly(fields);
        ASSERT_NE(route, nullptr);
        Actor* const vehicle = VehicleOf(route);
        ASSERT_EQ(vehicle->IsSmoothTurning(), row.smooth != 0);
        Relay(*vehicle, {100, 0, 0}, 10.0f);
        route->Initialise();
        const Tavik_Vector_3 first = Forward(*vehicle);
        if (row.smooth == 0) {
            ExpectNear(first, {1, 0, 0}, 1e-4f, "at once");
        } else {
            // The first frame's turn is held to the acceleration: pi rad/s/s for a 0.1 s frame.
            EXPECT_NEAR(std::atan2(first.x, first.z), 3.14159265f * 0.1f * 0.1f, 1e-3f);
        }
        for (int frame = 0; frame < 60; ++frame) {
            route->Update(0.1f);
            if (row.smooth == 0) {
                ExpectNear(Forward(*vehicle), {1, 0, 0}, 1e-4f, "every frame");
            }
        }
        ExpectNear(Forward(*vehicle), {1, 0, 0}, 1e-2f, "after six seconds");
        route->Finish();
    }
}

// ---- The engine loop ----------------------------------------------------------------------------------------

// The loaded samples of the sound system, started for the test.
class EngineSounds {
public:
    static constexpr Tavik_Sound_ID kEngine = 0x51;
    static constexpr Tavik_Sound_ID kHeavyEngine = 0x52;
    EngineSounds() {
        Tavik_FileAccess::Initialise();
        Tavik_Sound_System::Initialise();
        EXPECT_TRUE(sound_test::LoadSample(kEngine, "engine.wav"));
        EXPECT_TRUE(sound_test::LoadSample(kHeavyEngine, "heavy_engine.wav"));
    }
    ~EngineSounds() {
        Tavik_Sound_System::Shutdown();
        Tavik_FileAccess::Shutdown();
    }
    EngineSounds(const EngineSounds&) = delete;
    EngineSounds& operator=(const EngineSounds&) = delete;
};

// The loop starts with the route, playing where the vehicle stands at 0.8 while the scene has not moved;
// then it follows the vehicle, pitched by the track's speed over 20 within 0.8 to 1.2.
TEST_F(SimpleVehicleFrames, TheEngineLoopFollowsTheVehiclePitchedByItsSpeed) {
    EngineSounds sounds;
    const struct {
        const char* name;
        float speed;
        float pitch;
    } cases[] = {{"slow: held at 0.8", 10.0f, 0.8f}, {"at 20 a second", 20.0f, 1.0f}, {"fast: held at 1.2", 40.0f, 1.2f}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene_System::Reset();
        CutsceneWriter::SimpleVehicle fields = Dropship();
        fields.sound = EngineSounds::kEngine;
        Route* const route = LoadOnly(fields);
        ASSERT_NE(route, nullptr);
        Actor* const vehicle = VehicleOf(route);
        Relay(*vehicle, {0, 0, 100}, 100.0f / row.speed);
        route->Initialise();
        const int32_t handle = vehicle->GetEngineSoundHandle();
        ASSERT_NE(handle, -1);
        ASSERT_TRUE(Tavik_Sound_System::SoundIsLooping(handle));
        EXPECT_EQ(Tavik_Sound_System::GetSoundID(handle), EngineSounds::kEngine);
        const Tavik_ActiveSoundSample* const loop = Tavik_Sound_System::GetActiveSound(handle);
        ASSERT_NE(loop, nullptr);
        ExpectNear(loop->m_xPosition, {0, 0, 0}, 1e-4f, "at the start");
        EXPECT_FLOAT_EQ(loop->m_fPitch, 0.8f) << "the scene has not moved";

        route->Update(1.0f);
        EXPECT_EQ(vehicle->GetEngineSoundHandle(), handle) << "one loop, moved";
        ExpectNear(loop->m_xPosition, {0, 0, row.speed}, 1e-2f, "a second on");
        EXPECT_NEAR(loop->m_fPitch, row.pitch, 1e-4f);
        EXPECT_NEAR(vehicle->GetEnginePitch(), row.pitch, 1e-4f);
        route->Update(0.0f);
        EXPECT_FLOAT_EQ(loop->m_fPitch, 0.8f) << "a frame that stands still";

        route->Finish();
        EXPECT_FALSE(Tavik_Sound_System::SoundHandleIsInUse(handle)) << "the loop ends with the route";
        EXPECT_EQ(vehicle->GetEngineSoundHandle(), -1);
    }
}

// The route's sound event swaps the loop at the next frame; the same sound again changes nothing.
TEST_F(SimpleVehicleFrames, TheRoutesSoundEventSwapsTheEngineLoop) {
    EngineSounds sounds;
    CutsceneWriter::SimpleVehicle fields = Dropship();
    fields.sound = EngineSounds::kEngine;
    Route* const route = LoadOnly(fields);
    ASSERT_NE(route, nullptr);
    Actor* const vehicle = VehicleOf(route);
    route->Initialise();
    const int32_t first = vehicle->GetEngineSoundHandle();
    ASSERT_NE(first, -1);

    KX_Cutscene_Event_SimpleVehicle_SoundChange same(route);
    same.m_pxTargetActor = vehicle;
    same.m_uLoopingSoundId = EngineSounds::kEngine;
    same.Trigger(route);
    EXPECT_EQ(vehicle->GetEngineSoundHandle(), first);
    EXPECT_TRUE(Tavik_Sound_System::SoundHandleIsInUse(first));

    KX_Cutscene_Event_SimpleVehicle_SoundChange heavier(route);
    heavier.m_pxTargetActor = vehicle;
    heavier.m_uLoopingSoundId = EngineSounds::kHeavyEngine;
    heavier.Trigger(route);
    EXPECT_FALSE(Tavik_Sound_System::SoundHandleIsInUse(first)) << "the old loop stops";
    EXPECT_EQ(vehicle->GetEngineSoundHandle(), -1);
    route->Update(0.5f);
    const int32_t second = vehicle->GetEngineSoundHandle();
    ASSERT_NE(second, -1);
    EXPECT_EQ(Tavik_Sound_System::GetSoundID(second), EngineSounds::kHeavyEngine);
    EXPECT_EQ(Tavik_Sound_System::GetNumActiveSounds(), 1);
    route->Finish();
    EXPECT_EQ(Tavik_Sound_System::GetNumActiveSounds(), 0);
}

// ---- Animation events -----------------------------------------------------------------------------------------

// The route's animation event, through the vehicle and its entity, reaches the client twin: a change as
// message 97 with the name's hash and the mode's low 30 bits, a play to a position (mode bit 31) as
// message 99 with bit 0 cleared as well. An index of -1, an empty name or an actor that is not the
// vehicle sends nothing.
TEST_F(SimpleVehicleFrames, TheRoutesAnimationEventsReachTheTwin) {
    Route* const route = LoadOnly(Dropship(), {{30, 0, 0}, {30, 0, 0}}, {.entries = {{0, "cruise"}, {1, "bank"}, {2, ""}}});
    ASSERT_NE(route, nullptr);
    Actor* const vehicle = VehicleOf(route);
    route->Initialise();
    const struct {
        const char* name;
        bool atVehicle;
        int32_t index;
        uint32_t mode;
        uint16_t sent;
    } cases[] = {
        {"a change", true, 1, 0x40000007u, Entity::kMessageChangeAnimation},
        {"a play to a position", true, 0, 0xC0000007u, Entity::kMessagePlayAnimationToPos},
        {"an index of -1", true, -1, 0x1u, 0},
        {"an empty name", true, 2, 0x1u, 0},
        {"a play to a position by an empty name", true, 2, 0x80000001u, 0},
        {"the target, not the vehicle", false, 1, 0x1u, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        player_sent_test::SentMessages().clear();
        KX_Cutscene_Event_SimpleVehicle_AnimationChange change(route);
        change.m_pxTargetActor = row.atVehicle ? static_cast<Tavik_Cutscene_Actor*>(vehicle) : vehicle->GetTargetActor();
        change.m_iAnimationIndex = row.index;
        change.m_uAnimationMode = row.mode;
        change.m_fTweenTime = 0.25f;
        change.m_fStartPosition = 0.1f;
        change.m_fEndPosition = 0.9f;
        change.Initialise();
        change.Trigger(route);
        const std::vector<player_sent_test::Sent> changes = SentWithId(Entity::kMessageChangeAnimation);
        const std::vector<player_sent_test::Sent> plays = SentWithId(Entity::kMessagePlayAnimationToPos);
        EXPECT_EQ(changes.size(), row.sent == Entity::kMessageChangeAnimation ? 1u : 0u);
        EXPECT_EQ(plays.size(), row.sent == Entity::kMessagePlayAnimationToPos ? 1u : 0u);
        if (!changes.empty()) {
            EXPECT_EQ(changes[0].source, kVehicleGuid);
            EXPECT_EQ(changes[0].destination, static_cast<uint32_t>(Tavik_Network::ROUTE_CLIENT_ENTITY)) << "to the twin";
            Tavik_Msg_CutsceneTwinChangeAnimation sent;
            ASSERT_TRUE(changes[0].Read(sent));
            EXPECT_EQ(sent.m_uNameHash, Tavik_GetHashID("bank"));
            EXPECT_EQ(static_cast<uint32_t>(sent.m_iMode), 0x7u);
            EXPECT_EQ(sent.m_fTween, 0.25f);
        }
        if (!plays.empty()) {
            EXPECT_EQ(plays[0].source, kVehicleGuid);
            EXPECT_EQ(plays[0].destination, static_cast<uint32_t>(Tavik_Network::ROUTE_CLIENT_ENTITY));
            ASSERT_EQ(plays[0].data.size(), 20u);
            Tavik_DataReader reader(plays[0].data.data(), 20);
            int16_t index = -2;
            uint16_t padding = 1;
            uint32_t mode = 0;
            float tween = 0.0f, from = 0.0f, to = 0.0f;
            ASSERT_TRUE(reader.ReadS16(index) && reader.ReadU16(padding) && reader.ReadU32(mode) && reader.ReadFloat(tween) &&
                        reader.ReadFloat(from) && reader.ReadFloat(to));
            EXPECT_EQ(index, 0);
            EXPECT_EQ(mode, 0x6u) << "bits 31, 30 and 0 cleared";
            EXPECT_EQ(tween, 0.25f);
            EXPECT_EQ(from, 0.1f);
            EXPECT_EQ(to, 0.9f);
        }
    }
    // Asked directly, the vehicle passes on no index of -1 either (the event never asks for one).
    player_sent_test::SentMessages().clear();
    vehicle->ChangeAnimation(-1, 0.0f, 1, 0.0f);
    vehicle->PlayAnimationToPos(-1, 0.0f, 0.0f, 1.0f, 1, 0.0f);
    EXPECT_TRUE(SentWithId(Entity::kMessageChangeAnimation).empty());
    EXPECT_TRUE(SentWithId(Entity::kMessagePlayAnimationToPos).empty());
    route->Finish();
}

// ---- Riders --------------------------------------------------------------------------------------------------

// A level object that notes what it is told about riding.
class Rider : public KX_ServerEntity_PhysicalObject {
public:
    explicit Rider(uint32_t guid) : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1) {}
    void UseParentRelativeDynamics(uint32_t parentGuid, const Tavik_Matrix_3x3& orientation, const Tavik_Vector_3& offset) override {
        m_uParent = parentGuid;
        m_xOrientation = orientation;
        m_xOffset = offset;
        KX_ServerEntity_PhysicalObject::UseParentRelativeDynamics(parentGuid, orientation, offset);
    }
    void StopUsingParentRelativeDynamics() override {
        m_uParent = 0;
        KX_ServerEntity_PhysicalObject::StopUsingParentRelativeDynamics();
    }
    uint32_t m_uParent = 0;
    Tavik_Matrix_3x3 m_xOrientation;
    Tavik_Vector_3 m_xOffset;
};

// The vehicle's riders ride it, each at its own place, from the route's start to its end; a rider that
// is not in the level is passed over.
TEST_F(SimpleVehicleFrames, TheVehicleCarriesItsRidersFromStartToEnd) {
    auto* const front = new Rider(7301);
    auto* const back = new Rider(7302);
    CutsceneWriter::SimpleVehicle fields = Dropship();
    fields.slaves = {{.guid = 7301, .orientation = {0, 0, 1, 0, 1, 0, -1, 0, 0}, .offset = {0, -2, 3}},
                     {.guid = 7399, .offset = {9, 9, 9}},
                     {.guid = 7302, .offset = {0, -2, -3}}};
    Route* const route = LoadOnly(fields);
    ASSERT_NE(route, nullptr);
    route->Initialise();
    EXPECT_EQ(front->m_uParent, kVehicleGuid);
    EXPECT_EQ(front->m_xOffset, Tavik_Vector_3(0, -2, 3));
    EXPECT_EQ(front->m_xOrientation.m[0][2], 1.0f);
    EXPECT_EQ(back->m_uParent, kVehicleGuid);
    EXPECT_EQ(back->m_xOffset, Tavik_Vector_3(0, -2, -3));
    route->Update(1.0f);
    route->Finish();
    EXPECT_EQ(front->m_uParent, 0u) << "let go at the end";
    EXPECT_EQ(back->m_uParent, 0u);
}

// A slave marked to be manned that is no gun, or no player among the riders, puts nobody on anything.
TEST_F(SimpleVehicleFrames, NobodyIsPutOnASlaveThatIsNoGunOrWithoutAPlayer) {
    auto* const crate = new Rider(7301);
    CutsceneWriter::SimpleVehicle fields = Dropship();
    fields.slaves = {{.guid = 7301, .takeFocus = 1}};
    Route* const route = LoadOnly(fields);
    ASSERT_NE(route, nullptr);
    player_sent_test::SentMessages().clear();
    route->Initialise();
    EXPECT_EQ(crate->m_uParent, kVehicleGuid) << "it still rides";
    EXPECT_TRUE(SentWithId(Actor::kMessageSwitchOn).empty());
    route->Finish();
    EXPECT_TRUE(SentWithId(Actor::kMessageSwitchOff).empty());
}

// ---- Records ------------------------------------------------------------------------------------------------

// The route's words behind the scene's: from file version 16 a sub-version, and with sub-version 0 the
// flags, whose held bit is dropped; a save carries sub-version 0 and the flags as they stand.
TEST_F(SimpleVehicleFrames, TheRoutesOwnWordsByVersionAndInItsSave) {
    const struct {
        const char* name;
        uint32_t version;
        std::vector<uint32_t> words;
        bool read;
        uint32_t flags;
    } cases[] = {
        {"held and full health: never starts held", 16, {0, 0xC0000005u}, true, 0x40000005u},
        {"another sub-version keeps no flags", 16, {1, 0x40000000u}, true, 0},
        {"before version 16 no words", 15, {}, true, 0},
        {"a sub-version without its flags", 16, {0}, false, 0},
        {"no sub-version", 16, {}, false, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene_System::Reset();
        Tavik_Chunk_Cutscene::RegisterReaders();
        CutsceneWriter::Cutscene scene;
        scene.version = row.version;
        scene.writeReserved = true;
        scene.name = "words";
        scene.type = Route::kCutsceneType;
        scene.serverFlag = 1;
        scene.kindWords = row.words;
        tools::ChunkWriter writer;
        CutsceneWriter::WriteCutscene(writer, scene);
        writer.Terminator();
        const std::vector<bool> results = chunk_test::ReadChunks(writer);
        ASSERT_FALSE(results.empty());
        EXPECT_EQ(results[0], row.read);
        Tavik_Cutscene* const cutscene = Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID("words"));
        if (!row.read) {
            continue;
        }
        ASSERT_NE(cutscene, nullptr);
        ASSERT_EQ(cutscene->GetCutsceneType(), Route::kCutsceneType);
        auto* const route = static_cast<Route*>(cutscene);
        EXPECT_EQ(route->GetRouteFlags(), row.flags);

        route->SetHeld(true);
        const uint32_t size = route->GetChunkSize();
        std::vector<char> image(size + 8, 0x55);
        char* cursor = image.data();
        route->SaveToChunk(cursor);
        // The size leaves room for the scene's chunk header (36 bytes) in front of the image.
        ASSERT_EQ(static_cast<uint32_t>(cursor - image.data()) + 36, size);
        const uint32_t held = row.flags | Route::FLAG_HELD;
        const std::vector<char> tail = {0, 0, 0, 0, static_cast<char>(held >> 24), static_cast<char>(held >> 16),
                                        static_cast<char>(held >> 8), static_cast<char>(held)};
        EXPECT_EQ(std::vector<char>(cursor - 8, cursor), tail);
    }
}

// The actor's record written back reads as it was, in the newest version, without the collision mesh
// (which only the level's own data carries).
TEST_F(SimpleVehicleFrames, TheVehiclesRecordWrittenBackReadsTheSame) {
    CutsceneWriter::SimpleVehicle fields = Dropship();
    fields.version = 5;
    fields.slaves = {{.guid = 55, .orientation = {0, 0, 1, 0, 1, 0, -1, 0, 0}, .offset = {1, 2, 3}, .takeFocus = 1, .unused = 9},
                     {.guid = 56}};
    fields.smooth = 1;
    Route* const route = LoadOnly(fields);
    ASSERT_NE(route, nullptr);
    const Actor* const original = VehicleOf(route);
    Tavik_Chunk_Memory_Stream stream(1024);
    ASSERT_TRUE(original->WriteToChunkStream(stream));
    const uint32_t written = stream.GetPosition();
    std::vector<uint8_t> bytes(stream.GetBuffer(), stream.GetBuffer() + written);

    Tavik_Chunk_Memory_Stream reading(bytes.data(), written);
    // The common actor part of the newest record version.
    Tavik_Chunk_Header header;
    header.SetWord(2, 14);
    header.SetHeaderSize(16);
    Actor copy(route);
    ASSERT_TRUE(copy.LoadFromChunk(header, reading));
    EXPECT_EQ(reading.GetPosition(), written) << "every byte read";
    EXPECT_EQ(copy.GetPartCount(), 2u);
    EXPECT_EQ(copy.GetPartShape(1), 0x1234u);
    EXPECT_EQ(copy.GetPartSkin(0), Actor::kDropshipModel);
    EXPECT_EQ(copy.GetCollisionMesh(), nullptr);
    ASSERT_EQ(copy.GetSlaveCount(), 2u);
    EXPECT_EQ(copy.GetSlave(0).m_uGuid, 55u);
    EXPECT_EQ(copy.GetSlave(0).m_xOrientation.m[0][2], 1.0f);
    EXPECT_EQ(copy.GetSlave(0).m_xOrientation.m[2][0], -1.0f);
    EXPECT_EQ(copy.GetSlave(0).m_xOffset, Tavik_Vector_3(1, 2, 3));
    EXPECT_EQ(copy.GetSlave(0).m_ucTakeFocus, 1);
    EXPECT_EQ(copy.GetSlave(0).m_ucUnused, 9);
    EXPECT_EQ(copy.GetSlave(1).m_uGuid, 56u);
    EXPECT_EQ(copy.m_usDestroyedMessages, 0);
    EXPECT_EQ(copy.m_usDamagedMessages, 1);
    EXPECT_EQ(copy.m_usBadlyDamagedMessages, 2);
    EXPECT_TRUE(copy.IsSmoothTurning());
    EXPECT_EQ(copy.GetEngineSound(), 0u);
}

// Every field of the newest record is needed: the record cut short anywhere is refused.
TEST_F(SimpleVehicleFrames, ARecordCutShortAnywhereIsRefused) {
    CutsceneWriter::SimpleVehicle fields = Dropship();
    fields.mesh = tools::LevelWorldWriter::CollisionMeshBytes(tools::LevelWorldWriter::BoxRoom(4, 4, 2));
    fields.slaves = {{.guid = 55, .offset = {1, 2, 3}, .takeFocus = 1}};
    fields.smooth = 1;
    fields.sound = 77;
    const std::vector<uint8_t> whole = CutsceneWriter::SimpleVehicleFields(fields);
    ASSERT_TRUE(simple_vehicle_test::LoadRoute(whole, {.vehicleGuid = kVehicleGuid}));
    for (size_t length = 0; length < whole.size(); length += 2) {
        SCOPED_TRACE(length);
        Tavik_Cutscene_System::Reset();
        Tavik_Chunk_Cutscene::RegisterReaders();
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(simple_vehicle_test::LoadRoute(cut, {.vehicleGuid = kVehicleGuid}));
    }
}

// Before the scene is deleted the vehicle deletes its three message sets, and never again.
TEST_F(SimpleVehicleFrames, BeforeTheSceneGoesTheVehicleDeletesItsMessageSets) {
    Route* const route = LoadOnly(Dropship());
    ASSERT_NE(route, nullptr);
    Actor* const vehicle = VehicleOf(route);
    Tavik_StaticMessage_Handler& messages = Tavik_StaticMessage_System::s_xHandler;
    for (uint32_t block : {0u, 1u, 2u}) {
        ASSERT_NE(messages.FindMessage(block, 0), nullptr) << block;
    }
    route->PreDestructionCleanup();
    for (uint32_t block : {0u, 1u, 2u}) {
        EXPECT_EQ(messages.FindMessage(block, 0), nullptr) << block;
    }
    EXPECT_EQ(vehicle->m_usDestroyedMessages, Actor::kNoMessages);
    EXPECT_EQ(vehicle->m_usDamagedMessages, Actor::kNoMessages);
    EXPECT_EQ(vehicle->m_usBadlyDamagedMessages, Actor::kNoMessages);
    route->PreDestructionCleanup();
}

// ---- An entity that goes first ---------------------------------------------------------------------------------

// A script may destroy the vehicle's entity while its route runs: the actor forgets it, its animation
// events send nothing, the route runs and ends without it, and the next start makes a new entity that
// keeps the health the old one had.
TEST_F(SimpleVehicleFrames, AVehicleWhoseEntityWasDestroyedRunsOnWithoutIt) {
    Route* const route = LoadOnly(Dropship(), {}, {.entries = {{0, "cruise"}}});
    ASSERT_NE(route, nullptr);
    Actor* const vehicle = VehicleOf(route);
    route->Initialise();
    ASSERT_NE(vehicle->GetEntity(), nullptr);
    vehicle->GetEntity()->SetHealth(900.0f);
    Tavik_Entity_System::DestroyAllEntities();
    EXPECT_EQ(vehicle->GetEntity(), nullptr);
    EXPECT_EQ(Entity::s_pxThis, nullptr);
    player_sent_test::SentMessages().clear();
    vehicle->ChangeAnimation(0, 0.0f, 1, 0.0f);
    vehicle->PlayAnimationToPos(0, 0.0f, 0.0f, 1.0f, 1, 0.0f);
    EXPECT_TRUE(player_sent_test::SentMessages().empty());
    route->Update(1.0f);
    EXPECT_NEAR(vehicle->GetPosition().z, 10.0f, 1e-2f);
    route->Finish();
    route->Initialise();
    ASSERT_NE(vehicle->GetEntity(), nullptr);
    EXPECT_EQ(vehicle->GetEntity()->GetHealth(), 900.0f);
    route->Finish();
}

}  // namespace KX_ServerCutscene_Actor_SimpleVehicle_test_scope
}  // namespace

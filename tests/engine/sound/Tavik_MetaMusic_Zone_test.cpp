// Music zones: the zone section of the music chunk and the flat buffer form, finding the zone a point
// is in, and the engine's two trigger levels taking over and giving back the music.
#include "tests/engine/sound/MetaMusicFixture.h"

#include <cmath>

#include "engine/core/Tavik_ProjectHooks.h"

namespace sound_test {
namespace Tavik_MetaMusic_Zone_test_scope {
namespace {

using tools::MusicZoneRecord;

// A cube of half-size 2 about a centre, optionally turned 45 degrees about y.
tools::MusicZoneVolume Cube(float x, float z, bool turned = false) {
    tools::MusicZoneVolume volume;
    // The box lists the low and high bound of each axis in turn, x, y, then z. The cube is centred
    // on y = 0, so a test point at that height is decided by x and z alone.
    volume.box = {x - 2.0f, x + 2.0f, -2.0f, 2.0f, z - 2.0f, z + 2.0f};
    // A quaternion holds half the angle: sin 22.5° = 0.3827 in the y part and cos 22.5° = 0.9239
    // in the last part make a turn of 45 degrees.
    if (turned) volume.orientation = {0.0f, 0.38268343f, 0.0f, 0.92387953f};
    return volume;
}

// Both levels are always filled in, a default one standing for a level the test leaves out.
// Version, flags and the claimed volume count keep the record's own defaults; a test that needs
// others changes them on the returned record before it is written.
MusicZoneRecord Zone(uint32_t id, std::vector<tools::MusicZoneVolume> volumes, tools::MusicZoneLevel level1 = {},
                     tools::MusicZoneLevel level2 = {}) {
    MusicZoneRecord zone;
    zone.id = id;
    zone.volumes = std::move(volumes);
    zone.levels = {level1, level2};
    return zone;
}

// The hook is a plain function pointer and cannot capture the fixture, so the count it reports has
// to live outside the class. It outlasts a single test, which is why SetUp sets it back to zero.
int32_t g_attackingNPCs = 0;
int32_t AttackingNPCs() { return g_attackingNPCs; }

// Runs the engine's music over loaded zones, with the two project hooks that matter here replaced:
// the number of attackers comes from the test, and the project's own update does nothing. A test
// places the camera, sets the attacker count, calls MM::Update and then reads the engine's stored
// zone state.
class MusicZones : public AdaptiveMusic {
protected:
    void SetUp() override {
        AdaptiveMusic::SetUp();
        g_attackingNPCs = 0;
        m_xHooks->pfnProject_GetNumberOfAttackingNPCs = &AttackingNPCs;
        m_xHooks->pfnProject_Update = []() {};  // the game's own zone rules stay out of these tests
    }
    // Asks the handler at each call instead of keeping a reference, so a test that loads a second
    // or third chunk looks at the controller that belongs to the latest one.
    static Tavik_MetaMusic_ZoneController& Controller() { return *MM::s_xHandler.GetZoneController(); }
    Tavik_ProjectHooksOverride<MM::ProjectHooks> m_xHooks{MM::s_xProjectHooks};
};

TEST_F(MusicZones, TheSectionReadsZonesWithTurnedVolumes) {
    ASSERT_TRUE(LoadWithZones({Zone(7, {Cube(0, 0), Cube(10, 0, true)})}));
    // An ASSERT, because the zone fetched next is dereferenced without a check of its own.
    ASSERT_EQ(Controller().GetNumZones(), 1);
    const Tavik_Zone* zone = Controller().GetZoneByIndex(0);
    EXPECT_EQ(zone->GetID(), 7u);
    EXPECT_EQ(zone->GetNumVolumes(), 2);
    struct Case {
        const char* name;
        Tavik_Vector_3 point;
        bool inside;
    };
    // The turned cube at x = 10 reaches 2 * 1.414 = 2.83 along x, so 12.5 lies inside although an
    // unturned cube would end at 12. The point (11.9, 1.9) is 1.9 off the centre on both axes,
    // which is 2.69 along the turned cube's axis and past its half-size of 2. The other two points
    // do not depend on the turn.
    const Case cases[] = {
        {"first volume", {1.5f, 0.0f, 1.5f}, true},
        {"turned volume along its diagonal", {12.5f, 0.0f, 0.0f}, true},
        {"turned volume's unturned corner", {11.9f, 0.0f, 1.9f}, false},
        {"between them", {6.0f, 0.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The look-up gives back the zone, whichever of its volumes holds the point, so both
        // volumes must lead to the same pointer.
        EXPECT_EQ(Controller().GetZoneFromPosition(c.point) == zone, c.inside);
    }
    // Zone 7 was loaded, so the counter has to stand at 8 or more. The check is not for equality
    // because the counter is static and may already have been higher.
    EXPECT_GE(Tavik_Zone::s_uNextZoneID, 8u) << "ids made later do not repeat the level's";
}

TEST_F(MusicZones, TheDefaultZoneStandsForEveryPointOutside) {
    // The zone that becomes the default has a volume of its own around (100, 100), far from both
    // points asked for, so it can only be found through its flag. It also comes first in the list,
    // which shows that it does not win over zone 2 at the origin by its place.
    MusicZoneRecord outside = Zone(1, {Cube(100, 100)});
    outside.flags = Tavik_Zone::FLAG_DEFAULT_ZONE;
    ASSERT_TRUE(LoadWithZones({outside, Zone(2, {Cube(0, 0)})}));
    EXPECT_EQ(Controller().GetZoneFromPosition({0, 0, 0})->GetID(), 2u);
    EXPECT_EQ(Controller().GetZoneFromPosition({50, 0, 50})->GetID(), 1u);
    // The same two zones without the flag: the point between them now belongs to no zone, and the
    // look-up gives null.
    ASSERT_TRUE(LoadWithZones({Zone(1, {Cube(100, 100)}), Zone(2, {Cube(0, 0)})}));
    EXPECT_EQ(Controller().GetZoneFromPosition({50, 0, 50}), nullptr);
}

TEST_F(MusicZones, SectionsThatAreRefusedOrReadInPart) {
    MusicZoneRecord newer = Zone(3, {Cube(0, 0)});
    // The record still carries its volume, but the reader takes none of it. Zone 4 behind it
    // checks that the reader nevertheless finds the start of the next zone.
    newer.version = 2;
    ASSERT_TRUE(LoadWithZones({newer, Zone(4, {Cube(10, 0)})}));
    ASSERT_EQ(Controller().GetNumZones(), 2);
    EXPECT_EQ(Controller().GetZoneByIndex(0)->GetNumVolumes(), 0) << "a zone of another version reads its version only";
    EXPECT_EQ(Controller().GetZoneByIndex(1)->GetID(), 4u);

    // The second argument is the chunk's version. The zones are written properly; it is the
    // version alone that keeps them from being read.
    LoadWithZones({Zone(5, {Cube(0, 0)})}, 5);
    EXPECT_EQ(Controller().GetNumZones(), 0) << "no zones before version 6";
    MusicZoneRecord overclaimed = Zone(6, {Cube(0, 0)});
    // One volume is written while the count claims 100000. A reader that believed the count would
    // run far past the end of the chunk, so the zone must not be kept.
    overclaimed.claimedVolumes = 100000;
    LoadWithZones({overclaimed});
    EXPECT_EQ(Controller().GetNumZones(), 0) << "more volumes than the chunk holds";
}

TEST_F(MusicZones, TheBufferFormReadsVersionsZeroAndOneAndChecksItsCounts) {
    MusicZoneRecord first = Zone(9, {Cube(0, 0)});
    // The four letters and their terminator need five bytes, which is rounded up to eight. Reading
    // only five or skipping only four would put the next zone's fields out of step.
    first.name = "hall";  // four letters: the skip takes eight bytes
    MusicZoneRecord second = Zone(0, {Cube(10, 0), Cube(20, 0)});
    second.version = 0;
    second.name = "side";
    const std::vector<uint8_t> buffer = tools::MusicZoneWriter::Buffer({first, second});
    // A controller of the test's own, so that the buffer form is read without any music chunk
    // being loaded.
    Tavik_MetaMusic_ZoneController controller;
    const uint8_t* cursor = buffer.data();
    ASSERT_TRUE(controller.InitialiseFromChunkBuffer(cursor, buffer.data() + buffer.size()));
    // The cursor is moved on by the call and must end exactly at the buffer's end; one field read
    // with a wrong width in either version would leave it short or past it.
    EXPECT_EQ(cursor, buffer.data() + buffer.size());
    ASSERT_EQ(controller.GetNumZones(), 2);
    EXPECT_EQ(controller.GetZoneByIndex(0)->GetID(), 9u);
    // The order of the zones matters here: reading id 9 first has moved the id counter on to at
    // least 10 by the time the version 0 zone asks for one.
    EXPECT_GE(controller.GetZoneByIndex(1)->GetID(), 10u) << "version 0 takes the next free id";
    EXPECT_EQ(controller.GetZoneByIndex(1)->GetNumVolumes(), 2);

    MusicZoneRecord overclaimed = Zone(1, {Cube(0, 0)});
    overclaimed.claimedVolumes = 1000;
    const std::vector<uint8_t> bad = tools::MusicZoneWriter::Buffer({overclaimed});
    // The earlier call moved the cursor, so it has to be set to the start of each new buffer.
    cursor = bad.data();
    EXPECT_FALSE(controller.InitialiseFromChunkBuffer(cursor, bad.data() + bad.size()));
    std::vector<uint8_t> unterminated = tools::MusicZoneWriter::Buffer({first});
    // Of the name's eight bytes the last four go, leaving the letters with nothing to end them.
    // The search for the terminator has to stop at the given end and fail.
    unterminated.resize(unterminated.size() - 4);  // the name's terminator is cut off
    cursor = unterminated.data();
    EXPECT_FALSE(controller.InitialiseFromChunkBuffer(cursor, unterminated.data() + unterminated.size()));
}

TEST_F(MusicZones, TriggerLevels) {
    Tavik_MetaMusic_Zone zone(true);
    // Index 0 is level 1 and index 1 is level 2. Level 1 wants one attacker and has no hold time;
    // level 2 wants three and holds for 3 s.
    zone.m_axLevels[0] = {.m_iThreshold = 1, .m_fHoldTime = 0.0f, .m_uActionFlags = 0x02, .m_uTrackID = 0};
    zone.m_axLevels[1] = {.m_iThreshold = 3, .m_fHoldTime = 3.0f, .m_uActionFlags = 0x04, .m_uTrackID = 0};
    struct Case {
        const char* name;
        int32_t npcs;
        int32_t current;
        float timer;
        int32_t level;
    };
    // The higher level is looked at first, so three attackers give 2 although level 1's threshold
    // is met too. The hold ends when the timer reaches it: 2.9 of 3.0 still holds level 2 without
    // any attacker, 3.0 does not, and then the attacker count alone decides between level 1 and
    // none.
    const Case cases[] = {
        {"nobody attacks", 0, 0, 0.0f, 0},
        {"level 1's threshold", 1, 0, 0.0f, 1},
        {"level 2's threshold", 3, 0, 0.0f, 2},
        {"level 2 held", 0, 2, 2.9f, 2},
        {"level 2's hold over: level 1's threshold", 1, 2, 3.0f, 1},
        {"level 2's hold over: nothing", 0, 2, 3.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zone.GetTriggerLevel(c.npcs, c.current, c.timer), c.level);
    }
    zone.m_axLevels[1].m_uActionFlags = 0x01;  // no action of the engine's: the level takes no part
    // Five attackers are enough for both thresholds. With level 2 left out the answer is level 1,
    // not none.
    EXPECT_EQ(zone.GetTriggerLevel(5, 0, 0.0f), 1);
}

TEST_F(MusicZones, LeavingLevelTwoStopsAtLevelOneOnlyForAPositiveHoldTime) {
    Tavik_MetaMusic_Zone zone(true);
    zone.m_axLevels[0] = {.m_iThreshold = 1, .m_fHoldTime = 0.0f, .m_uActionFlags = 0x02, .m_uTrackID = 0};
    zone.m_axLevels[1] = {.m_iThreshold = 3, .m_fHoldTime = 3.0f, .m_uActionFlags = 0x04, .m_uTrackID = 0};
    struct Case {
        const char* name;
        float levelOneHold;
        int32_t level;
    };
    // Comparisons with a value that is not a number are false, so "greater than zero" and "not
    // less than or equal to zero" differ for it; this case keeps the rule to the first form.
    // Negative zero compares equal to zero and gives no hold either.
    const Case cases[] = {
        {"a hold time", 2.0f, 1},
        {"no hold time", 0.0f, 0},
        {"a negative hold time", -1.0f, 0},
        {"a hold time that is not a number", std::nanf(""), 0},
        {"negative zero", -0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zone.m_axLevels[0].m_fHoldTime = c.levelOneHold;
        // Nobody attacks and level 2's hold is over.
        EXPECT_EQ(zone.GetTriggerLevel(0, 2, 3.0f), c.level);
        // With the timer at 0, a hold of 2 s has all its time left and keeps level 1, while the
        // other values have none to run and drop to 0.
        EXPECT_EQ(zone.GetTriggerLevel(0, 1, 0.0f), c.level) << "held on level 1 itself likewise";
    }
}

TEST_F(MusicZones, AZoneTakesOverTheMusicOnceAndGivesItBackOnLeaving) {
    // A threshold of 0 is met with nobody attacking, so entering the zone is enough to trigger
    // level 1.
    const tools::MusicZoneLevel playBeta{.threshold = 0, .holdTime = 0.0f, .actions = 0x12, .trackId = kBeta};
    ASSERT_TRUE(LoadWithZones({Zone(1, {Cube(0, 0)}, playBeta)}));
    // The camera begins well outside the cube, which ends at 2, so that alpha is the current music
    // before the zone can take over.
    PlaceCamera({50, 0, 50});
    StandIn(kAlphaIndex, 4);
    PlaceCamera({0, 0, 0});
    MM::Update();
    EXPECT_TRUE(MM::s_bZone_HasStoredState);
    EXPECT_EQ(MM::s_uZone_StoredTrackHash, kAlpha);
    EXPECT_EQ(MM::s_eZone_StoredTrackState, 4);
    EXPECT_EQ(MM::s_uZone_TriggerLevel, 1u);
    EXPECT_EQ(MM::s_eCurrentState, 0) << "the zone's track starts at once";
    EXPECT_EQ(MM::s_xCurrentTrack, kBetaIndex);
    // If the level were triggered afresh at each update, the track stopped below would be started
    // again and this count would rise.
    const uint32_t creates = Recorder::CountOf(Call::CREATE_STREAM);
    MM::StopTrack(true);
    MM::Update();
    EXPECT_EQ(Recorder::CountOf(Call::CREATE_STREAM), creates) << "staying in the zone triggers nothing more";

    PlaceCamera({50, 0, 50});
    MM::Update();
    EXPECT_FALSE(MM::s_bZone_HasStoredState);
    // Id 0 stands for being in no zone.
    EXPECT_EQ(MM::s_uZone_CurrentID, 0u);
    EXPECT_EQ(MM::s_xCurrentTrack, kAlphaIndex) << "the music from before comes back";
    // Alpha comes back with the state 4 that was stored on entering, not from the first state.
    EXPECT_THAT(Queue(), testing::ElementsAre(IsEntry(kAlphaIndex, 4, false)));
}

TEST_F(MusicZones, LevelTwoHoldsThenFallsBack) {
    const tools::MusicZoneLevel mood7{.threshold = 1, .holdTime = 0.0f, .actions = 0x04, .trackId = 0};
    // Level 2 has the zone's track and a hold of 3 s; level 1 has another action and no hold. Two
    // attackers reach both thresholds, so level 2 is the one taken.
    const tools::MusicZoneLevel play{.threshold = 2, .holdTime = 3.0f, .actions = 0x10, .trackId = kBeta};
    ASSERT_TRUE(LoadWithZones({Zone(1, {Cube(0, 0)}, mood7, play)}));
    StandIn(kAlphaIndex, 4);
    PlaceCamera({0, 0, 0});
    g_attackingNPCs = 2;
    MM::Update();
    EXPECT_EQ(MM::s_uZone_TriggerLevel, 2u);
    g_attackingNPCs = 0;
    // Each update now adds one second to the hold. The second update still finds level 2 in place,
    // and the third brings the timer to 3 s and ends it.
    Tavik_Timers::s_fGameTime = 1.0f;
    MM::Update();
    MM::Update();
    EXPECT_EQ(MM::s_uZone_TriggerLevel, 2u) << "held for its 3 s";
    MM::Update();
    EXPECT_EQ(MM::s_uZone_TriggerLevel, 0u) << "level 1 needs an attacker and has no hold time";
    // The camera has not moved: falling to level 0 gives the music back even while the point is
    // still inside the zone.
    EXPECT_FALSE(MM::s_bZone_HasStoredState) << "the music from before is restored";

    g_attackingNPCs = 2;
    // With no game time passing, the update that enters level 2 again uses up nothing of its hold.
    Tavik_Timers::s_fGameTime = 0.0f;
    MM::Update();
    g_attackingNPCs = 1;
    // One update is now as long as the whole hold. The single attacker left is below level 2's
    // threshold of 2 but meets level 1's, so the zone falls back one level and keeps the stored
    // music.
    Tavik_Timers::s_fGameTime = 3.0f;
    MM::Update();
    MM::Update();
    EXPECT_EQ(MM::s_uZone_TriggerLevel, 1u);
    EXPECT_TRUE(MM::s_bZone_HasStoredState);
}

TEST_F(MusicZones, ZoneMessagesSwitchZonesAndRequestsWaitForTheZone) {
    const tools::MusicZoneLevel playBeta{.threshold = 0, .holdTime = 0.0f, .actions = 0x10, .trackId = kBeta};
    ASSERT_TRUE(LoadWithZones({Zone(1, {Cube(0, 0)}, playBeta)}));
    // The zone's id in four bytes, highest first: 1, the zone just loaded.
    uint8_t zoneData[4] = {0, 0, 0, 1};
    Tavik_Message off = Message(32, zoneData, 4);
    MM::HandleMessage(&off);
    PlaceCamera({0, 0, 0});
    MM::Update();
    EXPECT_FALSE(MM::s_bZone_HasStoredState) << "an inactive zone holds no point";
    Tavik_Message on = Message(31, zoneData, 4);
    MM::HandleMessage(&on);
    // The camera has stood in the cube since before the zone was switched on; the next update
    // finds the zone without the point having to leave and enter again.
    MM::Update();
    EXPECT_TRUE(MM::s_bZone_HasStoredState);

    // Without the override flag a request waits in the stored state; leaving the zone plays it.
    uint8_t playData[8] = {0, 0, 0, static_cast<uint8_t>(kAlpha), 0, 0, 0, 0};
    // The id's low byte is written alone and the bytes above it are zero, so the test relies on
    // kAlpha being below 256.
    Tavik_Message play = Message(Tavik_Msg_MetaMusicPlay::kMessageID, playData, 8);
    MM::HandleMessage(&play);
    EXPECT_EQ(MM::s_uZone_StoredTrackHash, kAlpha);
    EXPECT_EQ(MM::s_xCurrentTrack, kBetaIndex);
    PlaceCamera({50, 0, 50});
    MM::Update();
    // The entry's state is 0, as the message asked for.
    EXPECT_THAT(Queue(), testing::Contains(IsEntry(kAlphaIndex, 0, false)));
}

TEST_F(MusicZones, TheSavedStateCarriesEachZonesActiveFlags) {
    ASSERT_TRUE(LoadWithZones({Zone(1, {Cube(0, 0)}), Zone(2, {Cube(10, 0)})}));
    // One flag is changed and the other left as it was, so a reader that mixed up the two zones or
    // gave both the same value would fail below.
    Controller().GetMusicZone(1)->SetActive(false);
    uint8_t buffer[64] = {};
    Tavik_Chunk_Memory_Stream writer(buffer, sizeof(buffer), false, false);
    ASSERT_TRUE(MM::s_xHandler.WriteToChunkStream(writer));
    // 16 bytes, then 8 for each of the two zones: 32 in all, half of the buffer.
    EXPECT_EQ(writer.GetPosition(), 16u + 2u * 8u);
    // Turned on again before reading, so that the 0 found afterwards can only have come from the
    // stream.
    Controller().GetMusicZone(1)->SetActive(true);
    // The reader is given the written length and not the buffer's 64 bytes, so reading more than
    // was written cannot go unnoticed among the zeros behind it.
    Tavik_Chunk_Memory_Stream reader(static_cast<const void*>(buffer), writer.GetPosition());
    ASSERT_TRUE(MM::s_xHandler.ReadFromChunkStream(reader));
    EXPECT_EQ(Controller().GetMusicZone(1)->m_uActiveFlags, 0u);
    EXPECT_EQ(Controller().GetMusicZone(0)->m_uActiveFlags, 1u);
}

}  // namespace
}  // namespace Tavik_MetaMusic_Zone_test_scope
}  // namespace sound_test

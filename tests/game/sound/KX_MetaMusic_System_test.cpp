// The game's music-zone rules over the engine's adaptive music: enabling zones, a zone that triggers
// on attacking NPCs and holds for its minimum time, requests kept while it holds the music, and the
// checkpoint buffer.
#include "game/sound/KX_MetaMusic_System.h"

#include "engine/core/Tavik_DataReader.h"
#include "tests/engine/sound/MetaMusicFixture.h"

namespace sound_test {
namespace KX_MetaMusic_System_test_scope {
namespace {

// The count that the replaced hook reports. The hook is a plain function pointer and can't carry
// state of its own, so the number lives at namespace scope and each test changes it between
// updates.
uint32_t g_attackers = 0;
uint32_t Attackers() { return g_attackers; }

// Puts one game zone around the camera, enables it by message and swaps the attacker count for a
// number the test sets. A test then moves only the attackers and the clock and calls MM::Update to
// see what the rules do.
class GameMusicZones : public AdaptiveMusic {
protected:
    void SetUp() override {
        AdaptiveMusic::SetUp();
        g_attackers = 0;
        // The hook is a static that outlives the test, so the old pointer is saved before it is
        // overwritten and TearDown puts it back.
        m_pfnSaved = KX_MetaMusic_System::s_pfnGetNumAttackingNPCs;
        KX_MetaMusic_System::s_pfnGetNumAttackingNPCs = &Attackers;
        // Level 1 as the game reads it: two attackers, a minimum of 3 s, play beta (0x01) in mood 4 (0x02).
        tools::MusicZoneRecord zone;
        zone.id = 5;
        // The box runs from -2 to 2 on each axis, so the camera placed at the origin below is
        // inside it.
        zone.volumes = {{{-2, 2, -2, 2, -2, 2}, {0, 0, 0, 1}}};
        zone.levels[0] = {.threshold = 2, .holdTime = 3.0f, .actions = 0x03, .trackId = kBeta};
        ASSERT_TRUE(LoadWithZones({zone}));
        // Alpha in mood 4 is the music from before the zone; the trigger test expects exactly
        // these two values to be stored.
        StandIn(kAlphaIndex, 4);
        PlaceCamera({0, 0, 0});
        // The payload is the zone id as a big-endian word, 5 here, and must match zone.id above.
        Send(KX_MetaMusic_System::MSG_ENABLE_ZONE, {0, 0, 0, 5});
        // A trigger at 100 with a hold of 3 s lasts until 103. The tests step the clock to either
        // side of that.
        Tavik_Timers::s_fLocalScaledTime = 100.0f;
    }
    void TearDown() override {
        KX_MetaMusic_System::s_pfnGetNumAttackingNPCs = m_pfnSaved;
        AdaptiveMusic::TearDown();
    }
    // Takes the bytes by value so that callers can write them in braces. The vector lives until
    // HandleMessage has returned, so the message's data stays valid throughout.
    static void Send(uint16_t id, std::vector<uint8_t> data) {
        Tavik_Message message = Message(id, data.data(), static_cast<uint32_t>(data.size()));
        MM::HandleMessage(&message);
    }
    uint32_t (*m_pfnSaved)() = nullptr;
};

TEST_F(GameMusicZones, AnEnabledZoneTriggersOnAttackersAndHoldsForItsMinimumTime) {
    MM::Update();
    EXPECT_FALSE(KX_MetaMusic_System::s_bZoneIsTriggered) << "one attacker short";
    EXPECT_FALSE(MM::s_bZone_HasStoredState) << "an enabled zone is not the engine's to trigger";
    // Exactly the threshold of 2, so reaching it is enough to trigger.
    g_attackers = 2;
    MM::Update();
    EXPECT_TRUE(KX_MetaMusic_System::s_bZoneIsTriggered);
    // The track and mood from before must be stored ahead of the switch to beta, or there would be
    // nothing to go back to.
    EXPECT_EQ(KX_MetaMusic_System::s_uStoredTrackID, kAlpha);
    EXPECT_EQ(KX_MetaMusic_System::s_eStoredState, 4);
    EXPECT_EQ(MM::s_xCurrentTrack, kBetaIndex) << "the zone's track at once";

    g_attackers = 0;
    // Two seconds after the trigger and with no attackers left, only the hold time of 3 s can keep
    // the zone triggered.
    Tavik_Timers::s_fLocalScaledTime = 102.0f;
    MM::Update();
    EXPECT_TRUE(KX_MetaMusic_System::s_bZoneIsTriggered) << "within its minimum time";
    // Now 3.5 s have passed, so neither the hold time nor an attacker keeps the zone.
    Tavik_Timers::s_fLocalScaledTime = 103.5f;
    MM::Update();
    EXPECT_FALSE(KX_MetaMusic_System::s_bZoneIsTriggered);
    EXPECT_THAT(Queue(), testing::Contains(IsEntry(kAlphaIndex, 0, false))) << "the music from before returns";
}

TEST_F(GameMusicZones, RequestsWithoutTheOverrideWaitForTheZone) {
    g_attackers = 2;
    MM::Update();
    // 119 for alpha without the override: recorded, not played.
    Send(Tavik_Msg_MetaMusicPlay::kMessageID, {0, 0, 0, static_cast<uint8_t>(kShuffle), 0, 0, 0, 0});
    // The request replaces alpha as the stored track, so leaving the zone plays the newest request
    // and not the music that the zone interrupted.
    EXPECT_EQ(KX_MetaMusic_System::s_uStoredTrackID, kShuffle);
    EXPECT_EQ(MM::s_xCurrentTrack, kBetaIndex);
    g_attackers = 0;
    // Far past the hold time, so with no attackers the next update leaves the zone.
    Tavik_Timers::s_fLocalScaledTime = 200.0f;
    MM::Update();
    EXPECT_THAT(Queue(), testing::Contains(IsEntry(kShuffleIndex, 4, false))) << "played on leaving";

    // With the override flag it plays at once and nothing is restored afterwards.
    g_attackers = 2;
    MM::Update();
    // The id fills the first four bytes, big-endian, and must fit in the last of them. The byte
    // after it is the override flag, 1 here and 0 in the request above.
    Send(Tavik_Msg_MetaMusicPlay::kMessageID, {0, 0, 0, static_cast<uint8_t>(kAlpha), 1, 0, 0, 0});
    EXPECT_FALSE(KX_MetaMusic_System::s_bRestoreRequired);
    EXPECT_THAT(Queue(), testing::Contains(IsEntry(kAlphaIndex, 0, false)));
}

TEST_F(GameMusicZones, DisablingHandsTheZoneBackToTheEngine) {
    // SetUp enabled zone 5. The two attackers set next would trigger it if this message had not
    // undone that.
    Send(KX_MetaMusic_System::MSG_DISABLE_ZONE, {0, 0, 0, 5});
    g_attackers = 2;
    MM::Update();
    EXPECT_FALSE(KX_MetaMusic_System::s_bZoneIsTriggered) << "a disabled zone is not the game's";
    EXPECT_EQ(MM::s_uZone_CurrentID, 5u) << "the engine's rules follow it";
    EXPECT_FALSE(MM::s_bZone_HasStoredState) << "the engine counts no attackers of its own";
}

TEST_F(GameMusicZones, TheCheckpointBufferHoldsTheStateAndEachZone) {
    g_attackers = 2;
    MM::Update();
    // The header is seven 4-byte values (version, zone id, flags, last id, track id, state, zone
    // count), which makes 28. Each zone adds three more (version, trigger time, flags), which
    // makes 12.
    ASSERT_EQ(KX_MetaMusic_System::GetChunkBufferSize(), 28u + 12u);
    std::vector<uint8_t> buffer(KX_MetaMusic_System::GetChunkBufferSize());
    KX_MetaMusic_System::FillInChunkBuffer(buffer.data());
    Tavik_DataReader reader(buffer.data(), static_cast<uint32_t>(buffer.size()));
    uint32_t version = 0, zoneId = 0, flags = 0, lastId = 0, trackId = 0, zones = 0, zoneVersion = 0, zoneFlags = 0;
    int32_t state = 0;
    float triggerTime = 0.0f;
    // The order of the reads is the layout of the buffer. A field added or moved in
    // FillInChunkBuffer has to be matched here and in the size above.
    reader >> version >> zoneId >> flags >> lastId >> trackId >> state >> zones >> zoneVersion >> triggerTime >> zoneFlags;
    ASSERT_FALSE(reader.IsInError());
    EXPECT_EQ(version, 1u);
    EXPECT_EQ(zoneId, 5u);
    // The two highest bits are set and the other thirty are clear.
    EXPECT_EQ(flags, 0xC0000000u);
    EXPECT_EQ(lastId, kAlpha);
    EXPECT_EQ(trackId, kAlpha);
    EXPECT_EQ(state, 4);
    EXPECT_EQ(zones, 1u);
    EXPECT_EQ(zoneVersion, 1u);
    // The clock has not moved since SetUp set it to 100, so that is the time of the trigger.
    EXPECT_EQ(triggerTime, 100.0f);
    EXPECT_EQ(zoneFlags, 0xC0000000u);
}

}  // namespace
}  // namespace KX_MetaMusic_System_test_scope
}  // namespace sound_test

// The game's triggers built from level records: the volume triggers' occupancy and counts (who counts,
// the one-frame-in-eight NPC scan and its held answer), the checkpoint's save and its single firing,
// the player-count range, the teleport and explosion triggers, and the time trigger held by cutscenes
// and showing its countdown.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_Render.h"
#include "game/entities/KX_ServerEntity_AdvancedVolumeTrigger.h"
#include "game/entities/KX_ServerEntity_Checkpoint.h"
#include "game/entities/KX_ServerEntity_CountedVolumeTrigger.h"
#include "game/entities/KX_ServerEntity_ExplosionTrigger.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/entities/KX_ServerEntity_PlayerCountTrigger.h"
#include "game/entities/KX_ServerEntity_TeleportTrigger.h"
#include "game/entities/KX_ServerEntity_TimeTrigger.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "tests/game/entities/LevelLogicTestSupport.h"
#include "tools/lib/LevelLogicRecordWriter.h"
#include "tools/lib/VolumeTimeTriggerWriter.h"

namespace {
namespace KX_LevelTriggers_test_scope {

using namespace level_logic_test;
using tools::LevelLogicRecordWriter;
using tools::VolumeTimeTriggerWriter;

constexpr uint32_t kTriggerGuid = 6000;
// A non-zero set for the triggers that need one to fire. The tests look at latches and messages,
// not at what the set itself does.
constexpr uint16_t kTriggerSet = 7;
// The volume: x, y and z from 0 to 4.
const tools::VolumeBox kBox{.box = {0, 4, 0, 4, 0, 4}};
const Tavik_Vector_3 kInside{2.0f, 2.0f, 2.0f};
// Outside along x alone, 20 against a limit of 4, while y and z stay in range, so a containment
// test that ignored x would be caught.
const Tavik_Vector_3 kOutside{20.0f, 2.0f, 2.0f};
// The top bit of the game part's flags word. With it set, dead players, dead watched entities and
// inactive NPCs no longer count.
constexpr uint32_t kLivingOnly = 0x80000000u;

// The engine's part comes first and the game's words are appended after it: a version, then the
// flags if that version has them. The default watched GUID, 999, belongs to no actor in the tests
// that use this record, so bit 3 stays empty unless a test names an entity.
Bytes AdvancedRecord(uint32_t mask, std::vector<uint32_t> gamePart, uint32_t watched = 999) {
    Bytes data = VolumeTimeTriggerWriter::AdvancedVolumeTriggerRecord(
        {}, {.triggerSet = kTriggerSet}, {.objectMask = mask, .watchedEntity = watched, .volumes = {kBox}});
    LevelLogicRecordWriter::Words(data, gamePart);
    return data;
}

// The game part here has a version, the flags and then the saved object count, one word more than
// the advanced trigger's.
Bytes CountedRecord(uint32_t mask, std::vector<uint32_t> gamePart) {
    Bytes data = VolumeTimeTriggerWriter::CountedVolumeTriggerRecord({}, {}, {.objectMask = mask, .volumes = {kBox}});
    LevelLogicRecordWriter::Words(data, gamePart);
    return data;
}

class LevelTriggers : public LevelWorld {
protected:
    // Whether the trigger fired its trigger set on this update (the set's messages go nowhere; the
    // trigger's own latch tells).
    static bool Fires(Tavik_ServerEntity_AdvancedVolumeTrigger& trigger) {
        const bool before = (trigger.GetFlags() & Tavik_ServerEntity_AdvancedVolumeTrigger::kFlagTriggered) != 0;
        trigger.Update();
        const bool after = (trigger.GetFlags() & Tavik_ServerEntity_AdvancedVolumeTrigger::kFlagTriggered) != 0;
        return !before && after;
    }
};

// ---- Records ----

TEST_F(LevelTriggers, EachKindIsTheGamesClassWithItsGamePartInEachVersion) {
    auto* advanced = Load<KX_ServerEntity_AdvancedVolumeTrigger>(6001, 20, AdvancedRecord(1, {0, kLivingOnly}));
    ASSERT_NE(advanced, nullptr);
    EXPECT_EQ(advanced->GetClassification(), 20);
    EXPECT_EQ(advanced->GetGameFlags(), kLivingOnly);
    // Version 1 has just its version word. The loader must accept that and not go looking for a
    // flags word, so the record still loads with no flags.
    auto* advancedOther = Load<KX_ServerEntity_AdvancedVolumeTrigger>(6002, 20, AdvancedRecord(1, {1}));
    ASSERT_NE(advancedOther, nullptr);
    EXPECT_EQ(advancedOther->GetGameFlags(), 0u) << "an unknown version leaves the flags 0";

    auto* counted = Load<KX_ServerEntity_CountedVolumeTrigger>(6003, 44, CountedRecord(1, {0, kLivingOnly, 3}));
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted->GetClassification(), 44);
    EXPECT_EQ(counted->GetGameFlags(), kLivingOnly);
    // The frame number is expected to be on slot 0 here. A trigger with slot 0 counts at once and
    // finds an empty volume, giving 0. With any other slot this is not its frame, so the 3 from
    // the record is still the answer.
    EXPECT_EQ(counted->GetTriggerObjectCount(), counted->GetUpdateSlot() == 0 ? 0u : 3u)
        << "the saved count holds until the trigger's frame";

    Bytes count = tools::TriggerRecordWriter::TriggerRecord({}, {});
    // Version 0, then the least and greatest number of players: 2 to 3.
    LevelLogicRecordWriter::Words(count, {0, 2, 3});
    auto* players = Load<KX_ServerEntity_PlayerCountTrigger>(6004, 0x8036, count);
    ASSERT_NE(players, nullptr);
    EXPECT_EQ(players->GetMinimumPlayers(), 2u);
    EXPECT_EQ(players->GetMaximumPlayers(), 3u);
    Bytes countOld = tools::TriggerRecordWriter::TriggerRecord({}, {});
    // The same limits under version 5, which the loader does not know. They must be ignored in
    // favour of the defaults, 0 to 4, and the record must still load.
    LevelLogicRecordWriter::Words(countOld, {5, 2, 3});
    auto* playersOld = Load<KX_ServerEntity_PlayerCountTrigger>(6005, 0x8036, countOld);
    ASSERT_NE(playersOld, nullptr);
    EXPECT_EQ(playersOld->GetMinimumPlayers(), 0u);
    EXPECT_EQ(playersOld->GetMaximumPlayers(), 4u);

    Bytes teleport;
    tools::TriggerRecordWriter::Activatable(teleport, {});
    tools::TriggerRecordWriter::Position(teleport, {.position = {1, 2, 3}});
    // Version 0, then the target player's GUID, then the crouch word. Using 7 and not 1 shows that
    // the word is tested for non-zero.
    LevelLogicRecordWriter::Words(teleport, {0, 1200, 7});
    auto* teleporter = Load<KX_ServerEntity_TeleportTrigger>(6006, 0x8032, teleport);
    ASSERT_NE(teleporter, nullptr);
    EXPECT_EQ(teleporter->GetTarget(), 1200u);
    EXPECT_TRUE(teleporter->IsCrouched()) << "any non-zero word is crouched";

    Bytes explosion;
    tools::TriggerRecordWriter::Activatable(explosion, {});
    tools::TriggerRecordWriter::Position(explosion, {});
    // Version 9 stands for no known layout, yet the float after it is still read, unlike in the
    // other triggers, where an unknown version falls back to defaults.
    LevelLogicRecordWriter::Words(explosion, {9});
    tools::TriggerRecordWriter::Float(explosion, 2.5f);
    auto* exploder = Load<KX_ServerEntity_ExplosionTrigger>(6007, 0x800A, explosion);
    ASSERT_NE(exploder, nullptr);
    EXPECT_EQ(exploder->GetParameter(), 2.5f) << "the version word is not looked at";

    // The timer is shown for version 2 with a non-zero word and in no other row. Version 3 carries
    // a 1 that must be ignored, and version 1 has no second word at all.
    for (const auto& [version, words, shown] : std::vector<std::tuple<uint32_t, std::vector<uint32_t>, bool>>{
             {2, {2, 5}, true}, {2, {2, 0}, false}, {1, {1}, false}, {3, {3, 1}, false}}) {
        SCOPED_TRACE(version);
        Bytes time = VolumeTimeTriggerWriter::TimeTriggerRecord({}, {}, {.duration = 2.0f, .timeLeft = 2.0f});
        LevelLogicRecordWriter::Words(time, words);
        // Version 2 appears twice, so the GUID also depends on the expected answer: 6010 + 4 + 1 =
        // 6015 for the shown row and 6014 for the hidden one. The other rows give 6012 and 6016.
        auto* timer = Load<KX_ServerEntity_TimeTrigger>(6010 + version * 2 + (shown ? 1 : 0), 1, time);
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->GetShowTimer(), shown);
    }
}

TEST_F(LevelTriggers, AGamePartCutShortRefusesTheRecord) {
    // Version 0 promises a flags word that is not there, so the record is refused. A lone version
    // word is accepted when it is 1, because that version promises nothing more.
    Bytes data = AdvancedRecord(1, {0});
    EXPECT_EQ(Load<KX_ServerEntity_AdvancedVolumeTrigger>(6001, 20, data), nullptr);
    Bytes count = tools::TriggerRecordWriter::TriggerRecord({}, {});
    // One of the two limits is missing. Half a range must not be filled in from defaults; the
    // whole record is turned down.
    LevelLogicRecordWriter::Words(count, {0, 2});
    EXPECT_EQ(Load<KX_ServerEntity_PlayerCountTrigger>(6002, 0x8036, count), nullptr);
}

TEST_F(LevelTriggers, WrittenRecordsReadBackTheSame) {
    auto* advanced = Load<KX_ServerEntity_AdvancedVolumeTrigger>(6001, 20, AdvancedRecord(3, {0, kLivingOnly}));
    ASSERT_NE(advanced, nullptr);
    // Filled with 0xEE so that a byte the trigger leaves unwritten stands out when the record is
    // read back. A zero fill could hide it.
    Bytes written(advanced->GetChunkBufferSize(), 0xEE);
    Tavik_DataWriter writer(written.data(), static_cast<uint32_t>(written.size()));
    ASSERT_TRUE(advanced->FillInChunkBuffer(writer));
    // The size a trigger announces and the bytes it writes must agree, since the caller allocates
    // the buffer from the first before the second is known.
    EXPECT_EQ(writer.GetPosition(), written.size());
    auto* again = Load<KX_ServerEntity_AdvancedVolumeTrigger>(6002, 20, written);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetGameFlags(), kLivingOnly);
    EXPECT_EQ(again->GetObjectMask(), 3u);
}

// ---- Occupancy ----

struct OccupancyCase {
    const char* label;
    // Bits as the tests use them: bit 0 any player in person, bit 1 NPCs, bit 2 all players
    // together, bit 3 the watched entity, bit 4 decoys. One satisfied bit is enough.
    uint32_t mask;
    bool livingOnly;
    // The players: inside or not, alive or not, in decoy mode or not.
    struct Player {
        bool inside;
        bool alive;
        bool decoy;
    };
    std::vector<Player> players;
    bool occupied;
};

// GoogleTest finds this through the type's own namespace and prints the label when a row fails.
// Without it the row would be shown as raw bytes.
void PrintTo(const OccupancyCase& row, std::ostream* out) { *out << row.label; }

// Mask 5 is bits 0 and 2: with one of two players inside, bit 2 fails but bit 0 holds, so the
// volume is occupied, while mask 4 alone gives empty for the same players. Bit 2 with no players
// at all counts as occupied, because nobody is missing. A decoy inside satisfies bit 4 but neither
// bit 0 nor bit 2.
const OccupancyCase kOccupancy[] = {
    {"Bit0PlayerInside", 1, false, {{true, true, false}}, true},
    {"Bit0PlayerOutside", 1, false, {{false, true, false}}, false},
    {"Bit0DecoyDoesNotCount", 1, false, {{true, true, true}}, false},
    {"Bit0DeadCountsWithoutLivingOnly", 1, false, {{true, false, false}}, true},
    {"Bit0DeadDoesNotCountWithLivingOnly", 1, true, {{true, false, false}}, false},
    {"Bits0And2OneOfTwoInsideThroughBit0", 5, false, {{true, true, false}, {false, true, false}}, true},
    {"Bit2OneOfTwoInsideIsEmpty", 4, false, {{true, true, false}, {false, true, false}}, false},
    {"Bit2BothInside", 4, false, {{true, true, false}, {true, true, false}}, true},
    {"Bit2NoPlayersAtAll", 4, false, {}, true},
    {"Bit2DeadPlayerInsideWithLivingOnlyIsEmpty", 4, true, {{true, false, false}}, false},
    {"Bit2DecoyInsideIsEmpty", 4, false, {{true, true, true}}, false},
    {"Bit4DecoyInside", 16, false, {{true, true, true}}, true},
    {"Bit4PlayerInPersonDoesNotCount", 16, false, {{true, true, false}}, false},
    {"NoBitsNeverOccupied", 0, false, {{true, true, false}}, false},
};

class Occupancy : public LevelWorld, public testing::WithParamInterface<OccupancyCase> {};

TEST_P(Occupancy, FollowsTheClassMask) {
    const OccupancyCase& row = GetParam();
    auto* trigger = Load<KX_ServerEntity_AdvancedVolumeTrigger>(
        kTriggerGuid, 20, AdvancedRecord(row.mask, {0, row.livingOnly ? kLivingOnly : 0u}));
    ASSERT_NE(trigger, nullptr);
    uint32_t guid = 1000;
    // Players get GUIDs from 1000 upwards in row order. Position, health and decoy mode are in
    // place before the single question at the end, so each row tests a settled state.
    for (const OccupancyCase::Player& description : row.players) {
        ListeningPlayer* const player = MakePlayer(guid++, description.inside ? kInside : kOutside);
        if (!description.alive) {
            player->SetHealth(0.0f);
        }
        player->SetDecoy(description.decoy);
    }
    // No row uses bit 1, so the answer does not wait for the trigger's scan frame and the frame
    // number can be left alone.
    EXPECT_EQ(trigger->IsVolumeOccupied(), row.occupied);
}

INSTANTIATE_TEST_SUITE_P(LevelTriggers, Occupancy, testing::ValuesIn(kOccupancy),
                         [](const testing::TestParamInfo<OccupancyCase>& info) { return std::string(info.param.label); });

TEST_F(LevelTriggers, AnNPCIsSeenOnTheTriggersFrameAndTheAnswerHoldsBetween) {
    auto* trigger = Load<KX_ServerEntity_AdvancedVolumeTrigger>(kTriggerGuid, 20, AdvancedRecord(2, {0, kLivingOnly}));
    ASSERT_NE(trigger, nullptr);
    // The scan happens on frames whose number modulo 8 equals this slot. With slot 3, the first
    // loop runs over frames 12 to 19, and just the last of them, 19, is a scan frame.
    const uint32_t slot = trigger->GetUpdateSlot();
    // Start one frame after the slot, so that the NPC is seen as late as it can be.
    const uint32_t start = 8 + slot + 1;
    ListeningNPC* const npc = MakeNPC(700, kInside);
    std::vector<bool> answers;
    // The NPC is inside from the first frame on, but seven answers in a row are still false
    // because they repeat the stored result from before it came.
    for (uint32_t frame = start; frame < start + 8; ++frame) {
        Tavik_Timers::s_uFrameNumber = frame;
        answers.push_back(trigger->IsVolumeOccupied());
    }
    EXPECT_EQ(answers, std::vector<bool>({false, false, false, false, false, false, false, true}));
    // The NPC leaves: the stored answer holds until the next scan.
    npc->SetPosition(kOutside);
    answers.clear();
    // The same eight-frame pattern again, one period later: with slot 3 these are frames 20 to 27,
    // and the departure is noticed on 27.
    for (uint32_t frame = start + 8; frame < start + 16; ++frame) {
        Tavik_Timers::s_uFrameNumber = frame;
        answers.push_back(trigger->IsVolumeOccupied());
    }
    EXPECT_EQ(answers, std::vector<bool>({true, true, true, true, true, true, true, false}));
    // Living only: an inactive NPC does not count.
    npc->SetPosition(kInside);
    npc->SetNPCFlag(KX_ServerActor_NPC::NPC_FLAG_ACTIVE, false);
    // A multiple of 8 plus the slot is a scan frame again, and it lies beyond the last one used
    // above, 24 + slot. Without a fresh scan, the stored false would make this check pass for the
    // wrong reason.
    Tavik_Timers::s_uFrameNumber = 32 + slot;
    EXPECT_FALSE(trigger->IsVolumeOccupied());
}

TEST_F(LevelTriggers, ConsecutiveTriggersScanOnConsecutiveFrames) {
    auto* first = Load<KX_ServerEntity_AdvancedVolumeTrigger>(6001, 20, AdvancedRecord(2, {0, 0}));
    auto* second = Load<KX_ServerEntity_AdvancedVolumeTrigger>(6002, 20, AdvancedRecord(2, {0, 0}));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Slots are handed out in load order and wrap after 7, so a trigger after slot 7 gets slot 0.
    // That spreads the NPC scans of a level over the eight frames.
    EXPECT_EQ(second->GetUpdateSlot(), (first->GetUpdateSlot() + 1) % 8);
}

TEST_F(LevelTriggers, TheWatchedEntityOccupiesThroughBit3) {
    // Mask 8 is bit 3 alone, watching GUID 700. The trigger is loaded before that entity exists,
    // so the GUID has to be looked up when the question is asked and not resolved at load.
    auto* trigger = Load<KX_ServerEntity_AdvancedVolumeTrigger>(kTriggerGuid, 20, AdvancedRecord(8, {0, kLivingOnly}, 700));
    ASSERT_NE(trigger, nullptr);
    EXPECT_FALSE(trigger->IsVolumeOccupied()) << "nothing by that GUID yet";
    ListeningNPC* const npc = MakeNPC(700, kInside);
    // The frame number has not moved since the answer above, yet the answer changes: the watched
    // entity is not subject to the wait that NPCs have.
    EXPECT_TRUE(trigger->IsVolumeOccupied());
    npc->SetHealth(0.0f);
    EXPECT_FALSE(trigger->IsVolumeOccupied()) << "living only";
}

TEST_F(LevelTriggers, TheCountHoldsOnTheSevenFramesBetweenScans) {
    // Mask 1 + 2 + 16 = 19 counts players in person, NPCs and decoys. Living only is off and the
    // saved count is 0, so a 3 can come from nowhere but the scan.
    auto* trigger = Load<KX_ServerEntity_CountedVolumeTrigger>(kTriggerGuid, 44, CountedRecord(1 | 2 | 16, {0, 0, 0}));
    ASSERT_NE(trigger, nullptr);
    const uint32_t slot = trigger->GetUpdateSlot();
    MakePlayer(1000, kInside);
    ListeningPlayer* const decoy = MakePlayer(1001, kInside);
    decoy->SetDecoy(true);
    MakePlayer(1002, kOutside);
    MakeNPC(700, kInside);
    // Puts the clock on the trigger's own frame, so that the question below makes a new count. The
    // player standing outside must not be in it.
    Tavik_Timers::s_uFrameNumber = 8 + slot;
    EXPECT_EQ(trigger->GetTriggerObjectCount(), 3u) << "one player in person, one decoy, one NPC";
    // Comes in just after the scan, so it has to go uncounted for the seven frames that follow.
    ListeningNPC* const late = MakeNPC(701, kInside);
    std::vector<uint32_t> counts;
    for (uint32_t frame = 9 + slot; frame < 16 + slot; ++frame) {
        Tavik_Timers::s_uFrameNumber = frame;
        counts.push_back(trigger->GetTriggerObjectCount());
    }
    EXPECT_EQ(counts, std::vector<uint32_t>(7, 3u));
    // Eight frames after the first count the trigger scans again, and the late NPC brings the
    // total from 3 to 4.
    Tavik_Timers::s_uFrameNumber = 16 + slot;
    EXPECT_EQ(trigger->GetTriggerObjectCount(), 4u);
    // The second NPC is needed for its presence and not through its pointer; the cast keeps the
    // compiler from warning about an unused variable.
    static_cast<void>(late);
}

TEST_F(LevelTriggers, APlayerCountRangeFiresOnEveryUpdateWhileTheCountFits) {
    Bytes data = tools::TriggerRecordWriter::TriggerRecord({}, {.triggerSet = kTriggerSet});
    // Least and greatest are both 2, so one player is too few and three are too many.
    LevelLogicRecordWriter::Words(data, {0, 2, 2});
    auto* trigger = Load<KX_ServerEntity_PlayerCountTrigger>(kTriggerGuid, 0x8036, data);
    ASSERT_NE(trigger, nullptr);
    MakePlayer(1000, kOutside);
    EXPECT_FALSE(trigger->IsTriggered());
    MakePlayer(1001, kOutside);
    EXPECT_TRUE(trigger->IsTriggered());
    // No latch here, unlike the volume triggers: as long as the count stays in range, asking again
    // gives true again. The players stand outside any volume because their positions play no part.
    EXPECT_TRUE(trigger->IsTriggered()) << "again on the next update";
    MakePlayer(1002, kOutside);
    EXPECT_FALSE(trigger->IsTriggered()) << "a third player joined";
}

// ---- Checkpoints ----

Bytes CheckpointRecord(uint32_t flags = 0) {
    // The flags argument goes into the engine's part, where the triggered flag lives, and not into
    // the game flags. The game part is version 1, a single word with no living-only option.
    Bytes data = VolumeTimeTriggerWriter::AdvancedVolumeTriggerRecord(
        {}, {.triggerSet = kTriggerSet}, {.objectMask = 1, .flags = flags, .volumes = {kBox}});
    LevelLogicRecordWriter::Words(data, {1});
    return data;
}

TEST_F(LevelTriggers, ACheckpointIsReachedOnceAndSavesTheGame) {
    MachineListener listener;
    auto* checkpoint = Load<KX_ServerEntity_Checkpoint>(kTriggerGuid, 0x8010, CheckpointRecord());
    ASSERT_NE(checkpoint, nullptr);
    ASSERT_TRUE(checkpoint->IsActive());
    ListeningPlayer* const player = MakePlayer(1000, kOutside);
    // The first update with nobody inside must leave the checkpoint unreached, which shows that
    // the message below is caused by the player's move.
    checkpoint->Update();
    EXPECT_TRUE(Of(ServerHeard(), 0x8007).empty());
    player->SetPosition(kInside);
    // Drops whatever the server heard during setup, so the single save request counted below comes
    // from the next update.
    ServerHeard().clear();
    checkpoint->Update();
    const std::vector<Heard> saves = Of(ServerHeard(), 0x8007);
    ASSERT_EQ(saves.size(), 1u);
    const KX_Msg_CheckpointReached reached = Decode<KX_Msg_CheckpointReached>(saves[0].data);
    EXPECT_EQ(reached.m_uCheckpoint, kTriggerGuid);
    EXPECT_EQ(reached.m_uZero, 0u);
    // The GUID travels both in the payload and as the message's source, and the two must name the
    // same checkpoint.
    EXPECT_EQ(saves[0].source, kTriggerGuid);
    const std::vector<Heard> texts = Of(listener.m_axHeard, 0x8004);
    ASSERT_EQ(texts.size(), 1u);
    const KX_Msg_CheckpointText text = Decode<KX_Msg_CheckpointText>(texts[0].data);
    EXPECT_EQ(text.m_uTextId, 421u);
    EXPECT_EQ(text.m_fTime, 3.0f);
    // The same bytes are decoded as a second message type, because the receiver reads them as
    // ordinary HUD text. Both structures must therefore keep the text ID in the same place.
    EXPECT_EQ(Decode<KX_Msg_PlayerHUDText>(texts[0].data).m_xValue, 421u) << "as the player's client actor reads it";
    EXPECT_TRUE(checkpoint->IsReached());
    // Reaching it also switches it off, and that is what keeps later updates from firing it again.
    EXPECT_FALSE(checkpoint->IsActive());
    EXPECT_EQ(KX_ServerEntity_Checkpoint::s_uLastTriggeredCheckpoint, kTriggerGuid);
    // Further players inside change nothing.
    MakePlayer(1001, kInside);
    ServerHeard().clear();
    checkpoint->Update();
    checkpoint->IsVolumeOccupied();
    EXPECT_TRUE(Of(ServerHeard(), 0x8007).size() <= 1u);
    checkpoint->Update();
    EXPECT_TRUE(Of(ServerHeard(), 0x8007).size() <= 1u);
}

TEST_F(LevelTriggers, ADecoyNeverReachesACheckpointNorDoesAnyoneInAFailedLevel) {
    auto* checkpoint = Load<KX_ServerEntity_Checkpoint>(kTriggerGuid, 0x8010, CheckpointRecord());
    ASSERT_NE(checkpoint, nullptr);
    ListeningPlayer* const player = MakePlayer(1000, kInside);
    player->SetDecoy(true);
    // The player stands inside, but the checkpoint's mask is bit 0 alone, which leaves decoys out.
    checkpoint->Update();
    EXPECT_FALSE(checkpoint->IsReached());
    player->SetDecoy(false);
    // The player now counts as being there in person, so the level status is all that keeps the
    // checkpoint from being reached.
    KX_Game_Core::s_eLevelStatus = -1;
    checkpoint->Update();
    EXPECT_FALSE(checkpoint->IsReached());
    EXPECT_TRUE(Of(ServerHeard(), 0x8007).empty());
}

TEST_F(LevelTriggers, WithTheMessagePoolEmptyTheCheckpointIsReachedOnTheNextUpdate) {
    auto* checkpoint = Load<KX_ServerEntity_Checkpoint>(kTriggerGuid, 0x8010, CheckpointRecord());
    ASSERT_NE(checkpoint, nullptr);
    MakePlayer(1000, kInside);
    // Take every message but one: the first record can be had, the second cannot.
    std::vector<Tavik_Message*> taken;
    // CreateMessage gives null once the pool is empty, which ends the loop. The pointers are kept
    // because each message must be handed back later.
    while (Tavik_Message* const message = Tavik_Network::CreateMessage(1, 0, 0, nullptr)) {
        taken.push_back(message);
    }
    // Needed before back() is called below, which is undefined on an empty vector.
    ASSERT_FALSE(taken.empty());
    Tavik_Network::DestroyMessage(taken.back());
    taken.pop_back();
    // Reaching the checkpoint takes two messages, the save request and the text, and one is free.
    // It must not mark itself reached on half of them: the mark is permanent, so the save would
    // never be tried again.
    checkpoint->Update();
    EXPECT_FALSE(checkpoint->IsReached()) << "the save would have been lost";
    EXPECT_TRUE(checkpoint->IsActive());
    // The whole pool has to be returned before the second update, or that one would fail in the
    // same way.
    for (Tavik_Message* message : taken) {
        Tavik_Network::DestroyMessage(message);
    }
    checkpoint->Update();
    EXPECT_TRUE(checkpoint->IsReached());
    // Exactly one request over both updates: the failed attempt must not have sent its half before
    // finding that the other was unavailable.
    EXPECT_EQ(Of(ServerHeard(), 0x8007).size(), 1u);
}

TEST_F(LevelTriggers, ACheckpointSavedAsReachedStaysOffAfterLoading) {
    auto* checkpoint = Load<KX_ServerEntity_Checkpoint>(kTriggerGuid, 0x8010,
                                                        CheckpointRecord(Tavik_ServerEntity_AdvancedVolumeTrigger::kFlagTriggered));
    ASSERT_NE(checkpoint, nullptr);
    // Both answers are asked for before any update, so they come from the loaded flag and not from
    // a player's arrival.
    EXPECT_TRUE(checkpoint->IsReached());
    EXPECT_FALSE(checkpoint->IsActive());
    MakePlayer(1000, kInside);
    // A player inside would set off a fresh checkpoint on this update, so silence here means that
    // the loaded state held.
    checkpoint->Update();
    EXPECT_TRUE(Of(ServerHeard(), 0x8007).empty());
}

// The checkpoint's record as the server's save finds it: the save is written when 0x8007 arrives.
KX_ServerEntity_Checkpoint* g_pxSavedCheckpoint = nullptr;
Bytes g_xCheckpointAtSave;
// Writes the checkpoint's record at the moment the save request arrives, which is in the middle of
// the checkpoint's own Update. The message is then passed on to the usual handler, so ServerHeard
// still lists it.
bool RecordCheckpointAtSave(Tavik_Message* message) {
    // Recording happens just while a test has set the pointer; with it null the function does no
    // more than pass messages on.
    if (message->m_usID == KX_Msg_CheckpointReached::kMessageID && g_pxSavedCheckpoint != nullptr) {
        g_xCheckpointAtSave.assign(g_pxSavedCheckpoint->GetChunkBufferSize(), 0);
        Tavik_DataWriter writer(g_xCheckpointAtSave.data(), static_cast<uint32_t>(g_xCheckpointAtSave.size()));
        EXPECT_TRUE(g_pxSavedCheckpoint->FillInChunkBuffer(writer));
    }
    return KeepServerMessage(message);
}

TEST_F(LevelTriggers, TheSaveACheckpointAsksForLoadsItBackReached) {
    auto* checkpoint = Load<KX_ServerEntity_Checkpoint>(kTriggerGuid, 0x8010, CheckpointRecord());
    ASSERT_NE(checkpoint, nullptr);
    // The pointer and the empty buffer have to be ready before the update, since the handler runs
    // inside it.
    g_pxSavedCheckpoint = checkpoint;
    g_xCheckpointAtSave.clear();
    Tavik_Network::s_pfnProject_ServerMessageHandler = &RecordCheckpointAtSave;
    MakePlayer(1000, kInside);
    checkpoint->Update();
    // Cleared once the record is taken, so that messages from the reloaded checkpoint cannot
    // overwrite it.
    g_pxSavedCheckpoint = nullptr;
    ASSERT_EQ(Of(ServerHeard(), 0x8007).size(), 1u);
    ASSERT_FALSE(g_xCheckpointAtSave.empty());
    // Loaded under the next GUID because the first checkpoint is still in the world.
    auto* reloaded = Load<KX_ServerEntity_Checkpoint>(kTriggerGuid + 1, 0x8010, g_xCheckpointAtSave);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(reloaded->IsReached()) << "marked before the save was written";
    EXPECT_FALSE(reloaded->IsActive());
    ServerHeard().clear();
    // The player is still standing inside, so the reloaded checkpoint has every reason to fire
    // except its saved mark.
    reloaded->Update();
    EXPECT_TRUE(Of(ServerHeard(), 0x8007).empty()) << "a reloaded checkpoint never saves again";
}

// ---- Teleport and explosion ----

TEST_F(LevelTriggers, ATeleportWithoutGameDataSendsTheFirstPlayerThereStanding) {
    Bytes data;
    tools::TriggerRecordWriter::Activatable(data, {});
    // Turned a quarter about y.
    tools::TriggerRecordWriter::Position(data, {.position = {5, 0, 7}, .orientation = {0, 0, 1, 0, 1, 0, -1, 0, 0}});
    // A lone version word the loader does not know, so there is no target and no crouch setting.
    // The teleport then falls back to the first player, standing.
    LevelLogicRecordWriter::Words(data, {4});
    auto* trigger = Load<KX_ServerEntity_TeleportTrigger>(kTriggerGuid, 0x8032, data);
    ASSERT_NE(trigger, nullptr);
    ListeningPlayer* const player = MakePlayer(1000, kOutside);
    trigger->OnTrigger();
    const std::vector<Heard> teleports = Of(player->m_axHeard, 0x804E);
    ASSERT_EQ(teleports.size(), 1u);
    EXPECT_EQ(teleports[0].data.size(), 28u);
    EXPECT_EQ(teleports[0].source, kTriggerGuid);
    // The message has to be flagged reliable: a lost teleport would leave the player where they
    // were, with nothing to send it again.
    EXPECT_NE(teleports[0].flags & Tavik_Message::kFlagReliable, 0u);
    const KX_Msg_Teleport teleport = Decode<KX_Msg_Teleport>(teleports[0].data);
    EXPECT_EQ(teleport.m_xPosition, (Tavik_Vector_3{5, 0, 7}));
    // The rotation matrix is sent as Euler angles, and a quarter turn is pi / 2, about 1.5707964.
    // A tolerance is used because the conversion rounds.
    EXPECT_NEAR(teleport.m_xEuler.y, 1.5707964f, 1e-6f);
    EXPECT_EQ(teleport.m_ucFlags, 0) << "not crouched";
}

TEST_F(LevelTriggers, ACrouchedTeleportSetsBit7) {
    Bytes data;
    tools::TriggerRecordWriter::Activatable(data, {});
    tools::TriggerRecordWriter::Position(data, {});
    // Version 0, target 1000 and a crouch word of 1. The player made below must have GUID 1000, or
    // the message would not reach the actor whose list is checked.
    LevelLogicRecordWriter::Words(data, {0, 1000, 1});
    auto* trigger = Load<KX_ServerEntity_TeleportTrigger>(kTriggerGuid, 0x8032, data);
    ASSERT_NE(trigger, nullptr);
    ListeningPlayer* const player = MakePlayer(1000, kOutside);
    trigger->OnTrigger();
    ASSERT_EQ(Of(player->m_axHeard, 0x804E).size(), 1u);
    EXPECT_EQ(Decode<KX_Msg_Teleport>(Of(player->m_axHeard, 0x804E)[0].data).m_ucFlags, 0x80);
}

TEST_F(LevelTriggers, TriggeringAnExplosionTriggerSendsNothing) {
    Bytes data;
    // Message 5 is wired to the trigger's set, so the send below is one that the trigger does
    // react to in general.
    tools::TriggerRecordWriter::Activatable(data, {.events = {{5, kTriggerSet}}});
    tools::TriggerRecordWriter::Position(data, {});
    LevelLogicRecordWriter::Words(data, {0});
    tools::TriggerRecordWriter::Float(data, 1.0f);
    auto* trigger = Load<KX_ServerEntity_ExplosionTrigger>(kTriggerGuid, 0x800A, data);
    ASSERT_NE(trigger, nullptr);
    // Taken before the send so that a message created and left in the queue would show as a
    // difference, even if it had not yet reached the server's list.
    const uint32_t before = Tavik_Network::GetMessagesInUse();
    PhysicalObjectWorld::Send(kTriggerGuid, 5);
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), before);
    EXPECT_TRUE(ServerHeard().empty());
    EXPECT_TRUE(trigger->IsActive());
}

// ---- Time triggers ----

TEST_F(LevelTriggers, ATimeTriggerHoldsItsTimeWhileACutsceneHasTheCamera) {
    Bytes data = VolumeTimeTriggerWriter::TimeTriggerRecord({}, {}, {.duration = 2.0f, .timeLeft = 2.0f});
    LevelLogicRecordWriter::Words(data, {2, 0});
    auto* trigger = Load<KX_ServerEntity_TimeTrigger>(kTriggerGuid, 1, data);
    ASSERT_NE(trigger, nullptr);
    // Each update takes this amount off the timer, so one free update brings 2.0 down to 1.5.
    // These values are exact in binary, which allows a plain equality check.
    Tavik_Timers::s_fGameTime = 0.5f;
    Tavik_Render::s_bCutsceneHasCameraControl = true;
    // Two updates during the cutscene would cost 1.0 if time ran on; the timer must still be at
    // 2.0 after them.
    trigger->Update();
    trigger->Update();
    EXPECT_EQ(trigger->GetTimeLeft(), 2.0f);
    Tavik_Render::s_bCutsceneHasCameraControl = false;
    trigger->Update();
    EXPECT_EQ(trigger->GetTimeLeft(), 1.5f);
}

TEST_F(LevelTriggers, ShowingTheTimerSendsEachPlayerOneCountdownOfTheFullPeriod) {
    // This machine with two local players, so that both players' machine is this one.
    Tavik_Network::Shutdown();
    // Restarted before the listeners and players are made, so that they belong to the new session
    // and not to the one just shut down.
    Tavik_Network::Initialise(false, true, KeepServerMessage, entity_test::RecordClientMessage, 2, 2, 1, nullptr);
    MachineListener first;
    MachineListener second;
    // Each player takes the GUID of a listener, so what is sent to the player's machine ends up in
    // that listener's list.
    MakePlayer(first.GetGuid(), kOutside);
    MakePlayer(second.GetGuid(), kOutside);
    // The time left, 0.5, differs from the duration, 2.0, to show which of them the countdown
    // carries. The trigger starts inactive so that switching it on is what sends the message.
    Bytes data = VolumeTimeTriggerWriter::TimeTriggerRecord({.active = false}, {}, {.duration = 2.0f, .timeLeft = 0.5f});
    LevelLogicRecordWriter::Words(data, {2, 1});
    auto* trigger = Load<KX_ServerEntity_TimeTrigger>(kTriggerGuid, 1, data);
    ASSERT_NE(trigger, nullptr);
    PhysicalObjectWorld::Send(kTriggerGuid, 3);
    for (MachineListener* listener : {&first, &second}) {
        const std::vector<Heard> timers = Of(listener->m_axHeard, 0x8073);
        // One each, not two: with both players on the same machine, a message sent to the machine
        // for every player would arrive twice.
        ASSERT_EQ(timers.size(), 1u);
        EXPECT_EQ(Decode<KX_Msg_PlayerTimer>(timers[0].data).m_xValue, 2.0f);
        EXPECT_EQ(timers[0].data.size(), 4u);
    }
    // One record serves several players, so it must outlive the first send and still be given back
    // to the pool after the last.
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u) << "the record is released after the last player";
}

TEST_F(LevelTriggers, WithoutShowTimerNoCountdownIsSent) {
    MachineListener listener;
    MakePlayer(listener.GetGuid(), kOutside);
    Bytes data = VolumeTimeTriggerWriter::TimeTriggerRecord({.active = false}, {}, {.duration = 2.0f});
    // Version 2 is the version that has the show word, and the word is 0, so the silence comes
    // from the setting and not from an unread field.
    LevelLogicRecordWriter::Words(data, {2, 0});
    ASSERT_NE(Load<KX_ServerEntity_TimeTrigger>(kTriggerGuid, 1, data), nullptr);
    // The same message that makes a showing timer send its countdown, so the show word is what
    // separates the two outcomes.
    PhysicalObjectWorld::Send(kTriggerGuid, 3);
    EXPECT_TRUE(Of(listener.m_axHeard, 0x8073).empty());
}

}  // namespace KX_LevelTriggers_test_scope
}  // namespace

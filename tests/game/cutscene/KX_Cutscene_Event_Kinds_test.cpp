// The game's cutscene event kinds: their records in every version (read, then written by the chunk-stream
// and flat-image writers), the explosion's effect and damage (also a wave's, read from its file and started
// by its controller), and the wave NPCs' firing commands.
#include "game/cutscene/KX_Cutscene_Event_Kinds.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "engine/cutscene/Tavik_Cutscene_Event_Kinds.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_ServerEntity_CutsceneController.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "game/core/KX_Msg_ClientExplosion.h"
#include "game/cutscene/KX_Cutscene.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/cutscene/KX_Cutscene_Wave.h"
#include "game/cutscene/KX_ServerCutscene_Actor_WaveNPC.h"
#include "game/fx/KX_Msg_GlobalPFX.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC.h"
#include "tests/engine/fx/PfxTestSupport.h"
#include "tests/engine/resource/ChunkReadingSupport.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tools/lib/CutsceneWriter.h"
#include "tools/lib/WordBytes.h"

namespace {
namespace KX_Cutscene_Event_Kinds_test_scope {

using tools::ChunkWriter;
using tools::CutsceneWriter;

// The first list is taken by value, so the caller's bytes stay as they are and calls can be
// nested: Join(Join(leading, common), fields) builds a whole record in file order.
std::vector<uint8_t> Join(std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The common record of a version-11 event with an empty target and flag source.
std::vector<uint8_t> CommonRecord(uint32_t eventFlags = 0) {
    // Seven words, 28 bytes. Only the fifth varies: it holds the event flags, which some kinds
    // change while they are read, so a test passes the flags it expects after reading rather than
    // those it stored.
    return tools::WordBytes({0, 0xFFFFFFFFu, 0, 1, eventFlags, 0, 0});
}

// Fixture for the record tests. Load builds a chunk file in memory and runs the registered readers
// over it, Scene finds the cutscene they made, and ExpectWritten passes one of its events through
// both writers. A test therefore compares bytes in with bytes out without touching a file.
class GameEventRecords : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_Cutscene_System::Reset();
        Tavik_Chunk_Cutscene::RegisterReaders();
    }
    void TearDown() override { Tavik_Cutscene_System::Reset(); }

    // Reads one cutscene holding the event chunks; the readers' answers for the events.
    std::vector<bool> Load(const std::vector<CutsceneWriter::Event>& events) {
        // A test may call Load several times and each scene has the same name, so the system is
        // emptied first. Otherwise Scene() could find the cutscene of an earlier call. The readers
        // are registered again after the reset, as in SetUp.
        Tavik_Cutscene_System::Reset();
        Tavik_Chunk_Cutscene::RegisterReaders();
        CutsceneWriter::Cutscene description;
        description.name = "kinds";
        // The count goes into the cutscene's own chunk, ahead of the event chunks, so it has to
        // match the number of events written below.
        description.eventCount = static_cast<int32_t>(events.size());
        // A fresh writer drops the chunks of the previous Load; without it they would be read
        // again in front of the new ones.
        m_xWriter = ChunkWriter();
        CutsceneWriter::WriteCutscene(m_xWriter, description);
        m_uEventsStart = m_xWriter.Size();
        for (const auto& event : events) {
            CutsceneWriter::WriteEvent(m_xWriter, event);
        }
        std::vector<bool> results = chunk_test::ReadChunks(m_xWriter);
        // The first answer belongs to the cutscene chunk. With it gone, results[i] is the answer
        // for events[i], and a Load of one event gives a list of one.
        results.erase(results.begin());
        return results;
    }
    // Looked up by name hash on every call, so it follows the latest Load. Don't keep the pointer,
    // or an event taken from it, across another Load, which resets the system.
    static Tavik_Cutscene* Scene() { return Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID("kinds")); }

    // The event's record as both writers give it, compared with the bytes expected behind the header.
    static void ExpectWritten(const Tavik_Cutscene_Event* event, const std::vector<uint8_t>& expected) {
        // The expected bytes start behind the chunk header, while GetChunkSize counts the header
        // too. A kind that gains a field must change its size along with both writers, or this
        // line fails.
        EXPECT_EQ(event->GetChunkSize(), expected.size() + Tavik_Cutscene_Event::kHeaderSize);
        // Eight spare bytes keep a writer that runs a word or two too far inside the buffer, where
        // the length check below catches it. The 0x55 filling makes a byte the writer skipped
        // differ from an expected zero.
        std::vector<char> image(expected.size() + 8, 0x55);
        char* cursor = image.data();
        event->SaveToChunk(cursor);
        // The lengths are compared before the contents, since the cursor is moved on by
        // SaveToChunk and its distance from the start is what was written. A failed ASSERT leaves
        // this helper only; the calling test carries on with its next line.
        ASSERT_EQ(static_cast<size_t>(cursor - image.data()), expected.size());
        EXPECT_EQ(std::memcmp(image.data(), expected.data(), expected.size()), 0) << "flat image";
        // The longest record tested is the explosion's: 7 common words and 11 of its own, 72
        // bytes, which is more than the 64 given here.
        Tavik_Chunk_Memory_Stream stream(64);
        ASSERT_TRUE(event->WriteToChunkStream(stream));
        ASSERT_EQ(stream.GetPosition(), expected.size());
        EXPECT_EQ(std::memcmp(stream.GetBuffer(), expected.data(), expected.size()), 0) << "chunk stream";
    }

    ChunkWriter m_xWriter;
    size_t m_uEventsStart = 0;
};

// Each row is a record in the layout the writers produce, so reading and writing it must give the
// same bytes. Values differ from the defaults where a lost field would otherwise go unnoticed,
// such as the flash's duration of 0.5 against a default of 0.2.
TEST_F(GameEventRecords, NewestRecordsWriteBackTheBytesTheyWereReadFrom) {
    std::vector<uint8_t> ricochet = tools::WordBytes({0, tools::FloatWord(1.0f), tools::FloatWord(2.0f), tools::FloatWord(3.0f)});
    // The length of 4 is needed: built from the literal alone, the string would stop at the
    // terminator and the record would end in an unterminated name. With it the name fills one
    // whole word.
    for (char c : std::string("gun\0", 4)) ricochet.push_back(static_cast<uint8_t>(c));
    const struct {
        const char* name;
        int32_t type;
        // Bytes that stand before the common record. In this table only types 1007 and 1009 have
        // them: a single version word.
        std::vector<uint8_t> leading;
        // Bytes that follow the common record. For the kinds without leading bytes the first word
        // is the kind's version, which decides how many words come after it; the route wait has
        // none at all.
        std::vector<uint8_t> fields;
    } cases[] = {
        {"Ricochet", 1000, {}, ricochet},
        {"MuzzleFlash", 1001, {}, tools::WordBytes({3, tools::FloatWord(0.5f), 0x1234, 0x5678})},
        {"Explosion", 1002, {}, tools::WordBytes({2, 0, 0, 0, 0, 0, tools::FloatWord(1.0f), tools::FloatWord(4.0f), tools::FloatWord(50.0f), 0xABCD, tools::FloatWord(1.5f)})},
        {"EnableFiring", 1003, {}, tools::WordBytes({1})},
        {"DisableFiring", 1004, {}, tools::WordBytes({1})},
        {"ShootToMiss", 1005, {}, tools::WordBytes({1})},
        {"ShootToHit", 1006, {}, tools::WordBytes({1})},
        {"VehicleAnimation", 1007, tools::WordBytes({0}), tools::WordBytes({1, tools::FloatWord(0.2f), 2, 0, 0})},
        {"RouteWait", 1008, {}, {}},
        {"VehicleSound", 1009, tools::WordBytes({0}), tools::WordBytes({0x77})},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The route wait is always marked not to fire in a catch-up, so its record reads back with the mark.
        const uint32_t flags = row.type == 1008 ? Tavik_Cutscene_Event::kFlagNotDuringCatchUp : 0;
        ASSERT_EQ(Load({{.type = row.type, .flags = flags, .kindFields = row.fields, .leadingFields = row.leading}}),
                  std::vector<bool>{true});
        const Tavik_Cutscene_Event* const event = Scene()->GetEvent(0);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->GetType(), row.type);
        // The file order is leading bytes, common record, kind fields. For the vehicle animation
        // that is 1 + 7 + 5 words, 52 bytes; for the route wait just the 28 bytes of the common
        // record.
        ExpectWritten(event, Join(Join(row.leading, CommonRecord(flags)), row.fields));
    }
}

// Eight old or short records are loaded into one scene, and the index passed to GetEvent below is
// the position in this list. The static_casts are unchecked, so inserting a record means
// renumbering the ones after it.
TEST_F(GameEventRecords, OlderRecordsKeepTheDefaultsOfTheFieldsTheyLack) {
    // A version 1 flash ends after its duration, and a version 0 flash is nothing but its version
    // word. An explosion of version 0 ends after the radius, its eighth word; version 1 adds
    // damage and effect hash, and version 2 the effect's duration.
    ASSERT_EQ(Load({{.type = 1001, .kindFields = tools::WordBytes({1, tools::FloatWord(0.4f)})},
                    {.type = 1001, .kindFields = tools::WordBytes({0})},
                    {.type = 1002, .kindFields = tools::WordBytes({0, 1, 2, 3, 0, 0, tools::FloatWord(1.0f), tools::FloatWord(6.0f)})},
                    {.type = 1002, .kindFields = tools::WordBytes({1, 0, 0, 0, 0, 0, tools::FloatWord(1.0f), tools::FloatWord(6.0f), tools::FloatWord(9.0f), 7})},
                    {.type = 1003, .kindFields = tools::WordBytes({0})},
                    {.type = 1003, .kindFields = tools::WordBytes({1})},
                    {.type = 1008},
                    {.type = 1009, .leadingFields = tools::WordBytes({1})}}),
              std::vector<bool>(8, true));
    const auto* const flashV1 = static_cast<const KX_Cutscene_Event_MuzzleFlash*>(Scene()->GetEvent(0));
    EXPECT_FLOAT_EQ(flashV1->m_fFlashDuration, 0.4f);
    EXPECT_EQ(flashV1->m_uEffectHash, KX_Cutscene_Event_MuzzleFlash::kDefaultEffectHash);
    EXPECT_EQ(flashV1->m_uMarkerHash, KX_Cutscene_Event_MuzzleFlash::kDefaultMarkerHash);
    // This record held no duration at all, so 0.2 is the default.
    EXPECT_FLOAT_EQ(static_cast<const KX_Cutscene_Event_MuzzleFlash*>(Scene()->GetEvent(1))->m_fFlashDuration, 0.2f);

    // Words 1, 2 and 3 were the position, 0, 0 and 1.0 the direction, and 6.0 the radius. Nothing
    // followed, so damage and effect hash stay zero: this explosion neither harms nor shows an
    // effect.
    const auto* const blastV0 = static_cast<const KX_Cutscene_Event_Explosion*>(Scene()->GetEvent(2));
    EXPECT_FLOAT_EQ(blastV0->m_fRadius, 6.0f);
    EXPECT_EQ(blastV0->m_fDamage, 0.0f);
    EXPECT_EQ(blastV0->m_uEffectHash, 0u);
    // Version 1 carries damage 9 and effect hash 7 but no duration. The duration stays at 0, which
    // means the effect has no end of its own and runs until the scene finishes.
    const auto* const blastV1 = static_cast<const KX_Cutscene_Event_Explosion*>(Scene()->GetEvent(3));
    EXPECT_FLOAT_EQ(blastV1->m_fDamage, 9.0f);
    EXPECT_EQ(blastV1->m_uEffectHash, 7u);
    EXPECT_EQ(blastV1->m_fEffectDuration, 0.0f);

    // The first firing records never fire in a catch-up, whatever their stored flags say.
    EXPECT_NE(Scene()->GetEvent(4)->m_uEventFlags & Tavik_Cutscene_Event::kFlagNotDuringCatchUp, 0u);
    // From version 1 on the stored flags count: this record stored 0, so the mark is absent even
    // though a newly made firing event has it.
    EXPECT_EQ(Scene()->GetEvent(5)->m_uEventFlags & Tavik_Cutscene_Event::kFlagNotDuringCatchUp, 0u);
    // The route wait has no version word to go by and gets the mark on every read, here from
    // stored flags of 0.
    EXPECT_NE(Scene()->GetEvent(6)->m_uEventFlags & Tavik_Cutscene_Event::kFlagNotDuringCatchUp, 0u);
    // The leading version word decides whether a sound follows: version 0 has one, as the 0x77 of
    // the newest record shows, while this version 1 record ends with the common record and leaves
    // the id at 0.
    EXPECT_EQ(static_cast<const KX_Cutscene_Event_SimpleVehicle_SoundChange*>(Scene()->GetEvent(7))->m_uLoopingSoundId, 0u)
        << "a later version carries no sound";

    // Read back after the writers, an older record is written in the newest layout.
    ExpectWritten(flashV1, Join(CommonRecord(), tools::WordBytes({3, tools::FloatWord(0.4f), KX_Cutscene_Event_MuzzleFlash::kDefaultEffectHash,
                                                       KX_Cutscene_Event_MuzzleFlash::kDefaultMarkerHash})));
    // Read as version 0, written as version 1. The mark now has to be in the stored flags, because
    // a version 1 record is taken at its word; without it the event would lose the mark on the
    // next read.
    ExpectWritten(Scene()->GetEvent(4), Join(CommonRecord(Tavik_Cutscene_Event::kFlagNotDuringCatchUp), tools::WordBytes({1})));
    // Here the version number goes down: read as 1 without a sound, written as 0 with a sound word
    // of zero, since version 0 is the layout that the writers know.
    ExpectWritten(Scene()->GetEvent(7), Join(Join(tools::WordBytes({0}), CommonRecord()), tools::WordBytes({0})));
}

TEST_F(GameEventRecords, ARicochetWithoutAMarkerNameWritesAnEmptyOne) {
    // The name is the last word, 0x00FFFF00. Its first byte is zero, so the name is empty whatever
    // the two 0xFF bytes after it hold. They must not come back: the written name is one zero
    // word, the terminator and its padding. The version 9 is likewise written as 0.
    ASSERT_EQ(Load({{.type = 1000, .kindFields = tools::WordBytes({9, 0, 0, 0, 0x00FFFF00u})}}), std::vector<bool>{true});
    ExpectWritten(Scene()->GetEvent(0), Join(CommonRecord(), tools::WordBytes({0, 0, 0, 0, 0})));
}

// An explosion record of a later layout than this build writes reads its version word and nothing more:
// the explosion keeps every default rather than taking a guess at the later words.
TEST_F(GameEventRecords, AnExplosionOfALaterVersionReadsNothingAfterItsVersion) {
    // As long as a version 2 record, and each word after the version differs from the default of
    // its field: position 1, 2, 3, direction 0, 0, 0 against 0, 0, 1, radius 9 against 5. A reader
    // that went on past the version would fail at least one check below.
    ASSERT_EQ(Load({{.type = 1002, .kindFields = tools::WordBytes({3, tools::FloatWord(1.0f), tools::FloatWord(2.0f),
                                                                    tools::FloatWord(3.0f), 0, 0, 0, tools::FloatWord(9.0f),
                                                                    tools::FloatWord(50.0f), 0xABCD, tools::FloatWord(1.5f)})}}),
              std::vector<bool>{true});
    const auto* const blast = static_cast<const KX_Cutscene_Event_Explosion*>(Scene()->GetEvent(0));
    EXPECT_EQ(blast->m_xPosition, Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(blast->m_xDirection, Tavik_Vector_3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(blast->m_fRadius, 5.0f);
    EXPECT_EQ(blast->m_fDamage, 0.0f);
    EXPECT_EQ(blast->m_uEffectHash, 0u);
    EXPECT_EQ(blast->m_fEffectDuration, 0.0f);
}

// Each row stops just before the last thing its version calls for: a version 3 flash with 3 words
// of 4, a version 2 explosion with 10 of 11, a ricochet with no byte of its name. The reader must
// answer false instead of filling in a default, which it does only for fields the version lacks.
TEST_F(GameEventRecords, ShortRecordsAreRefused) {
    const struct {
        const char* name;
        int32_t type;
        std::vector<uint8_t> leading;
        std::vector<uint8_t> fields;
    } cases[] = {
        {"flash without its marker", 1001, {}, tools::WordBytes({3, tools::FloatWord(0.5f), 1})},
        {"explosion without its duration", 1002, {}, tools::WordBytes({2, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"firing state without its version", 1003, {}, {}},
        {"vehicle sound without its sound", 1009, tools::WordBytes({0}), {}},
        {"ricochet without its name", 1000, {}, tools::WordBytes({0, 0, 0, 0})},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The list has one entry, the event's. The cutscene chunk's own answer was removed by
        // Load, so a failure here is the event reader's.
        EXPECT_EQ(Load({{.type = row.type, .kindFields = row.fields, .leadingFields = row.leading}}), std::vector<bool>{false});
    }
    // The two kinds with a leading version word read it before the common record.
    EXPECT_EQ(Load({{.version = 3, .type = 1007}}), std::vector<bool>{false}) << "nothing but a target name";
}

// ---- What the kinds do ----------------------------------------------------------------------------------

std::vector<Tavik_Message> s_aClientMessages;
// Payload bytes of the recorded messages, index for index with s_aClientMessages. The two lists
// must be filled and cleared together, or Sent's indices point at the wrong payload.
std::vector<std::vector<uint8_t>> s_aClientData;

// Stands in for the client side of the network. It copies the payload as well as the message,
// because the tests read it after the send is over; they point the copied message's m_pData at
// these bytes before reading it.
bool RecordClientMessage(Tavik_Message* message) {
    s_aClientMessages.push_back(*message);
    s_aClientData.emplace_back(static_cast<const uint8_t*>(message->m_pData),
                               static_cast<const uint8_t*>(message->m_pData) + message->m_uSize);
    return true;
}
bool IgnoreMessage(Tavik_Message*) { return true; }

// A scene whose catching up, server flag and flags the test sets.
class ActionCutscene : public KX_Cutscene {
public:
    ActionCutscene() : KX_Cutscene(Tavik_String("scene")) {}
    // The flag is a member of the base class, so the test sets it directly and needs no real
    // catch-up to try how events behave during one.
    void SetCatchingUp(bool catchingUp) { m_bCatchingUp = catchingUp; }
};

// Fixture for events that act on the world. Events are triggered by hand or by the cutscene
// system, and what they send to clients is collected by RecordClientMessage and looked up with
// Sent.
class ActionScene : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        // The network is shut down and started again after the entity world is up, so that the
        // handlers in force are the two of this file. The lists are cleared last, which drops
        // whatever was recorded before the test body runs.
        Tavik_Network::Shutdown();
        Tavik_Network::Initialise(false, true, IgnoreMessage, RecordClientMessage, 1, 1, 1, nullptr);
        s_aClientMessages.clear();
        s_aClientData.clear();
    }
    void TearDown() override { actor_world::StopEntityWorld(); }

    // Gives indices rather than messages, since the caller needs the same index for the message
    // and for its payload. An empty result means that no message with this id was sent since the
    // lists were last cleared.
    static std::vector<size_t> Sent(uint16_t id) {
        std::vector<size_t> found;
        for (size_t index = 0; index < s_aClientMessages.size(); ++index) {
            if (s_aClientMessages[index].m_usID == id) {
                found.push_back(index);
            }
        }
        return found;
    }
};

TEST_F(ActionScene, AnExplosionHarmsOnlyWithDamageAndNeverInACatchUp) {
    const struct {
        const char* name;
        bool catchingUp;
        float damage;
        size_t explosions;
    } cases[] = {
        {"caught up", true, 50.0f, 0},
        {"no damage", false, 0.0f, 0},
        {"damage 50", false, 50.0f, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Sent searches the whole list, so without clearing it for each row the counts would add
        // up across rows.
        s_aClientMessages.clear();
        s_aClientData.clear();
        ActionCutscene scene;
        scene.SetCatchingUp(row.catchingUp);
        KX_Cutscene_Event_Explosion blast(&scene);
        blast.m_xPosition = Tavik_Vector_3(1.0f, 2.0f, 3.0f);
        blast.m_fDamage = row.damage;
        blast.Trigger(&scene);
        // The event counts as fired even when it does no harm, so a catch-up uses it up and it is
        // not left waiting.
        EXPECT_TRUE(blast.IsTriggered());
        const std::vector<size_t> announced = Sent(KX_Msg_ClientExplosion::kMessageID);
        ASSERT_EQ(announced.size(), row.explosions);
        if (!announced.empty()) {
            KX_Msg_ClientExplosion payload;
            Tavik_Message message = s_aClientMessages[announced[0]];
            // Must come before the read: the recorded message still holds the pointer it was sent
            // with, and the bytes kept for it are in s_aClientData.
            message.m_pData = s_aClientData[announced[0]].data();
            ASSERT_TRUE(Tavik_MessageData::Read(message, payload));
            // The test sets no radius, so this is the default of 5. Damage and centre are the
            // values set above, which shows that they are sent unscaled.
            EXPECT_FLOAT_EQ(payload.m_fRadius, 5.0f);
            EXPECT_FLOAT_EQ(payload.m_fTotalDamage, 50.0f);
            EXPECT_FLOAT_EQ(payload.m_xCentre.y, 2.0f);
        }
        EXPECT_TRUE(Sent(KX_Msg_GlobalPFX::kMessageID).empty()) << "a client scene makes its own effect";
    }
}

TEST_F(ActionScene, AServerSceneSendsItsExplosionEffectToEveryClient) {
    // Both scene flags must give exactly one message; the flag changes what the message says, not
    // whether it is sent.
    for (const uint32_t sceneFlags : {0u, 0x10u}) {
        SCOPED_TRACE(sceneFlags);
        s_aClientMessages.clear();
        s_aClientData.clear();
        ActionCutscene scene;
        scene.SetServerFlag(true);
        scene.SetFlags(sceneFlags);
        KX_Cutscene_Event_Explosion blast(&scene);
        blast.m_uEffectHash = 0xFEED;
        blast.Trigger(&scene);
        const std::vector<size_t> effects = Sent(KX_Msg_GlobalPFX::kMessageID);
        ASSERT_EQ(effects.size(), 1u);
        KX_Msg_GlobalPFX payload;
        Tavik_Message message = s_aClientMessages[effects[0]];
        message.m_pData = s_aClientData[effects[0]].data();
        ASSERT_TRUE(Tavik_MessageData::Read(message, payload));
        EXPECT_EQ(payload.m_uEffect, 0xFEEDu);
        // Scene flag 0x10 adds bit 0x20 to the message's flags: 0x0F becomes 0x2F.
        EXPECT_EQ(payload.m_usFlags, sceneFlags != 0 ? 0x2F : 0x0F);
    }
}

TEST_F(ActionScene, AKillMovesExplosionTurnsWithItsFrame) {
    KX_Cutscene_KillMove killMove(Tavik_String("km"), 0);
    // A quarter turn about the vertical axis: local +z goes to world +x.
    Tavik_Matrix_3x3 turn;
    // Each column is where a local axis ends up: x goes to world -z, y stays, z goes to world +x.
    turn.SetColumn(0, Tavik_Vector_3(0.0f, 0.0f, -1.0f));
    turn.SetColumn(1, Tavik_Vector_3(0.0f, 1.0f, 0.0f));
    turn.SetColumn(2, Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    killMove.SetFrame(Tavik_Vector_3(10.0f, 0.0f, 20.0f), turn);
    KX_Cutscene_Event_Explosion blast(&killMove);
    blast.m_xPosition = Tavik_Vector_3(0.0f, 0.0f, 2.0f);
    blast.m_xDirection = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
    Tavik_Vector_3 position;
    Tavik_Vector_3 direction;
    // The position is turned and then moved: (0, 0, 2) becomes (2, 0, 0), and adding the frame's
    // origin (10, 0, 20) gives (12, 0, 20). Turned the wrong way round it would be x = 8. The
    // direction is turned but not moved, so it ends as (1, 0, 0).
    blast.GetWorldPlacement(&killMove, position, direction);
    EXPECT_NEAR(position.x, 12.0f, 1e-5f);
    EXPECT_NEAR(position.z, 20.0f, 1e-5f);
    EXPECT_NEAR(direction.x, 1.0f, 1e-5f);
    EXPECT_NEAR(direction.z, 0.0f, 1e-5f);

    ActionCutscene story;
    KX_Cutscene_Event_Explosion unframed(&story);
    unframed.m_xPosition = blast.m_xPosition;
    unframed.GetWorldPlacement(&story, position, direction);
    EXPECT_FLOAT_EQ(position.z, 2.0f) << "other scenes place it as authored";
}

// A wave's explosion as a level plays it: read from the wave's cutscene file by the chunk readers, the wave
// started by its controller's start message, then one frame of the cutscene system. The clients get the
// effect's rotation packed; a direction that is not finite reaches them as no rotation.
class WaveExplosion : public ActionScene {
protected:
    static constexpr uint32_t kController = 4100;

    void SetUp() override {
        ActionScene::SetUp();
        // The game time is global and would leak into other tests, so it is saved here and put
        // back in TearDown. It is set to one frame at 30 frames a second, the step that the single
        // system update below works with.
        m_fSavedGameTime = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 1.0f / 30.0f;
    }
    void TearDown() override {
        Tavik_Cutscene_System::Reset();
        Tavik_Timers::s_fGameTime = m_fSavedGameTime;
        ActionScene::TearDown();
    }

    // Plays the wave with one explosion along the direction and returns the rotation the clients were
    // sent for it (a failure when none or several were sent).
    static Tavik_Quat SentRotation(const std::array<float, 3>& direction) {
        // Clears what the previous row left: its controller, which had the same id, its scene,
        // which had the same name, and its recorded messages, which would break the count of
        // exactly one effect.
        Tavik_Entity_System::DestroyAllEntities();
        Tavik_Cutscene_System::Reset();
        Tavik_Chunk_Cutscene::RegisterReaders();
        s_aClientMessages.clear();
        s_aClientData.clear();
        ChunkWriter writer;
        CutsceneWriter::WriteCutscene(writer, {.name = "blast_wave", .type = KX_Cutscene_Wave::kCutsceneType,
                                               .duration = 10.0f, .eventCount = 1});
        CutsceneWriter::WriteEvent(
            writer, {.type = KX_Cutscene_Event_Explosion::kType,
                     .kindFields = CutsceneWriter::ExplosionFields({.direction = direction, .effect = 0xFEED})});
        // Two answers, one for the cutscene chunk and one for the event. The non-finite directions
        // must be accepted here too: they are dealt with when the effect is sent, not by refusing
        // the record.
        EXPECT_EQ(chunk_test::ReadChunks(writer), std::vector<bool>(2, true));

        // The level's controller names the wave; its start message comes through the network.
        ChunkWriter record;
        // The controller's record as its constructor reads it from the stream: one word, then the
        // name of the cutscene, which must match the name written above.
        record.U32(0).String("blast_wave");
        Tavik_Chunk_Memory_Stream stream(record.Data().data(), static_cast<uint32_t>(record.Data().size()));
        // The pointer is not kept. The start message finds the controller by its id, and
        // DestroyAllEntities removes it at the next call.
        new Tavik_ServerEntity_CutsceneController(kController, stream);
        Tavik_Message* const start =
            Tavik_Network::CreateMessage(Tavik_ServerEntity_CutsceneController::kMessageStart, 0, 0, nullptr);
        if (start == nullptr) {
            ADD_FAILURE() << "no message";
            return {};
        }
        start->m_uSource = 999;
        start->m_uDestination = kController;
        // Sent before the update, because the wave has to be started for the system to play its
        // first frame. The explosion is given no time of its own and fires within that frame.
        Tavik_Network::Send(start, true, true);
        Tavik_Cutscene_System::Update();

        const std::vector<size_t> effects = Sent(KX_Msg_GlobalPFX::kMessageID);
        if (effects.size() != 1) {
            ADD_FAILURE() << effects.size() << " effects sent";
            return {};
        }
        KX_Msg_GlobalPFX payload;
        Tavik_Message message = s_aClientMessages[effects[0]];
        message.m_pData = s_aClientData[effects[0]].data();
        EXPECT_TRUE(Tavik_MessageData::Read(message, payload));
        EXPECT_EQ(payload.m_uEffect, 0xFEEDu);
        // The rotation is packed for sending, so the result is close to the original but not
        // exact, and callers have to compare it with a tolerance.
        return KX_Msg_GlobalPFX::UnpackRotation(payload.m_uRotation);
    }

    float m_fSavedGameTime = 0.0f;
};

TEST_F(WaveExplosion, ADirectionThatIsNotFiniteReachesTheClientsAsNoRotation) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Sine and cosine of 45 degrees. A quaternion holds half the angle, so the quarter turn from
    // +z, the direction that needs no rotation, to +x is (0, half, 0, half).
    const float half = 0.70710678f;
    const struct {
        const char* name;
        std::array<float, 3> direction;
        Tavik_Quat rotation;
    } cases[] = {
        {"along +x: a quarter turn about y", {1.0f, 0.0f, 0.0f}, Tavik_Quat(0.0f, half, 0.0f, half)},
        {"x not a number", {nan, 0.0f, 1.0f}, Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f)},
        {"none a number", {nan, nan, nan}, Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f)},
        {"infinite along x", {infinity, 0.0f, 0.0f}, Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const Tavik_Quat sent = SentRotation(row.direction);
        // A quaternion and its negative are the same rotation, hence the absolute value. The limit
        // allows about five degrees, room enough for the packing, while no rotation against a
        // quarter turn gives 0.707 and fails. A rotation holding a NaN fails as well, since the
        // comparison is then false.
        EXPECT_GT(std::fabs(sent.Dot(row.rotation)), 0.999f);
    }
}

// A client scene's explosion effect, played through the cutscene's own updates: it is let run out once
// the scene passes the moment it fired plus its duration, and the scene's end lets it run out early.
class ExplosionEffects : public PfxTest {
protected:
    void SetUp() override {
        PfxTest::SetUp();
        Tavik_Cutscene_System::Reset();
        // Supplies the effect that AddBlast names by hash. It loops, so it stays running until
        // something stops it, and a change of state can be put down to the explosion or its scene.
        RegisterLoopingEffect();
    }
    void TearDown() override {
        Tavik_Cutscene_System::Reset();
        PfxTest::TearDown();
    }
    // An explosion at 1.0 s whose effect lasts half a second, first in a scene of ten seconds.
    static KX_Cutscene_Event_Explosion* AddBlast(ActionCutscene& scene) {
        // Room for two events: the explosion and the loop-back that one of the tests adds.
        EXPECT_TRUE(scene.AllocateSlots(0, 2));
        scene.SetDuration(10.0f);
        // The scene holds the event once it is added. The pointer returned is for looking at the
        // event and is not deleted by the tests.
        auto* const blast = new KX_Cutscene_Event_Explosion(&scene);
        blast->m_fTime = 1.0f;
        blast->m_uEffectHash = Hash("effect");
        blast->m_fEffectDuration = 0.5f;
        EXPECT_TRUE(scene.AddEvent(blast));
        return blast;
    }
    // An effect the system no longer knows counts as dead, so the tests need no null check of
    // their own.
    static uint32_t State(uint32_t id) {
        const Tavik_PFX_Entity_Effect* const effect = Tavik_PFX_System::s_xHandler.GetEffect(id);
        return effect != nullptr ? effect->m_uState : Tavik_PFX_Effect::STATE_DEAD;
    }
    // Runs the scene on to the time in steps of a tenth of a second.
    static void RunTo(ActionCutscene& scene, float time) {
        // The margin is there for the rounding of summed tenths: a clock at 2.99999 counts as 3.0
        // and takes no extra step. Times between two steps are passed by up to one step, so
        // RunTo(1.05) stops at about 1.1. The time must be one the scene can reach, or the loop
        // would not end.
        while (scene.GetCurrentTime() < time - 1e-4f) {
            scene.Update(0.1f);
        }
    }
};

TEST_F(ExplosionEffects, TheEffectRunsForItsDurationFromTheFiring) {
    ActionCutscene scene;
    KX_Cutscene_Event_Explosion* const blast = AddBlast(scene);
    scene.Initialise();
    RunTo(scene, 1.05f);
    // Taken while the effect runs, because the event forgets its effect on letting it go and then
    // answers 0.
    const uint32_t id = blast->GetEffectId();
    ASSERT_NE(id, 0u);
    // Stops at about 1.4, short of the end at 1.0 + 0.5 = 1.5. The next run stops at about 1.8,
    // past it.
    RunTo(scene, 1.35f);
    EXPECT_EQ(State(id), Tavik_PFX_Effect::STATE_RUNNING);
    RunTo(scene, 1.75f);
    EXPECT_EQ(State(id), Tavik_PFX_Effect::STATE_STOPPING) << "let run out";
    EXPECT_EQ(blast->GetEffectId(), 0u);
    scene.Finish();
}

TEST_F(ExplosionEffects, ARearmedExplosionTimesItsEffectFromItsLaterFiring) {
    ActionCutscene scene;
    KX_Cutscene_Event_Explosion* const blast = AddBlast(scene);
    // At 2.0 s the scene loops back to the explosion, which fires again at once.
    auto* const loop = new Tavik_Cutscene_Event_LoopBack(&scene);
    loop->m_fTime = 2.0f;
    // The index of the explosion, which AddBlast added first.
    loop->m_iLoopStartEvent = 0;
    ASSERT_TRUE(scene.AddEvent(loop));
    scene.Initialise();
    RunTo(scene, 1.05f);
    const uint32_t first = blast->GetEffectId();
    ASSERT_NE(first, 0u);
    RunTo(scene, 2.25f);
    const uint32_t second = blast->GetEffectId();
    // The scene's clock runs on past 2.0 instead of going back to 1.0. An end counted from the
    // authored time would be 1.5, already past, and would stop the new effect at once. Counted
    // from the later firing it falls a little after 2.5, so the effect still runs at 2.3 and is
    // stopping by 2.9.
    ASSERT_NE(second, 0u) << "fired again after the loop-back";
    // The first effect may be stopping or gone by now; either will do. As the second is running,
    // the two ids must belong to different effects.
    EXPECT_NE(State(first), Tavik_PFX_Effect::STATE_RUNNING);
    EXPECT_EQ(State(second), Tavik_PFX_Effect::STATE_RUNNING) << "not ended by the authored time";
    RunTo(scene, 2.85f);
    EXPECT_EQ(State(second), Tavik_PFX_Effect::STATE_STOPPING);
    scene.Finish();
}

TEST_F(ExplosionEffects, TheScenesEndLetsTheEffectRunOut) {
    ActionCutscene scene;
    KX_Cutscene_Event_Explosion* const blast = AddBlast(scene);
    blast->m_fEffectDuration = 0.0f;  // no end of its own
    scene.Initialise();
    RunTo(scene, 3.0f);
    const uint32_t id = blast->GetEffectId();
    ASSERT_NE(id, 0u);
    // Two seconds after the firing, far beyond the half second of the other tests, so a duration
    // of 0 is not taken as an end at once.
    EXPECT_EQ(State(id), Tavik_PFX_Effect::STATE_RUNNING);
    scene.Finish();
    EXPECT_EQ(State(id), Tavik_PFX_Effect::STATE_STOPPING);
    EXPECT_EQ(blast->GetEffectId(), 0u);
}

TEST_F(ActionScene, FiringCommandsReachOnlyAWaveNPC) {
    ActionCutscene scene;
    KX_ServerCutscene_Actor_WaveNPC npc(&scene);
    npc.m_xName.Set("gunner");
    npc.Initialise();
    KX_ServerEntity_WaveNPC* const entity = npc.GetWaveEntity();
    // The entity belongs to the actor and is there after Initialise. The commands reach it through
    // the actor, and the test watches it directly.
    ASSERT_NE(entity, nullptr);
    const struct {
        int32_t type;
        bool firing;
        bool missing;
    } steps[] = {{1003, true, false}, {1005, true, true}, {1006, true, false}, {1004, false, false}};
    // The steps build on one another, as they all act on the same entity: 1005 adds missing to the
    // firing that 1003 turned on, 1006 takes the missing away and leaves the firing, and 1004 ends
    // the firing. Reordering them changes the expected values.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.type);
        KX_Cutscene_Event_WaveNPCFiringState command(&scene, step.type);
        command.m_pxTargetActor = &npc;
        command.Trigger(&scene);
        EXPECT_EQ(entity->IsFiringEnabled(), step.firing);
        EXPECT_EQ(entity->IsShootingToMiss(), step.missing);
    }
    // Another kind of actor as the target: nothing is done to it.
    Tavik_ServerCutscene_Actor_Hierarchy plain(&scene);
    KX_Cutscene_Event_WaveNPCFiringState command(&scene, 1003);
    command.m_pxTargetActor = &plain;
    command.Trigger(&scene);
    EXPECT_TRUE(command.IsTriggered());
    EXPECT_FALSE(entity->IsFiringEnabled());
    npc.Finish();
}

// A skinned actor that records the animation it is told to play.
class RecordingHierarchy : public Tavik_Cutscene_Actor_Hierarchy {
public:
    explicit RecordingHierarchy(Tavik_Cutscene* cutscene) : Tavik_Cutscene_Actor_Hierarchy(cutscene) {}
    // The call is kept as text. std::to_string writes a float with six decimals, which is why the
    // expected text has 1.500000.
    void ChangeAnimation(int32_t index, float time, int32_t mode, float) override {
        m_xCalls.push_back("change " + std::to_string(index) + " at " + std::to_string(time) + " mode " + std::to_string(mode));
    }
    // Recorded under its own text, so that a change made by hash instead of by index fails the
    // comparison.
    void ChangeAnimation(uint32_t, float, int32_t, float) override { m_xCalls.push_back("change by hash"); }
    void PlayAnimationToPos(int32_t index, float, float, float, int32_t mode, float) override {
        m_xCalls.push_back("to position " + std::to_string(index) + " mode " + std::to_string(mode));
    }
    // The secondary and texture calls are not recorded, so the list speaks for the main animation
    // alone.
    int32_t PlaySecondaryAnimation(int32_t, float, int32_t, float, float, bool) override { return -1; }
    int32_t PlaySecondaryAnimationToPos(int32_t, float, float, float, int32_t, float, float, bool) override { return -1; }
    void RemoveSecondaryAnimation(int32_t) override {}
    void ChangeTextureAnimation(int32_t, float, uint32_t) override {}
    std::vector<std::string> m_xCalls;
};

// The vehicle's animation change is an animation change first: aimed at a skinned actor it plays the
// animation there as the engine's own kind does, with the root-motion bit taken from its mode.
TEST_F(ActionScene, AVehicleAnimationChangeAlsoDrivesASkinnedActor) {
    ActionCutscene scene;
    const struct {
        const char* name;
        // The high bits choose how the animation is played and do not reach the actor as part of
        // the mode. 0x40000005 arrives as a plain change in mode 5 with root motion off;
        // 0x80000003 arrives as a play to a position in mode 2 with root motion left on.
        uint32_t mode;
        const char* call;
        bool rootMotionOff;
    } rows[] = {
        {"change", 0x40000005u, "change 2 at 1.500000 mode 5", true},
        {"to position", 0x80000003u, "to position 2 mode 2", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new actor for each row, since both the recorded calls and the root-motion setting
        // would carry over.
        RecordingHierarchy actor(&scene);
        KX_Cutscene_Event_SimpleVehicle_AnimationChange change(&scene);
        // Nothing else here is 1.5, so the time in the recorded call comes from the event's own
        // time and not from the scene's clock.
        change.m_fTime = 1.5f;
        change.m_pxTargetActor = &actor;
        change.m_iAnimationIndex = 2;
        change.m_uAnimationMode = row.mode;
        change.Initialise();
        change.Trigger(&scene);
        EXPECT_TRUE(change.IsTriggered());
        // Compared with a list of one, so a second call fails the test just as a wrong one does.
        EXPECT_EQ(actor.m_xCalls, std::vector<std::string>{row.call});
        EXPECT_EQ(actor.IsRootMotionOff(), row.rootMotionOff);
    }
}

TEST(GameEventFactory, TheHookMakesTypes1000To1009AndNothingElse) {
    KX_Cutscene scene(Tavik_String("factory"));
    // Runs two types past each end of the range, so that a limit shifted by one shows up on either
    // side.
    for (int32_t type = 998; type <= 1011; ++type) {
        SCOPED_TRACE(type);
        Tavik_Cutscene_Event* const event = Tavik_Cutscene_Event::Project_AllocateEvent(type, &scene);
        if (type < 1000 || type > 1009) {
            EXPECT_EQ(event, nullptr);
            continue;
        }
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->GetType(), type);
        const bool firing = type >= 1003 && type <= 1006;
        // A new firing event carries the mark from the start. The route wait, type 1008, does not:
        // it gets its mark when its record is read, so one made in code has to be marked by
        // whoever makes it.
        EXPECT_EQ((event->m_uEventFlags & Tavik_Cutscene_Event::kFlagNotDuringCatchUp) != 0, firing);
        // The event was made for the scene but not added to it, so the test has to delete it.
        delete event;
    }
}

}  // namespace KX_Cutscene_Event_Kinds_test_scope
}  // namespace

// Enemy waves: the wave NPC actor's record in every version (read, then written back), when a wave is
// complete and when it ends itself, the NPCs removed at their track's end, and the attachment that
// carries a wave.
#include "game/cutscene/KX_Cutscene_Wave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Camera.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entity/Tavik_Entity.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "game/cutscene/KX_Cutscene_Attachment_Wave.h"
#include "game/cutscene/KX_ServerCutscene_Actor_WaveNPC.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC_HeavyArmouredRivu.h"
#include "tests/engine/resource/ChunkReadingSupport.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/player/PlayerSentMessageSupport.h"
#include "tools/lib/CutsceneWriter.h"
#include "tools/lib/WordBytes.h"

namespace {
namespace KX_Cutscene_Wave_test_scope {

using tools::ChunkWriter;
using tools::CutsceneWriter;
using Npc = KX_ServerCutscene_Actor_WaveNPC;

// A hit no wave NPC survives.
KX_Msg_Damage Lethal() {
    KX_Msg_Damage damage;
    // Far above the largest health any NPC is given here, which is 200.
    damage.m_fTotalDamage = 1.0e6f;
    return damage;
}

std::vector<uint8_t> Join(std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The hierarchy actor's own fields (skin, animation, mode, start, no attachments, render flags, texture).
const std::vector<uint8_t> kHierarchyFields = tools::WordBytes({0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 0, 1, 0});

class Waves : public ::testing::Test {
protected:
    // The entity world starts first and stops last, so cutscenes are reset while it still runs.
    // The readers are registered after the reset, and the tests that reset again for each row
    // repeat that same order.
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Network_EntityDelivery delivery;
        // Messages to server entities go to a recorder, which lets a test count the destroy
        // requests an NPC was sent. The record is cleared for each test so that no earlier message
        // is counted.
        delivery.m_pfnDeliverToServerEntity = &player_sent_test::RecordServerEntityMessage;
        Tavik_Network::SetEntityDelivery(delivery);
        player_sent_test::SentMessages().clear();
        Tavik_Cutscene_System::Reset();
        Tavik_Chunk_Cutscene::RegisterReaders();
    }
    void TearDown() override {
        Tavik_Cutscene_System::Reset();
        actor_world::StopEntityWorld();
    }

    // One actor of the wave to load. The defaults describe a wave NPC without a track, so most
    // tests give only the payload; another kind makes LoadWave leave the payload out.
    struct NpcChunk {
        std::vector<uint8_t> payload;
        float trackEnd = 0.0f;  // none when 0
        int32_t kind = Npc::kKind;
    };

    // A wave of the NPCs (their payloads behind the hierarchy record, each with its track) and trigger
    // events at the times; the readers' answers for the chunks after the cutscene's.
    std::vector<bool> LoadWave(const char* name, const std::vector<NpcChunk>& npcs, const std::vector<float>& triggers = {}) {
        ChunkWriter writer;
        CutsceneWriter::Cutscene scene;
        scene.name = name;
        scene.type = KX_Cutscene_Wave::kCutsceneType;
        // The cutscene record announces how many actors and events follow, so both counts come
        // from the same lists that the loops below write out.
        scene.actorCount = static_cast<int32_t>(npcs.size());
        scene.eventCount = static_cast<int32_t>(triggers.size());
        CutsceneWriter::WriteCutscene(writer, scene);
        int32_t index = 0;
        for (const NpcChunk& npc : npcs) {
            // The running index gives every actor of the wave its own name: npc0, npc1 and so on.
            const std::string actorName = "npc" + std::to_string(index++);
            CutsceneWriter::Actor actor{.kind = npc.kind, .trackCount = npc.trackEnd > 0.0f ? 1 : 0, .name = actorName};
            // Only a wave NPC gets the hierarchy fields and the payload. An actor of another kind,
            // such as the camera in one test, is written with the writer's default fields.
            if (npc.kind == Npc::kKind) {
                actor.kindFields = Join(kHierarchyFields, npc.payload);
            }
            CutsceneWriter::WriteActorChunk(writer, actor);
            // The track has to follow its own actor's chunk directly, before the next actor, and
            // the actor's trackCount of 1 has announced it. A trackEnd of 0 leaves out both.
            if (npc.trackEnd > 0.0f) {
                CutsceneWriter::Track track;
                // The track runs 10 units along x in trackEnd seconds. With an end at 4 s, an even
                // pace gives x = 9.75 at 3.9 s, which is why a test can ask for more than 9 there.
                track.points = {{0, 0, 0}, {10, 0, 0}};
                track.times = {0.0f, npc.trackEnd};
                CutsceneWriter::WriteTrack(writer, track);
            }
        }
        for (float time : triggers) {
            CutsceneWriter::WriteEvent(writer, {.type = 4, .time = time, .kindFields = tools::WordBytes({0xFFFF0000u})});
        }
        writer.Terminator();
        std::vector<bool> results = chunk_test::ReadChunks(writer);
        std::vector<bool> actors;
        // Starts at 1 to leave out the answer for the cutscene's own chunk. What remains is one
        // answer per actor, track and event: two NPCs and two triggers give four, one NPC with a
        // track gives two.
        for (size_t at = 1; at < results.size(); ++at) {
            actors.push_back(results[at]);
        }
        return actors;
    }
    // Looks the cutscene up by the hash of its name. The type is checked before the downcast, so
    // an unknown name and a cutscene of another type both give null.
    static KX_Cutscene_Wave* Wave(const char* name) {
        Tavik_Cutscene* const cutscene = Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID(name));
        return cutscene != nullptr && cutscene->GetCutsceneType() == KX_Cutscene_Wave::kCutsceneType
                   ? static_cast<KX_Cutscene_Wave*>(cutscene)
                   : nullptr;
    }
    // The newest payload of an NPC: kind, flags, blocks 0-4, death animation and its time, health, craft.
    static std::vector<uint8_t> Newest(uint32_t kind, uint32_t flags, std::initializer_list<uint16_t> blocks,
                                       float health, float craft = 3.0f) {
        std::vector<uint16_t> all(blocks);
        // Missing blocks are filled with 0xFFFF up to six 16-bit entries, because the layout
        // counts six and packs them in pairs into three words. The earlier entry goes in the high
        // half: {4, 5} becomes 0x00040005, 0xFFFFFFFF, 0xFFFFFFFF. With four words before the
        // blocks and five after, the payload is 12 words, or 48 bytes.
        all.resize(6, 0xFFFF);
        return tools::WordBytes({6, kind, flags, 6, (uint32_t{all[0]} << 16) | all[1], (uint32_t{all[2]} << 16) | all[3],
                      (uint32_t{all[4]} << 16) | all[5], 1, 0xFFFFFFFFu, 0, tools::FloatWord(health), tools::FloatWord(craft)});
    }
    // Checks both ways of writing an NPC, the chunk stream and the flat image, against the same
    // bytes. The function returns void because the ASSERT macros need that; a failed one leaves
    // only this helper, not the calling test.
    static void ExpectWrittenPayload(const Npc* npc, const std::vector<uint8_t>& expected) {
        ASSERT_EQ(expected.size(), 48u);
        Tavik_Chunk_Memory_Stream stream(256);
        ASSERT_TRUE(npc->WriteToChunkStream(stream));
        // Must hold before the comparison below, which steps back 48 bytes from the end of what
        // was written. Only that tail is compared, since the fields of the base actor and the
        // hierarchy come before the NPC's own payload.
        ASSERT_GE(stream.GetPosition(), 48u);
        EXPECT_EQ(std::memcmp(stream.GetBuffer() + stream.GetPosition() - 48, expected.data(), 48), 0) << "chunk stream";
        // The fill of 0x55 makes a field that was skipped show up as a difference, where zeros
        // could pass for a stored 0. The 64 extra bytes leave room should more be written than
        // GetChunkSize announces.
        std::vector<char> image(npc->GetChunkSize() + 64, 0x55);
        char* cursor = image.data();
        // Moves the cursor past the bytes it writes, so the payload is again the last 48 bytes
        // before it.
        npc->SaveToChunk(cursor);
        EXPECT_EQ(std::memcmp(cursor - 48, expected.data(), 48), 0) << "flat image";
    }
};

TEST_F(Waves, NpcRecordsOfEveryVersionReadAndWriteBackInTheNewestLayout) {
    const std::vector<uint8_t> old48(48, 0xAB);
    // Each row gives a stored payload and the newest layout it must be written back in. Values
    // that an old version lacks are filled in: 3.0 for the craft parameter, and a health that
    // depends on the kind, such as 40 for kind 0 and 100 for kind 6. Versions 1, 2 and 4 store
    // block 1 in the high half, so 0x00050004 comes back as 0x00040005. The version 2 row is spelt
    // out because its word after the blocks is 0, where Newest writes 1.
    const struct {
        const char* name;
        std::vector<uint8_t> payload;
        std::vector<uint8_t> written;
    } cases[] = {
        {"version 1: kind 0, 48 old bytes", Join(Join(tools::WordBytes({1, 0x40}), old48), tools::WordBytes({0x00050004u, 1, 0xFFFFFFFFu, 0})),
         Join(Newest(0, 0x40, {4, 5}, 40.0f), {})},
        {"version 2: a Sun Legion gains its old flag", tools::WordBytes({2, 2, 0x1, 0x00050004u, 0, 0xFFFFFFFFu, 0}),
         tools::WordBytes({6, 2, 0x2001, 6, 0x0004'0005u, 0xFFFF'FFFFu, 0xFFFF'FFFFu, 0, 0xFFFFFFFFu, 0, tools::FloatWord(40.0f), tools::FloatWord(3.0f)})},
        {"version 3: kept as stored", tools::WordBytes({3, 2, 0x1, 0xFFFFFFFFu, 1, 0xFFFFFFFFu, 0}),
         Newest(2, 0x1, {}, 40.0f)},
        {"version 4: block 1 then block 0, health", tools::WordBytes({4, 6, 0, 0x00070008u, 1, 0xFFFFFFFFu, 0, tools::FloatWord(75.0f)}),
         Newest(6, 0, {8, 7}, 75.0f)},
        {"version 5: seven blocks, five kept",
         Join(Join(tools::WordBytes({5, 0, 0, 7}), {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7}), tools::WordBytes({1, 0xFFFFFFFFu, 0, tools::FloatWord(60.0f)})),
         Newest(0, 0, {1, 2, 3, 4, 5}, 60.0f)},
        {"version 6: the craft parameter", Newest(7, 0x4000, {9}, 150.0f, 2.5f), Newest(7, 0x4000, {9}, 150.0f, 2.5f)},
        {"version 3: the heavy armour's own health", tools::WordBytes({3, 6, 0, 0xFFFFFFFFu, 1, 0xFFFFFFFFu, 0}),
         Newest(6, 0, {}, 100.0f)},
        {"kind 9: the base kind's entry, no health", tools::WordBytes({3, 9, 0, 0xFFFFFFFFu, 1, 0xFFFFFFFFu, 0}),
         Newest(9, 0, {}, 0.0f)},
        {"kind 10: no table entry", tools::WordBytes({3, 10, 0, 0xFFFFFFFFu, 1, 0xFFFFFFFFu, 0}), Newest(10, 0, {}, 40.0f)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Every row loads its wave under the same name, so the previous row's cutscene has to go
        // first or the lookup could find the wrong one.
        Tavik_Cutscene_System::Reset();
        Tavik_Chunk_Cutscene::RegisterReaders();
        ASSERT_EQ(LoadWave("records", {{row.payload}}), std::vector<bool>{true});
        const auto* const npc = static_cast<const Npc*>(Wave("records")->GetActor(0));
        ASSERT_NE(npc, nullptr);
        EXPECT_EQ(npc->GetKind(), Npc::kKind);
        ExpectWrittenPayload(npc, row.written);
    }
}

TEST_F(Waves, NpcRecordsThatRunShortOrCountTooManyBlocksAreRefused) {
    // The first and last rows stop one word early: version 4 without its health, version 6 right
    // after its health. The middle row claims 0x10000000 blocks, which at two bytes each would be
    // 512 MiB, in a payload of 32 bytes. The reader has to answer false for each.
    const struct {
        const char* name;
        std::vector<uint8_t> payload;
    } cases[] = {
        {"no health", tools::WordBytes({4, 0, 0, 0xFFFFFFFFu, 1, 0xFFFFFFFFu, 0})},
        {"a block count past the chunk", tools::WordBytes({5, 0, 0, 0x10000000u, 1, 0xFFFFFFFFu, 0, 0})},
        {"no craft parameter", tools::WordBytes({6, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0})},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene_System::Reset();
        Tavik_Chunk_Cutscene::RegisterReaders();
        // EXPECT rather than ASSERT, so that a row that fails does not keep the later ones from
        // running.
        EXPECT_EQ(LoadWave("short", {{row.payload}}), std::vector<bool>{false});
    }
}

TEST_F(Waves, TheNpcKindDecidesTheEntityAndItsHealth) {
    ASSERT_EQ(LoadWave("kinds", {{Newest(6, 0, {}, 100.0f)}, {Newest(4, 0, {}, 200.0f)}, {Newest(9, 0, {}, 40.0f)},
                                 {Newest(7, 0x10, {}, 150.0f, 2.5f)}}),
              std::vector<bool>(4, true));
    KX_Cutscene_Wave* const wave = Wave("kinds");
    // The entities are looked at only after Initialise, which is what gives the NPCs of kinds 6
    // and 7 theirs.
    wave->Initialise();
    const KX_ServerEntity_WaveNPC* const armour = wave->GetWaveActor(0)->GetWaveEntity();
    ASSERT_NE(armour, nullptr);
    EXPECT_NE(dynamic_cast<const KX_ServerEntity_WaveNPC_HeavyArmouredRivu*>(armour), nullptr);
    EXPECT_FLOAT_EQ(armour->GetHealth(), 100.0f);
    EXPECT_FLOAT_EQ(armour->GetMaxHealth(), 100.0f);
    // Kinds 4 and 9 get no entity although their records load and carry a health. Such an NPC
    // counts as dead and inactive, so it cannot keep a wave going.
    for (int32_t index : {1, 2}) {
        SCOPED_TRACE(index);
        const Npc* const none = wave->GetWaveActor(index);
        EXPECT_EQ(none->GetWaveEntity(), nullptr);
        EXPECT_EQ(none->GetEntity(), nullptr) << "no plain entity in its place";
        EXPECT_TRUE(none->IsDead());
        EXPECT_FALSE(none->IsActiveInWave());
    }
    const KX_ServerEntity_WaveNPC* const craft = wave->GetWaveActor(3)->GetWaveEntity();
    ASSERT_NE(craft, nullptr);
    EXPECT_FLOAT_EQ(craft->GetMissileLeadTime(), 2.5f);
    EXPECT_TRUE(craft->IsDamageable()) << "an NPC without a skin takes none of its actor's flags (0x10 here)";
    wave->Finish();
}

TEST_F(Waves, AWaveIsCompleteOnlyAfterItsLastTriggerAndWhenNoneFights) {
    // The completion time is that of the later trigger, 30 s and not 5 s. The first NPC carries
    // the invulnerable flag and is left alive on purpose, to show that it does not hold up
    // completion.
    ASSERT_EQ(LoadWave("late", {{Newest(0, Npc::FLAG_INVULNERABLE, {}, 40.0f)}, {Newest(0, 0, {}, 40.0f)}}, {5.0f, 30.0f}),
              (std::vector<bool>{true, true, true, true}));
    KX_Cutscene_Wave* const wave = Wave("late");
    wave->Initialise();
    EXPECT_FLOAT_EQ(wave->GetCompletionTime(), 30.0f);
    wave->GetWaveActor(1)->GetWaveEntity()->ProcessDamageMessage(Lethal());
    // Update takes the time passed since the last call: 29 s falls just short of the last trigger,
    // and one more second reaches 30 s exactly, which is already enough for completion.
    wave->Update(29.0f);
    EXPECT_FALSE(wave->IsComplete()) << "before the last trigger";
    wave->Update(1.0f);
    // Complete and ended are separate states. At 30 s the wave is well past the 20 s after which a
    // wave of dead NPCs ends itself, yet it plays on because one NPC is alive.
    EXPECT_TRUE(wave->IsPlaying()) << "its flag-0x10 NPC still lives";
    EXPECT_TRUE(wave->IsComplete()) << "the living one never counts";
    wave->Finish();
}

TEST_F(Waves, AWaveWhoseNpcsAllDiedEndsOnItsFirstUpdatePastTwentySeconds) {
    ASSERT_EQ(LoadWave("short-lived", {{Newest(0, 0, {}, 40.0f)}, {{}, 0.0f, Tavik_Cutscene_Actor::kKindCamera}}),
              (std::vector<bool>{true, true}));
    KX_Cutscene_Wave* const wave = Wave("short-lived");
    wave->Initialise();
    // The steps add up to 10, 20 and 20.1 s. The only NPC dies at 10 s, but the limit is strict:
    // the wave still plays at 20 s and ends on the update after it.
    wave->Update(10.0f);
    wave->GetWaveActor(0)->GetWaveEntity()->ProcessDamageMessage(Lethal());
    EXPECT_EQ(wave->GetWaveActor(1), nullptr) << "a camera in a wave is no NPC";
    wave->Update(10.0f);
    EXPECT_TRUE(wave->IsPlaying()) << "at 20 s exactly";
    wave->Update(0.1f);
    EXPECT_FALSE(wave->IsPlaying());
}

TEST_F(Waves, AnNpcIsRemovedAtItsTracksEndOnlyWhileItHasItsEntity) {
    ASSERT_EQ(LoadWave("remove", {{Newest(0, Npc::FLAG_DESTROY_AT_TRACK_END, {}, 40.0f), 4.0f}}),
              (std::vector<bool>{true, true}));
    KX_Cutscene_Wave* const wave = Wave("remove");
    wave->Initialise();
    Npc* const npc = wave->GetWaveActor(0);
    // Kept now because the entity is released further down, and the count of messages still needs
    // its guid afterwards.
    const uint32_t guid = npc->GetWaveEntity()->GetGuid();
    // Counts the destroy messages sent to this NPC's entity so far. The record keeps growing
    // through the test, so the expected numbers are running totals, not messages per update.
    const auto destroys = [&] {
        size_t count = 0;
        for (const auto& sent : player_sent_test::SentMessages()) {
            count += sent.id == Tavik_Entity::kMessageDestroy && sent.destination == guid ? 1 : 0;
        }
        return count;
    };
    wave->Update(3.9f);
    EXPECT_EQ(destroys(), 0u);
    EXPECT_GT(npc->GetPosition().x, 9.0f) << "it ran along its track";
    wave->Update(0.1f);
    EXPECT_EQ(destroys(), 1u) << "at the last point";
    wave->Update(0.1f);
    EXPECT_EQ(destroys(), 2u) << "asked again until it goes";
    // From here on the actor has no entity to remove, so the total must stay at 2 even though the
    // track is still past its end.
    npc->ReleaseEntity();
    wave->Update(0.1f);
    EXPECT_EQ(destroys(), 2u) << "never after its entity was released";
    wave->Finish();
}

TEST_F(Waves, AnAttachmentCarriesItsWaveUntilSwitchedOff) {
    ASSERT_EQ(LoadWave("carried", {{Newest(0, 0, {}, 40.0f), 4.0f}}), (std::vector<bool>{true, true}));
    KX_Cutscene_Wave* const wave = Wave("carried");
    Tavik_ServerCutscene_Actor_Hierarchy carrier(nullptr);
    // A quarter turn about the y axis. Its third column has x = -1, where an unturned matrix has
    // 0, so the orientation check below can tell whether the NPC took over the carrier's turn.
    Tavik_Matrix_3x3 turned;
    turned.SetColumn(0, Tavik_Vector_3(0.0f, 0.0f, 1.0f));
    turned.SetColumn(2, Tavik_Vector_3(-1.0f, 0.0f, 0.0f));
    carrier.SetPositionAndOrientation(Tavik_Vector_3(50.0f, -2.0f, 7.0f), turned);

    KX_Cutscene_Attachment_Wave unnamed(&carrier);
    unnamed.Initialise();
    EXPECT_EQ(unnamed.GetWave(), nullptr);
    EXPECT_FALSE(unnamed.IsActive());
    EXPECT_FALSE(wave->IsPlaying()) << "an attachment without a name does nothing";

    KX_Cutscene_Attachment_Wave attachment(&carrier);
    attachment.m_xWaveName.Set("carried");
    // Looks up the wave by name, starts it and attaches its NPCs to the carrier. The test never
    // calls the wave's own Initialise.
    attachment.Initialise();
    ASSERT_EQ(attachment.GetWave(), wave);
    EXPECT_TRUE(wave->IsPlaying());
    Npc* const npc = wave->GetWaveActor(0);
    EXPECT_TRUE(npc->IsAttached());
    attachment.Update(0.1f);
    wave->Update(1.0f);
    // On its own track the NPC would be near x = 2.5 after 1 s of 4, so 50 can only come from the
    // carrier.
    EXPECT_FLOAT_EQ(npc->GetPosition().x, 50.0f) << "held at the carrier, not on its track";
    EXPECT_FLOAT_EQ(npc->GetOrientation().m[0][2], -1.0f);

    // The NPC is alive and the wave is still running, so it is the switch that stops the wave and
    // detaches its NPC.
    attachment.Activate(false);
    EXPECT_FALSE(wave->IsPlaying()) << "switched off before it was complete";
    EXPECT_FALSE(npc->IsAttached());
}

TEST_F(Waves, AnAttachmentNamingAnotherKindOfCutsceneStaysUnlinked) {
    ChunkWriter writer;
    CutsceneWriter::Cutscene story;
    // Only the name is set and the type stays at the writer's default. The attachment below uses
    // that very name, so it is the type that has to keep it from linking.
    story.name = "story";
    CutsceneWriter::WriteCutscene(writer, story);
    writer.Terminator();
    chunk_test::ReadChunks(writer);
    Tavik_ServerCutscene_Actor_Hierarchy carrier(nullptr);
    KX_Cutscene_Attachment_Wave attachment(&carrier);
    attachment.m_xWaveName.Set("story");
    attachment.Initialise();
    EXPECT_EQ(attachment.GetWave(), nullptr);
    EXPECT_FALSE(attachment.IsActive());
}

TEST_F(Waves, TheAttachmentRecordReadsAndWritesTheWavesName) {
    ChunkWriter writer;
    CutsceneWriter::Cutscene scene;
    scene.name = "carrier";
    scene.actorCount = 1;
    CutsceneWriter::WriteCutscene(writer, scene);
    CutsceneWriter::WriteActorChunk(writer, {.kind = 2, .name = "ship", .attachmentCount = 2});
    // The eight letters fill two words, and the zero word after them ends the string.
    const std::vector<uint8_t> named = Join(tools::WordBytes({0}), tools::WordBytes({0x64726F70u, 0x73686970u, 0}));  // "dropship"
    CutsceneWriter::WriteAttachment(writer, {.kind = 1000, .name = "seat", .kindFields = named});
    CutsceneWriter::WriteAttachment(writer, {.kind = 1000, .name = "seat2", .kindFields = tools::WordBytes({0, 0x00FFFF00u})});
    writer.Terminator();
    // The chunks are read directly here, not through LoadWave, so the first answer is the
    // cutscene's own, followed by the actor's and those of its two attachments.
    EXPECT_EQ(chunk_test::ReadChunks(writer), (std::vector<bool>{true, true, true, true}));
    const auto* const ship = static_cast<const Tavik_Cutscene_Actor_Hierarchy*>(
        Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID("carrier"))->GetActor(0));
    const auto* const first = static_cast<const KX_Cutscene_Attachment_Wave*>(ship->GetAttachment(0));
    const auto* const second = static_cast<const KX_Cutscene_Attachment_Wave*>(ship->GetAttachment(1));
    ASSERT_EQ(first->GetType(), 1000);
    EXPECT_STREQ(first->m_xWaveName.GetText(), "dropship");
    EXPECT_TRUE(second->m_xWaveName.IsNull());
    for (const KX_Cutscene_Attachment_Wave* attachment : {first, second}) {
        // The announced size, the stream's length and the distance the cursor moves must all
        // agree, for a set name as well as a null one. Unlike the NPC check, this one compares the
        // whole record, stream against flat image.
        const uint32_t size = attachment->GetChunkSize();
        Tavik_Chunk_Memory_Stream stream(256);
        ASSERT_TRUE(attachment->WriteToChunkStream(stream));
        EXPECT_EQ(stream.GetPosition(), size);
        std::vector<char> image(size + 8);
        char* cursor = image.data();
        attachment->SaveToChunk(cursor);
        EXPECT_EQ(static_cast<uint32_t>(cursor - image.data()), size);
        EXPECT_EQ(std::memcmp(image.data(), stream.GetBuffer(), size), 0);
    }
}

}  // namespace KX_Cutscene_Wave_test_scope
}  // namespace

// Placed particle effects: the record both halves read, the server's messages, and the client half's
// effect through its render calls (waiting, playing, stopping, repeat delays, the age of a late start).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/entities/Tavik_ClientEntity_PFX_Effect.h"
#include "engine/entities/Tavik_EngineEntity_Factory.h"
#include "engine/entities/Tavik_ServerEntity_PFX_Effect.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Network.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"
#include "tests/engine/fx/PfxTestSupport.h"
#include "tools/lib/MediaEntityWriter.h"

namespace {
namespace Tavik_PFX_EffectEntity_test_scope {

using tools::MediaEntityWriter;
using tools::PFXEffectPart;

// The client and server halves are made in separate tests, so both can use this guid.
constexpr uint32_t kEffectGuid = 7500;
const char* const kOneShot = "oneshot";
const char* const kLooping = "looping";
const char* const kTimeless = "timeless";

// The particle world with an entity world on top, and three effect templates: a one-shot of 2 s, a
// looping one of 2 s and a one-shot of no length.
class EffectEntities : public PfxTest {
protected:
    void SetUp() override {
        // The particle world comes up first and goes down last, since the entities made on top of
        // it start effects in it.
        PfxTest::SetUp();
        entity_test::Events().clear();
        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
        Tavik_EngineEntity_Factory::Register();
        Tavik_Network::Initialise(false, true, entity_test::RecordServerMessage, entity_test::RecordClientMessage, 1, 1,
                                  1, nullptr);
        tools::ChunkWriter chunks;
        tools::ParticleTemplateWriter::Particle(chunks, {});
        tools::ParticleTemplateWriter::Source(chunks, Source("source"));
        // The looping template differs from the one-shot only in flag 0x40000000, and the timeless
        // one only in its duration, so a difference in behaviour comes from that one value.
        for (const auto& [name, flags, duration] :
             {std::tuple{kOneShot, 0u, 2.0f}, std::tuple{kLooping, 0x40000000u, 2.0f}, std::tuple{kTimeless, 0u, 0.0f}}) {
            tools::PfxEffectTemplate effect;
            effect.name = name;
            effect.sources = {Entry("source")};
            effect.duration = duration;
            effect.flags = flags;
            tools::ParticleTemplateWriter::Effect(chunks, effect);
        }
        LoadTemplates(chunks);
    }
    void TearDown() override {
        // Entities go first, while the network, the lists and the particle system they may call on
        // are still up.
        Tavik_Entity_System::DestroyAllEntities();
        Tavik_Entity_System::Reset();
        Tavik_Network::Shutdown();
        Tavik_ClassifiedList_System::Shutdown();
        PfxTest::TearDown();
    }

    static PFXEffectPart Part(const char* templateName, float elapsed = 0.0f) {
        return {.templateHash = Hash(templateName), .elapsed = elapsed};
    }
    // The client half of a record, made as the entity factory makes it.
    static Tavik_ClientEntity_PFX_Effect* MakeClient(const PFXEffectPart& part, bool* inError = nullptr) {
        trigger_test::LevelData data(MediaEntityWriter::PFXEffect(part));
        // The client takes its guid from this shared value as it is constructed. It is set back to
        // none straight after, so that a later entity does not pick up the same guid.
        Tavik_Entity_System::NextClientGuid = kEffectGuid;
        auto* const client = new Tavik_ClientEntity_PFX_Effect(data.Stream());
        Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
        // The level data lives only as long as this call, so its error state has to be read out
        // before returning.
        if (inError != nullptr) {
            *inError = data.IsInError();
        }
        return client;
    }
    static Tavik_PFX_Entity_Effect* Effect(const Tavik_ClientEntity_PFX_Effect& client) {
        // Goes by the client's current ID and so follows it to a new effect after a restart. Tests
        // that watch an old effect keep its ID and ask GetAnyEffect, which still finds one that is
        // dead.
        return Tavik_PFX_System::s_xHandler.GetEffect(client.GetEffectID());
    }
    // Ends the live effect as if it had run its course.
    static void EndEffect(const Tavik_ClientEntity_PFX_Effect& client) {
        // Needs a live effect, as the lookup is not checked. The client does not learn of the end
        // here: that takes its next Render, which the tests call themselves.
        Effect(client)->m_uState = Tavik_PFX_Effect::STATE_DEAD;
        Frame();
    }
    static void Send(Tavik_ClientEntity_PFX_Effect& client, uint16_t id) {
        Tavik_Message message;
        message.m_usID = id;
        // Hands the message straight to the client without the router, and with no data.
        EXPECT_TRUE(client.HandleMessage(&message));
    }

private:
    // As a member it exists before SetUp runs and outlasts TearDown, so it covers the making and
    // the sweeping of the entities.
    entity_test::GameHooksStandIn m_xGameHooks;
};

TEST_F(EffectEntities, NothingHappensWithoutRenderCalls) {
    auto* const client = MakeClient(Part(kLooping));
    EXPECT_TRUE(client->IsActive());
    EXPECT_EQ(client->GetEffectID(), 0u) << "the first frame starts it";
    // Frame advances the particle system but does not render the client, so the ID stays 0, which
    // stands for no effect.
    Frame();
    EXPECT_EQ(client->GetEffectID(), 0u);
    client->Render();
    ASSERT_NE(Effect(*client), nullptr);
}

TEST_F(EffectEntities, AOneShotThatWouldHaveEndedNeverStarts) {
    // 2.5 s have passed of a 2 s effect. The first Render finds it over and switches the client
    // off instead of starting it late.
    auto* const client = MakeClient(Part(kOneShot, 2.5f));
    client->Render();
    EXPECT_EQ(client->GetEffectID(), 0u);
    EXPECT_FALSE(client->IsActive());
}

TEST_F(EffectEntities, ALoopingEffectStartsAtTheAgeItWouldHaveReached) {
    auto* const client = MakeClient(Part(kLooping, 5.0f));
    client->Render();
    ASSERT_NE(Effect(*client), nullptr);
    // Age is a fraction of the duration, not seconds: 5.0 s into a 2 s cycle leaves 1 s, and 1 / 2
    // = 0.5.
    EXPECT_FLOAT_EQ(Effect(*client)->GetAge(), 0.5f) << "a second into its two-second cycle";
    EXPECT_EQ(client->GetClientFlags() & Tavik_ClientEntity_PFX_Effect::kDoesNotLoop, 0u);
}

TEST_F(EffectEntities, ATemplateOfNoLengthStartsFromTheBeginning) {
    // With a duration of 0 there is no fraction to work out from the 3 s elapsed, and the one-shot
    // must not count as already over.
    auto* const client = MakeClient(Part(kTimeless, 3.0f));
    client->Render();
    ASSERT_NE(Effect(*client), nullptr);
    EXPECT_EQ(Effect(*client)->GetAge(), 0.0f);
}

TEST_F(EffectEntities, AOneShotWithRepeatDelaysWaitsBetweenPlays) {
    PFXEffectPart part = Part(kOneShot);
    part.delayMin = 1.0f;
    part.delayMax = 3.0f;
    auto* const client = MakeClient(part);
    client->Render();
    // A delay is chosen after each play, so several plays are run to check each one against the
    // range, which includes 1 and excludes 3.
    for (int play = 0; play < 5; ++play) {
        SCOPED_TRACE(play);
        // Kept before the effect ends, because the client's ID falls to 0 on the next Render and
        // the new effect has to be told from this one.
        const uint32_t id = client->GetEffectID();
        ASSERT_NE(Effect(*client), nullptr);
        EndEffect(*client);
        client->Render();
        EXPECT_EQ(client->GetEffectID(), 0u);
        const float delay = client->GetRestartCountdown();
        EXPECT_GE(delay, 1.0f);
        EXPECT_LT(delay, 3.0f);
        int frames = 0;
        // The limit of 1000 frames only keeps the loop from running for ever if the effect fails
        // to restart; the checks below then fail.
        while (client->GetEffectID() == 0 && frames < 1000) {
            client->Render();
            ++frames;
        }
        // The countdown runs in whole steps, so the time counted can miss the delay by about a
        // step. Half a step more is allowed for rounding.
        EXPECT_NEAR(static_cast<float>(frames) * kStep, delay, kStep * 1.5f);
        EXPECT_NE(client->GetEffectID(), id);
        EXPECT_TRUE(client->IsActive());
    }
}

TEST_F(EffectEntities, AOneShotWithoutDelaysPlaysOnce) {
    auto* const client = MakeClient(Part(kOneShot));
    client->Render();
    EndEffect(*client);
    client->Render();
    EXPECT_FALSE(client->IsActive());
    // A further Render shows that the client stays off after its one play.
    client->Render();
    EXPECT_EQ(client->GetEffectID(), 0u);
}

TEST_F(EffectEntities, ALoopingEffectThatEndsRestartsOnTheNextFrame) {
    auto* const client = MakeClient(Part(kLooping));
    client->Render();
    EndEffect(*client);
    // This Render only notices the end and drops the ID. The restart waits for the one after, so
    // it takes two calls.
    client->Render();
    EXPECT_EQ(client->GetEffectID(), 0u);
    client->Render();
    EXPECT_NE(Effect(*client), nullptr);
}

TEST_F(EffectEntities, OffAndOnBeforeTheNextFrameKeepsTheEffectPlaying) {
    auto* const client = MakeClient(Part(kLooping));
    client->Render();
    const uint32_t id = client->GetEffectID();
    // Messages 4 and 3 change only what the client wants, and Render acts on it. With no Render in
    // between, the two cancel out and the same effect runs on.
    Send(*client, 4);
    Send(*client, 3);
    client->Render();
    EXPECT_EQ(client->GetEffectID(), id);
    EXPECT_EQ(Effect(*client)->m_uState, Tavik_PFX_Effect::STATE_RUNNING);
}

TEST_F(EffectEntities, SwitchedOffTheEffectFadesAndActivateRestartsItAtOnce) {
    auto* const client = MakeClient(Part(kLooping));
    client->Render();
    const uint32_t id = client->GetEffectID();
    Send(*client, 4);
    // Only now does the switch-off reach the effect. It is stopping rather than dead, and the
    // client still holds its ID.
    client->Render();
    EXPECT_EQ(client->GetClientFlags() & Tavik_ClientEntity_PFX_Effect::kStopping,
              Tavik_ClientEntity_PFX_Effect::kStopping);
    EXPECT_EQ(Effect(*client)->m_uState, Tavik_PFX_Effect::STATE_STOPPING);

    // Unlike message 3, Activate(true) does not wait for a Render: it ends the old effect and
    // starts another within the call.
    client->Activate(true);
    EXPECT_NE(client->GetEffectID(), id) << "a new effect, at once";
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetAnyEffect(id)->m_uState, Tavik_PFX_Effect::STATE_DEAD)
        << "the fading one ended at once";
    const uint32_t second = client->GetEffectID();
    // The same off and on as in the message test, but through Activate it gives a new effect, even
    // with no Render in between.
    client->Activate(false);
    client->Activate(true);
    EXPECT_NE(client->GetEffectID(), second);
}

TEST_F(EffectEntities, TheStartedMessageCarriesTheTimeAlreadyRun) {
    auto* const client = MakeClient({.templateHash = Hash(kLooping), .flags = 0});
    EXPECT_FALSE(client->IsActive());
    // A float with its highest byte first: 0x40400000 is 3.0.
    uint8_t bytes[4] = {0x40, 0x40, 0x00, 0x00};  // 3.0
    Tavik_Message message;
    message.m_usID = 131;
    message.m_pData = bytes;
    // The buffer holds a whole float but the message claims three bytes, so the size must be what
    // decides whether the time is read.
    message.m_uSize = 3;
    EXPECT_TRUE(client->HandleMessage(&message));
    EXPECT_EQ(client->GetElapsed(), 0.0f) << "a short time is no time";
    message.m_uSize = 4;
    EXPECT_TRUE(client->HandleMessage(&message));
    EXPECT_EQ(client->GetElapsed(), 3.0f);
    EXPECT_TRUE(client->IsActive());
    client->Render();
    // 3.0 s into a 2 s cycle leaves 1 s, which is half of the duration.
    EXPECT_FLOAT_EQ(Effect(*client)->GetAge(), 0.5f);
}

TEST_F(EffectEntities, DestroyEndsTheEffectAtOnce) {
    auto* const client = MakeClient(Part(kLooping));
    client->Render();
    const uint32_t id = client->GetEffectID();
    Send(*client, 2);
    // The client is marked destroyed but not yet freed, so it can still be asked. Its effect is
    // dead at once, without the fade that switching off gives.
    EXPECT_TRUE(client->IsDestroyed());
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetAnyEffect(id)->m_uState, Tavik_PFX_Effect::STATE_DEAD);
}

// ---- The record -----------------------------------------------------------------------------------------

struct RecordRow {
    const char* label;
    uint32_t version;
    uint32_t volumeKind;
    // The values written for the volume: six for a box, one for a sphere, three for an ellipsoid.
    // ShortVolume gives a box just one.
    std::vector<float> shape;
    bool readsRecord;
    // Kept apart from readsRecord because an unread version is passed over without an error, while
    // a bad volume puts the stream in error.
    bool inError;
};

void PrintTo(const RecordRow& row, std::ostream* out) { *out << row.label; }

class EffectRecords : public EffectEntities, public testing::WithParamInterface<RecordRow> {};

TEST_P(EffectRecords, AreReadByVersionAndVolumeKind) {
    const RecordRow& row = GetParam();
    PFXEffectPart part = Part(kLooping, 1.0f);
    part.version = row.version;
    part.position = {1.0f, 2.0f, 3.0f};
    part.delayMin = 0.5f;
    part.delayMax = 0.75f;
    part.volumeKind = row.volumeKind;
    part.volumeShape = row.shape;
    bool inError = false;
    auto* const client = MakeClient(part, &inError);
    EXPECT_EQ(inError, row.inError);
    // Both sides are truth values, so a row that is not read must leave the hash and the position
    // untaken, not merely report an error.
    EXPECT_EQ(client->GetTemplateHash() == Hash(kLooping), row.readsRecord);
    EXPECT_EQ(client->GetCurrentPosition().z == 3.0f, row.readsRecord);
}

// Versions 7 to 9 are read, and 6 and 10 test the edges on either side. The volume rows all use
// version 9.
INSTANTIATE_TEST_SUITE_P(
    Versions, EffectRecords,
    testing::Values(RecordRow{"Seven", 7, 0, {}, true, false}, RecordRow{"Eight", 8, 0, {}, true, false},
                    RecordRow{"Nine", 9, 0, {}, true, false}, RecordRow{"Six", 6, 0, {}, false, false},
                    RecordRow{"Ten", 10, 0, {}, false, false},
                    RecordRow{"Box", 9, 1, {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f}, true, false},
                    RecordRow{"Sphere", 9, 2, {2.0f}, true, false},
                    RecordRow{"Ellipsoid", 9, 3, {1.0f, 2.0f, 3.0f}, true, false},
                    RecordRow{"UnknownVolume", 9, 4, {1.0f}, false, true},
                    RecordRow{"ShortVolume", 9, 1, {1.0f}, false, true}),
    [](const testing::TestParamInfo<RecordRow>& info) { return std::string(info.param.label); });

TEST_F(EffectEntities, TheServerHalfSavesTheTimeItHasRunAndTellsItsClients) {
    Tavik_Timers::s_fLocalScaledTime = 10.0f;
    PFXEffectPart part = Part(kLooping, 1.5f);
    part.volumeKind = 2;
    part.volumeShape = {4.0f};
    trigger_test::LevelData data(MediaEntityWriter::PFXEffect(part));
    auto* const server = new Tavik_ServerEntity_PFX_Effect(kEffectGuid, data.Stream());
    EXPECT_FALSE(data.IsInError());
    // The start time is the clock less the time already run: 10 - 1.5 = 8.5.
    EXPECT_EQ(server->GetStartTime(), 8.5f);
    Tavik_Timers::s_fLocalScaledTime = 12.0f;
    // Sized by the entity's own answer, so the comparison below also checks that
    // GetChunkBufferSize matches what is written.
    std::vector<uint8_t> written(server->GetChunkBufferSize());
    Tavik_DataWriter writer(written.data(), static_cast<uint32_t>(written.size()));
    ASSERT_TRUE(server->FillInChunkBuffer(writer));
    // At 12 s on the clock the effect has run 12 - 8.5 = 3.5 s. The other fields must come back as
    // they were read.
    part.elapsed = 3.5f;
    EXPECT_EQ(written, MediaEntityWriter::PFXEffect(part));

    trigger_test::SendTo(kEffectGuid, 4);
    EXPECT_FALSE(server->IsEffectActive());
    trigger_test::SendTo(kEffectGuid, 3);
    EXPECT_TRUE(server->IsEffectActive());
    // Switching on again starts a new run, so the start time moves from 8.5 to the present 12.
    EXPECT_EQ(server->GetStartTime(), 12.0f);
    // The clock is global and outlives this test, so it is put back to zero for those that follow.
    Tavik_Timers::s_fLocalScaledTime = 0.0f;
}

}  // namespace Tavik_PFX_EffectEntity_test_scope
}  // namespace

// The ragdoll trigger: both halves' level data (the filter part behind the engine's volume trigger
// record, read bounded), which bodies count under the filter, and the client half telling its server
// half when bodies come and go.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "game/entities/KX_ClientEntity_Ragdoll.h"
#include "game/entities/KX_ClientEntity_RagdollTrigger.h"
#include "game/entities/KX_ServerEntity_RagdollTrigger.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"
#include "tests/engine/physics/PhysicsLevelTestSupport.h"
#include "tests/engine/physics/RagdollTestSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/TriggerRecordWriter.h"
#include "tools/lib/VolumeTimeTriggerWriter.h"

namespace {
namespace KX_RagdollTrigger_test_scope {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kTriggerGuid = 6100;
constexpr uint32_t kBurning = KX_RagdollTriggerFilter::kBurning;
constexpr uint32_t kNotBurning = KX_RagdollTriggerFilter::kNotBurning;
// The volume: x and z from 0 to 4, y from -3 to 1 (a body made at (2, 0, 2) lies in it).
const tools::VolumeBox kBox{.box = {0, 4, -3, 1, 0, 4}};
// A body counts at its first node, 1.0 above this place. With y pointing down that is y -1, still
// within the box's -3 to 1.
const Tavik_Vector_3 kInside{2.0f, 0.0f, 2.0f};
// Only x differs from the inside place, and 20 is far beyond the box's limit of 4.
const Tavik_Vector_3 kOutside{20.0f, 0.0f, 2.0f};

// The engine's volume trigger record, then the filter part (a version word and, when given, the filter).
Bytes Record(uint32_t version, const std::vector<uint32_t>& words) {
    // The version and filter words go directly behind the engine's part with no length or marker
    // between them, so the entity finds them only by reading the engine's part to its exact end.
    Bytes record = tools::VolumeTimeTriggerWriter::AdvancedVolumeTriggerRecord({}, {}, {.volumes = {kBox}});
    tools::TriggerRecordWriter::U32(record, version);
    for (const uint32_t word : words) {
        tools::TriggerRecordWriter::U32(record, word);
    }
    return record;
}

// Builds an entity from the record as the entity loader hands it (a stream bounded by the record's
// chunk); inError says how the stream was left.
template <class T>
T* Build(const Bytes& record, bool& inError) {
    tools::ChunkWriter chunk;
    // The chunk's length is what bounds the record: an entity that asks for a word the record
    // lacks runs into the chunk's end and leaves the stream in error.
    chunk.Begin("TEST").Bytes(record.data(), record.size()).End();
    Tavik_Chunk_Memory_Stream stream(chunk.Data().data(), static_cast<uint32_t>(chunk.Size()));
    Tavik_Chunk_Header header;
    // The header is read in two steps, the id and then the rest, so that the stream stands at the
    // first byte of the record when the entity gets it.
    EXPECT_TRUE(stream.ReadChunk_GetNextID(header));
    EXPECT_TRUE(stream.ReadChunk_GetNextHeader(header, Tavik_Chunk_Header::COMMON_SIZE));
    T* const entity = new T(kTriggerGuid, stream);
    // The error state is taken here because the stream is local to this function and the caller
    // never sees it.
    inError = stream.IsInError();
    return entity;
}

class RagdollTrigger : public entity_test::EntityWorld, public physics_test::PhysicsLevel {
protected:
    void SetUp() override {
        EntityWorld::SetUp();
        SetUpLevel();
        Tavik_Animation_System::Initialise();
        // The game time step is a global that the message test overwrites, so its value is kept
        // for TearDown.
        m_fSavedStep = Tavik_Timers::s_fGameTime;
    }
    void TearDown() override {
        // The order matters. The ragdolls hold raw pointers to the animations in m_xInstances, so
        // they go first; the animations go before the animation system is reset, and the physics
        // level comes down after everything that was simulated in it.
        m_xRagdolls.clear();
        EntityWorld::TearDown();
        m_xInstances.clear();
        Tavik_Animation_System::Reset();
        TearDownLevel();
        Tavik_Timers::s_fGameTime = m_fSavedStep;
    }

    KX_ClientEntity_RagdollTrigger* Client(uint32_t filter) {
        // Starts as true so that the check below passes only if Build really stored a clean
        // result.
        bool inError = true;
        KX_ClientEntity_RagdollTrigger* const trigger = Build<KX_ClientEntity_RagdollTrigger>(Record(0, {filter}), inError);
        EXPECT_FALSE(inError);
        return trigger;
    }
    // A simulated body whose first node (where it counts as lying) is 1.0 above the position.
    KX_ClientEntity_Ragdoll* Body(const Tavik_Vector_3& position, bool burning) {
        // The instances are kept until TearDown even when a test clears its ragdolls, so the count
        // keeps growing and no skin name repeats within a test.
        const std::string name = "trigger_body_" + std::to_string(m_xInstances.size());
        EXPECT_NE(ragdoll_test::AddSkin(name, ragdoll_test::HumanLayout()), nullptr);
        m_xInstances.push_back(std::make_unique<Tavik_Animation>(name.c_str()));
        m_xRagdolls.push_back(std::make_unique<KX_ClientEntity_Ragdoll>(position, Tavik_Matrix_3x3(),
                                                                          m_xInstances.back().get(), 1u));
        KX_ClientEntity_Ragdoll* const ragdoll = m_xRagdolls.back().get();
        EXPECT_NE(ragdoll->GetPhysicsRagdollPointer(), nullptr);
        // The fire effect's id decides the state: 0 leaves the body cold, and the non-zero id
        // makes it count as burning.
        ragdoll->SetFireEffect(burning ? 9u : 0u);
        return ragdoll;
    }

    std::vector<std::unique_ptr<Tavik_Animation>> m_xInstances;
    // Declared after the animations, so members are also destroyed in the safe order: ragdolls
    // first, then the instances they point to.
    std::vector<std::unique_ptr<KX_ClientEntity_Ragdoll>> m_xRagdolls;
    float m_fSavedStep = 0.0f;
};

// ---- Level data -------------------------------------------------------------------------------------------

TEST_F(RagdollTrigger, BothHalvesReadTheFilterPartBounded) {
    struct Case {
        const char* name;
        Bytes record;
        bool inError;
        uint32_t filter;
    };
    // Only version 0 is followed by a filter. With version 1 the word is left unread, which is no
    // error, and the filter stays 0. With version 0 and no word, or with no version at all, the
    // read runs out: the stream is in error and the filter is still 0.
    const Case cases[] = {
        {"VersionZeroHoldsTheFilter", Record(0, {kBurning}), false, kBurning},
        {"AnotherVersionLeavesItZero", Record(1, {kBurning}), false, 0},
        {"AnotherVersionWithNothingMore", Record(7, {}), false, 0},
        {"FilterCutShort", Record(0, {}), true, 0},
        {"VersionCutShort", tools::VolumeTimeTriggerWriter::AdvancedVolumeTriggerRecord({}, {}, {.volumes = {kBox}}),
         true, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        bool inError = false;
        auto* const client = Build<KX_ClientEntity_RagdollTrigger>(row.record, inError);
        EXPECT_EQ(inError, row.inError) << "client";
        EXPECT_EQ(client->GetRagdollFilter(), row.filter);
        EXPECT_EQ(client->GetClassification(), 0x8046);
        // The two halves are built one after the other from the same bytes, and each is deleted
        // before the next takes the guid.
        delete client;
        auto* const server = Build<KX_ServerEntity_RagdollTrigger>(row.record, inError);
        EXPECT_EQ(inError, row.inError) << "server";
        EXPECT_EQ(server->GetRagdollFilter(), row.filter);
        EXPECT_EQ(server->GetClassification(), 0x8046);
        delete server;
    }
}

TEST_F(RagdollTrigger, TheServerHalfWritesItsRecordBackWithTheFilter) {
    // 0x1234 sets bits that are not part of the filter's two choices. They must survive the round
    // trip, so the word is kept whole and not reduced to the known bits.
    const Bytes record = Record(0, {kNotBurning | 0x1234u});
    bool inError = true;
    auto* const server = Build<KX_ServerEntity_RagdollTrigger>(record, inError);
    ASSERT_FALSE(inError);
    // Fatal, because the buffer below is made as long as the record and the writer gets no more
    // than that.
    ASSERT_EQ(server->GetChunkBufferSize(), record.size());
    Bytes written(record.size());
    Tavik_DataWriter writer(written.data(), static_cast<uint32_t>(written.size()));
    ASSERT_TRUE(server->FillInChunkBuffer(writer));
    EXPECT_EQ(written, record);
    EXPECT_FALSE(server->IsVolumeOccupied()) << "only the client half sees bodies";
    delete server;
}

// ---- Which bodies count -------------------------------------------------------------------------------------

TEST_F(RagdollTrigger, TheFilterChoosesBurningOrColdBodies) {
    struct Case {
        const char* name;
        uint32_t filter;
        bool burningBody;
        bool occupied;
    };
    // A single bit admits only its own kind. No bit and both bits admit either kind, and bits
    // outside the two, as in 0x0000FFFF, count as no filter.
    const Case cases[] = {
        {"NoBitColdBody", 0, false, true},
        {"NoBitBurningBody", 0, true, true},
        {"BurningOnlyIgnoresACold", kBurning, false, false},
        {"BurningOnlyTakesABurning", kBurning, true, true},
        {"ColdOnlyTakesACold", kNotBurning, false, true},
        {"ColdOnlyIgnoresABurning", kNotBurning, true, false},
        {"BothBitsTakeACold", kBurning | kNotBurning, false, true},
        {"BothBitsTakeABurning", kBurning | kNotBurning, true, true},
        {"OtherBitsAreNoFilter", 0x0000FFFFu, false, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        KX_ClientEntity_RagdollTrigger* const trigger = Client(row.filter);
        Body(kInside, row.burningBody);
        // This body has the opposite fire state. In the case of a burning-only filter with a cold
        // body inside, the burning one outside would match the filter, so a trigger that ignored
        // the place would wrongly report true.
        Body(kOutside, !row.burningBody);  // out of the volume: never counts
        EXPECT_EQ(trigger->IsVolumeOccupied(), row.occupied);
        // The trigger stays alive while the bodies go, which shows that it looks at the bodies
        // present at the time of the call.
        m_xRagdolls.clear();
        EXPECT_FALSE(trigger->IsVolumeOccupied()) << "no bodies";
        delete trigger;
    }
}

TEST_F(RagdollTrigger, ABodyWithNothingSimulatedIsNowhere) {
    KX_ClientEntity_RagdollTrigger* const trigger = Client(0);
    // Without an animation there is nothing to simulate, so the body has no node to place it by,
    // although the position given to it lies in the volume.
    KX_ClientEntity_Ragdoll empty(kInside, Tavik_Matrix_3x3(), nullptr, 1u);
    EXPECT_FALSE(trigger->IsVolumeOccupied());
    delete trigger;
}

// ---- Messages to the server half ---------------------------------------------------------------------------

TEST_F(RagdollTrigger, TellsItsServerHalfWhenBodiesComeAndGo) {
    // Takes the real server half's place under the same classification and guid, and logs each
    // message it receives as a line starting with "half got".
    new entity_test::TestServer(KX_ServerEntity_RagdollTrigger::kClassification, kTriggerGuid, "half");
    Client(0);
    Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
    auto frame = [] {
        entity_test::Events().clear();
        Tavik_Entity_System::Update();
        std::vector<std::string> got;
        for (const std::string& event : entity_test::Events()) {
            if (event.rfind("half got", 0) == 0) {
                got.push_back(event);
            }
        }
        return got;
    };
    using Lines = std::vector<std::string>;
    // A volume that is empty from the start sends nothing; only a change counts.
    EXPECT_EQ(frame(), Lines{});
    Body(kInside, false);
    // Message 5 reports the change from empty to occupied, and message 10 below the change back.
    EXPECT_EQ(frame(), Lines{"half got 5"});
    EXPECT_EQ(frame(), Lines{}) << "once per edge";
    m_xRagdolls.clear();
    EXPECT_EQ(frame(), Lines{"half got 10"});
    EXPECT_EQ(frame(), Lines{});
}

}  // namespace KX_RagdollTrigger_test_scope
}  // namespace

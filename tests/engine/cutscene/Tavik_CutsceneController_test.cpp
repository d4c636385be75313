/*
 * Tests a server controller that starts, stops, saves and resumes a named cutscene, and the client
 * twin that drives a cutscene from network messages. Records are built byte by byte, loaded
 * through the controller's stream constructor, and then exercised with hand-made messages, with
 * the outcome read back from the controller, the scene or the twin. The scene's server flag picks
 * the path: with it the controller plays the scene itself, without it the start travels to a
 * client twin. Entity lists, game time and render counters are global, so fixtures set up and tear
 * down in a fixed order and tests restore what they borrow.
 */
#include "engine/cutscene/Tavik_ServerEntity_CutsceneController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/cutscene/Tavik_ClientEntity_CutsceneController.h"
#include "engine/cutscene/Tavik_CutsceneEntity_Factory.h"
#include "engine/cutscene/Tavik_Msg_CutsceneController.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_Render.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tests/engine/cutscene/CutsceneTestSupport.h"
#include "tools/lib/ChunkWriter.h"

namespace {
namespace Tavik_CutsceneController_test_scope {

using namespace cutscene_test;
using tools::ChunkWriter;
using Controller = Tavik_ServerEntity_CutsceneController;

// A controller record of any version: version, (base part: version 0 and no events), name, and the
// later fields as the version has them.
std::vector<uint8_t> Record(uint32_t version, const char* name, uint32_t flags, float elapsed, uint32_t mask) {
    ChunkWriter writer;
    writer.U32(version);
    // The base part exists only from version 7 and sits between the version word and the name, so
    // its two words must go out before the string.
    if (version >= 7) {
        writer.U32(0).S32(0);
    }
    writer.String(name);
    // The later fields are cumulative. A version 2 record ends after the flags, so an elapsed time
    // or mask passed for it never reaches the bytes; a version 5 record carries all three.
    if (version >= 1) {
        writer.U32(flags);
    }
    if (version >= 4) {
        writer.Float(elapsed);
    }
    if (version >= 5) {
        writer.U32(mask);
    }
    return writer.Data();
}

// Loads a controller through its stream constructor and then checks the stream's error state. The
// check is an EXPECT because a fatal assertion cannot be used in a function that returns a value,
// so the caller gets the controller even after a failure. Tests that keep two controllers side by
// side pass a second guid.
std::unique_ptr<Controller> MakeController(const std::vector<uint8_t>& record, uint32_t guid = 4000) {
    Tavik_Chunk_Memory_Stream stream(record.data(), static_cast<uint32_t>(record.size()));
    auto controller = std::make_unique<Controller>(guid, stream);
    EXPECT_FALSE(stream.IsInError());
    return controller;
}

// A message on the stack with its own data bytes.
struct TestMessage {
    // The message points into this object's own vector, so it must not outlive the object, and a
    // copy of the struct would still point at the original's bytes.
    explicit TestMessage(uint16_t id, std::vector<uint8_t> data = {}) : bytes(std::move(data)) {
        message.m_usID = id;
        message.m_uSize = static_cast<uint32_t>(bytes.size());
        // An empty vector may return any pointer from data(), so a message without a payload is
        // given null explicitly.
        message.m_pData = bytes.empty() ? nullptr : bytes.data();
    }
    std::vector<uint8_t> bytes;
    Tavik_Message message;
};

// Lays a word out most significant byte first, whatever the host's own order: 65 becomes 00 00 00
// 41.
std::vector<uint8_t> Word(uint32_t value) {
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
}
// The float's bits are copied with memcpy because reading them through a cast pointer would break
// the aliasing rules. 12.5 has the bits 0x41480000 and is sent as 41 48 00 00.
std::vector<uint8_t> FloatWord(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return Word(bits);
}

class CutsceneController : public CutsceneTest {
protected:
    void SetUp() override {
        // The base fixture comes up first and goes down last. The classified lists are initialised
        // before the entity system and shut down after it, so entities are destroyed while their
        // lists still exist.
        CutsceneTest::SetUp();
        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
    }
    void TearDown() override {
        // Controllers held by a unique_ptr in a test body are already gone here, because a test's
        // locals die before TearDown runs. A twin made with plain new is not deleted by its test
        // and is still there for this call.
        Tavik_Entity_System::DestroyAllEntities();
        Tavik_Entity_System::Reset();
        Tavik_ClassifiedList_System::Shutdown();
        CutsceneTest::TearDown();
    }
    // A server cutscene (the controller plays it itself) of the given duration.
    TestCutscene* MakeServerScene(const char* name, float duration) {
        TestCutscene* const scene = Make(name, duration);
        scene->SetServerFlag(true);
        return scene;
    }
};

TEST_F(CutsceneController, RecordsOfEachVersionReadTheirFields) {
    // Each row gives the flags and mask as stored, then as they should read back. Version 0 has no
    // flags field and gets the start check by default; version 1 reduces 0xF0000000 to that one
    // bit; version 2 keeps only the disabled bit of 0x60000000. Version 5 stores a mask of 0 yet
    // reads back all ones, while version 7 takes both values as stored.
    const struct {
        const char* name;
        uint32_t version;
        uint32_t storedFlags;
        uint32_t mask;
        uint32_t flags;
        uint32_t expectedMask;
        float elapsed;
    } cases[] = {
        {"v0", 0, 0, 0, Controller::kFlagStartCheck, 0xFFFFFFFFu, 0.0f},
        {"v1KeepsOnlyTheStartCheck", 1, 0xF0000000u, 0, Controller::kFlagStartCheck, 0xFFFFFFFFu, 0.0f},
        {"v2DropsTheGameDisable", 2, 0x60000000u, 0, Controller::kFlagDisabled, 0xFFFFFFFFu, 0.0f},
        {"v5IgnoresItsMask", 5, 0, 0, 0, 0xFFFFFFFFu, 3.0f},
        {"v7", 7, 0x40000000u, 0x5, 0x40000000u, 0x5u, 3.0f},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Every row passes 3.0 seconds, but Record writes it only from version 4, which is why the
        // older rows expect 0.
        auto controller = MakeController(Record(row.version, "scene", row.storedFlags, 3.0f, row.mask));
        EXPECT_EQ(controller->GetFlags(), row.flags);
        EXPECT_EQ(controller->GetConditionMask(), row.expectedMask);
        EXPECT_FLOAT_EQ(controller->GetElapsedTime(), row.elapsed);
        EXPECT_STREQ(controller->GetCutsceneName().GetText(), "scene");
    }
}

TEST_F(CutsceneController, StartWhilePlayingDoesNothingAndStartsAgainAfterTheEnd) {
    TestCutscene* const scene = MakeServerScene("scene", 1.0f);
    auto controller = MakeController(Record(7, "scene", 0, 0.0f, 0xFFFFFFFFu));
    TestMessage start(Controller::kMessageStart);
    EXPECT_TRUE(controller->HandleMessage(&start.message));
    EXPECT_TRUE(scene->IsPlaying());
    // Moves the clock off zero, so that a restart by the second message would show as a time of 0
    // instead of 0.5.
    scene->Update(0.5f);
    EXPECT_TRUE(controller->HandleMessage(&start.message));
    EXPECT_FLOAT_EQ(scene->GetCurrentTime(), 0.5f) << "not restarted";
    // The first of these updates brings the clock to 1.0, exactly the duration, and the second
    // carries it past. The end is checked only after both, so the test does not depend on which of
    // them finishes the scene.
    scene->Update(0.5f);
    scene->Update(0.5f);
    EXPECT_FALSE(scene->IsPlaying());
    EXPECT_TRUE(controller->HandleMessage(&start.message));
    EXPECT_TRUE(scene->IsPlaying());
    EXPECT_FLOAT_EQ(scene->GetCurrentTime(), 0.0f);
}

TEST_F(CutsceneController, StartAtATimeCatchesUp) {
    TestCutscene* const scene = MakeServerScene("scene", 20.0f);
    TestEvent* const early = AddEvent(scene, "early", 3.0f);
    auto controller = MakeController(Record(7, "scene", 0, 0.0f, 0xFFFFFFFFu));
    // Two bytes are too few for the float this message carries. The controller still answers true,
    // so only the scene's state shows that nothing was started.
    TestMessage shortStart(Controller::kMessageStartAt, {0, 0});
    EXPECT_TRUE(controller->HandleMessage(&shortStart.message));
    EXPECT_FALSE(scene->IsPlaying()) << "a short payload does nothing";
    // 12.5 lies past the event at 3.0 and inside the 20 second scene. The event must be performed
    // once by the message itself, as no update runs before the checks.
    TestMessage startAt(Controller::kMessageStartAt, FloatWord(12.5f));
    EXPECT_TRUE(controller->HandleMessage(&startAt.message));
    EXPECT_FLOAT_EQ(scene->GetCurrentTime(), 12.5f);
    EXPECT_EQ(early->m_iPerformed, 1);
    EXPECT_FLOAT_EQ(controller->GetElapsedTime(), 12.5f);
}

TEST_F(CutsceneController, ConditionMessagesNameBitsOneToThirtyTwo) {
    TestCutscene* const scene = MakeServerScene("scene", 0.0f);
    auto controller = MakeController(Record(7, "scene", 0, 0.0f, 0));
    // The rows run in order on one controller, so the mask accumulates. The values match a shift
    // of 1 by the condition less one, with six bits of the shift counting: 3 shifts by 2 and gives
    // 0x4; 0 and 33 shift by 63 and 32, past the word, and add nothing; 65 shifts by 64, which
    // counts as 0 and adds 0x1, making 0x5.
    const struct {
        uint32_t condition;
        uint32_t mask;
    } cases[] = {{3, 0x4}, {0, 0x4}, {33, 0x4}, {65, 0x5}};
    for (const auto& row : cases) {
        TestMessage set(Controller::kMessageSetCondition, Word(row.condition));
        EXPECT_TRUE(controller->HandleMessage(&set.message));
        EXPECT_EQ(controller->GetConditionMask(), row.mask) << row.condition;
        // The scene receives the new mask at once, even though nothing has started it.
        EXPECT_EQ(scene->GetConditionMask(), row.mask) << row.condition;
    }
    // Clearing uses the same numbering as setting: condition 3 is 0x4, so 0x5 becomes 0x1.
    TestMessage clear(Controller::kMessageClearCondition, Word(3));
    EXPECT_TRUE(controller->HandleMessage(&clear.message));
    EXPECT_EQ(controller->GetConditionMask(), 0x1u);
}

TEST_F(CutsceneController, OnlyTheGameCoreUndoesItsOwnDisable) {
    TestCutscene* const scene = MakeServerScene("scene", 0.0f);
    // Both controllers name the same scene but are disabled by different routes: this one by a
    // SetDisabled call, the other by the flag in its record, which SetDisabled(false) must leave
    // set.
    auto byGame = MakeController(Record(7, "scene", 0, 0.0f, 0xFFFFFFFFu));
    auto byLevel = MakeController(Record(7, "scene", Controller::kFlagDisabled, 0.0f, 0xFFFFFFFFu), 4001);
    byGame->SetDisabled(true);
    TestMessage start(Controller::kMessageStart);
    // A disabled controller still answers true to a start, so the scene has to be checked to see
    // that it was refused.
    EXPECT_TRUE(byGame->HandleMessage(&start.message));
    EXPECT_FALSE(scene->IsPlaying());
    byGame->SetDisabled(false);
    byLevel->SetDisabled(false);
    EXPECT_EQ(byLevel->GetFlags() & Controller::kFlagDisabled, Controller::kFlagDisabled);
    // This start has to be tried before the other controller's, while the scene is still stopped;
    // afterwards the scene would be playing anyway and the check would prove nothing.
    EXPECT_TRUE(byLevel->HandleMessage(&start.message));
    EXPECT_FALSE(scene->IsPlaying());
    EXPECT_TRUE(byGame->HandleMessage(&start.message));
    EXPECT_TRUE(scene->IsPlaying());
}

TEST_F(CutsceneController, ASendAllMessagesCutsceneOnlyFiresItsTriggers) {
    TestCutscene* const scene = MakeServerScene("scene", 5.0f);
    // The flag is added to those the scene already has, so that nothing set earlier is lost.
    scene->SetFlags(scene->GetFlags() | Tavik_Cutscene::kFlagSendAllMessages);
    auto* const trigger = new TestEvent(scene, "trigger", 4.0f, Tavik_Cutscene_Event::kTypeTrigger);
    ASSERT_TRUE(scene->AddEvent(trigger));
    auto controller = MakeController(Record(7, "scene", 0, 0.0f, 0xFFFFFFFFu));
    TestMessage start(Controller::kMessageStart);
    EXPECT_TRUE(controller->HandleMessage(&start.message));
    // The trigger stands at 4.0 seconds and no update is made, so it can only have been fired by
    // the start message. The end tasks also run once within that call, and the controller is not
    // left marked as playing.
    EXPECT_EQ(trigger->m_iPerformed, 1);
    EXPECT_EQ(scene->m_iEndTasks, 1);
    EXPECT_FALSE(scene->IsPlaying());
    EXPECT_EQ(controller->GetFlags() & Controller::kFlagPlaying, 0u);
}

TEST_F(CutsceneController, ASaveWhilePlayingResumesAtItsTime) {
    TestCutscene* const scene = MakeServerScene("scene", 100.0f);
    auto controller = MakeController(Record(7, "scene", 0, 0.0f, 0xFFFFFFFFu));
    TestMessage start(Controller::kMessageStart);
    ASSERT_TRUE(controller->HandleMessage(&start.message));
    scene->Update(40.0f);

    // The controller states its size first and the buffer is made to fit. Comparing the writer's
    // final position with that size catches a field added to the writing but not to the size, or
    // the reverse.
    std::vector<uint8_t> save(controller->GetChunkBufferSize());
    Tavik_DataWriter writer(save.data(), static_cast<uint32_t>(save.size()));
    ASSERT_TRUE(controller->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), save.size());
    // The scene is stopped and the first controller destroyed before the save is loaded, so a
    // playing scene later on can only come from the resume. The loaded controller also takes the
    // same default guid.
    scene->Finish();
    controller.reset();

    auto loaded = MakeController(save);
    EXPECT_FLOAT_EQ(loaded->GetElapsedTime(), 40.0f);
    // With a frame step of zero the first update resumes the scene without moving it on, so its
    // time can be compared with exactly 40.
    Tavik_Timers::s_fGameTime = 0.0f;
    loaded->Update();
    EXPECT_TRUE(scene->IsPlaying());
    EXPECT_FLOAT_EQ(scene->GetCurrentTime(), 40.0f);
}

TEST_F(CutsceneController, ClientTwinStartsJoinsAndStops) {
    TestCutscene* const scene = Make("client", 60.0f);
    TestEvent* const early = AddEvent(scene, "early", 5.0f);
    Tavik_Msg_CutsceneControllerStart start;
    start.m_uCutsceneHash = scene->GetNameHash();
    start.m_fStartTime = 12.5f;
    start.m_uConditionMask = 0x3;
    std::vector<uint8_t> bytes(Tavik_Msg_CutsceneControllerStart::kDataSize);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(start.Write(writer));
    // The payload size is pinned because the messages below are built around it: sixteen zero
    // bytes are long enough to be read, fifteen are one short.
    EXPECT_EQ((Tavik_Msg_CutsceneControllerFields::Size<Tavik_Msg_CutsceneControllerStart>()), 16u);

    auto* const twin = new Tavik_ClientEntity_CutsceneController();
    // Long enough, but its zeroed name hash finds no cutscene, so the twin answers false and stays
    // unbound.
    TestMessage unknown(Tavik_Msg_CutsceneControllerStart::kMessageStart, std::vector<uint8_t>(16, 0));
    EXPECT_FALSE(twin->HandleMessage(&unknown.message));
    EXPECT_FALSE(twin->IsBound());
    TestMessage shortStart(Tavik_Msg_CutsceneControllerStart::kMessageStart, std::vector<uint8_t>(15, 0));
    // Unlike the server controller, which answers true to a short start and does nothing, the twin
    // answers false.
    EXPECT_FALSE(twin->HandleMessage(&shortStart.message));

    // Joining at 12.5 passes the event at 5.0, which is performed once while the scene catches up.
    TestMessage join(Tavik_Msg_CutsceneControllerStart::kMessageStart, bytes);
    EXPECT_TRUE(twin->HandleMessage(&join.message));
    EXPECT_TRUE(twin->IsDriving());
    EXPECT_FLOAT_EQ(scene->GetCurrentTime(), 12.5f);
    EXPECT_EQ(scene->GetConditionMask(), 0x3u);
    EXPECT_EQ(early->m_iPerformed, 1);

    // The mask replaces the old one and is not merged with it: 0x3 becomes 0x8, not 0xB.
    TestMessage mask(Tavik_Msg_CutsceneControllerMask::kMessageID, Word(0x8));
    EXPECT_TRUE(twin->HandleMessage(&mask.message));
    EXPECT_EQ(scene->GetConditionMask(), 0x8u);

    // The twin moves the scene on by the frame's game time, 12.5 + 0.5 = 13.0, without the test
    // updating the scene itself.
    Tavik_Timers::s_fGameTime = 0.5f;
    twin->Update();
    EXPECT_FLOAT_EQ(scene->GetCurrentTime(), 13.0f);

    TestMessage stop(Tavik_ClientEntity_CutsceneController::kMessageStop);
    EXPECT_TRUE(twin->HandleMessage(&stop.message));
    EXPECT_FALSE(scene->IsPlaying());
    EXPECT_FALSE(twin->IsDriving());
    TestMessage ignored(Tavik_ClientEntity_CutsceneController::kMessageIgnored);
    EXPECT_TRUE(twin->HandleMessage(&ignored.message));

    // A reset destroys the cutscene; the twin finds it gone rather than following a stale pointer.
    Tavik_Cutscene_System::Reset();
    EXPECT_FALSE(twin->HandleMessage(&stop.message));
    // With the cutscene gone, these two calls have nothing to check; they only have to return
    // without touching it.
    twin->Update();
    twin->Render();
}

// A save made while playing keeps its playing bit through the first update even when that update can
// start nothing: a controller disabled by its level data, or one whose cutscene is not loaded.
TEST_F(CutsceneController, AResumeThatStartsNothingKeepsThePlayingBit) {
    MakeServerScene("scene", 100.0f);
    const struct {
        const char* name;
        const char* cutscene;
        uint32_t flags;
    } rows[] = {
        {"disabled", "scene", Controller::kFlagPlaying | Controller::kFlagDisabled},
        {"cutscene missing", "elsewhere", Controller::kFlagPlaying},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto controller = MakeController(Record(7, row.cutscene, row.flags, 40.0f, 0xFFFFFFFFu));
        // The pending bit is not in the stored flags. Loading a record with the playing bit sets
        // it, and the first update clears it whether or not anything could be resumed.
        EXPECT_NE(controller->GetFlags() & Controller::kFlagResumePending, 0u);
        controller->Update();
        EXPECT_EQ(controller->GetFlags() & Controller::kFlagResumePending, 0u);
        EXPECT_NE(controller->GetFlags() & Controller::kFlagPlaying, 0u);
    }
    // Without its cutscene the controller cannot tell that it ended: the save still says playing at 40.
    auto missing = MakeController(Record(7, "elsewhere", Controller::kFlagPlaying, 40.0f, 0xFFFFFFFFu));
    Tavik_Timers::s_fGameTime = 0.0f;
    // This update clears the pending bit before the save is made, so the save has to rest on the
    // playing bit and the stored time alone. Loading it must then raise the pending bit again.
    missing->Update();
    std::vector<uint8_t> save(missing->GetChunkBufferSize());
    Tavik_DataWriter writer(save.data(), static_cast<uint32_t>(save.size()));
    ASSERT_TRUE(missing->FillInChunkBuffer(writer));
    auto loaded = MakeController(save);
    EXPECT_NE(loaded->GetFlags() & Controller::kFlagResumePending, 0u);
    EXPECT_FLOAT_EQ(loaded->GetElapsedTime(), 40.0f);
}

// Claims every message as handled and does nothing with it, for the two handlers the network's
// setup asks for.
bool IgnoreMessage(Tavik_Message*) { return true; }

// Both twins on one machine: what the server twin sends reaches the client twin through the network and
// the cutscene entity factory, as in the game.
class CutsceneControllerRelay : public CutsceneController {
protected:
    void SetUp() override {
        CutsceneController::SetUp();
        Tavik_CutsceneEntity_Factory::Register();
        Tavik_Network::Initialise(false, true, &IgnoreMessage, &IgnoreMessage, 1, 1, 1, nullptr);
    }
    void TearDown() override {
        // Entities go before the count is taken, so any message still in use at that point was
        // never given back. The base fixture destroys entities again later, when none remain, and
        // the network is shut down before the lists.
        Tavik_Entity_System::DestroyAllEntities();
        EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
        Tavik_Network::Shutdown();
        CutsceneController::TearDown();
    }
    static Tavik_ClientEntity_CutsceneController* ClientTwin(uint32_t guid) {
        // Gives null both when no client entity has the guid and when the one found is of another
        // type, so tests can use null to mean that no twin was made.
        return dynamic_cast<Tavik_ClientEntity_CutsceneController*>(Tavik_Entity_Client::s_xList.FindObject(guid));
    }
};

// A profiling request replays a client cutscene from its start on the client twin with profiling on; an
// ordinary start after it plays without. A server cutscene is not profiled, a missing one is refused.
TEST_F(CutsceneControllerRelay, AProfilingRequestReplaysTheClientCutsceneWithProfilingOn) {
    TestCutscene* const scene = Make("client", 30.0f);
    auto controller = MakeController(Record(7, "client", 0, 0.0f, 0xFFFFFFFFu), 4100);
    // Set after the controller is built and different from its all-ones mask, so the check below
    // can tell which of the two the replay used.
    scene->SetConditionMask(0x6);
    TestMessage profile(Controller::kMessageProfile);
    EXPECT_TRUE(controller->HandleMessage(&profile.message));
    // The twin is looked up straight after the message, with no update in between: the request
    // must have crossed the network and created it before HandleMessage returned.
    Tavik_ClientEntity_CutsceneController* const twin = ClientTwin(4100);
    ASSERT_NE(twin, nullptr);
    EXPECT_TRUE(twin->IsDriving());
    EXPECT_TRUE(scene->IsPlaying());
    EXPECT_EQ(scene->GetCurrentTime(), 0.0f);
    EXPECT_EQ(scene->GetConditionMask(), 0x6u) << "the cutscene's own mask, not the controller's";
    ASSERT_NE(scene->GetProfile(), nullptr);
    EXPECT_TRUE(scene->GetProfile()->m_bEnabled);
    EXPECT_EQ(controller->GetFlags() & Controller::kFlagPlaying, 0u) << "a replay is not the controller's start";
    // The twin drives the replay; each of its frames is counted with the renderer's triangles.
    int32_t savedCounters[Tavik_Render::kNumTriangleCounters];
    // The triangle counters and the frame rate are globals, so they are saved here and put back
    // right after the one update that reads them.
    std::memcpy(savedCounters, Tavik_Render::s_aiNumberOfTrianglesRendered, sizeof(savedCounters));
    const float savedRate = Tavik_Timers::s_fFrameRate;
    for (uint32_t counter = 0; counter < Tavik_Render::kNumTriangleCounters; ++counter) {
        // Each counter holds its own index, so leaving out any but the first changes the total.
        // The expected 55 is 0 + 1 + ... + 10, the sum over eleven counters.
        Tavik_Render::s_aiNumberOfTrianglesRendered[counter] = static_cast<int32_t>(counter);
    }
    Tavik_Timers::s_fFrameRate = 25.0f;
    twin->Update();
    std::memcpy(Tavik_Render::s_aiNumberOfTrianglesRendered, savedCounters, sizeof(savedCounters));
    Tavik_Timers::s_fFrameRate = savedRate;
    EXPECT_EQ(scene->GetProfile()->m_uFrames, 1u);
    EXPECT_EQ(scene->GetProfile()->m_uTotalTriangles, 55u);
    EXPECT_EQ(scene->GetProfile()->m_fLowestFrameRate, 25.0f);

    TestMessage stop(Controller::kMessageStop);
    // The stop reaches the twin and ends the replay although the controller was never marked as
    // playing.
    EXPECT_TRUE(controller->HandleMessage(&stop.message));
    EXPECT_FALSE(scene->IsPlaying());
    TestMessage start(Controller::kMessageStart);
    EXPECT_TRUE(controller->HandleMessage(&start.message));
    EXPECT_TRUE(scene->IsPlaying());
    // The profile object stays with the scene after an ordinary start and is only switched off.
    EXPECT_FALSE(scene->GetProfile()->m_bEnabled);
    scene->Finish();

    TestCutscene* const server = MakeServerScene("server", 30.0f);
    auto serverController = MakeController(Record(7, "server", 0, 0.0f, 0xFFFFFFFFu), 4101);
    // A server scene's request is answered true but makes no twin and starts nothing, while the
    // missing scene below is answered false.
    EXPECT_TRUE(serverController->HandleMessage(&profile.message));
    EXPECT_EQ(ClientTwin(4101), nullptr);
    EXPECT_FALSE(server->IsPlaying());
    auto missing = MakeController(Record(7, "nowhere", 0, 0.0f, 0xFFFFFFFFu), 4102);
    EXPECT_FALSE(missing->HandleMessage(&profile.message));
    EXPECT_EQ(ClientTwin(4102), nullptr);
}

// Ids the controllers do not handle are answered false and change nothing: a destroy message leaves
// both twins, and the cutscene each one plays, running.
TEST_F(CutsceneControllerRelay, MessagesOfOtherIdsChangeNeitherTwin) {
    TestCutscene* const server = MakeServerScene("server", 30.0f);
    TestCutscene* const client = Make("client", 30.0f);
    auto serverController = MakeController(Record(7, "server", 0, 0.0f, 0xFFFFFFFFu), 4200);
    auto clientController = MakeController(Record(7, "client", 0, 0.0f, 0xFFFFFFFFu), 4201);
    TestMessage start(Controller::kMessageStart);
    ASSERT_TRUE(serverController->HandleMessage(&start.message));
    ASSERT_TRUE(clientController->HandleMessage(&start.message));
    Tavik_ClientEntity_CutsceneController* const twin = ClientTwin(4201);
    ASSERT_NE(twin, nullptr);
    for (uint16_t id : {uint16_t(2), uint16_t(0), uint16_t(5), uint16_t(92 + 4), uint16_t(1000)}) {
        SCOPED_TRACE(id);
        // Sixteen bytes are as many as the start message needs, so a refusal comes from the id and
        // not from a short payload.
        TestMessage other(id, std::vector<uint8_t>(16, 0));
        EXPECT_FALSE(serverController->HandleMessage(&other.message));
        EXPECT_FALSE(clientController->HandleMessage(&other.message));
        EXPECT_FALSE(twin->HandleMessage(&other.message));
        EXPECT_FALSE(serverController->IsDestroyed());
        EXPECT_FALSE(clientController->IsDestroyed());
        EXPECT_FALSE(twin->IsDestroyed());
        EXPECT_NE(serverController->GetFlags() & Controller::kFlagPlaying, 0u);
        EXPECT_TRUE(twin->IsDriving());
        EXPECT_TRUE(server->IsPlaying());
        EXPECT_TRUE(client->IsPlaying());
    }
    // Both scenes are ended while their controllers and the twin still exist, before the locals
    // and then the fixture take them down.
    server->Finish();
    client->Finish();
}

}  // namespace Tavik_CutsceneController_test_scope
}  // namespace

#include "engine/cutscene/Tavik_ServerEntity_CutsceneController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/cutscene/Tavik_ClientEntity_CutsceneController.h"
#include "engine/cutscene/Tavik_Msg_CutsceneController.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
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
    if (version >= 7) {
        writer.U32(0).S32(0);
    }
    writer.String(name);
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

std::unique_ptr<Controller> MakeController(const std::vector<uint8_t>& record, uint32_t guid = 4000) {
    Tavik_Chunk_Memory_Stream stream(record.data(), static_cast<uint32_t>(record.size()));
    auto controller = std::make_unique<Controller>(guid, stream);
    EXPECT_FALSE(stream.IsInError());
    return controller;
}

// A message on the stack with its own data bytes.
struct TestMessage {
    explicit TestMessage(uint16_t id, std::vector<uint8_t> data = {}) : bytes(std::move(data)) {
        message.m_usID = id;
        message.m_uSize = static_cast<uint32_t>(bytes.size());
        message.m_pData = bytes.empty() ? nullptr : bytes.data();
    }
    std::vector<uint8_t> bytes;
    Tavik_Message message;
};

std::vector<uint8_t> Word(uint32_t value) {
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
}
std::vector<uint8_t> FloatWord(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return Word(bits);
}

class CutsceneController : public CutsceneTest {
protected:
    void SetUp() override {
        CutsceneTest::SetUp();
        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
    }
    void TearDown() override {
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
    scene->Update(0.5f);
    EXPECT_TRUE(controller->HandleMessage(&start.message));
    EXPECT_FLOAT_EQ(scene->GetCurrentTime(), 0.5f) << "not restarted";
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
    TestMessage shortStart(Controller::kMessageStartAt, {0, 0});
    EXPECT_TRUE(controller->HandleMessage(&shortStart.message));
    EXPECT_FALSE(scene->IsPlaying()) << "a short payload does nothing";
    TestMessage startAt(Controller::kMessageStartAt, FloatWord(12.5f));
    EXPECT_TRUE(controller->HandleMessage(&startAt.message));
    EXPECT_FLOAT_EQ(scene->GetCurrentTime(), 12.5f);
    EXPECT_EQ(early->m_iPerformed, 1);
    EXPECT_FLOAT_EQ(controller->GetElapsedTime(), 12.5f);
}

TEST_F(CutsceneController, ConditionMessagesNameBitsOneToThirtyTwo) {
    TestCutscene* const scene = MakeServerScene("scene", 0.0f);
    auto controller = MakeController(Record(7, "scene", 0, 0.0f, 0));
    const struct {
        uint32_t condition;
        uint32_t mask;
    } cases[] = {{3, 0x4}, {0, 0x4}, {33, 0x4}, {65, 0x5}};
    for (const auto& row : cases) {
        TestMessage set(Controller::kMessageSetCondition, Word(row.condition));
        EXPECT_TRUE(controller->HandleMessage(&set.message));
        EXPECT_EQ(controller->GetConditionMask(), row.mask) << row.condition;
        EXPECT_EQ(scene->GetConditionMask(), row.mask) << row.condition;
    }
    TestMessage clear(Controller::kMessageClearCondition, Word(3));
    EXPECT_TRUE(controller->HandleMessage(&clear.message));
    EXPECT_EQ(controller->GetConditionMask(), 0x1u);
}

TEST_F(CutsceneController, OnlyTheGameCoreUndoesItsOwnDisable) {
    TestCutscene* const scene = MakeServerScene("scene", 0.0f);
    auto byGame = MakeController(Record(7, "scene", 0, 0.0f, 0xFFFFFFFFu));
    auto byLevel = MakeController(Record(7, "scene", Controller::kFlagDisabled, 0.0f, 0xFFFFFFFFu), 4001);
    byGame->SetDisabled(true);
    TestMessage start(Controller::kMessageStart);
    EXPECT_TRUE(byGame->HandleMessage(&start.message));
    EXPECT_FALSE(scene->IsPlaying());
    byGame->SetDisabled(false);
    byLevel->SetDisabled(false);
    EXPECT_EQ(byLevel->GetFlags() & Controller::kFlagDisabled, Controller::kFlagDisabled);
    EXPECT_TRUE(byLevel->HandleMessage(&start.message));
    EXPECT_FALSE(scene->IsPlaying());
    EXPECT_TRUE(byGame->HandleMessage(&start.message));
    EXPECT_TRUE(scene->IsPlaying());
}

TEST_F(CutsceneController, ASendAllMessagesCutsceneOnlyFiresItsTriggers) {
    TestCutscene* const scene = MakeServerScene("scene", 5.0f);
    scene->SetFlags(scene->GetFlags() | Tavik_Cutscene::kFlagSendAllMessages);
    auto* const trigger = new TestEvent(scene, "trigger", 4.0f, Tavik_Cutscene_Event::kTypeTrigger);
    ASSERT_TRUE(scene->AddEvent(trigger));
    auto controller = MakeController(Record(7, "scene", 0, 0.0f, 0xFFFFFFFFu));
    TestMessage start(Controller::kMessageStart);
    EXPECT_TRUE(controller->HandleMessage(&start.message));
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

    std::vector<uint8_t> save(controller->GetChunkBufferSize());
    Tavik_DataWriter writer(save.data(), static_cast<uint32_t>(save.size()));
    ASSERT_TRUE(controller->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), save.size());
    scene->Finish();
    controller.reset();

    auto loaded = MakeController(save);
    EXPECT_FLOAT_EQ(loaded->GetElapsedTime(), 40.0f);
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
    EXPECT_EQ((Tavik_Msg_CutsceneControllerFields::Size<Tavik_Msg_CutsceneControllerStart>()), 16u);

    auto* const twin = new Tavik_ClientEntity_CutsceneController();
    TestMessage unknown(Tavik_Msg_CutsceneControllerStart::kMessageStart, std::vector<uint8_t>(16, 0));
    EXPECT_FALSE(twin->HandleMessage(&unknown.message));
    EXPECT_FALSE(twin->IsBound());
    TestMessage shortStart(Tavik_Msg_CutsceneControllerStart::kMessageStart, std::vector<uint8_t>(15, 0));
    EXPECT_FALSE(twin->HandleMessage(&shortStart.message));

    TestMessage join(Tavik_Msg_CutsceneControllerStart::kMessageStart, bytes);
    EXPECT_TRUE(twin->HandleMessage(&join.message));
    EXPECT_TRUE(twin->IsDriving());
    EXPECT_FLOAT_EQ(scene->GetCurrentTime(), 12.5f);
    EXPECT_EQ(scene->GetConditionMask(), 0x3u);
    EXPECT_EQ(early->m_iPerformed, 1);

    TestMessage mask(Tavik_Msg_CutsceneControllerMask::kMessageID, Word(0x8));
    EXPECT_TRUE(twin->HandleMessage(&mask.message));
    EXPECT_EQ(scene->GetConditionMask(), 0x8u);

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
    twin->Update();
    twin->Render();
}

}  // namespace Tavik_CutsceneController_test_scope
}  // namespace

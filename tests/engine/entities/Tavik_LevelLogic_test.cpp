// A whole level of logic entities, one of each kind the engine's factory makes from level data, wired
// through static message sets: a scripted run (a fixed game step, a camera walking in and out of a
// volume, the console's clock passing a quarter hour) sends the expected sets from the expected
// entities on the expected frames; and a game saved mid-run and restored, with the clock and the random
// generators put back, sends the same later sets as the run that went on.
#include <gtest/gtest.h>

#include <bit>

#include "console/os.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/entities/Tavik_ServerEntity_EnvTextureAnimControl.h"
#include "engine/entities/Tavik_ServerEntity_SplitterBlock.h"
#include "engine/entities/Tavik_ServerEntity_TimelineTrigger.h"
#include "engine/entity/Tavik_LoadAndSave.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/resource/Tavik_StaticSaveBlock.h"
#include "tests/engine/entities/Tavik_LevelLogicTestSupport.h"
#include "tools/lib/VolumeTimeTriggerWriter.h"

namespace level_logic_test {
namespace Tavik_LevelLogic_test_scope {
namespace {

using tools::LogicBlockWriter;
using tools::TriggerRecordWriter;
using tools::VolumeTimeTriggerWriter;

// The level's entities, by kind (level entity type in brackets).
constexpr uint32_t kTicker = 6001;     // time trigger (1): every half second
constexpr uint32_t kProxy = 6002;      // proxy trigger (52): passes the ticks on to the counter
constexpr uint32_t kCounter = 6003;    // counted trigger (13): every second tick
constexpr uint32_t kGate = 6004;       // logic trigger (38): AND of the counter's input and a true one
constexpr uint32_t kSplitter = 6005;   // splitter block (11): weighted choice after a random delay
constexpr uint32_t kTemplate = 6006;   // template (34): keys to sets
constexpr uint32_t kVideo = 6007;      // video trigger (28)
constexpr uint32_t kTimeline = 6008;   // timeline trigger (42): one entry a quarter second in
constexpr uint32_t kTexture = 6009;    // texture-animation control (43)
constexpr uint32_t kClock = 6010;      // clock trigger (36): quarter past
constexpr uint32_t kVolume = 6011;     // client volume trigger (40): the camera in a box

constexpr float kStep = 0.0625f;
constexpr int kSaveAfterFrame = 33;
constexpr int kLastFrame = 72;

const Tavik_Vector_3 kInside{5.0f, -5.0f, 5.0f};
const Tavik_Vector_3 kOutside{50.0f, -5.0f, 5.0f};

Bytes Word(uint32_t value) { return LogicBlockWriter::MessageWord(value); }

// Message 26 to the texture-animation control: set sequence 2 and speed 1.5.
Bytes TextureChange() {
    Bytes data = LogicBlockWriter::MessageWords(0xC0000000u, 2);
    const Bytes speed = LogicBlockWriter::MessageFloat(1.5f);
    data.insert(data.end(), speed.begin(), speed.end());
    return data;
}

class LevelLogic : public LevelLogicWorld {
protected:
    void SetUp() override {
        LevelLogicWorld::SetUp();
        m_iSavedCameraCount = Tavik_Camera::s_iNumberOfCameras;
        m_xSavedCamera = Tavik_Camera::s_axCameraStorage[0];
        m_pxSavedCurrentCamera = Tavik_Camera::s_pxCurrentCamera;
        m_uSavedCameraIndex = Tavik_Camera::s_uCameraIndex;
        m_ucSavedCameraBit = Tavik_Camera::s_ucCameraIndexBitFlag;
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::s_axCameraStorage[0].m_bActive = true;
        Tavik_Camera::s_axCameraStorage[0].m_xPosition = kOutside;
        SetClock(14, 58);
    }
    void TearDown() override {
        console::os::SetFixedCalendarTime(nullptr);
        Tavik_Camera::s_iNumberOfCameras = m_iSavedCameraCount;
        Tavik_Camera::s_axCameraStorage[0] = m_xSavedCamera;
        Tavik_Camera::s_pxCurrentCamera = m_pxSavedCurrentCamera;
        Tavik_Camera::s_uCameraIndex = m_uSavedCameraIndex;
        Tavik_Camera::s_ucCameraIndexBitFlag = m_ucSavedCameraBit;
        LevelLogicWorld::TearDown();
    }

    static void SetClock(int minute, int second) {
        const console::os::CalendarTime time{2009, 2, 14, 6, 12, minute, second};
        console::os::SetFixedCalendarTime(&time);
    }

    static void LoadLevel() {
        Sets({
            {ProbeSet(0), To(kProxy, 5)},                                         // a tick
            {ProbeSet(1), To(kCounter, 14), To(kGate, 20, Word(1))},              // every second tick
            {ProbeSet(2), To(kSplitter, 5), To(kGate, 21, Word(1))},              // the gate opens
            {ProbeSet(3)},                                                        // the gate closes
            {ProbeSet(4), To(kTemplate, 17, Word(7))},                            // splitter output 0
            {ProbeSet(5), To(kVideo, 5)},                                         // splitter output 1
            {ProbeSet(6), To(kTimeline, 14)},                                     // template key 7
            {ProbeSet(7)},                                                        // template key 9
            {ProbeSet(8), To(kTemplate, 18, Word(9))},                            // the video played
            {ProbeSet(9), To(kTexture, 26, TextureChange())},                     // the timeline's entry
            {ProbeSet(10)},                                                       // quarter past
            {ProbeSet(11), To(kTimeline, 14)},                                    // the camera walks in
            {ProbeSet(12)},                                                       // and out
        });
        ASSERT_TRUE(Load(kTicker, 1,
                         VolumeTimeTriggerWriter::TimeTriggerRecord(
                             {}, {.triggerSet = 0}, {.duration = 0.5f, .timeLeft = 0.5f, .flags = 1})));
        ASSERT_TRUE(Load(kProxy, LogicBlockWriter::kProxyTriggerType,
                         LogicBlockWriter::ProxyTrigger({.targetClassification = 13, .targets = {kCounter}})));
        ASSERT_TRUE(Load(kCounter, LogicBlockWriter::kCountedTriggerType,
                         LogicBlockWriter::CountedTrigger(
                             {}, {}, {.entries = {{.id = 1, .threshold = 2, .messageSet = 1, .flags = 0xC000}}})));
        ASSERT_TRUE(Load(kGate, LogicBlockWriter::kLogicTriggerType,
                         LogicBlockWriter::LogicTrigger(
                             {}, {.trueSet = 2, .falseSet = 3, .inputs = {{1}, {2, true}}})));
        ASSERT_TRUE(Load(kSplitter, LogicBlockWriter::kSplitterBlockType,
                         LogicBlockWriter::SplitterBlock({}, {.flags = 0x1 | 0x4,
                                                              .outputs = {{.messageSet = 4, .weight = 1},
                                                                          {.messageSet = 5, .weight = 2}},
                                                              .minimumDelay = 0.125f,
                                                              .maximumDelay = 0.25f})));
        ASSERT_TRUE(Load(kTemplate, 34, TriggerRecordWriter::Template({.first = {{7, 6}}, .second = {{9, 7}}})));
        Bytes video = TriggerRecordWriter::TriggerRecord({}, {.triggerSet = 8});
        TriggerRecordWriter::FMVTrigger(video, {.name = "intro"});
        ASSERT_TRUE(Load(kVideo, 28, video));
        ASSERT_TRUE(Load(kTimeline, 42,
                         VolumeTimeTriggerWriter::TimelineTriggerRecord(
                             {.active = false}, {.entries = {{.id = 1, .time = 0.25f, .messageSet = 9}}})));
        ASSERT_TRUE(Load(kTexture, 43,
                         TriggerRecordWriter::EnvTextureAnimControl({.animationHash = Tavik_GetHashID("water")})));
        tools::ClockPart clock;
        clock.clockFlags = 1;
        clock.sets[0] = 10;
        ASSERT_TRUE(Load(kClock, 36, VolumeTimeTriggerWriter::ClockTriggerRecord({}, {}, clock)));
        ASSERT_TRUE(Load(kVolume, 40,
                         VolumeTimeTriggerWriter::ClientVolumeTriggerRecord(
                             {}, {.triggerSet = 11, .unTriggerSet = 12},
                             {.volumes = {{.box = {0.0f, 10.0f, -10.0f, 0.0f, 0.0f, 10.0f}}}})));
        ASSERT_NE(Tavik_Entity_Client::s_xList.FindObject(kVolume), nullptr) << "the volume is tested on the client";
    }

    // What happens outside the entities before a frame: the camera walks into the box three times, and
    // the console's clock reaches a quarter past twelve.
    static void Script(int frame) {
        switch (frame) {
            case 5:
            case 30:
            case 50:
                Tavik_Camera::s_axCameraStorage[0].m_xPosition = kInside;
                break;
            case 12:
            case 32:
            case 58:
                Tavik_Camera::s_axCameraStorage[0].m_xPosition = kOutside;
                break;
            case 10:
                SetClock(15, 0);
                break;
            default:
                break;
        }
    }

    // Runs the frames; each set sent shows as "f<frame> set <set> from <sender>".
    static Strings Run(int first, int last) {
        Strings sent;
        for (int frame = first; frame <= last; ++frame) {
            Script(frame);
            Take();
            Frame(kStep);
            for (const std::string& line : Take()) {
                sent.push_back("f" + std::to_string(frame) + " " + line);
            }
        }
        return sent;
    }

private:
    int32_t m_iSavedCameraCount = 0;
    Tavik_CameraData m_xSavedCamera;
    Tavik_CameraData* m_pxSavedCurrentCamera = nullptr;
    uint32_t m_uSavedCameraIndex = 0;
    uint8_t m_ucSavedCameraBit = 0;
};

// Up to the save: the camera's first visit restarts the timeline, the second tick runs the counter,
// the gate and the splitter (whose generators start from their fixed state and pick output 1 after four
// frames), the video relays a key to the template, the clock's next poll sees the quarter hour.
const Strings kBeforeSave = {
    "f5 set 11 from 6011",  "f8 set 0 from 6001",   "f10 set 9 from 6008",  "f12 set 12 from 6011",
    "f16 set 0 from 6001",  "f16 set 1 from 6003",  "f16 set 2 from 6004",  "f16 set 3 from 6004",
    "f16 set 10 from 6010", "f19 set 5 from 6005",  "f19 set 8 from 6007",  "f19 set 7 from 6006",
    "f24 set 0 from 6001",  "f30 set 11 from 6011", "f32 set 0 from 6001",  "f32 set 1 from 6003",
    "f32 set 2 from 6004",  "f32 set 3 from 6004",  "f32 set 12 from 6011",
};

// After it: the splitter output and the timeline entry that were pending at the save, two more rounds
// (the fourth picking output 0, through the template to a timeline restart) and the camera's last visit.
// A timeline restarted by a server entity's update joins the update walk from the next frame, one
// frame later than when the camera's client half restarts it after the server walk.
const Strings kAfterSave = {
    "f35 set 5 from 6005",  "f35 set 8 from 6007",  "f35 set 7 from 6006",  "f35 set 9 from 6008",
    "f40 set 0 from 6001",  "f48 set 0 from 6001",  "f48 set 1 from 6003",  "f48 set 2 from 6004",
    "f48 set 3 from 6004",  "f50 set 11 from 6011", "f51 set 5 from 6005",  "f51 set 8 from 6007",
    "f51 set 7 from 6006",  "f55 set 9 from 6008",  "f56 set 0 from 6001",  "f58 set 12 from 6011",
    "f64 set 0 from 6001",  "f64 set 1 from 6003",  "f64 set 2 from 6004",  "f64 set 3 from 6004",
    "f67 set 4 from 6005",  "f67 set 6 from 6006",  "f72 set 0 from 6001",  "f72 set 9 from 6008",
};

TEST_F(LevelLogic, AScriptedRunSendsTheExpectedSetsFromTheExpectedEntitiesOnTheExpectedFrames) {
    LoadLevel();
    EXPECT_EQ(Run(1, kSaveAfterFrame), kBeforeSave);
    EXPECT_EQ(Run(kSaveAfterFrame + 1, kLastFrame), kAfterSave);
    auto* const texture = Server<Tavik_ServerEntity_EnvTextureAnimControl>(kTexture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetSequence(), 2u);
    EXPECT_EQ(texture->GetSpeed(), 1.5f);
}

TEST_F(LevelLogic, ASaveRestoredMidRunSendsTheSameLaterSets) {
    LoadLevel();
    ASSERT_EQ(Run(1, kSaveAfterFrame), kBeforeSave);
    // Something of nearly every kind is under way at the save: a splitter output waits in its timer,
    // the timeline runs, the ticker is part-way through a period.
    auto* const splitter = Server<Tavik_ServerEntity_SplitterBlock>(kSplitter);
    ASSERT_NE(splitter, nullptr);
    ASSERT_GT(splitter->GetPendingTimer(1), 0.0f);

    Tavik_StaticSaveBlock block(16384);
    ASSERT_TRUE(Tavik_LoadAndSave::SaveToBuffer(block));
    const Tavik_RandomGenerator shared = Tavik_Random::s_xSharedGenerator;
    const Tavik_RandomGenerator seeded = Tavik_Random::s_xSeededGenerator;
    const Strings wentOn = Run(kSaveAfterFrame + 1, kLastFrame);
    EXPECT_EQ(wentOn, kAfterSave);

    // Back to the save: the level from the block, the world outside it as it was then.
    ASSERT_TRUE(Tavik_LoadAndSave::LoadFromBuffer(block, true));
    new Probe();
    Tavik_Random::s_xSharedGenerator = shared;
    Tavik_Random::s_xSeededGenerator = seeded;
    Tavik_Camera::s_axCameraStorage[0].m_xPosition = kOutside;
    SetClock(15, 0);
    for (uint32_t guid = kTicker; guid <= kVolume; ++guid) {
        EXPECT_NE(Tavik_Entity_Server::s_xList.FindObject(guid), nullptr) << guid << " was not restored";
    }
    auto* const timeline = Server<Tavik_ServerEntity_TimelineTrigger>(kTimeline);
    ASSERT_NE(timeline, nullptr);
    EXPECT_TRUE(timeline->IsActive());
    EXPECT_EQ(timeline->GetCurrentTime(), 3 * kStep);
    EXPECT_EQ(Run(kSaveAfterFrame + 1, kLastFrame), wentOn);
}

}  // namespace
}  // namespace Tavik_LevelLogic_test_scope
}  // namespace level_logic_test

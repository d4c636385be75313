// The look-at trigger: the viewer test on its own, then both halves together through the message router
// with a local player's camera as the viewer, and living actors tested by the server half.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_Random.h"
#include "engine/entities/Tavik_ClientEntity_LookAtTrigger.h"
#include "engine/entities/Tavik_Msg_LookAtTrigger.h"
#include "engine/entities/Tavik_ServerEntity_LookAtTrigger.h"
#include "engine/render/Tavik_Camera.h"
#include "tests/engine/entities/Tavik_DoorTestSupport.h"
#include "tools/lib/MediaEntityWriter.h"

namespace {
namespace Tavik_LookAtTrigger_test_scope {

using trigger_test::SetsFired;
using door_test::BodyWorld;
using door_test::TestActor;
using entity_test::Events;
using Strings = std::vector<std::string>;

constexpr uint32_t kLookAtGuid = 5600;
constexpr uint16_t kLookAtType = 35;
constexpr uint16_t kTriggerSet = 1;
// Ten units straight ahead of a viewer at kOrigin that faces kToward, so distance limits of 9 and
// 11 fall just on either side of it.
const Tavik_Vector_3 kPoint{0.0f, 0.0f, 10.0f};
// Facing +z (the orientation's third column), and the half turn facing away.
const Tavik_Matrix_3x3 kToward = Tavik_Matrix_3x3();
const Tavik_Matrix_3x3 kAway{-1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f};

// The base case that the rows alter. The bounds are cosines of the angle between the view and the
// direction to the point: 0.9 lets in about 26 degrees to each side. The normal points along -z,
// back towards a viewer at the origin.
Tavik_LookAtSettings Cone() {
    Tavik_LookAtSettings settings;
    settings.m_fMaxDistance = 100.0f;
    settings.m_fMinDistance = 0.0f;
    settings.m_fLowerBound = 0.9f;
    settings.m_fUpperBound = 1.0f;
    settings.m_fFacingLimit = 1.0f;
    settings.m_xPoint = kPoint;
    settings.m_xNormal = {0.0f, 0.0f, -1.0f};
    return settings;
}

struct ViewerRow {
    const char* label;
    Tavik_LookAtSettings settings;
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    bool counted;
};

// GoogleTest finds this by name when it prints a parameter, so a failure shows the label and not
// the bytes of the struct.
void PrintTo(const ViewerRow& row, std::ostream* out) { *out << row.label; }

// Starts from a fresh Cone() and lets change alter that copy, so a row spells out just what
// differs. The lambdas in the table must capture nothing, or they would not convert to this
// function pointer.
ViewerRow Row(const char* label, bool counted, Tavik_Vector_3 position, Tavik_Matrix_3x3 orientation,
              void (*change)(Tavik_LookAtSettings&) = nullptr) {
    ViewerRow row{label, Cone(), position, orientation, counted};
    if (change != nullptr) {
        change(row.settings);
    }
    return row;
}

const Tavik_Vector_3 kOrigin{0.0f, 0.0f, 0.0f};
// Behind the point, looking back at it along -z: on the side its normal turns away from.
const Tavik_Vector_3 kBehind{0.0f, 0.0f, 20.0f};

class ViewerTest : public testing::TestWithParam<ViewerRow> {};

TEST_P(ViewerTest, CountsTheViewersThatLook) {
    const ViewerRow& row = GetParam();
    // The last argument is false for the actor rows; the ScreenBand test passes true for a camera.
    EXPECT_EQ(Tavik_LookAt_IsViewerCounted(row.settings, row.position, row.orientation, false), row.counted);
}

// From the origin the point is 10 away with a cosine of 1. A largest distance of 9 or a smallest
// of 11 refuses it, and turning to kAway makes the cosine -1, below 0.9. From kBehind the cosine
// is 1 again, so the facing limit alone decides. The labels become test names and so must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Actors, ViewerTest,
    testing::Values(
        Row("LooksAtIt", true, kOrigin, kToward), Row("LooksAway", false, kOrigin, kAway),
        Row("TooFar", false, kOrigin, kToward, [](Tavik_LookAtSettings& s) { s.m_fMaxDistance = 9.0f; }),
        Row("TooNear", false, kOrigin, kToward, [](Tavik_LookAtSettings& s) { s.m_fMinDistance = 11.0f; }),
        Row("InvertCountsTheOneLookingAway", true, kOrigin, kAway, [](Tavik_LookAtSettings& s) { s.m_bInvert = true; }),
        Row("InvertSkipsTheOneLooking", false, kOrigin, kToward, [](Tavik_LookAtSettings& s) { s.m_bInvert = true; }),
        // A limit of 1.0 switches the facing test off: both sides of the point see it.
        Row("FacingOffFromBehind", true, kBehind, kAway),
        Row("FacingOnFromBehind", false, kBehind, kAway, [](Tavik_LookAtSettings& s) { s.m_fFacingLimit = 0.5f; }),
        Row("FacingOnFromTheFront", true, kOrigin, kToward, [](Tavik_LookAtSettings& s) { s.m_fFacingLimit = 0.5f; }),
        // At the point the direction is the zero vector: only a cone that admits a cosine of 0 passes.
        Row("AtThePointNarrowCone", false, kPoint, kToward),
        Row("AtThePointWideCone", true, kPoint, kToward, [](Tavik_LookAtSettings& s) { s.m_fLowerBound = -1.0f; })),
    [](const testing::TestParamInfo<ViewerRow>& info) { return std::string(info.param.label); });

// ---- Both halves --------------------------------------------------------------------------------------

class LookAtTriggers : public BodyWorld {
protected:
    // Camera 0 is static storage shared with other tests, so it is copied before it is changed.
    // With the count at 1 there is a single view, which stands at the origin and looks at the
    // point until a test turns it.
    void SetUp() override {
        BodyWorld::SetUp();
        Tavik_Random::Initialise();
        m_xSavedCamera = Camera();
        m_iSavedCameraCount = Tavik_Camera::s_iNumberOfCameras;
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::SetCurrentCamera(0);
        Camera().m_xPosition = kOrigin;
        Camera().m_xOrientation = kToward;
        Camera().m_fHalfHorizontalFOV = 0.7853982f;
    }
    void TearDown() override {
        Camera() = m_xSavedCamera;
        Tavik_Camera::s_iNumberOfCameras = m_iSavedCameraCount;
        BodyWorld::TearDown();
    }
    static Tavik_CameraData& Camera() { return Tavik_Camera::s_axCameraStorage[0]; }

    // Mode 1 makes the client half watch all cameras; the living actors test uses mode 2, where it
    // watches none. One viewer is enough, and duration is the hold in seconds.
    static tools::LookAtTriggerPart Part(float duration, uint32_t flags = 0) {
        return {.duration = duration, .mode = 1, .requiredCount = 1, .point = {0.0f, 0.0f, 10.0f}, .flags = flags};
    }
    static Tavik_ServerEntity_LookAtTrigger* LoadTrigger(const tools::LookAtTriggerPart& part, bool active = true) {
        return Load<Tavik_ServerEntity_LookAtTrigger>(
            kLookAtGuid, kLookAtType, tools::MediaEntityWriter::LookAtTrigger({.active = active}, {.triggerSet = kTriggerSet}, part));
    }
    static Tavik_ClientEntity_LookAtTrigger* Client() {
        return dynamic_cast<Tavik_ClientEntity_LookAtTrigger*>(Tavik_Entity_Client::s_xList.FindObject(kLookAtGuid));
    }
    // Frames of 0.05 s; the seconds (from the first) at which the trigger set went.
    static std::vector<float> Run(float seconds, float start = 0.0f) {
        std::vector<float> fired;
        // Adding 0.5 rounds to the nearest frame: 0.95 / 0.05 may come out just under 19 in
        // floats, and plain truncation would then lose a frame.
        const int frames = static_cast<int>(seconds / kStep + 0.5f);
        for (int frame = 1; frame <= frames; ++frame) {
            // The list is compared by length around each update, so several sets in one frame
            // would still give one time.
            const size_t before = SetsFired().size();
            Tavik_Timers::s_fGameTime = kStep;
            Tavik_Entity_System::Update();
            if (SetsFired().size() > before) {
                // Frames count from 1, so the time is that at the end of the frame; start shifts
                // it when a test calls Run in stages.
                fired.push_back(start + static_cast<float>(frame) * kStep);
            }
        }
        return fired;
    }
    static constexpr float kStep = 0.05f;

    // Looks for 1.5 s, away for a second, then looks for 3 s; the times the set went.
    std::vector<float> LookTwice(uint32_t flags) {
        // Without a player no camera is counted, as NoPlayerMeansNoCamera shows.
        new entity_test::TestPlayer();
        // The hold of 2.0 s is longer than the first look of 1.5 s, so the first look cannot fire
        // the set by itself. What the second look still has to add is then the difference the
        // reset flag makes.
        EXPECT_NE(LoadTrigger(Part(2.0f, flags)), nullptr);
        std::vector<float> fired = Run(1.5f);
        Camera().m_xOrientation = kAway;
        for (float time : Run(1.0f, 1.5f)) {
            fired.push_back(time);
        }
        Camera().m_xOrientation = kToward;
        for (float time : Run(3.0f, 2.5f)) {
            fired.push_back(time);
        }
        return fired;
    }

private:
    Tavik_CameraData m_xSavedCamera;
    int32_t m_iSavedCameraCount = 0;
};

// No frame is run here, so the settings have already reached the client half when LoadTrigger
// returns. The poll timer has an upper limit and not an exact value, while the server's hold timer
// starts at the full duration.
TEST_F(LookAtTriggers, TheClientHalfTakesTheSettingsFromTheServerHalf) {
    auto* const server = LoadTrigger(Part(2.0f, tools::MediaEntityWriter::kLookAtLineOfSight));
    ASSERT_NE(server, nullptr);
    ASSERT_NE(Client(), nullptr);
    EXPECT_TRUE(Client()->IsReady());
    EXPECT_TRUE(Client()->IsActive());
    EXPECT_EQ(Client()->GetCameraSelector(), Tavik_ClientEntity_LookAtTrigger::kAllCameras);
    EXPECT_TRUE(Client()->GetSettings().m_bLineOfSight);
    EXPECT_EQ(Client()->GetSettings().m_xPoint.z, 10.0f);
    EXPECT_LE(Client()->GetPollTimer(), 0.2f);
    EXPECT_EQ(server->GetHoldTimer(), 2.0f);
}

// The second look starts at 2.5 s. If the first 1.5 s still counted, the set would go near 3.0 s;
// with the reset it goes at 4.5 s or later.
TEST_F(LookAtTriggers, WithTheResetFlagTheSecondLookMustHoldTheWholeDuration) {
    const std::vector<float> fired = LookTwice(tools::MediaEntityWriter::kLookAtReset);
    ASSERT_EQ(fired.size(), 1u);
    // The counts travel by two polls of 0.2 s: the hold ends up to 0.4 s after the look's own 2.0 s.
    EXPECT_GE(fired[0], 2.5f + 2.0f);
    // The 0.45 is the two polls of 0.2 s and one frame of 0.05 s.
    EXPECT_LE(fired[0], 2.5f + 2.0f + 0.45f);
}

TEST_F(LookAtTriggers, WithoutTheResetFlagTheFirstLookCountsToo) {
    const std::vector<float> fired = LookTwice(0);
    ASSERT_EQ(fired.size(), 1u);
    // The first look leaves 0.5 s of the 2.0 s hold, so the set is due near 2.5 + 0.5 = 3.0 s. The
    // slack goes both ways, because the count is late in rising when the camera looks and late in
    // falling when it turns away.
    EXPECT_GE(fired[0], 2.5f + 0.5f - 0.45f);
    EXPECT_LE(fired[0], 2.5f + 0.5f + 0.45f);
}

// There is no player and the camera looks away, so nothing is counted. The hold does not wait for
// a client's count, and so the time is checked to about one frame, without the slack for polls.
TEST_F(LookAtTriggers, ARequiredCountOfZeroFiresWhenTheHoldRunsOutWhateverAnybodyDoes) {
    Camera().m_xOrientation = kAway;
    tools::LookAtTriggerPart part = Part(1.0f);
    part.requiredCount = 0;
    ASSERT_NE(LoadTrigger(part), nullptr);
    const std::vector<float> fired = Run(2.0f);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0], 1.0f, 0.06f);
}

TEST_F(LookAtTriggers, InvertCountsTheCameraThatLooksAway) {
    new entity_test::TestPlayer();
    Camera().m_xOrientation = kAway;
    ASSERT_NE(LoadTrigger(Part(0.5f, tools::MediaEntityWriter::kLookAtInvert)), nullptr);
    EXPECT_EQ(Run(1.5f).size(), 1u);
}

// SetUp has the camera look straight at the point, so the missing player is the one thing that
// keeps the count at zero.
TEST_F(LookAtTriggers, NoPlayerMeansNoCamera) {
    ASSERT_NE(LoadTrigger(Part(0.5f)), nullptr);
    EXPECT_EQ(Run(2.0f), std::vector<float>{});
    EXPECT_EQ(Client()->GetCount(), 0);
}

TEST_F(LookAtTriggers, ALostSettingsMessageIsAskedForAgainEverySecond) {
    // Made by itself, the client half asks for its settings; with no server half nothing answers.
    auto* const client = Tavik_ClientEntity_LookAtTrigger::Create(kLookAtGuid + 1);
    ASSERT_NE(client, nullptr);
    Events().clear();
    EXPECT_FALSE(client->IsReady());
    EXPECT_EQ(client->GetPollTimer(), 1.0f);
    // 19 frames take the timer from 1.0 to about 0.05. The two frames of the next Run carry it
    // past zero, where the client asks again and the timer goes back to nearly 1.0.
    Run(0.95f);
    EXPECT_GT(client->GetPollTimer(), 0.0f);
    EXPECT_LT(client->GetPollTimer(), 0.1f);
    Run(0.1f);
    EXPECT_GT(client->GetPollTimer(), 0.9f) << "asked again and waits another second";
    // The answer arrives: the settings are taken and polling starts.
    auto* const server = LoadTrigger(Part(1.0f));
    ASSERT_NE(server, nullptr);
    Tavik_Msg_LookAtSettings settings = server->MakeSettingsMessage();
    // The server half has another GUID than this client, so its settings are written out and
    // handed over directly. Message and bytes are locals, which works because HandleMessage is
    // called while they still live.
    Tavik_Message message;
    uint8_t bytes[Tavik_Msg_LookAtSettings::kDataSize] = {};
    Tavik_DataWriter writer(bytes, sizeof(bytes));
    ASSERT_TRUE(settings.Write(writer));
    message.m_usID = Tavik_Msg_LookAtSettings::kMessageID;
    message.m_pData = bytes;
    // One byte short of the full payload: the message is still taken as handled, but none of it
    // may make the client ready.
    message.m_uSize = Tavik_Msg_LookAtSettings::kDataSize - 1;
    EXPECT_TRUE(client->HandleMessage(&message));
    EXPECT_FALSE(client->IsReady()) << "a short settings message is no answer";
    message.m_uSize = Tavik_Msg_LookAtSettings::kDataSize;
    EXPECT_TRUE(client->HandleMessage(&message));
    EXPECT_TRUE(client->IsReady());
}

TEST_F(LookAtTriggers, ClientCountsAreAddedOnlyWhenWholeAndPossible) {
    auto* const server = LoadTrigger(Part(1.0f), false);
    ASSERT_NE(server, nullptr);
    // The full 8 bytes are written each time and just the stated size varies, so a short report
    // differs from a whole one by its size alone. A refused report still returns true.
    const auto report = [&](int32_t previous, int32_t count, uint32_t size) {
        uint8_t bytes[8] = {};
        Tavik_DataWriter writer(bytes, sizeof(bytes));
        Tavik_Msg_LookAtCount payload;
        payload.m_iPrevious = previous;
        payload.m_iCount = count;
        EXPECT_TRUE(payload.Write(writer));
        Tavik_Message message;
        message.m_usID = 127;
        message.m_pData = bytes;
        message.m_uSize = size;
        EXPECT_TRUE(server->HandleMessage(&message));
    };
    // A report carries the count this client sent before and the new one, and the total moves by
    // the difference: 0 + (2 - 0) = 2, and the last report below gives 2 + (1 - 2) = 1.
    report(0, 2, 8);
    EXPECT_EQ(server->GetClientCount(), 2);
    report(2, 1, 7);
    EXPECT_EQ(server->GetClientCount(), 2) << "short";
    // Taken as they stand, these two would move the total to 5 and then to 6.
    report(2, 5, 8);
    report(-1, 0, 8);
    EXPECT_EQ(server->GetClientCount(), 2) << "no machine has five cameras";
    report(2, 1, 8);
    EXPECT_EQ(server->GetClientCount(), 1);
}

TEST_F(LookAtTriggers, LivingActorsAreViewersUnlessTheScreenTestIsAsked) {
    for (const bool screenTest : {false, true}) {
        SCOPED_TRACE(screenTest ? "screen test" : "cone");
        // The three actors share a place and the default orientation. One has health and a
        // run-time GUID, one has no health, and one has health but a level GUID, so a count of 1
        // singles out the first.
        auto* const looking = new TestActor(200100, kOrigin, 10.0f);
        auto* const dead = new TestActor(200101, kOrigin, 0.0f);
        auto* const levelActor = new TestActor(5000, kOrigin, 10.0f);
        tools::LookAtTriggerPart part = Part(0.0f, screenTest ? tools::MediaEntityWriter::kLookAtScreenTest : 0);
        part.mode = 2;
        auto* const server = LoadTrigger(part);
        ASSERT_NE(server, nullptr);
        Run(0.3f);
        EXPECT_EQ(server->GetCount(), screenTest ? 0 : 1) << "only the living actor of a run-time GUID";
        EXPECT_EQ(Client()->GetCameraSelector(), Tavik_ClientEntity_LookAtTrigger::kNoCameras);
        // Clears this pass so that the same GUIDs can be used again in the next. A new recorder is
        // made afterwards, as the next pass starts from an empty entity system.
        Tavik_Entity_System::DestroyAllEntities();
        (void)looking;
        (void)dead;
        (void)levelActor;
        new trigger_test::SetRecorder();
    }
}

// ---- The screen band ------------------------------------------------------------------------------------

struct ScreenRow {
    const char* label;
    float margin;
    float innerSize;
    Tavik_Vector_3 point;
    bool counted;
};

void PrintTo(const ScreenRow& row, std::ostream* out) { *out << row.label; }

class ScreenBand : public testing::TestWithParam<ScreenRow> {
protected:
    void SetUp() override {
        m_xSaved = Tavik_Camera::s_axCameraStorage[0];
        Tavik_Camera::SetCurrentCamera(0);
        Tavik_CameraData& camera = Tavik_Camera::s_axCameraStorage[0];
        camera.m_xPosition = kOrigin;
        camera.m_xOrientation = kToward;
        // A 90-degree view, square: a point at depth 10 and 10 across lies on the picture's edge.
        camera.m_fHalfHorizontalFOV = 0.7853982f;
        // Must agree with the half angle above: the tangent of 45 degrees is 1, and so is one over
        // it.
        camera.m_fOneOverTanHalfHorizontalFOV = 1.0f;
        camera.m_fAspectRatio = 1.0f;
    }
    void TearDown() override { Tavik_Camera::s_axCameraStorage[0] = m_xSaved; }
    Tavik_CameraData m_xSaved;
};

// At depth 10, x = 6 lands at 0.8 and x = 4 at 0.7. A margin of 0.5 shuts out 0.8 and keeps 0.7;
// an inner square of 0.5 shuts out the centre and keeps 0.8. The point behind the camera would
// also project to the centre, so its depth has to be what refuses it.
TEST_P(ScreenBand, PointsInTheBandBetweenTheMarginAndTheInnerSquareCount) {
    const ScreenRow& row = GetParam();
    Tavik_LookAtSettings settings = Cone();
    settings.m_bScreenTest = true;
    // With the screen test on, the two bounds are no longer cosines: the lower one is the margin
    // and the upper one the size of the inner square.
    settings.m_fLowerBound = row.margin;
    settings.m_fUpperBound = row.innerSize;
    settings.m_xPoint = row.point;
    EXPECT_EQ(Tavik_LookAt_IsViewerCounted(settings, kOrigin, kToward, true), row.counted);
}

// Screen x of a point (x, 0, 10) is 0.5 + x / 20.
INSTANTIATE_TEST_SUITE_P(
    Cameras, ScreenBand,
    testing::Values(ScreenRow{"CentreWithoutInnerSquare", 0.0f, 0.0f, {0.0f, 0.0f, 10.0f}, true},
                    ScreenRow{"CentreInsideTheInnerSquare", 0.0f, 0.5f, {0.0f, 0.0f, 10.0f}, false},
                    ScreenRow{"OutsideTheInnerSquare", 0.0f, 0.5f, {6.0f, 0.0f, 10.0f}, true},
                    ScreenRow{"InTheMargin", 0.5f, 0.0f, {6.0f, 0.0f, 10.0f}, false},
                    ScreenRow{"InsideTheMargin", 0.5f, 0.0f, {4.0f, 0.0f, 10.0f}, true},
                    ScreenRow{"BehindTheCamera", 0.0f, 0.0f, {0.0f, 0.0f, -10.0f}, false}),
    [](const testing::TestParamInfo<ScreenRow>& info) { return std::string(info.param.label); });

}  // namespace Tavik_LookAtTrigger_test_scope
}  // namespace

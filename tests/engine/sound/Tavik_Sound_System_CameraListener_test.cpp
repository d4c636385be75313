// The listener follows a cutscene's camera: a scene read from its file by the chunk readers, played by the
// cutscene system's frames, moves the camera that the sound system's update hears from. A camera track or
// a sound that reaches a place (or a turn) that is not a number gives no direction, and the voice then
// plays where a flat sound plays: in the centre and in front.
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"
#include "tests/engine/resource/ChunkReadingSupport.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tools/lib/CutsceneWriter.h"

namespace sound_test {
namespace Tavik_Sound_System_CameraListener_test_scope {
namespace {

using tools::CutsceneWriter;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct ListenerCase {
    const char* name;
    CutsceneWriter::Track cameraTrack;
    bool looping;                    // else a one-shot its owner holds, still playing
    Tavik_Vector_3 soundPosition;
    Tavik_Vector_3 soundMovedTo;     // where the sound is moved before the frame
};

// A camera track along +z from the origin, a point each second; the camera looks along it.
CutsceneWriter::Track Straight() {
    return CutsceneWriter::PathTrack("camera", {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 2.0f}},
                                     {0.0f, 1.0f, 2.0f});
}

// The same track whose last point is not a number: every curve section reaches it, so the camera stands
// nowhere from the first frame.
CutsceneWriter::Track ThroughAPointThatIsNotANumber() {
    CutsceneWriter::Track track = Straight();
    track.points[2] = {kNaN, 0.0f, 2.0f};
    return track;
}

// The straight track turned by its points' own orientations, the first of which is not a number: the
// camera stands where it should, facing no direction.
CutsceneWriter::Track TurnedByAnOrientationThatIsNotANumber() {
    CutsceneWriter::Track track = Straight();
    track.flags = Tavik_Cutscene_Track::kFlagPointOrientation;
    track.orientations = {{kNaN, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    return track;
}

class CameraListener : public SoundSystemTest, public testing::WithParamInterface<ListenerCase> {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        Tavik_Cutscene_System::Reset();
        Tavik_Chunk_Cutscene::RegisterReaders();
        m_fSavedGameTime = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 1.0f / 30.0f;
    }
    void TearDown() override {
        Tavik_Cutscene_System::Reset();
        Tavik_Timers::s_fGameTime = m_fSavedGameTime;
        SoundSystemTest::TearDown();
    }

    // Reads a scene of one camera on the track; the scene, or null when a chunk was refused.
    static Tavik_Cutscene* LoadCameraScene(const CutsceneWriter::Track& track) {
        tools::ChunkWriter writer;
        CutsceneWriter::WriteCutscene(writer, {.name = "listening", .duration = 10.0f, .actorCount = 1});
        CutsceneWriter::WriteActorChunk(writer, {.kind = CutsceneWriter::kCameraActor, .trackCount = 1, .name = "eye"});
        CutsceneWriter::WriteTrack(writer, track);
        if (chunk_test::ReadChunks(writer) != std::vector<bool>(3, true)) {
            return nullptr;
        }
        return Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID("listening"));
    }

    float m_fSavedGameTime = 0.0f;
};

TEST_P(CameraListener, ASoundWithNoDirectionPlaysInTheCentreAndInFront) {
    const ListenerCase& c = GetParam();
    PlaceCameras({{{0.0f, 0.0f, 0.0f}, FacingZ()}});
    SS::Update();
    Tavik_Cutscene* const scene = LoadCameraScene(c.cameraTrack);
    ASSERT_NE(scene, nullptr);

    int32_t handle = SS::Create3dSound(kSound, &c.soundPosition, 21.0f, 1.0f);
    ASSERT_GE(handle, 0);
    ASSERT_TRUE(SS::PlaySound(handle, c.looping));
    const int32_t voice = Record(handle).m_iVoice;
    ASSERT_GE(voice, 0) << "audible where it starts";
    SS::SetSoundPosition(handle, c.soundMovedTo, SS::s_b3dSoundEQDefault);

    // One frame: the scene, played as its controller's client twin plays it, moves the camera; then the
    // sound system hears from it.
    scene->Initialise();
    Tavik_Cutscene_System::Update();
    scene->Update(-1.0f);
    Recorder::Clear();
    SS::Update();

    const VoiceView view = ViewVoice(voice);
    ASSERT_NE(Recorder::FindLast(Call::SET_VOLUME_PAN_AND_FADE, voice), nullptr) << "the frame set the voice's mix";
    EXPECT_FLOAT_EQ(view.m_fPan, 0.5f);
    EXPECT_FLOAT_EQ(view.m_fFade, 1.0f);
    console::audio::MixUpdateSettings();
    const console::audio::ChannelSettings settings = console::audio::GetChannelSettings(Tavik_AX::GetVoice(voice));
    EXPECT_EQ(settings.pan, 63);
    EXPECT_EQ(settings.surroundPan, 127);
    SS::DestroySound(handle);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CameraListener,
    testing::Values(
        ListenerCase{"CameraThroughAPointThatIsNotANumber", ThroughAPointThatIsNotANumber(), false, {0.0f, 0.0f, 5.0f},
                     {0.0f, 0.0f, 5.0f}},
        ListenerCase{"CameraTurnedByAnOrientationThatIsNotANumber", TurnedByAnOrientationThatIsNotANumber(), true,
                     {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 5.0f}},
        ListenerCase{"SoundMovedToAPointThatIsNotANumber", Straight(), false, {0.0f, 0.0f, 5.0f}, {kNaN, 0.0f, 5.0f}}),
    [](const testing::TestParamInfo<ListenerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Tavik_Sound_System_CameraListener_test_scope
}  // namespace sound_test

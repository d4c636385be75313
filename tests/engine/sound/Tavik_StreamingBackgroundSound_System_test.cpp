// The streamed ambience over a generated background-sound chunk and the real streaming channels: the
// weighting between the boxes, which two files play, hand-overs, silent volumes, and giving way to music.
#include "engine/sound/Tavik_StreamingBackgroundSound_System.h"

#include <algorithm>
#include <bit>

#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/platform/Tavik_Wii_Bink.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/sound/Tavik_Music_System.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tools/lib/AtmosphereWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/VideoFileWriter.h"

namespace sound_test {
namespace Tavik_StreamingBackgroundSound_System_test_scope {
namespace {

using SBS = Tavik_StreamingBackgroundSound_System;
using Music = Tavik_Music_System;

// A volume about (x, 0, z): inner half-size 2, outer half-size 4.
tools::BackgroundSoundRecord Volume(float x, float z, const std::string& file, float volume = 1.0f) {
    tools::BackgroundSoundRecord record;
    // The chunk's field is an integer that carries the float's bit pattern; a plain conversion
    // would turn 0.5 into 0.
    record.value = std::bit_cast<uint32_t>(volume);
    record.first = {x - 2, x + 2, -2, 2, z - 2, z + 2};
    record.second = {x - 4, x + 4, -4, 4, z - 4, z + 4};
    // An empty name is kept empty, which makes a silent volume: it has a weight but opens no
    // stream.
    record.fileName = file.empty() ? "" : "amb\\" + file + ".wav";
    // Despite its name this is a box, the same as the outer one; the loudness is in value.
    record.volume = Tavik_Bounding_Box(x - 4, x + 4, -4, 4, z - 4, z + 4);
    return record;
}

// Runs only the ambience's own Update at a fixed frame time, with listener and chunk set by each
// test, and reads the result from the slots of active sounds.
class Ambience : public SoundSystemTest {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        static const bool written = []() {
            for (const char* name : {"wind", "a", "b", "c"}) {
                SampleDisc().WriteFile(std::string("amb/") + name + ".bik", tools::WriteToneStreamFile(300.0f, 4.0f));
            }
            SampleDisc().WriteFile("score.bik", tools::WriteToneStreamFile(440.0f, 4.0f));
            return true;
        }();
        (void)written;
        console::disc::SetFolder(SampleDisc().Path());
        m_fSavedFrameTime = Tavik_Timers::s_fFrameTime;
        // Fades advance by the frame time, so it is fixed at 0.1 seconds to make the levels after
        // a given number of frames exact. The value is shared by the whole program and is put back
        // in TearDown.
        Tavik_Timers::s_fFrameTime = 0.1f;
    }
    void TearDown() override {
        Tavik_Cutscene_System::Reset();
        Tavik_Timers::s_fFrameTime = m_fSavedFrameTime;
        Tavik_Wii_Bink::WaitUntilOpensDone();
        SoundSystemTest::TearDown();
    }
    static void Load(std::vector<tools::BackgroundSoundRecord> volumes, const std::string& defaultFile = "",
                     uint32_t flags = 0) {
        // Clears the earlier volumes, so that the indices the tests compare follow the order of
        // the list, from 0.
        SBS::Reset();
        tools::BackgroundSoundsRecord record;
        record.flags = flags;
        record.defaultVolume = 0.5f;
        record.defaultFileName = defaultFile.empty() ? "" : "amb\\" + defaultFile + ".wav";
        record.sounds = std::move(volumes);
        tools::ChunkWriter chunks;
        tools::AtmosphereWriter::BackgroundSounds(chunks, record, 4);
        chunks.Terminator();
        SampleDisc().WriteFile("ambience.tvkBE",
                               tools::ResourceFileWriter::Store(chunks.Data(), tools::ResourceFileWriter::Storage::Plain));
        // A failed ASSERT leaves only this helper; the test itself runs on with nothing loaded.
        ASSERT_TRUE(Tavik_ChunkLoading_System::LoadTavikFile("ambience.tvkBE", nullptr));
    }
    // Frames with the listener at a point, long enough for fades in to end.
    static void StandAt(const Tavik_Vector_3& position, int frames = 8) {
        // Eight frames of 0.1 are 0.8 seconds. Tests that look at a fade halfway pass a smaller
        // count.
        PlaceCameras({{position, FacingZ()}});
        for (int i = 0; i < frames; ++i) {
            SBS::Update();
        }
    }
    static std::vector<int32_t> PlayingIndices() {
        std::vector<int32_t> indices;
        for (const SBS::ActiveSound& slot : SBS::s_axActiveSound) {
            // -1 marks a free slot. Which slot a sound lands in is not fixed by the tests, so the
            // indices are sorted; DEFAULT_INDEX is below 0 and comes first.
            if (slot.m_iVolumeIndex != -1) indices.push_back(slot.m_iVolumeIndex);
        }
        std::sort(indices.begin(), indices.end());
        return indices;
    }
    // Points into the live slots, and a later Update may give the slot to another volume; copy
    // what is needed before moving the listener.
    static const SBS::ActiveSound* SlotOf(int32_t index) {
        for (const SBS::ActiveSound& slot : SBS::s_axActiveSound) {
            if (slot.m_iVolumeIndex == index) return &slot;
        }
        return nullptr;
    }
    float m_fSavedFrameTime = 0.0f;
};

TEST_F(Ambience, WeightsFallOffLinearlyBetweenTheBoxes) {
    Tavik_StreamingBackgroundSound volume;
    volume.m_xInnerBox = Tavik_Bounding_Box(-4, 4, -2, 2, -1, 1);
    volume.m_xOuterBox = Tavik_Bounding_Box(-6, 6, -4, 4, -2, 2);
    Tavik_StreamingBackgroundSound turned = volume;
    turned.m_xOrientation = Tavik_Quat(0.0f, 0.70710678f, 0.0f, 0.70710678f);  // 90 degrees about y
    struct Case {
        const char* name;
        const Tavik_StreamingBackgroundSound* sound;
        Tavik_Vector_3 point;
        float weight;
    };
    // Each axis falls from 1 at the inner box to 0 at the outer one, and the axes are multiplied:
    // x = 5 gives (6 - 5) / (6 - 4) = 0.5, y = 3 gives (4 - 3) / (4 - 2) = 0.5, together 0.25. For
    // the turned box the point is judged in the box's own axes, so z = 5 counts as 5 along x.
    const Case cases[] = {
        {"inside the inner box", &volume, {3, 1, 0}, 1.0f},
        {"halfway along one axis", &volume, {5, 0, 0}, 0.5f},
        {"halfway along two axes", &volume, {5, 3, 0}, 0.25f},
        {"outside the outer box", &volume, {7, 0, 0}, 0.0f},
        {"turned: halfway along its long axis, now z", &turned, {0, 0, 5}, 0.5f},
        {"turned: the unturned long axis is outside", &turned, {5, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.sound->GetVolumeWeighting(c.point), c.weight, 1e-5f);
    }
}

TEST_F(Ambience, OfThreeOverlappingVolumesTheTwoHeaviestPlay) {
    // At x = 0.5 the listener is inside the inner boxes of a and b. The inner box of c starts at 1
    // and its outer one at -1, so c weighs (0.5 + 1) / 2 = 0.75 and gets no channel.
    Load({Volume(0, 0, "a"), Volume(1, 0, "b"), Volume(3, 0, "c")});
    StandAt({0.5f, 0, 0});
    EXPECT_EQ(PlayingIndices(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(SS::GetNumStreamingSoundsInUse(), 2);
    const SBS::ActiveSound* a = SlotOf(0);
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->m_fLastVolume, 1.0f) << "inside its inner box at full volume";
}

TEST_F(Ambience, AVolumeWithTheSameFileTakesOverWithoutABreak) {
    Load({Volume(0, 0, "a"), Volume(20, 0, "a")}, "wind");
    StandAt({0, 0, 0});
    const SBS::ActiveSound* first = SlotOf(0);
    ASSERT_NE(first, nullptr);
    // Copied because the slot is about to change owner. The same handle and no new console create
    // afterwards show that the stream was handed over, not opened again.
    const int32_t stream = first->m_iHandle;
    const uint32_t creates = Recorder::CountOf(Call::CREATE_STREAM);
    StandAt({20, 0, 0});
    const SBS::ActiveSound* second = SlotOf(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_iHandle, stream);
    EXPECT_EQ(Recorder::CountOf(Call::CREATE_STREAM), creates);
    EXPECT_NE(SlotOf(SBS::DEFAULT_INDEX), nullptr);
    // The default plays at its own 0.5 times what the volumes leave over, here 0.5 x (1 - 1) = 0,
    // but its stream stays open.
    EXPECT_FLOAT_EQ(SlotOf(SBS::DEFAULT_INDEX)->m_fLastVolume, 0.0f) << "a full-weight volume covers the default";
}

TEST_F(Ambience, ASilentVolumeMutesTheDefaultTowardsItsInnerBox) {
    Load({Volume(0, 0, "")}, "wind");
    // Halfway between the boxes the weight is (4 - 3) / 2 = 0.5, which leaves the default 0.5 x (1
    // - 0.5) = 0.25.
    StandAt({3, 0, 0});
    ASSERT_NE(SlotOf(SBS::DEFAULT_INDEX), nullptr);
    EXPECT_NEAR(SlotOf(SBS::DEFAULT_INDEX)->m_fLastVolume, 0.25f, 1e-5f) << "half of the default's 0.5";
    StandAt({0, 0, 0});
    EXPECT_FLOAT_EQ(SlotOf(SBS::DEFAULT_INDEX)->m_fLastVolume, 0.0f);
    EXPECT_EQ(SS::GetNumStreamingSoundsInUse(), 1) << "the silent volume opens no stream";
}

TEST_F(Ambience, MusicThatNeedsAChannelTakesTheQuieterStream) {
    Load({Volume(0, 0, "a", 1.0f), Volume(3, 0, "b", 0.2f)});
    // At x = 1 both volumes have full weight, as the inner box of b starts there. Only their
    // loudness, 1.0 against 0.2, decides which stream is given up.
    StandAt({1, 0, 0});
    ASSERT_EQ(SS::GetNumStreamingSoundsInUse(), 2);
    // The channel is taken within Play itself, with no ambience Update in between.
    Music::Play("amb\\c.wav", 1.0f, true, 0.0f);
    EXPECT_EQ(PlayingIndices(), (std::vector<int32_t>{0}));
    EXPECT_EQ(Music::GetNumberOfSoundHandlesUsed(), 1);
    Music::Stop(0.0f);
}

TEST_F(Ambience, WithFlagBitZeroMusicFadesTheAmbienceOutAndKeepsItOff) {
    Load({}, "wind", SBS::FLAG_GIVES_WAY_TO_MUSIC);
    StandAt({0, 0, 0});
    ASSERT_NE(SlotOf(SBS::DEFAULT_INDEX), nullptr);
    Music::Play("amb\\c.wav", 1.0f, true, 1.0f);
    EXPECT_TRUE(SBS::s_bFadeOut);
    StandAt({0, 0, 0}, 2);
    // Two frames into the fade the default is at four fifths of its 0.5, so about 0.4; the stream
    // is still open.
    EXPECT_NEAR(SlotOf(SBS::DEFAULT_INDEX)->m_fLastVolume, 0.5f * 0.4f / 0.5f, 1e-4f);
    StandAt({0, 0, 0}, 6);
    EXPECT_TRUE(PlayingIndices().empty());
    // Music holds one channel and the other is free, so it is the flag, not a lack of channels,
    // that keeps the ambience off.
    StandAt({0, 0, 0}, 6);
    EXPECT_TRUE(PlayingIndices().empty()) << "off while the music holds a channel";
    Music::Stop(0.0f);
    StandAt({0, 0, 0}, 4);
    EXPECT_NE(SlotOf(SBS::DEFAULT_INDEX), nullptr);
}

TEST_F(Ambience, ACutscenesSoundTrackSilencesTheAmbienceUntilItEnds) {
    Load({Volume(0, 0, "a")}, "wind");
    StandAt({1, 0, 0});
    // Volume 0 has full weight here, so the default is at 0 but still holds its stream. Both
    // channels are taken before the cutscene starts.
    ASSERT_EQ(PlayingIndices(), (std::vector<int32_t>{SBS::DEFAULT_INDEX, 0}));

    Tavik_Cutscene_System::Reset();
    auto* const scene = new Tavik_Cutscene(Tavik_String("scored"));
    ASSERT_TRUE(scene->AllocateSlots(0, 0));
    ASSERT_TRUE(scene->SetSoundTrack("score.wav"));
    ASSERT_TRUE(Tavik_Cutscene_System::s_xHandler.AddCutscene(scene));
    scene->Initialise();
    // With both channels taken beforehand, a valid handle means that the ambience gave way while
    // the scene was initialising.
    ASSERT_NE(scene->GetSoundTrackHandle(), -1);

    // Retests fall due while the track plays; none may take the channel the track left free.
    StandAt({1, 0, 0});
    EXPECT_TRUE(PlayingIndices().empty());
    EXPECT_EQ(SS::GetNumStreamingSoundsInUse(), 1) << "the sound track's stream alone";
    // x = 20 is outside the volume's outer box, so a move that would normally bring up the default
    // alone is tried as well.
    StandAt({20, 0, 0}, 2);
    EXPECT_TRUE(PlayingIndices().empty()) << "moving does not bring it back";

    scene->Finish();
    // Back inside the box, eight frames are enough for both streams to be opened again.
    StandAt({1, 0, 0});
    EXPECT_EQ(PlayingIndices(), (std::vector<int32_t>{SBS::DEFAULT_INDEX, 0}));
    EXPECT_EQ(SS::GetNumStreamingSoundsInUse(), 2);
}

}  // namespace
}  // namespace Tavik_StreamingBackgroundSound_System_test_scope
}  // namespace sound_test

// A cutscene's sound track on a streaming channel: the clock waits for the stream, and the track's
// end releases the channel and the music again.
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/platform/Tavik_Wii_Bink.h"
#include "console/disc.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tools/lib/VideoFileWriter.h"

namespace sound_test {
namespace Tavik_Cutscene_SoundTrack_test_scope {
namespace {

class CutsceneSoundTrack : public SoundSystemTest {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        // The initialiser of a static local runs once, so the track file is written for the first
        // test and used again by the next.
        static const bool written = []() {
            SampleDisc().WriteFile("track.bik", tools::WriteToneStreamFile(440.0f, 0.5f));
            return true;
        }();
        (void)written;
        console::disc::SetFolder(SampleDisc().Path());
        Tavik_Cutscene_System::Reset();
    }
    void TearDown() override {
        Tavik_Cutscene_System::Reset();
        // Opens still under way are waited for after the cutscenes are reset and before the sound
        // system is taken down.
        Tavik_Wii_Bink::WaitUntilOpensDone();
        SoundSystemTest::TearDown();
    }
};

TEST_F(CutsceneSoundTrack, TheClockWaitsForTheStreamAndOneUpdateMore) {
    // On the heap because the scene is handed to the handler below; the test does not delete it.
    auto* const scene = new Tavik_Cutscene(Tavik_String("tracked"));
    ASSERT_TRUE(scene->AllocateSlots(0, 0));
    ASSERT_TRUE(scene->SetSoundTrack("track.wav"));
    ASSERT_TRUE(Tavik_Cutscene_System::s_xHandler.AddCutscene(scene));
    scene->Initialise();
    EXPECT_TRUE(Tavik_Cutscene_System::s_bPlayingSoundTrack);
    ASSERT_NE(scene->GetSoundTrackHandle(), -1);
    EXPECT_TRUE(scene->IsSoundTrackWaiting());

    // Three updates of 0.5 leave the clock at 0, 0 and 0.5. The time of the first two goes into
    // the wait and the resume and is not made up later.
    scene->Update(0.5f);  // ready, but no update had run since the start
    EXPECT_EQ(scene->GetCurrentTime(), 0.0f);
    EXPECT_TRUE(scene->IsSoundTrackWaiting());
    scene->Update(0.5f);  // resumes; the clock still stands
    EXPECT_EQ(scene->GetCurrentTime(), 0.0f);
    EXPECT_FALSE(scene->IsSoundTrackWaiting());
    scene->Update(0.5f);
    EXPECT_FLOAT_EQ(scene->GetCurrentTime(), 0.5f);

    // Handle, flag and channel have to be given back together; a channel still in use would be
    // missing for later sounds.
    scene->Finish();
    EXPECT_EQ(scene->GetSoundTrackHandle(), -1);
    EXPECT_FALSE(Tavik_Cutscene_System::s_bPlayingSoundTrack);
    EXPECT_EQ(SS::GetNumStreamingSoundsInUse(), 0);
}

TEST_F(CutsceneSoundTrack, ANameTooLongForTheBufferHasNoTrack) {
    Tavik_Cutscene scene{Tavik_String("long")};
    // SetSoundTrack returns true even for 300 characters, so its result does not tell whether
    // there is a track to play; ShouldUseSoundTrack does.
    ASSERT_TRUE(scene.SetSoundTrack(std::string(300, 'x').c_str()));
    EXPECT_FALSE(scene.ShouldUseSoundTrack());
    ASSERT_TRUE(scene.SetSoundTrack(""));
    EXPECT_FALSE(scene.ShouldUseSoundTrack());
}

}  // namespace
}  // namespace Tavik_Cutscene_SoundTrack_test_scope
}  // namespace sound_test

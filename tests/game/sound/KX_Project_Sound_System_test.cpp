// The game's sound hooks: the core bank of the console's language, and ducking: every other sound at
// half volume while a companion (or a ducking tannoy line) speaks, back to full over one second of game
// time, with the lines that keep their volume.
#include "engine/core/Tavik_Timers.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "tests/game/sound/GameDialogueSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"

namespace dialogue_test {
namespace KX_Project_Sound_System_test_scope {
namespace {

// One frame at 60 frames a second. The volume scale recovers by half of this per frame, 1/120, so
// the way from 0.5 to 1.0 takes 60 frames.
constexpr float kStep = 1.0f / 60.0f;

// Keeps one ordinary sound, m_iOther, alongside the dialogue. SS::Project_Update moves the scale
// according to who speaks, and the two Project_Adjust hooks apply it to a sound. A test must
// therefore call the update after a change before it reads a volume.
class Ducking : public GameDialogue {
protected:
    void SetUp() override {
        GameDialogue::SetUp();
        LoadLine(ZoruDialogueMemory::s_xSpeaker, 0);
        // The hook takes s_fGameTime as the length of the frame, so each Project_Update in these
        // tests advances by 1/60 s.
        Tavik_Timers::s_fGameTime = kStep;
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        Tavik_Timers::s_bSystemPause = false;
        // Belongs to no dialogue slot, so it stands for every other sound that gets ducked.
        m_iOther = SS::CreateSound(kSound);
        ASSERT_NE(m_iOther, -1);
        SettleToFullVolume();
    }
    void TearDown() override {
        SettleToFullVolume();
        GameDialogue::TearDown();
    }
    // The hooks keep their scale between tests: bring it back to 1.0 with nothing speaking.
    static void SettleToFullVolume() {
        // 200 frames are well over the 60 needed to climb from 0.5, and further updates at full
        // volume change nothing.
        for (int frame = 0; frame < 200; ++frame) {
            SS::Project_Update();
        }
    }
    // The volume the core would give a sound of full volume, and whether it is audible.
    static float Adjusted(int32_t handle, bool* audible = nullptr) {
        // Starting from 1.0 makes the returned volume equal to the scale itself.
        float volume = 1.0f;
        // The volume goes in by reference and comes back scaled; the return value says whether the
        // sound can be heard.
        const bool heard = SS::Project_Adjust2dVolume(handle, volume);
        if (audible != nullptr) {
            *audible = heard;
        }
        return volume;
    }
    int32_t m_iOther = -1;
};

TEST_F(Ducking, ACompanionHalvesTheRestAtOnceAndItComesBackOverASecond) {
    EXPECT_FLOAT_EQ(Adjusted(m_iOther), 1.0f);
    int32_t zoru = KX_DC::PlayDialogue(KX_Zoru_Dialogue_ID{0}, nullptr, 50.0f);
    ASSERT_NE(zoru, -1);
    // The handle from PlayDialogue names the dialogue, not the sound. The volume hooks need the
    // sound's handle, which the first Zoru slot holds.
    const int32_t line = ZoruDialogueMemory::s_axDialogueMemory[0].m_iSoundHandle;
    SS::Project_Update();
    // Going down has no fade: a single update takes the scale from 1.0 to 0.5.
    EXPECT_FLOAT_EQ(Adjusted(m_iOther), 0.5f) << "on the next update";
    EXPECT_FLOAT_EQ(Adjusted(line), 1.0f) << "the companion keeps its volume";
    float positionedVolume = 1.0f;
    // Pan and fade start at uneven values, so a hook that scaled or reset them would show below.
    float pan = 0.3f;
    float fade = 0.7f;
    EXPECT_TRUE(SS::Project_Adjust3dVolumePanAndFade(m_iOther, positionedVolume, pan, fade));
    EXPECT_FLOAT_EQ(positionedVolume, 0.5f);
    EXPECT_FLOAT_EQ(pan, 0.3f);
    EXPECT_FLOAT_EQ(fade, 0.7f);

    // Still ducked once the line ends, until its owner releases it and the slot empties.
    RunOutOneShots();
    // This update sees that the sound has ended, but the slot stays occupied until the owner lets
    // go, and an occupied slot keeps the ducking.
    DC::Update();
    SS::Project_Update();
    EXPECT_FLOAT_EQ(Adjusted(m_iOther), 0.5f) << "finished but not released";
    // The owner's release. It takes one more DC::Update to empty the slot, and the recovery starts
    // with the Project_Update after that.
    DC::UpdateDialogueHandle(zoru);
    DC::Update();
    std::vector<float> scales;
    // After frame n the scale is 0.5 + n/120. Index 29 is the 30th frame, 0.75, and index 58 the
    // 59th, about 0.992. The 60th lands on 1.0 but for rounding, so exact equality is asked of the
    // 61st.
    for (int frame = 0; frame < 61; ++frame) {
        SS::Project_Update();
        scales.push_back(Adjusted(m_iOther));
    }
    EXPECT_NEAR(scales[0], 0.5f + kStep * 0.5f, 1e-6f) << "half the game step per frame";
    EXPECT_NEAR(scales[29], 0.75f, 1e-5f) << "half way after half a second";
    EXPECT_LT(scales[58], 1.0f);
    EXPECT_EQ(scales[60], 1.0f) << "exactly full, never past it";
}

TEST_F(Ducking, PausingRestoresFullVolumeAtOnce) {
    ASSERT_NE(KX_DC::PlayDialogue(KX_Zoru_Dialogue_ID{0}, nullptr, 50.0f), -1);
    SS::Project_Update();
    ASSERT_FLOAT_EQ(Adjusted(m_iOther), 0.5f);
    // The companion speaks throughout, so each way of pausing has to lift the ducking by itself,
    // and ending the pause has to bring it back on the next update.
    for (const char* how : {"system pause", "time scale 0"}) {
        // The std::string makes this a comparison of text; comparing the two pointers would not be
        // reliable.
        if (std::string(how) == "system pause") {
            Tavik_Timers::s_bSystemPause = true;
        } else {
            Tavik_Timers::s_fGameTimeScale = 0.0f;
        }
        SS::Project_Update();
        EXPECT_FLOAT_EQ(Adjusted(m_iOther), 1.0f) << how;
        // Both are reset whichever was changed, so the second round starts from a running game.
        Tavik_Timers::s_bSystemPause = false;
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        SS::Project_Update();
        EXPECT_FLOAT_EQ(Adjusted(m_iOther), 0.5f) << how << ", then ducked again";
    }
}

// Each row plays a tannoy line, with or without a companion, and reads two scales after one
// update: that of the other sound and that of the tannoy line. A line that ducks the rest is
// itself exempt, while a plain one is treated like any other sound.
TEST_F(Ducking, TannoyLinesDuckOrAreDuckedByTheirFlags) {
    struct Case {
        const char* name;
        uint32_t flags;
        bool companionToo;
        float other;   // the scale on other sounds
        float tannoy;  // on the tannoy line itself
    };
    const Case cases[] = {
        {"a plain tannoy line alone ducks nothing", 0x0, false, 1.0f, 1.0f},
        {"a plain tannoy line is halved under a companion", 0x0, true, 0.5f, 0.5f},
        {"a ducking tannoy line ducks the rest and keeps its own", 0x80, false, 0.5f, 1.0f},
        {"a companion's tannoy line ducks and keeps its own", 0x4, false, 0.5f, 1.0f},
        {"a ducking tannoy line under a companion", 0x80, true, 0.5f, 1.0f},
    };
    const float inner = 1.0f;
    const float outer = 50.0f;
    const float volume = 1.0f;
    for (const Case& c : cases) {
        int32_t zoru = -1;
        if (c.companionToo) {
            zoru = KX_DC::PlayDialogue(KX_Zoru_Dialogue_ID{0}, nullptr, 50.0f);
            ASSERT_NE(zoru, -1) << c.name;
        }
        int32_t tannoy = DC::PlayTannoyDialogue(kTannoyLine, inner, outer, volume, c.flags, nullptr);
        ASSERT_NE(tannoy, -1) << c.name;
        SS::Project_Update();
        EXPECT_FLOAT_EQ(Adjusted(m_iOther), c.other) << c.name;
        // The tannoy line is expected in the first slot, which holds because the end of each row
        // empties the slots again.
        EXPECT_FLOAT_EQ(Adjusted(TannoyDialogueMemory::s_axDialogueMemory[0].m_iSoundHandle), c.tannoy) << c.name;
        DC::DestroyDialogue(tannoy);
        // In rows without a companion zoru is still -1 here.
        DC::DestroyDialogue(zoru);
        // The update empties the destroyed slots; only then can the scale climb back. Without both
        // steps a row that expects 1.0 would read the 0.5 of the row before.
        DC::Update();
        SettleToFullVolume();
    }
    // Scripted companion lines keep their volume too; a scripted line of nobody's is halved.
    const int32_t scripted = KX_DC::PlayScriptDialogue(kTannoyLine, Tavik_Vector_3(), DialogueMemory::FLAG_DAZIDI);
    // FLAG_DAZIDI alone makes this a companion's line. It uses the same sound as the tannoy rows
    // but sits in a scripted slot, which has to count for ducking as well.
    ASSERT_NE(scripted, -1);
    SS::Project_Update();
    EXPECT_FLOAT_EQ(Adjusted(m_iOther), 0.5f);
    EXPECT_FLOAT_EQ(Adjusted(ScriptedDialogueMemory::s_axDialogueMemory[0].m_iSoundHandle), 1.0f);
}

// Nothing speaks, so the scale is 1.0 and the zero volume must come from the sound itself. The
// hooks judge audibility by the resulting volume, not by the scale.
TEST_F(Ducking, ASilentSoundIsInaudibleEvenAtFullVolume) {
    float volume = 0.0f;
    EXPECT_FALSE(SS::Project_Adjust2dVolume(m_iOther, volume));
    float pan = 0.5f;
    float fade = 1.0f;
    EXPECT_FALSE(SS::Project_Adjust3dVolumePanAndFade(m_iOther, volume, pan, fade));
    // Starts as false, so the true expected below can only have come from the hook.
    bool audible = false;
    EXPECT_FLOAT_EQ(Adjusted(m_iOther, &audible), 1.0f);
    EXPECT_TRUE(audible);
}

// The core bank is found under the language's code (the loader reports the whole file read); American
// English uses the English file.
class CoreBank : public SoundSystemTest {
protected:
    static constexpr Tavik_Sound_ID kBankSound = 1700;

    void TearDown() override {
        Tavik_LocalisedText::Shutdown();
        SoundSystemTest::TearDown();
    }
    // Builds a resource file with a single sound bank record, closed by a terminator, and stores
    // it uncompressed under the name that the loader derives from the language code, such as
    // sounds/fr_gmsnd.tvkBE.
    static void WriteBank(const std::string& code) {
        tools::ChunkWriter chunks;
        tools::ResourceChunkWriter::ResourceFile(chunks, {.kind = tools::ResourceFileRecord::SOUND_BANK,
                                                          .parameter = kBankSound,
                                                          .name = "sounds\\bank.dsp",
                                                          .data = ShortSampleEntry()});
        chunks.Terminator();
        SampleDisc().WriteFile("sounds/" + code + "_gmsnd.tvkBE",
                               tools::ResourceFileWriter::Store(chunks.Data(), tools::ResourceFileWriter::Storage::Plain));
    }
};

TEST_F(CoreBank, TheBankOfTheConsoleLanguageLoads) {
    // With just these two banks on the disc, German has to fail, and American can succeed only
    // through the English file.
    WriteBank("en");
    WriteBank("fr");
    struct Case {
        const char* name;
        Tavik_LocalisedText_Language language;
        bool found;
    };
    const Case cases[] = {
        {"American reads the English bank", TAVIK_LANGUAGE_AMERICAN, true},
        {"English", TAVIK_LANGUAGE_ENGLISH, true},
        {"French", TAVIK_LANGUAGE_FRENCH, true},
        {"German has no bank on this disc", TAVIK_LANGUAGE_GERMAN, false},
    };
    for (const Case& c : cases) {
        // Sound and text start anew for each row, so that a bank loaded by the previous row can't
        // pass for this one. The language has to be set before the load, because the file name
        // depends on it.
        SS::Shutdown();
        SS::Initialise();
        Tavik_LocalisedText::Shutdown();
        Tavik_LocalisedText::Initialise(nullptr, c.language);
        console::disc::SetFolder(SampleDisc().Path());
        // The result is 1 when the language's file was read and 0 when it was not found.
        EXPECT_EQ(SS::LoadCoreProjectSounds(), c.found ? 1 : 0) << c.name;
    }
}

}  // namespace
}  // namespace KX_Project_Sound_System_test_scope
}  // namespace dialogue_test

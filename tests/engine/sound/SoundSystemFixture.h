// A started sound system over the console's voice path, with listeners placed through the cameras
// (as the frame's update reads them) or straight into the listener slots. Samples are real sound-bank
// entries read from a scratch disc; the call log shows what the core asked of the console.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/audio.h"
#include "console/disc.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/platform/Tavik_AX.h"
#include "engine/platform/Tavik_Platform_Sound.h"
#include "engine/platform/Tavik_Wii_Sound.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "tools/lib/AdpcmEncoder.h"
#include "tools/lib/ScratchDisc.h"

namespace sound_test {

using SS = Tavik_Sound_System;
using Recorder = Tavik_Platform_SoundRecorder;
using Call = Tavik_Platform_SoundCall;
using Sample = Tavik_ActiveSoundSample;

constexpr int32_t kNumVoices = Tavik_Wii_Sound::NUM_VOICE_SLOTS;

// A sound-bank entry of two ADPCM frames (28 samples at 32 kHz): short enough that a one-shot runs out
// after a few dozen mixed samples, and fine to loop.
inline const std::vector<uint8_t>& ShortSampleEntry() {
    static const std::vector<uint8_t> entry =
        tools::AdpcmEncoder::SoundBankEntry(tools::AdpcmEncoder::Tone(2000.0f, 0.5f, 32000, 28), 32000, false);
    return entry;
}
// An entry of neither known kind: the console refuses it.
inline std::vector<uint8_t> UnknownEntry() {
    std::vector<uint8_t> entry = ShortSampleEntry();
    entry[0] = 'X';
    return entry;
}

inline tools::ScratchDisc& SampleDisc() {
    static tools::ScratchDisc disc;
    return disc;
}

// Loads an entry (a short sample unless given) under an id from a file on the scratch disc, as a
// resource file's sound-bank chunk does. File access must be started.
inline bool LoadSample(Tavik_Sound_ID id, const char* name, const std::vector<uint8_t>& entry = ShortSampleEntry()) {
    static std::map<std::vector<uint8_t>, std::string> files;
    auto file = files.find(entry);
    if (file == files.end()) {
        const std::string fileName = "sample" + std::to_string(files.size()) + ".bin";
        SampleDisc().WriteFile(fileName, entry);
        file = files.emplace(entry, fileName).first;
    }
    console::disc::SetFolder(SampleDisc().Path());
    const int32_t handle = Tavik_FileAccess::Open(file->second.c_str());
    EXPECT_GE(handle, 0) << "file access is not started";
    const bool loaded = SS::LoadSoundFromResourceFile(handle, static_cast<int32_t>(entry.size()), id, name);
    Tavik_FileAccess::Close(handle);
    return loaded;
}

// Mixes long enough for every one-shot of a short sample to run out on its voice.
inline void RunOutOneShots() {
    int16_t buffer[1024 * 2];
    for (int pass = 0; pass < 8; ++pass) {
        console::audio::Mix(buffer, 1024);
    }
}

// What the console was last told about a voice (from the call log) and what it holds now.
struct VoiceView {
    bool m_bPlaying = false;
    bool m_bLooping = false;
    bool m_bPaused = false;
    int32_t m_iSample = -1;
    float m_fVolume = 0.0f;
    float m_fPan = 0.5f;
    float m_fFade = 1.0f;
    float m_fPitch = 1.0f;
};

inline VoiceView ViewVoice(int32_t voice) {
    VoiceView view;
    view.m_bPlaying = Tavik_Wii_Sound::IsSoundPlaying(voice);
    if (voice >= 0 && voice < kNumVoices) {
        view.m_bPaused = Tavik_AX::s_axActiveSounds[voice].m_ucPaused != 0;
        view.m_iSample = Tavik_AX::s_axActiveSounds[voice].m_iLoadedIndex;
    }
    if (const Call* play = Recorder::FindLast(Call::PLAY_SOUND, voice)) {
        view.m_bLooping = play->m_iB != 0;
    }
    if (const Call* mix = Recorder::FindLast(Call::SET_VOLUME_PAN_AND_FADE, voice)) {
        view.m_fVolume = mix->m_fF0;
        view.m_fPan = mix->m_fF1;
        view.m_fFade = mix->m_fF2;
    }
    if (const Call* pitch = Recorder::FindLast(Call::SET_PITCH, voice)) {
        view.m_fPitch = pitch->m_fF0;
    }
    return view;
}

// Takes every free console voice at a priority above the sound system's, so that it gets none.
class AllVoicesTaken {
public:
    AllVoicesTaken() {
        while (console::audio::Voice* voice = console::audio::AcquireVoice(console::audio::kPriorityHighest, nullptr, 0)) {
            voices_.push_back(voice);
        }
    }
    ~AllVoicesTaken() {
        for (console::audio::Voice* voice : voices_) {
            console::audio::FreeVoice(voice);
        }
    }

private:
    std::vector<console::audio::Voice*> voices_;
};

// A listener facing +z (the camera's forward axis is its third column).
inline Tavik_Matrix_3x3 FacingZ() { return Tavik_Matrix_3x3(); }
// A listener facing +x.
inline Tavik_Matrix_3x3 FacingX() { return Tavik_Matrix_3x3(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f); }

class SoundSystemTest : public testing::Test {
protected:
    static constexpr Tavik_Sound_ID kSound = 0x10;

    void SetUp() override {
        m_iSavedCameras = Tavik_Camera::s_iNumberOfCameras;
        for (uint32_t i = 0; i < Tavik_Camera::kNumCameras; ++i) {
            m_axSavedCameras[i] = Tavik_Camera::s_axCameraStorage[i];
        }
        Tavik_FileAccess::Initialise();
        Recorder::Clear();
        Recorder::Enable(true);
        SS::Initialise();
        Recorder::Clear();
        ASSERT_TRUE(LoadSample(kSound, "sound.wav"));
        PlaceCameras({});
    }

    void TearDown() override {
        SS::Shutdown();
        Tavik_FileAccess::Shutdown();
        Recorder::Enable(false);
        Recorder::Clear();
        Tavik_Camera::SetNumberOfCameras(m_iSavedCameras);
        for (uint32_t i = 0; i < Tavik_Camera::kNumCameras; ++i) {
            Tavik_Camera::s_axCameraStorage[i] = m_axSavedCameras[i];
        }
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        Tavik_Timers::s_bSystemPause = false;
    }

    struct Listener {
        Tavik_Vector_3 position;
        Tavik_Matrix_3x3 orientation;
    };

    // The cameras the next Update turns into listeners.
    static void PlaceCameras(std::initializer_list<Listener> listeners) {
        int32_t count = 0;
        for (const Listener& listener : listeners) {
            Tavik_Camera::s_axCameraStorage[count].m_xPosition = listener.position;
            Tavik_Camera::s_axCameraStorage[count].m_xOrientation = listener.orientation;
            ++count;
        }
        Tavik_Camera::SetNumberOfCameras(count);
    }

    // Listeners as they stand until the next Update.
    static void PlaceListeners(std::initializer_list<Listener> listeners) {
        PlaceCameras(listeners);
        SS::RefreshListeners();
    }

    static const Sample& Record(int32_t handle) { return SS::s_pxActiveSoundList[handle]; }
    static VoiceView VoiceOf(int32_t handle) { return ViewVoice(Record(handle).m_iVoice); }
    static uint32_t SilentCountOf(int32_t handle) { return Record(handle).m_uFlags >> Sample::FLAG_SILENT_COUNT_SHIFT; }

    int32_t m_iSavedCameras = 1;
    Tavik_CameraData m_axSavedCameras[Tavik_Camera::kNumCameras];
};

}  // namespace sound_test

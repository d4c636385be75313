// A started sound system over the recording console half, with listeners placed through the cameras
// (as the frame's update reads them) or straight into the listener slots.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Tavik_Timers.h"
#include "engine/platform/Tavik_Platform_Sound.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/sound/Tavik_Sound_System.h"

namespace sound_test {

using SS = Tavik_Sound_System;
using Recorder = Tavik_Platform_SoundRecorder;
using Call = Tavik_Platform_SoundCall;
using Sample = Tavik_ActiveSoundSample;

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
        Recorder::ResetState();
        Recorder::Enable(true);
        SS::Initialise();
        Recorder::Clear();
        ASSERT_TRUE(SS::LoadSoundFromResourceFile(-1, 16, kSound, "sound.wav"));
        PlaceCameras({});
    }

    void TearDown() override {
        SS::Shutdown();
        Recorder::Enable(false);
        Recorder::Clear();
        Recorder::ResetState();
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
    static Recorder::Voice& VoiceOf(int32_t handle) { return Recorder::GetVoice(Record(handle).m_iVoice); }
    static uint32_t SilentCountOf(int32_t handle) { return Record(handle).m_uFlags >> Sample::FLAG_SILENT_COUNT_SHIFT; }

    int32_t m_iSavedCameras = 1;
    Tavik_CameraData m_axSavedCameras[Tavik_Camera::kNumCameras];
};

}  // namespace sound_test

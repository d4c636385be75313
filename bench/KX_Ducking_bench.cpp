// The sound update of 128 positioned looping sounds around one listener while a companion line ducks
// the rest (every sound's volume passes the game's exemption search and is halved), against the same
// update with nothing ducked (the game's hook returns at once).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "console/disc.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/sound/Tavik_Sound_DialogueController.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/sound/KX_Sound_DialogueMemories.h"
#include "tools/lib/AdpcmEncoder.h"
#include "tools/lib/ScratchDisc.h"

namespace {

using SS = Tavik_Sound_System;
constexpr Tavik_Sound_ID kSound = 0x20;

// Starts the sound system with 128 positioned looping sounds within earshot of a listener at the origin;
// with a companion, one of them is a Zoru line playing in a dialogue slot.
bool StartSounds(const tools::ScratchDisc& disc, bool companion) {
    console::disc::SetFolder(disc.Path());
    Tavik_FileAccess::Initialise();
    SS::Initialise();
    const std::vector<uint8_t> entry =
        tools::AdpcmEncoder::SoundBankEntry(tools::AdpcmEncoder::Tone(220.0f, 0.3f, 32000, 8000), 32000, true);
    disc.WriteFile("loop.bin", entry);
    const int32_t file = Tavik_FileAccess::Open("loop.bin");
    const bool loaded = SS::LoadSoundFromResourceFile(file, static_cast<int32_t>(entry.size()), kSound, "loop.wav");
    Tavik_FileAccess::Close(file);
    if (!loaded) {
        return false;
    }
    Tavik_Camera::s_axCameraStorage[0].m_xPosition = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    Tavik_Camera::SetNumberOfCameras(1);
    for (int32_t i = 0; i < SS::MAX_ACTIVE_SOUNDS; ++i) {
        const Tavik_Vector_3 position(static_cast<float>(i % 16) - 8.0f, 0.0f, static_cast<float>(i / 16) - 4.0f);
        if (SS::PlayLoopingSound(kSound, &position, 40.0f, 2.0f) < 0) {
            return false;
        }
    }
    Tavik_Sound_DialogueController::Initialise();
    ZoruDialogueMemory& line = ZoruDialogueMemory::s_axDialogueMemory[0];
    line.Clear();
    if (companion) {
        line.m_iDialogueID = 0;
        line.m_uSpeakerFlags = DialogueMemory::FLAG_ZORU;
        line.m_iSoundHandle = SS::MAX_ACTIVE_SOUNDS - 1;
        line.m_eState = DialogueMemory::STATE_PLAYING;
    }
    Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
    Tavik_Timers::s_fGameTimeScale = 1.0f;
    return true;
}

void StopSounds() {
    ZoruDialogueMemory::s_axDialogueMemory[0].Clear();
    ZoruDialogueMemory::s_axDialogueMemory[0].m_iSoundHandle = -1;
    SS::Shutdown();
    Tavik_FileAccess::Shutdown();
}

void RunUpdates(benchmark::State& state, bool companion) {
    const tools::ScratchDisc disc;
    if (!StartSounds(disc, companion)) {
        state.SkipWithError("the sounds did not start");
        return;
    }
    for (auto _ : state) {
        SS::Update();
    }
    StopSounds();
}

void BM_SoundUpdate128_Ducked(benchmark::State& state) {
    RunUpdates(state, true);
    state.SetLabel("floor=BM_SoundUpdate128_Ducked_Floor");
}
BENCHMARK(BM_SoundUpdate128_Ducked);

void BM_SoundUpdate128_Ducked_Floor(benchmark::State& state) { RunUpdates(state, false); }
BENCHMARK(BM_SoundUpdate128_Ducked_Floor);

}  // namespace

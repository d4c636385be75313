// A started sound system with one listener at the origin, the game's dialogue started from a fixed
// random state, and the texts the controller would show recorded rather than handed to players. The
// lines a test plays are loaded variant by variant as real samples.
#pragma once

#include <vector>

#include "engine/core/Tavik_ProjectHooks.h"
#include "engine/core/Tavik_Random.h"
#include "engine/sound/Tavik_Sound_DialogueController.h"
#include "game/core/KX_Game_Core.h"
#include "game/sound/KX_Sound_DialogueController.h"
#include "game/sound/KX_Sound_DialogueMemories.h"
#include "tests/engine/sound/SoundSystemFixture.h"

namespace dialogue_test {

using namespace sound_test;
using DC = Tavik_Sound_DialogueController;
using KX_DC = KX_Sound_DialogueController;

struct ShownText {
    uint32_t page;
    uint32_t text;
    uint32_t flags;
};

inline std::vector<ShownText>& Shown() {
    static std::vector<ShownText> shown;
    return shown;
}
inline void RecordShown(uint32_t page, uint32_t text, uint32_t flags) { Shown().push_back({page, text, flags}); }

template <class Memory>
void ClearMemories() {
    for (Memory& memory : Memory::s_axDialogueMemory) {
        memory.Clear();
        memory.m_iSoundHandle = -1;
        memory.m_uSpeakerFlags = 0;
    }
}

inline void ClearAllMemories() {
    ClearMemories<TannoyDialogueMemory>();
    ClearMemories<ScriptedDialogueMemory>();
    ClearMemories<RivuInfantrymanDialogueMemory>();
    ClearMemories<VozizozInfantrymanDialogueMemory>();
    ClearMemories<RivuSergeantDialogueMemory>();
    ClearMemories<VozizozSergeantDialogueMemory>();
    ClearMemories<DovureDialogueMemory>();
    ClearMemories<GIDialogueMemory>();
    ClearMemories<ZozirDialogueMemory>();
    ClearMemories<DodezaDialogueMemory>();
    ClearMemories<DazidiDialogueMemory>();
    ClearMemories<ZoruDialogueMemory>();
}

class GameDialogue : public SoundSystemTest {
protected:
    static constexpr Tavik_Sound_ID kTannoyLine = 20001;

    void SetUp() override {
        SoundSystemTest::SetUp();
        m_xHooks->pfnProject_SendShowTextMessage = &RecordShown;
        // Whether a tannoy line may play is the game's own test, with its own cases.
        m_xHooks->pfnProject_ShouldPlayThisSound = [](const TannoyDialogueMemory&) { return true; };
        Shown().clear();
        m_iSavedLevelStatus = KX_Game_Core::s_eLevelStatus;
        KX_Game_Core::s_eLevelStatus = 0;
        Tavik_Random::Initialise();
        KX_DC::Initialise();
        ASSERT_TRUE(LoadSample(kTannoyLine, "tannoy.wav"));
        PlaceListeners({{{0, 0, 0}, FacingZ()}});
    }
    void TearDown() override {
        for (DialogueMemory*& slot : DC::s_apxDialogueMemory) {
            slot = nullptr;
        }
        DC::s_iPlayingSounds = 0;
        DC::s_ucMemorySize = 0;
        ClearAllMemories();
        KX_Game_Core::s_eLevelStatus = m_iSavedLevelStatus;
        SoundSystemTest::TearDown();
    }

    // Every variant of a speaker's line, as loaded samples.
    static void LoadLine(const KX_DialogueSpeaker& speaker, int32_t line) {
        const uint32_t first = speaker.uSoundBase + speaker.GetOffset(line);
        for (uint32_t variant = 0; variant < speaker.pucVariants[line]; ++variant) {
            ASSERT_TRUE(LoadSample(first + variant, "line.wav"));
        }
    }
    static DialogueMemory* SlotOf(int32_t handle) {
        return handle >= 0 && handle < DC::kNumSlots ? DC::s_apxDialogueMemory[handle] : nullptr;
    }
    // The line ends at the console and its owner lets it go.
    static void EndAndRelease(int32_t& handle) {
        RunOutOneShots();
        DC::Update();
        DC::UpdateDialogueHandle(handle);
        DC::Update();
    }

    Tavik_ProjectHooksOverride<DC::ProjectHooks> m_xHooks{DC::s_xProjectHooks};
    int32_t m_iSavedLevelStatus = -1;
};

}  // namespace dialogue_test

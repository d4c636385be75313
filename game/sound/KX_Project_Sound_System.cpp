// The game's answers to the sound system: the core sound bank of the console's language, every sound
// may load, and the ducking: while a bio-chip companion (or a line marked to duck) speaks, every other
// sound plays at half volume, and it comes back over one second of game time after they stop.
#include "engine/sound/Tavik_Sound_System.h"

#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/sound/Tavik_Sound_DialogueController.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/sound/KX_Sound_DialogueMemories.h"

namespace {

constexpr float kDuckedScale = 0.5f;
// Per second of game time while recovering: from half volume to full in one second.
constexpr float kRecoveryRate = 0.5f;

// The factor on every sound that is not exempt from ducking.
float s_fCurrentNonChipVolumeScale = 1.0f;

bool ScriptedPlayingWithFlag(uint32_t mask) {
    for (const ScriptedDialogueMemory& memory : ScriptedDialogueMemory::s_axDialogueMemory) {
        if (memory.m_eState == DialogueMemory::STATE_PLAYING && (memory.m_uSpeakerFlags & mask) != 0) {
            return true;
        }
    }
    return false;
}

template <class Memory>
bool AnyNotFree() {
    for (const Memory& memory : Memory::s_axDialogueMemory) {
        if (memory.m_eState != DialogueMemory::STATE_FREE) {
            return true;
        }
    }
    return false;
}

template <class Memory>
bool PlayingWithHandle(int32_t handle, uint32_t* speakerFlags = nullptr) {
    for (const Memory& memory : Memory::s_axDialogueMemory) {
        if (memory.m_eState == DialogueMemory::STATE_PLAYING && memory.m_iSoundHandle == handle) {
            if (speakerFlags != nullptr) {
                *speakerFlags = memory.m_uSpeakerFlags;
            }
            return true;
        }
    }
    return false;
}

bool DuckingWanted() {
    const uint32_t companions[] = {DialogueMemory::FLAG_DAZIDI, DialogueMemory::FLAG_DODEZA, DialogueMemory::FLAG_ZORU};
    for (const uint32_t flag : companions) {
        if (TannoyDialogueMemory::AnyPlayingWithFlag(flag)) {
            return true;
        }
    }
    for (const uint32_t flag : companions) {
        if (ScriptedPlayingWithFlag(flag)) {
            return true;
        }
    }
    // A companion line ducks from the moment it plays until its owner has released it and the
    // controller has emptied its slot.
    if (AnyNotFree<DazidiDialogueMemory>() || AnyNotFree<DodezaDialogueMemory>() || AnyNotFree<ZoruDialogueMemory>()) {
        return true;
    }
    return TannoyDialogueMemory::AnyPlayingWithFlag(DialogueMemory::FLAG_DUCKING_TANNOY);
}

// Companion lines, whichever way they play, and ducking tannoy lines keep their volume.
bool IsExemptFromDucking(int32_t handle) {
    bool exempt = false;
    uint32_t flags = 0;
    if (TannoyDialogueMemory::AnyPlayingWithHandle(flags, handle)) {
        exempt = (flags & DialogueMemory::FLAGS_COMPANION) != 0;
    } else if (PlayingWithHandle<ScriptedDialogueMemory>(handle, &flags)) {
        exempt = (flags & DialogueMemory::FLAGS_COMPANION) != 0;
    } else {
        exempt = PlayingWithHandle<DodezaDialogueMemory>(handle) || PlayingWithHandle<DazidiDialogueMemory>(handle) ||
                 PlayingWithHandle<ZoruDialogueMemory>(handle);
    }
    if (!exempt && TannoyDialogueMemory::AnyPlayingWithHandle(flags, handle)) {
        exempt = (flags & DialogueMemory::FLAG_DUCKING_TANNOY) != 0;
    }
    return exempt;
}

bool AdjustVolume(int32_t handle, float& volume) {
    if (s_fCurrentNonChipVolumeScale < 1.0f && !IsExemptFromDucking(handle)) {
        volume *= s_fCurrentNonChipVolumeScale;
    }
    return volume != 0.0f;
}

}  // namespace

// The bank is "sounds\<language code>_gmsnd.tvkBE"; American English uses the English bank. Its sounds
// (the front end's menu sounds among them) stay loaded for the whole run.
int32_t Tavik_Sound_System::LoadCoreProjectSounds() {
    constexpr uint32_t kNameSize = 22;
    constexpr uint32_t kCodeOffset = 7;  // right after "sounds\"
    const char* code = Tavik_LocalisedText::GetTwoCharCodeForCurLang();
    char name[kNameSize] = {};
    Tavik_PrintfToBfr(name, "sounds\\%s_gmsnd.tvkBE", kNameSize, true, code != nullptr ? code : "en");
    if (Tavik_LocalisedText::GetCurrentLanguage() == TAVIK_LANGUAGE_AMERICAN) {
        name[kCodeOffset] = 'e';
        name[kCodeOffset + 1] = 'n';
    }
    return Tavik_ChunkLoading_System::LoadTavikFile(name, nullptr) ? 1 : 0;
}

bool Tavik_Sound_System::Project_ShouldLoadSound(Tavik_Sound_ID /*uID*/) { return true; }

void Tavik_Sound_System::Project_Update() {
    // While the game is paused or frozen nothing is ducked.
    const float timeScale = Tavik_Timers::s_bSystemPause ? 0.0f : Tavik_Timers::s_fGameTimeScale;
    if (timeScale == 0.0f) {
        s_fCurrentNonChipVolumeScale = 1.0f;
        return;
    }
    if (DuckingWanted()) {
        s_fCurrentNonChipVolumeScale = kDuckedScale;
    } else if (s_fCurrentNonChipVolumeScale < 1.0f) {
        s_fCurrentNonChipVolumeScale += kRecoveryRate * Tavik_Timers::s_fGameTime;
        if (s_fCurrentNonChipVolumeScale > 1.0f) {
            s_fCurrentNonChipVolumeScale = 1.0f;
        }
    }
}

// Pan and fade pass unchanged; a silent result is inaudible.
bool Tavik_Sound_System::Project_Adjust3dVolumePanAndFade(int32_t iHandle, float& fVolume, float& /*fPan*/,
                                                          float& /*fFade*/) {
    return AdjustVolume(iHandle, fVolume);
}

bool Tavik_Sound_System::Project_Adjust2dVolume(int32_t iHandle, float& fVolume) {
    return AdjustVolume(iHandle, fVolume);
}

/*
 * Plays spoken lines through the sound system and follows each one in a slot until its owner lets
 * go. A tannoy request fills a free memory and, if the game's hook and the voice limit allow it,
 * PlaySound starts the sound and puts the memory in the first empty slot. Update finds that a
 * sound has ended, finishes the line and marks it finished; the owner then releases it by handle,
 * and a later Update empties the slot. The memory's state carries a line through these steps, and
 * PlaySound and FinishLine keep the count of playing lines in balance.
 */
#include "engine/sound/Tavik_Sound_DialogueController.h"

#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/entities/Tavik_ClientEntity_Tannoy.h"

namespace {

bool AskMemoryShouldPlay(const TannoyDialogueMemory& memory) { return memory.Project_ShouldPlayThisSound(); }

}  // namespace

TannoyDialogueMemory TannoyDialogueMemory::s_axDialogueMemory[kNumMemories];

Tavik_Sound_DialogueController::ProjectHooks Tavik_Sound_DialogueController::s_xProjectHooks = {
    &Tavik_Sound_DialogueController::Project_SendShowTextMessage, &AskMemoryShouldPlay};

DialogueMemory* Tavik_Sound_DialogueController::s_apxDialogueMemory[kNumSlots] = {};
int32_t Tavik_Sound_DialogueController::s_iPlayingSounds = 0;
// Counts taken slots, including those of finished and released lines, so it can be higher than
// s_iPlayingSounds.
uint8_t Tavik_Sound_DialogueController::s_ucMemorySize = 0;
bool Tavik_Sound_DialogueController::s_bPitchUsesTimeScale = true;
float Tavik_Sound_DialogueController::s_fTimeScaleToUse = 1.0f;

// ---- Tannoy memories ------------------------------------------------------------------------------------

// The sound handle is left alone: the controller reads it while it finishes the line.
void TannoyDialogueMemory::Clear() {
    m_fWorthiness = 0.0f;
    m_uSpeakerFlags = 0;
    // A caller whose memory must stay in its slot sets the finished or released state right after
    // Clear. Left free, the memory could be claimed for a new line while a slot still points to
    // it.
    m_eState = STATE_FREE;
    m_uSoundID = 0;
    m_bPositional = false;
    m_xPosition = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    m_fInnerRadius = 0.0f;
    m_fOuterRadius = 0.0f;
}

uint32_t TannoyDialogueMemory::GetTextIdToShow(bool& show) const {
    show = true;
    // Sound 20005 shows text 5, for example.
    return m_uSoundID - kTextIdOffset;
}

uint32_t TannoyDialogueMemory::GetTextPageHashId() const { return Tavik_GetHashID("tannoy"); }

int32_t TannoyDialogueMemory::CreateSound(Tavik_Sound_ID sound) const {
    if (m_bPositional) {
        return Tavik_Sound_System::Create3dSound(sound, &m_xPosition, m_fOuterRadius, m_fInnerRadius);
    }
    const int32_t handle = Tavik_Sound_System::CreateSound(sound);
    if (handle != -1) {
        // Viewport 0 makes Get2dPan place the line by the first camera's viewing area instead of
        // in the plain centre.
        Tavik_Sound_System::SetSoundHardPan(handle, 0);
    }
    return handle;
}

bool TannoyDialogueMemory::AnyPlaying() {
    for (const TannoyDialogueMemory& memory : s_axDialogueMemory) {
        // Finished and released lines count as well, so this stays true until the controller has
        // cleared a released memory.
        if (memory.m_eState != STATE_FREE) {
            return true;
        }
    }
    return false;
}

bool TannoyDialogueMemory::AnyPlayingWithFlag(uint32_t mask) {
    for (const TannoyDialogueMemory& memory : s_axDialogueMemory) {
        if (memory.m_eState == STATE_PLAYING && (memory.m_uSpeakerFlags & mask) != 0) {
            return true;
        }
    }
    return false;
}

bool TannoyDialogueMemory::AnyPlayingWithHandle(uint32_t& speakerFlags, int32_t soundHandle) {
    for (const TannoyDialogueMemory& memory : s_axDialogueMemory) {
        if (memory.m_eState == STATE_PLAYING && memory.m_iSoundHandle == soundHandle) {
            speakerFlags = memory.m_uSpeakerFlags;
            return true;
        }
    }
    return false;
}

// ---- Controller -----------------------------------------------------------------------------------------

void Tavik_Sound_DialogueController::Initialise() {
    Tavik_ClientEntity_Tannoy::LoadTannoySounds();
    for (DialogueMemory*& slot : s_apxDialogueMemory) {
        slot = nullptr;
    }
    s_iPlayingSounds = 0;
    s_ucMemorySize = 0;
}

void Tavik_Sound_DialogueController::Shutdown() {
    for (DialogueMemory*& slot : s_apxDialogueMemory) {
        if (slot != nullptr && slot->m_eState == DialogueMemory::STATE_RELEASED) {
            slot->Clear();
            slot = nullptr;
            --s_ucMemorySize;
        }
    }
}

void Tavik_Sound_DialogueController::FinishLine(DialogueMemory& memory) {
    // The id has to be read first, because DestroySound frees the record and sets the handle to
    // -1. For a tannoy line the played and the next sound are the same, so nothing is swapped.
    const Tavik_Sound_ID played = Tavik_Sound_System::GetSoundIDFromSoundHandle(memory.m_iSoundHandle);
    const Tavik_Sound_ID next = memory.GetSoundToLoad();
    Tavik_Sound_System::DestroySound(memory.m_iSoundHandle);
    // A failed swap keeps the speaker's choice, so the same variant is tried again next time.
    const bool replaced = next == played || Tavik_Sound_System::ReplaceSound(played, next);
    if (replaced) {
        memory.ShuffleSoundIndexData();
    }
    --s_iPlayingSounds;
}

void Tavik_Sound_DialogueController::Update() {
    for (DialogueMemory*& slot : s_apxDialogueMemory) {
        if (slot == nullptr) {
            continue;
        }
        DialogueMemory& memory = *slot;
        if (memory.m_eState == DialogueMemory::STATE_PLAYING) {
            if (Tavik_Sound_System::SoundIsPlaying(memory.m_iSoundHandle)) {
                memory.UpdateSoundWorthiness();
            } else {
                // Must run before Clear, which wipes the sound id that GetSoundToLoad still needs
                // for a tannoy line.
                FinishLine(memory);
                memory.Clear();
                memory.m_eState = DialogueMemory::STATE_FINISHED;
            }
        } else if (memory.m_eState == DialogueMemory::STATE_RELEASED) {
            // For a tannoy line, Clear makes the memory free again, so a new request can claim it
            // from here on.
            memory.Clear();
            slot = nullptr;
            --s_ucMemorySize;
        }
    }
}

int32_t Tavik_Sound_DialogueController::PlayTannoyDialogue(const Tavik_Sound_ID& sound, const float& innerRadius,
                                                           const float& outerRadius, const float& volume,
                                                           const uint32_t& speakerFlags,
                                                           const Tavik_Vector_3* position) {
    if (sound == 0) {
        return -1;
    }
    TannoyDialogueMemory* memory = nullptr;
    for (TannoyDialogueMemory& candidate : TannoyDialogueMemory::s_axDialogueMemory) {
        if (candidate.m_eState == DialogueMemory::STATE_FREE) {
            memory = &candidate;
            break;
        }
    }
    if (memory == nullptr) {
        return -1;
    }
    memory->m_uSoundID = sound;
    memory->m_bPositional = position != nullptr;
    if (position != nullptr) {
        memory->m_xPosition = *position;
    }
    memory->m_fWorthiness = TannoyDialogueMemory::kWorthiness;
    memory->m_fInnerRadius = innerRadius;
    memory->m_fOuterRadius = outerRadius;
    memory->m_uSpeakerFlags = speakerFlags;
    // The hook is asked while the memory is still free, so that it does not count itself as playing.
    const bool refused = !s_xProjectHooks.pfnProject_ShouldPlayThisSound(*memory) || PlatformSoundLimitReached();
    memory->m_eState = DialogueMemory::STATE_CLAIMED;
    const int32_t handle = refused ? -1 : PlaySound(memory, volume);
    if (handle == -1) {
        // Returns the memory to the free state; otherwise a refused or failed request would use up
        // one of the four for good.
        memory->Clear();
    }
    return handle;
}

void Tavik_Sound_DialogueController::UpdateDialoguePosition(const int32_t& handle, const Tavik_Vector_3& position) {
    if (handle < 0 || handle >= kNumSlots) {
        return;
    }
    DialogueMemory* const memory = s_apxDialogueMemory[handle];
    if (memory != nullptr && memory->m_eState == DialogueMemory::STATE_PLAYING) {
        memory->UpdatePosition(position);
    }
}

void Tavik_Sound_DialogueController::UpdateDialogueHandle(int32_t& handle) {
    if (handle < 0 || handle >= kNumSlots) {
        return;
    }
    DialogueMemory* const memory = s_apxDialogueMemory[handle];
    if (memory != nullptr && memory->m_eState == DialogueMemory::STATE_FINISHED) {
        handle = -1;
        memory->Clear();
        memory->m_eState = DialogueMemory::STATE_RELEASED;
    }
}

void Tavik_Sound_DialogueController::DestroyDialogue(int32_t& handle) {
    if (handle < 0 || handle >= kNumSlots) {
        return;
    }
    DialogueMemory* const memory = s_apxDialogueMemory[handle];
    if (memory == nullptr) {
        return;
    }
    // A finished line has already been through FinishLine. Calling it again would lower the count
    // of playing lines twice for one line.
    if (memory->m_eState == DialogueMemory::STATE_PLAYING) {
        FinishLine(*memory);
    }
    handle = -1;
    memory->Clear();
    memory->m_eState = DialogueMemory::STATE_RELEASED;
}

void Tavik_Sound_DialogueController::DestroyAllDialogue() {
    for (DialogueMemory* memory : s_apxDialogueMemory) {
        if (memory != nullptr && memory->m_eState == DialogueMemory::STATE_PLAYING) {
            FinishLine(*memory);
            memory->Clear();
            memory->m_eState = DialogueMemory::STATE_FINISHED;
        }
    }
}

bool Tavik_Sound_DialogueController::PlatformSoundLimitReached() {
    return s_iPlayingSounds == Tavik_Sound_System::Platform_GetMaxActiveReplaceableSounds();
}

bool Tavik_Sound_DialogueController::ExpelWorseSound(float worthiness) {
    DialogueMemory* worst = nullptr;
    float minimum = kExpelCeiling;
    for (DialogueMemory* memory : s_apxDialogueMemory) {
        if (memory != nullptr && memory->m_eState == DialogueMemory::STATE_PLAYING &&
            memory->m_fWorthiness < worthiness && memory->m_fWorthiness < minimum) {
            worst = memory;
            minimum = memory->m_fWorthiness;
        }
    }
    if (worst == nullptr) {
        return false;
    }
    FinishLine(*worst);
    worst->Clear();
    worst->m_eState = DialogueMemory::STATE_FINISHED;
    return true;
}

int32_t Tavik_Sound_DialogueController::PlaySound(DialogueMemory* memory, float volume) {
    if (memory == nullptr) {
        return -1;
    }
    const Tavik_Sound_ID sound = memory->GetSoundToPlay();
    const uint32_t page = memory->GetTextPageHashId();
    bool show = false;
    const uint32_t text = memory->GetTextIdToShow(show);
    show = show && page != 0;
    // The slot count is tested before any sound is created, so the search at the end is sure to
    // find an empty slot.
    if (sound == 0 || !Tavik_Sound_System::SoundIsLoaded(sound) || s_ucMemorySize >= kNumSlots) {
        return -1;
    }
    int32_t soundHandle = memory->CreateSound(sound);
    if (soundHandle == -1) {
        return -1;
    }
    // This also fails for a positioned line that no listener can hear, since a one-shot must get
    // its voice at once. Giving up the handle lets the sound update free the record.
    if (!Tavik_Sound_System::PlaySound(soundHandle, false)) {
        Tavik_Sound_System::FinishedWithSoundHandle(soundHandle);
        return -1;
    }
    if (volume != 1.0f) {
        Tavik_Sound_System::SetSoundVolume(soundHandle, volume);
    }
    ++s_iPlayingSounds;
    if (show) {
        s_xProjectHooks.pfnProject_SendShowTextMessage(page, text, memory->m_uSpeakerFlags);
    }
    // When the time scale is not used, s_fTimeScaleToUse becomes the line's fixed pitch instead.
    Tavik_Sound_System::SetSoundPitchUsesTimeScale(soundHandle, s_bPitchUsesTimeScale, s_fTimeScaleToUse);
    for (int32_t slot = 0; slot < kNumSlots; ++slot) {
        if (s_apxDialogueMemory[slot] == nullptr) {
            // The slot index becomes the caller's dialogue handle, while the sound handle stays
            // inside the memory. The two number different things and must not be mixed up.
            s_apxDialogueMemory[slot] = memory;
            memory->m_iSoundHandle = soundHandle;
            memory->m_eState = DialogueMemory::STATE_PLAYING;
            ++s_ucMemorySize;
            Tavik_Report("Dialogue: line %u plays (handle %d)\n", static_cast<unsigned>(sound), static_cast<int>(slot));
            return slot;
        }
    }
    return -1;  // not reached: fewer than 40 slots are taken
}

/*
 * Runs an enemy wave as a server-side cutscene. Initialise works out the completion time from the
 * scene's events, Update ends the scene once its NPCs are dead, and IsComplete asks the same
 * actors a different question, so a wave can already count as complete while it is still playing.
 */
#include "game/cutscene/KX_Cutscene_Wave.h"

#include "engine/cutscene/Tavik_Cutscene_Event.h"
#include "game/cutscene/KX_ServerCutscene_Actor_WaveNPC.h"

KX_Cutscene_Wave::KX_Cutscene_Wave(const Tavik_String& name) : Tavik_Cutscene(name) { SetServerFlag(true); }

KX_ServerCutscene_Actor_WaveNPC* KX_Cutscene_Wave::GetWaveActor(int32_t index) const {
    Tavik_Cutscene_Actor* const actor = GetActor(index);
    if (actor == nullptr || actor->GetKind() != KX_ServerCutscene_Actor_WaveNPC::kKind) {
        return nullptr;
    }
    return static_cast<KX_ServerCutscene_Actor_WaveNPC*>(actor);
}

void KX_Cutscene_Wave::Initialise() {
    Tavik_Cutscene::Initialise();
    // Keeps the latest trigger time: triggers at 4, 12 and 9 seconds give 12. With no trigger the
    // time stays as it was, 0 on a new wave.
    for (int32_t index = 0; index < m_iEventCount; ++index) {
        const Tavik_Cutscene_Event* const event = GetEvent(index);
        if (event != nullptr && event->GetType() == Tavik_Cutscene_Event::kTypeTrigger &&
            event->m_fTime > m_fCompletionTime) {
            m_fCompletionTime = event->m_fTime;
        }
    }
}

void KX_Cutscene_Wave::Update(float step) {
    Tavik_Cutscene::Update(step);
    // Tested after the base update, so a scene that has stopped by then is not finished again.
    if (!m_bPlaying) {
        return;
    }
    for (int32_t index = 0; index < m_iActorCount; ++index) {
        const KX_ServerCutscene_Actor_WaveNPC* const npc = GetWaveActor(index);
        // Actors of other kinds come back null and hold nothing up, so a wave without NPCs ends on
        // time alone.
        if (npc != nullptr && !npc->IsDead()) {
            return;
        }
    }
    if (m_fCurrentTime > kSelfFinishTime) {
        Finish();
    }
}

bool KX_Cutscene_Wave::IsComplete() const {
    if (m_fCurrentTime < m_fCompletionTime) {
        return false;
    }
    for (int32_t index = 0; index < m_iActorCount; ++index) {
        const KX_ServerCutscene_Actor_WaveNPC* const npc = GetWaveActor(index);
        if (npc != nullptr && npc->IsActiveInWave()) {
            return false;
        }
    }
    return true;
}

void KX_Cutscene_Wave::Finish() { Tavik_Cutscene::Finish(); }

void KX_Cutscene_Wave::SaveToChunk(char*& cursor) {
    // A saved wave is written without widescreen bars.
    m_uFlags &= ~kFlagWidescreenBars;
    Tavik_Cutscene::SaveToChunk(cursor);
}

/*
 * Keeps a placed particle effect in step with what the entity wants. kActive says whether the
 * effect should run, while m_uEffectID and kStopping say what was last started and whether it is
 * fading. Messages that switch it on or off only change flags and times, and PerFrameUpdate,
 * called from Render, then starts, restarts or fades the effect. Activate does the same work at
 * once. The effect is held by ID and looked up for each use, because it can end by itself between
 * frames.
 */
#include "engine/entities/Tavik_ClientEntity_PFX_Effect.h"

#include <cmath>

#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Effect_Template.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_Hashed_List<Tavik_ClientEntity_PFX_Effect> Tavik_ClientEntity_PFX_Effect::s_xList(32);

namespace {

// An ID of 0 means no effect was started. Null for any other ID means that effect is gone, which
// PerFrameUpdate takes as the end of its run.
Tavik_PFX_Entity_Effect* FindEffect(uint32_t id) { return id != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(id) : nullptr; }

}  // namespace

Tavik_ClientEntity_PFX_Effect::Tavik_ClientEntity_PFX_Effect(Tavik_Chunk_Stream& data) {
    m_usClassification = kClassification;
    Tavik_PFX_EffectRecord record;
    record.Read(data, nullptr);
    m_xPosition = record.m_xPosition;
    m_xOrientation = record.m_xOrientation;
    m_uTemplateHash = record.m_uTemplateHash;
    m_xPlanePoint = record.m_xPlanePoint;
    m_xPlaneNormal = record.m_xPlaneNormal;
    m_xVolume = record.m_xVolume;
    m_fDelayMin = record.m_fDelayMin;
    m_fDelayMax = record.m_fDelayMax;
    // The time already run comes with the record too, so a late start does not hang on whether the
    // server half's started message found this half made.
    m_fElapsed = record.m_fElapsed;
    SetClientFlag(kActive, (record.m_uFlags & Tavik_PFX_EffectRecord::kFlagActive) != 0);
    SetClientFlag(kIgnoreModuleLinking, (record.m_uFlags & Tavik_PFX_EffectRecord::kFlagIgnoreModuleLinking) != 0);
    SetClientFlag(kSkybox, (record.m_uFlags & Tavik_PFX_EffectRecord::kFlagSkybox) != 0);
    s_xList.AddToList(this);
}

Tavik_ClientEntity_PFX_Effect::~Tavik_ClientEntity_PFX_Effect() {
    SetClientFlag(kActive, false);
    if (Tavik_PFX_Entity_Effect* const effect = FindEffect(m_uEffectID)) {
        effect->Stop(true);
    }
    s_xList.Remove(this);
}

void Tavik_ClientEntity_PFX_Effect::StopNow() {
    if (Tavik_PFX_Entity_Effect* const effect = FindEffect(m_uEffectID)) {
        effect->Stop(true);
    }
    // ID and kStopping are cleared together, so the entity reads as having no effect and an active
    // one may start afresh.
    m_uEffectID = 0;
    SetClientFlag(kStopping, false);
}

bool Tavik_ClientEntity_PFX_Effect::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case 3:
            SetClientFlag(kActive, true);
            // Zero makes the next start begin at the beginning, and clearing the countdown drops a
            // pending restart delay. An effect that is already running and not fading carries on
            // untouched.
            m_fElapsed = 0.0f;
            m_fRestartCountdown = 0.0f;
            return true;
        case 4:
            // The live effect is left to PerFrameUpdate, which sees it without kActive and lets it
            // fade.
            SetClientFlag(kActive, false);
            return true;
        case kMessageDestroy:
            SetClientFlag(kActive, false);
            m_fRestartCountdown = 0.0f;
            StopNow();
            SetAsDestroyed();
            return true;
        case Tavik_ServerEntity_PFX_Effect::kMessageStarted: {
            // Only a whole time counts; without one the effect starts from the beginning.
            Tavik_ServerEntity_PFX_Effect::Msg_Started started;
            if (Tavik_MessageData::Read(*message, started).IsRefused()) {
                return true;
            }
            // The time is used only by StartEffect, so it does not change the age of an effect
            // that is already running.
            m_fElapsed = started.m_fElapsed;
            SetClientFlag(kActive, true);
            m_fRestartCountdown = 0.0f;
            return true;
        }
        default:
            return false;
    }
}

void Tavik_ClientEntity_PFX_Effect::Render() { PerFrameUpdate(); }

void Tavik_ClientEntity_PFX_Effect::PerFrameUpdate() {
    const float step = Tavik_Timers::GetGameTimeSlice();
    const bool stopping = (m_uClientFlags & kStopping) != 0;
    if (IsActive()) {
        // A fading effect counts as absent here: switched on again, it is replaced by StartEffect
        // once the countdown is at or below zero.
        if (m_uEffectID == 0 || stopping) {
            m_fRestartCountdown -= step;
            if (m_fRestartCountdown <= 0.0f) {
                StartEffect();
            }
        } else if (FindEffect(m_uEffectID) == nullptr) {
            // The effect has run its course.
            if (m_fDelayMax != 0.0f) {
                m_fRestartCountdown = m_fDelayMin + (m_fDelayMax - m_fDelayMin) * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
            } else if ((m_uClientFlags & kDoesNotLoop) != 0) {
                SetClientFlag(kActive, false);
            } else {
                m_fRestartCountdown = 0.0f;
            }
            // With the ID cleared, the following frames take the branch above and count down to
            // the restart.
            m_uEffectID = 0;
        }
        return;
    }
    // Testing kStopping makes sure that Stop is called once for a fade and not on every frame.
    if (m_uEffectID != 0 && !stopping) {
        m_fRestartCountdown = 0.0f;
        if (Tavik_PFX_Entity_Effect* const effect = FindEffect(m_uEffectID)) {
            effect->Stop(false);
            // The ID is kept during the fade so that StopNow or the destructor can still end the
            // effect. Both stay set after the fade, until the next StartEffect clears them.
            SetClientFlag(kStopping, true);
        } else {
            m_uEffectID = 0;
            SetClientFlag(kStopping, false);
        }
    }
}

void Tavik_ClientEntity_PFX_Effect::StartEffect() {
    // Ends whatever still runs or fades, so the entity never drives two effects at once.
    StopNow();
    m_fRestartCountdown = 0.0f;
    const Tavik_PFX_Effect_Template* const effectTemplate = Tavik_PFX_System::GetEffectTempByHash(m_uTemplateHash);
    // A template of no length would make the age of a running start meaningless: such an effect starts
    // from the beginning.
    const bool timed = effectTemplate != nullptr && effectTemplate->m_fDuration > 0.0f;
    const bool loops = effectTemplate != nullptr && (effectTemplate->m_uFlags & Tavik_PFX_Effect_Template::FLAG_LOOPING) != 0;
    if (m_fElapsed > 0.0f && m_fDelayMax == 0.0f && timed) {
        if (loops) {
            // Wraps the time into the current cycle: 7.5 s into a 2 s loop becomes 1.5 s.
            m_fElapsed = std::fmod(m_fElapsed, effectTemplate->m_fDuration);
        } else if (m_fElapsed >= effectTemplate->m_fDuration) {
            // A one-shot that would already have ended.
            SetClientFlag(kActive, false);
            return;
        }
    }
    // A point volume is passed as null; other kinds hand over the entity's own volume.
    m_uEffectID = Tavik_PFX_Entity_Effect::Create(m_xPosition, m_xOrientation, m_uTemplateHash,
                                                  m_xVolume.m_uKind != Tavik_PFX_Volume::KIND_POINT ? &m_xVolume : nullptr,
                                                  kCameraMask);
    // Needed when StartEffect is called directly on an inactive entity: without the flag the next
    // PerFrameUpdate would fade the new effect.
    SetClientFlag(kActive, true);
    Tavik_PFX_Entity_Effect* const effect = FindEffect(m_uEffectID);
    if (effect == nullptr) {
        // If the ID is 0, kActive is still set and the countdown is zero, so the next
        // PerFrameUpdate tries again.
        return;
    }
    Tavik_Report("Effect entity %u starts effect %u\n", GetGuid(), m_uEffectID);
    effect->SetCollisionPlane(m_xPlanePoint, m_xPlaneNormal);
    effect->SetIgnoreModuleLinking((m_uClientFlags & kIgnoreModuleLinking) != 0);
    effect->SetSkyboxEffect((m_uClientFlags & kSkybox) != 0);
    if (effectTemplate != nullptr) {
        if (m_fElapsed > 0.0f && timed) {
            // The age is given as a fraction of the duration: 1.5 s of 2 s is 0.75. The timed test
            // keeps this from dividing by zero.
            effect->SetAge(m_fElapsed / effectTemplate->m_fDuration);
        }
        // Remembered now because PerFrameUpdate needs it only after the effect has gone.
        SetClientFlag(kDoesNotLoop, !loops);
    }
}

// Works without waiting for a frame, so switching on also cuts short a pending restart delay. An
// effect that is running and not fading is not restarted.
void Tavik_ClientEntity_PFX_Effect::Activate(bool on) {
    SetClientFlag(kActive, on);
    m_fElapsed = 0.0f;
    m_fRestartCountdown = 0.0f;
    if (on) {
        if (m_uEffectID == 0 || (m_uClientFlags & kStopping) != 0) {
            StartEffect();
        }
        return;
    }
    if (m_uEffectID != 0 && (m_uClientFlags & kStopping) == 0) {
        if (Tavik_PFX_Entity_Effect* const effect = FindEffect(m_uEffectID)) {
            effect->Stop(false);
            // Setting kStopping here keeps the next PerFrameUpdate from stopping the same effect
            // again.
            SetClientFlag(kStopping, true);
        } else {
            m_uEffectID = 0;
            SetClientFlag(kStopping, false);
        }
    }
}

void Tavik_ClientEntity_PFX_Effect::SetIgnoreModuleLinking(bool ignore) {
    // The flag is kept for effects started later; the call below changes only the live one.
    SetClientFlag(kIgnoreModuleLinking, ignore);
    if (Tavik_PFX_Entity_Effect* const effect = FindEffect(m_uEffectID)) {
        effect->SetIgnoreModuleLinking(ignore);
    }
}

void Tavik_ClientEntity_PFX_Effect::SetPositionAndOrientation(const Tavik_Vector_3& position,
                                                              const Tavik_Matrix_3x3& orientation, bool teleport) {
    // Stored even with no live effect, since StartEffect creates the next one from these values.
    // The teleport flag matters only to the live effect and is not kept.
    m_xPosition = position;
    m_xOrientation = orientation;
    if (Tavik_PFX_Entity_Effect* const effect = FindEffect(m_uEffectID)) {
        effect->SetPosition(position, orientation, teleport);
    }
}

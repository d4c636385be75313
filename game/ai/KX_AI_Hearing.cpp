/*
 * Turns the sound system's live noises into heard records for one NPC. An update empties the heard
 * list, walks the sounds, passes over those whose source is not found, not hostile or out of
 * reach, and files a record for the rest. A last sweep removes the impact records of shooters
 * noted on the way. The table of shooters is static, so all NPCs share it and its content holds
 * only for one update: two updates must not overlap.
 */
#include "game/ai/KX_AI_Hearing.h"

#include <cmath>

#include "engine/ai/Tavik_AI_Sound_System.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_Knowledge_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/core/KX_CheatSystem.h"
#include "game/player/KX_ServerActor_Player.h"

uint32_t KX_AI_Hearing::s_auFiringGuids[kMaxFiringGuids];
uint32_t KX_AI_Hearing::s_uNumFiringGuids = 0;

bool KX_AI_Hearing::NormalModeUpdate(const Tavik_Vector_3& position) {
    KX_AI_KnowledgeList& heard = m_pxKnowledge->GetHeardList();
    // First is asked again each time, because DestroyRecord frees the record a walk would step on
    // from.
    while (KX_AI_Knowledge* const record = heard.First()) {
        m_pxKnowledge->DestroyRecord(heard, record);
    }
    for (uint32_t& guid : s_auFiringGuids) {
        guid = 999;
    }
    s_uNumFiringGuids = 0;

    // At factor 1 a noise of 30 m radius is heard up to 30 m away, or 45 m once the NPC is
    // alerted.
    float rangeFactor = m_fHearingFactor;
    if (m_pxOwner != nullptr && m_pxOwner->GetTacticalSystem().GetIsAlerted()) {
        rangeFactor *= kAlertedFactor;
    }
    const float now = Tavik_Timers::s_fLocalScaledTime;
    for (const Tavik_AI_SoundForAI* sound = Tavik_AI_Sound_System::m_pxFirstSound; sound != nullptr;
         sound = sound->m_pxNext) {
        const int32_t type = sound->m_eType;
        const KX_ServerEntity_Actor* source = nullptr;
        if (type == kSoundMovement || type == kSoundGunfire || type == kSoundImpact || type == kSoundExplosion) {
            source = KX_ServerEntity_Actor::FindEntity(sound->m_uSource);
        } else if (type == kSoundFootsteps) {
            if (KX_CheatSystem::IsCheatActive(kCheatInvisible)) {
                continue;
            }
            source = KX_ServerActor_Player::s_xList.FindObject(sound->m_uSource);
        }
        // Sound types not handled above also end here, as they leave the source null.
        if (source == nullptr) {
            continue;
        }
        // Without an owner there is no allegiance to ask about, so every source found counts.
        if (m_pxOwner != nullptr &&
            m_pxOwner->GetTacticalSystem().GetAllegianceLevel(source->GetCharType()) != KX_AI_Tactical_System::kHostile) {
            continue;
        }
        const float distance = (sound->m_xPosition - position).Length();
        if (distance > sound->m_fRadius * rangeFactor) {
            continue;
        }
        KX_AI_Knowledge* const record = KX_AI_Knowledge_System::NewRecord();
        // With no record to be had, this noise is left out of the pass and the walk goes on.
        if (record == nullptr) {
            continue;
        }
        record->m_uKnowledgeID = m_pxKnowledge->GetNewKnowledgeID();
        record->m_eOrigin = KX_AI_KNOWLEDGE_HEARD;
        record->m_fThreat = KX_AI_Knowledge_System::s_fMediumThreat;
        record->m_fTimeStamp = now;
        record->m_uGuid = sound->m_uSource;
        record->m_usClassification = source->GetClassification();
        record->m_usDetail = static_cast<uint16_t>(type);
        record->m_xPosition = sound->m_xPosition;
        record->m_fDistance = distance;
        heard.AddToFront(record);
        // Once the table is full, further shooters are not noted and their impact records stay. A
        // GUID entered twice does no harm: its second sweep finds nothing left to remove.
        if (type == kSoundGunfire && s_uNumFiringGuids < kMaxFiringGuids) {
            s_auFiringGuids[s_uNumFiringGuids++] = sound->m_uSource;
        }
    }
    // A shooter heard firing is not remembered again through the impacts of his bullets.
    for (uint32_t index = 0; index < s_uNumFiringGuids; ++index) {
        for (KX_AI_Knowledge* record = heard.First(); record != nullptr;) {
            // Fetched first, since the record may be freed below.
            KX_AI_Knowledge* const next = heard.Next(record);
            if (record->m_uGuid == s_auFiringGuids[index] && record->m_usDetail == kSoundImpact) {
                m_pxKnowledge->DestroyRecord(heard, record);
            }
            record = next;
        }
    }
    return true;
}

bool KX_AI_Hearing::FillInChunkBuffer(Tavik_DataWriter& writer) const {
    return writer.WriteU32(kChunkVersion) && writer.WriteFloat(m_fHearingFactor);
}

bool KX_AI_Hearing::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    float value = 0.0f;
    // Both values go into locals, so a refused version or a failed read leaves the factor as it
    // was.
    if (!reader.ReadU32(version) || (version != 0 && version != 1) || !reader.ReadFloat(value)) {
        return false;
    }
    // An old save holding 225 gives a root of 15 and so factor 1. Values near zero or below become
    // 0 without taking a root.
    if (version == 1) {
        m_fHearingFactor = value;
    } else {
        // The squared hearing range of old saves.
        m_fHearingFactor = value > 1.0e-15f ? std::sqrt(value) / kRangeForFactorOne : 0.0f;
    }
    return true;
}

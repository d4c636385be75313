/*
 * Turns damage messages into records in the NPC's felt list and drops the stale ones. A hit passes
 * the filters, its attacker is looked up, and that attacker's record is refreshed or a new one
 * made; the time stamp then decides how long CullOldInformation keeps it. SetOwners must supply
 * the knowledge system before either runs. The save chunk carries the ignore flag but no felt
 * records.
 */
#include "game/ai/KX_AI_Tactile.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_Knowledge_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/core/KX_Msg_Damage.h"

void KX_AI_Tactile::NewDamageImpact(const KX_Msg_Damage* message) {
    // The payload's first vector is the one whose zero value marks a hit with no known direction.
    if (message == nullptr || m_bIgnoreDamage || message->m_uAttackerGuid == 999 ||
        (message->m_xDirection.x == 0.0f && message->m_xDirection.y == 0.0f && message->m_xDirection.z == 0.0f)) {
        return;
    }
    KX_ServerEntity_Actor* const attacker = KX_ServerEntity_Actor::FindEntity(message->m_uAttackerGuid);
    if (attacker == nullptr) {
        return;
    }
    // A friendly attacker's hit leaves no record unless FLAG_FEELS_FRIENDS is set; without an
    // owner there is no allegiance to ask, so the hit counts.
    if ((m_pxKnowledge->GetKnowledgeFlags() & KX_AI_Knowledge_System::FLAG_FEELS_FRIENDS) == 0 && m_pxOwner != nullptr &&
        m_pxOwner->GetTacticalSystem().GetAllegianceLevel(attacker->GetCharType()) == KX_AI_Tactical_System::kFriendly) {
        return;
    }
    const Tavik_Vector_3 attackerPosition = attacker->GetPosition();
    const Tavik_Vector_3 ownPosition = m_pxOwner != nullptr ? m_pxOwner->GetMovementSystem().GetPosition() : Tavik_Vector_3();
    const float distance = (attackerPosition - ownPosition).Length();
    KX_AI_KnowledgeList& felt = m_pxKnowledge->GetFeltList();
    // Refreshing in place keeps one record per attacker; its threat and weapon detail stay as the
    // first hit set them.
    if (KX_AI_Knowledge* const known = felt.Find(message->m_uAttackerGuid)) {
        known->m_fTimeStamp = Tavik_Timers::s_fLocalScaledTime;
        known->m_xPosition = attackerPosition;
        known->m_fDistance = distance;
        return;
    }
    KX_AI_Knowledge* const record = KX_AI_Knowledge_System::NewRecord();
    if (record == nullptr) {
        return;
    }
    record->m_uKnowledgeID = m_pxKnowledge->GetNewKnowledgeID();
    record->m_eOrigin = KX_AI_KNOWLEDGE_FELT;
    record->m_fThreat = KX_AI_Knowledge_System::s_fMediumThreat;
    record->m_fTimeStamp = Tavik_Timers::s_fLocalScaledTime;
    record->m_uGuid = message->m_uAttackerGuid;
    record->m_usClassification = attacker->GetClassification();
    record->m_usDetail = static_cast<uint16_t>(message->m_uWeapon);
    record->m_xPosition = attackerPosition;
    record->m_fDistance = distance;
    felt.AddToFront(record);
}

void KX_AI_Tactile::CullOldInformation() {
    KX_AI_KnowledgeList& felt = m_pxKnowledge->GetFeltList();
    const float now = Tavik_Timers::s_fLocalScaledTime;
    for (KX_AI_Knowledge* record = felt.First(); record != nullptr;) {
        // The successor is fetched first because this record may be destroyed below. The age test
        // is strict: a record stamped at 10.0 s survives at 11.0 s and goes at 11.5 s.
        KX_AI_Knowledge* const next = felt.Next(record);
        if (now - record->m_fTimeStamp > kMemoryTime) {
            m_pxKnowledge->DestroyRecord(felt, record);
        }
        record = next;
    }
}

bool KX_AI_Tactile::FillInChunkBuffer(Tavik_DataWriter& writer) const {
    return writer.WriteU32(kChunkVersion) && writer.WriteU32(m_bIgnoreDamage ? 1u : 0u);
}

bool KX_AI_Tactile::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    uint32_t flag = 0;
    // Both words are read into locals, so a failed read leaves m_bIgnoreDamage as it was.
    if (!reader.ReadU32(version) || version != kChunkVersion || !reader.ReadU32(flag)) {
        return false;
    }
    m_bIgnoreDamage = flag != 0;
    return true;
}

// The AI block of an NPC's record: where a level-placed NPC gets its team, zones, patrol route and
// goal, and what a checkpoint keeps of its mind.
#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"

namespace {

constexpr uint32_t kPausedBit = 0x80000000u;

uint32_t PaddedToWord(uint32_t bytes) { return (bytes + 3u) & ~3u; }

}  // namespace

void KX_AI_System::ClearPatrolRoute() {
    KX_AI_PatrolPoint* point = m_xGuardParameters.m_pxPatrolPoints;
    while (point != nullptr) {
        KX_AI_PatrolPoint* const next = point->m_pxNext;
        delete point;
        point = next;
    }
    m_xGuardParameters.m_pxPatrolPoints = nullptr;
    m_xGuardParameters.m_pxCurrentPatrolPoint = nullptr;
}

uint32_t KX_AI_System::CountPatrolPoints() const {
    uint32_t count = 0;
    for (const KX_AI_PatrolPoint* point = m_xGuardParameters.m_pxPatrolPoints; point != nullptr; point = point->m_pxNext) {
        ++count;
    }
    return count;
}

uint32_t KX_AI_System::GetChunkBufferSize() {
    uint32_t size = kChunkHeaderBytes + kPatrolPointBytes * CountPatrolPoints();
    if (m_pxPendingScriptedMessage != nullptr) {
        size += PaddedToWord(m_pxPendingScriptedMessage->m_uSize);
    }
    KX_AI_LongTermGoal* const goal = GetActiveGoal();
    // Without a goal the block still carries a goal's version word.
    size += goal != nullptr ? goal->GetChunkBufferSize() : 4u;
    if (goal != nullptr && goal->GetIsBeingScripted()) {
        for (KX_AI_Behaviour* behaviour : m_apxBehaviours) {
            if (behaviour != nullptr) {
                size += behaviour->GetChunkBufferSize();
            }
        }
    }
    return size + m_xTacticalSystem.GetChunkBufferSize() + KX_AI_Movement_System::GetChunkBufferSize() +
           m_xKnowledgeSystem.GetChunkBufferSize();
}

bool KX_AI_System::FillInChunkBuffer(Tavik_DataWriter& writer) {
    KX_AI_LongTermGoal* const goal = GetActiveGoal();
    const bool scripted = goal != nullptr && goal->GetIsBeingScripted();
    const Tavik_Message* const pending = m_pxPendingScriptedMessage;
    const uint32_t pendingSize = pending != nullptr ? pending->m_uSize : 0u;
    writer << kChunkVersion << m_uTeamGuid << m_xGuardParameters.m_uGuardZoneGuid
           << m_xGuardParameters.m_uCombatZoneGuid << m_xGuardParameters.m_uPresetEmplacementGuid
           << static_cast<uint32_t>(m_xGuardParameters.m_bReserved ? 1u : 0u) << CountPatrolPoints()
           << static_cast<uint16_t>(goal != nullptr ? goal->GetType() : KX_AI_LTG_DEFAULT) << static_cast<uint16_t>(0)
           << static_cast<uint32_t>(IsPaused() ? kPausedBit : 0u);
    for (KX_AI_Behaviour* behaviour : m_apxBehaviours) {
        writer << static_cast<uint32_t>(scripted && behaviour != nullptr ? behaviour->GetId() : KX_AI_BEHAVIOUR_NONE);
    }
    writer << static_cast<uint16_t>(pending != nullptr ? pending->m_usID : kNoPendingMessage)
           << static_cast<uint16_t>(pendingSize);
    for (const KX_AI_PatrolPoint* point = m_xGuardParameters.m_pxPatrolPoints; point != nullptr; point = point->m_pxNext) {
        writer << point->m_xPosition << point->m_xFacing << point->m_fLookConeAngle << point->m_fStandTime;
    }
    if (pendingSize != 0) {
        if (pending->m_pData != nullptr) {
            writer.WriteBytes(pending->m_pData, pendingSize);
        } else {
            writer.WriteZeros(pendingSize);
        }
        writer.WriteZeros(PaddedToWord(pendingSize) - pendingSize);
    }
    if (writer.IsInError()) {
        return false;
    }
    if (goal != nullptr) {
        if (!goal->FillInChunkBuffer(writer)) {
            return false;
        }
    } else if (!writer.WriteU32(KX_AI_LongTermGoal::kChunkVersion)) {
        return false;
    }
    if (scripted) {
        for (KX_AI_Behaviour* behaviour : m_apxBehaviours) {
            if (behaviour != nullptr && !behaviour->FillInChunkBuffer(writer)) {
                return false;
            }
        }
    }
    return m_xTacticalSystem.FillInChunkBuffer(writer) && m_xMovementSystem.FillInChunkBuffer(writer) &&
           m_xKnowledgeSystem.FillInChunkBuffer(writer) && !writer.IsInError();
}

bool KX_AI_System::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    // The block has no length of its own: one of another version cannot be passed over, so nothing more
    // is read and the AI keeps what it has.
    if (version != kChunkVersion) {
        return true;
    }
    uint32_t teamGuid = 999;
    uint32_t guardZoneGuid = 999;
    uint32_t combatZoneGuid = 999;
    uint32_t emplacementGuid = 999;
    uint32_t reserved = 0;
    uint32_t patrolCount = 0;
    uint16_t goalType = 0;
    uint16_t padding = 0;
    uint32_t pauseWord = 0;
    uint32_t behaviourIds[3] = {};
    uint16_t messageId = kNoPendingMessage;
    uint16_t messageSize = 0;
    reader >> teamGuid >> guardZoneGuid >> combatZoneGuid >> emplacementGuid >> reserved >> patrolCount >> goalType >>
        padding >> pauseWord >> behaviourIds[0] >> behaviourIds[1] >> behaviourIds[2] >> messageId >> messageSize;
    if (reader.IsInError()) {
        return false;
    }
    // Both counts are checked against the bytes the block still holds before anything is changed or made.
    if (!reader.HasRoomFor(patrolCount, kPatrolPointBytes)) {
        reader.SetError();
        return false;
    }
    const uint32_t messageBytes = messageId != kNoPendingMessage ? PaddedToWord(messageSize) : 0u;
    if (reader.BytesLeft() - patrolCount * kPatrolPointBytes < messageBytes) {
        reader.SetError();
        return false;
    }

    SetTeamGuid(teamGuid);
    m_xGuardParameters.m_uGuardZoneGuid = guardZoneGuid;
    m_xGuardParameters.m_uCombatZoneGuid = combatZoneGuid;
    m_xGuardParameters.m_uPresetEmplacementGuid = emplacementGuid;
    m_xGuardParameters.m_bReserved = reserved == 1;

    // The slots' behaviours may point at the goals about to go (and a behaviour left in its slot would be
    // restarted rather than rebuilt), so the slots are emptied before the goal list.
    EmptyAllSlots();
    m_xGoals.RemoveAll();
    AddLongTermGoal(static_cast<KX_AI_LTG_TYPE>(goalType));
    SetPaused((pauseWord & kPausedBit) != 0);

    // A checkpoint loaded onto a live NPC replaces its route rather than adding to it. Each point goes on
    // the front of the list, so the list holds the route in the reverse of the stored order.
    ClearPatrolRoute();
    for (uint32_t index = 0; index < patrolCount; ++index) {
        KX_AI_PatrolPoint read;
        reader >> read.m_xPosition >> read.m_xFacing >> read.m_fLookConeAngle >> read.m_fStandTime;
        KX_AI_PatrolPoint* const point = new (std::nothrow) KX_AI_PatrolPoint(read);
        if (point != nullptr) {
            point->m_pxNext = m_xGuardParameters.m_pxPatrolPoints;
            m_xGuardParameters.m_pxPatrolPoints = point;
        }
    }

    if (messageId != kNoPendingMessage) {
        if (m_pxPendingScriptedMessage != nullptr) {
            Tavik_Network::DestroyMessage(m_pxPendingScriptedMessage);
            m_pxPendingScriptedMessage = nullptr;
        }
        // With the message pool exhausted the order is dropped, but its bytes are still passed over so
        // that the blocks after it are read in place.
        // A message made over the reader's bytes does not own them: the kept order is a copy.
        Tavik_Message* const view = Tavik_Network::CreateMessage(messageId, messageSize, 0, reader.GetCurrent());
        Tavik_Message* const message = view != nullptr ? Tavik_Network::DuplicateMessage(view, false) : nullptr;
        if (view != nullptr) {
            Tavik_Network::DestroyMessage(view);
        }
        if (message != nullptr) {
            message->m_uSource = m_uOwnGuid;
            message->m_uDestination = m_uOwnGuid;
            m_pxPendingScriptedMessage = message;
        }
        reader.Skip(messageBytes);
    }
    if (reader.IsInError()) {
        return false;
    }

    KX_AI_LongTermGoal* const goal = GetActiveGoal();
    // Without a goal to read it the goal's block has no known length.
    if (goal == nullptr || !goal->InitialiseFromChunkBuffer(reader) || reader.IsInError()) {
        reader.SetError();
        return false;
    }
    if (goal->GetIsBeingScripted()) {
        for (int32_t slot = 0; slot < 3; ++slot) {
            if (behaviourIds[slot] == KX_AI_BEHAVIOUR_NONE) {
                continue;
            }
            CreateBehaviour(static_cast<KX_AI_BEHAVIOUR_ID>(behaviourIds[slot]), static_cast<KX_AI_Slot_Descriptor>(slot),
                            nullptr);
        }
        for (int32_t slot = 0; slot < 3; ++slot) {
            if (behaviourIds[slot] == KX_AI_BEHAVIOUR_NONE) {
                continue;
            }
            // A behaviour this build cannot make, or whose block it cannot read, leaves the rest of the block
            // at an unknown place: the read stops rather than misreading what follows.
            KX_AI_Behaviour* const behaviour = m_apxBehaviours[slot];
            if (behaviour == nullptr || !behaviour->InitialiseFromChunkBuffer(reader) || reader.IsInError()) {
                reader.SetError();
                return false;
            }
        }
    }
    if (!m_xTacticalSystem.InitialiseFromChunkBuffer(reader) || !m_xMovementSystem.InitialiseFromChunkBuffer(reader) ||
        !m_xKnowledgeSystem.InitialiseFromChunkBuffer(reader)) {
        reader.SetError();
        return false;
    }
    return !reader.IsInError();
}

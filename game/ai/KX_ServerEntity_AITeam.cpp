#include "game/ai/KX_ServerEntity_AITeam.h"

#include "engine/core/Tavik_Timers.h"

#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"

Tavik_Hashed_List<KX_ServerEntity_AITeam> KX_ServerEntity_AITeam::s_xList(16);

KX_ServerEntity_AITeam::KX_ServerEntity_AITeam(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    s_xList.AddToList(this);
}

KX_ServerEntity_AITeam::~KX_ServerEntity_AITeam() { s_xList.Remove(this); }

bool KX_ServerEntity_AITeam::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) { return m_xCreationData.Keep(xData); }

bool KX_ServerEntity_AITeam::AddMember(uint32_t guid) {
    if (FindMemberRecord(guid) != nullptr) {
        return true;
    }
    if (m_uNumMembers >= kMaxMembers) {
        return false;
    }
    m_axMembers[m_uNumMembers] = AIState{};
    m_axMembers[m_uNumMembers].m_uGuid = guid;
    ++m_uNumMembers;
    return true;
}

KX_ServerEntity_AITeam::AIState* KX_ServerEntity_AITeam::FindMemberRecord(uint32_t guid) {
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        if (m_axMembers[index].m_uGuid == guid) {
            return &m_axMembers[index];
        }
    }
    return nullptr;
}

const KX_ServerEntity_AITeam::AIState* KX_ServerEntity_AITeam::FindMember(uint32_t guid) const {
    return const_cast<KX_ServerEntity_AITeam*>(this)->FindMemberRecord(guid);
}

void KX_ServerEntity_AITeam::SetCharType(uint32_t guid, int32_t charType) {
    if (AIState* const member = FindMemberRecord(guid)) {
        member->m_iCharType = charType;
    }
}

void KX_ServerEntity_AITeam::UpdateMemberState(uint32_t guid, uint32_t state, uint32_t targetGuid) {
    if (AIState* const member = FindMemberRecord(guid)) {
        member->m_eState = state;
        member->m_uTargetGuid = targetGuid;
    }
}

void KX_ServerEntity_AITeam::SetMemberEngaged(uint32_t guid, bool engaged) {
    if (AIState* const member = FindMemberRecord(guid)) {
        member->m_bEngaged = engaged;
    }
}

bool KX_ServerEntity_AITeam::MemberIsEngagedWith(uint32_t guid, uint32_t targetGuid) const {
    const AIState* const member = FindMember(guid);
    return member != nullptr && member->m_bEngaged && member->m_uTargetGuid == targetGuid;
}

uint32_t KX_ServerEntity_AITeam::GetNumEngagedMembers() const {
    uint32_t count = 0;
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        if (m_axMembers[index].m_bEngaged) {
            ++count;
        }
    }
    return count;
}

uint32_t KX_ServerEntity_AITeam::CountMembersInState(uint32_t stateMask, uint32_t excludedGuid, bool includeScripted,
                                                     bool includeDead) const {
    uint32_t count = 0;
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        const AIState& member = m_axMembers[index];
        if (member.m_uGuid == excludedGuid || (member.m_eState & stateMask) == 0) {
            continue;
        }
        if ((!includeScripted && member.m_eState == KX_AI_STATE_SCRIPTED) ||
            (!includeDead && member.m_eState == KX_AI_STATE_DEAD)) {
            continue;
        }
        ++count;
    }
    return count;
}

uint32_t KX_ServerEntity_AITeam::GetClosestDangerousMember(const Tavik_Vector_3& position, uint32_t ownGuid) const {
    uint32_t closest = 999;
    float closestDistanceSq = 0.0f;
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        const uint32_t guid = m_axMembers[index].m_uGuid;
        if (guid == ownGuid) {
            continue;
        }
        const KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(guid);
        if (npc == nullptr || npc->GetAISystem() == nullptr || !npc->GetAISystem()->IsDangerous()) {
            continue;
        }
        const Tavik_Vector_3 offset = npc->GetPosition() - position;
        const float distanceSq = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        if (closest == 999 || distanceSq < closestDistanceSq) {
            closest = guid;
            closestDistanceSq = distanceSq;
        }
    }
    return closest;
}

void KX_ServerEntity_AITeam::MemberIsDead(uint32_t guid, bool /*alert*/, bool /*friendly*/, uint32_t /*killerGuid*/,
                                          const Tavik_Vector_3& /*killerPosition*/) {
    if (AIState* const member = FindMemberRecord(guid)) {
        member->m_eState = KX_AI_STATE_DEAD;
        member->m_bEngaged = false;
    }
}

void KX_ServerEntity_AITeam::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        const KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(m_axMembers[index].m_uGuid);
        if (npc != nullptr && npc->GetAISystem() != nullptr) {
            npc->GetAISystem()->SwitchAllThisGuidKnowledge(a, b);
        }
    }
}

uint32_t KX_ServerEntity_AITeam::GetClosestAliveMemberGuid(const Tavik_Vector_3& position, uint32_t ownGuid) const {
    uint32_t closest = 999;
    float closestDistanceSq = 0.0f;
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        const uint32_t guid = m_axMembers[index].m_uGuid;
        const KX_ServerActor_NPC* const npc = guid != ownGuid ? KX_ServerActor_NPC::FindEntity(guid) : nullptr;
        if (npc == nullptr || npc->GetHealth() <= 0.0f) {
            continue;
        }
        const float distanceSq = npc->GetPosition().SqdDistanceTo(position);
        if (closest == 999 || distanceSq < closestDistanceSq) {
            closest = guid;
            closestDistanceSq = distanceSq;
        }
    }
    return closest;
}

bool KX_ServerEntity_AITeam::GetIsRTCEntry(uint32_t guid) const {
    for (uint32_t index = 0; index < m_uNumRTCEntries; ++index) {
        if (m_auRTCEntries[index] == guid) {
            return true;
        }
    }
    return false;
}

bool KX_ServerEntity_AITeam::AddRTCEntry(uint32_t guid) {
    if (m_uNumRTCEntries >= kMaxMembers) {
        return false;
    }
    m_auRTCEntries[m_uNumRTCEntries++] = guid;
    return true;
}

bool KX_ServerEntity_AITeam::RequestShootSlot(uint32_t guid) {
    for (uint32_t& slot : m_auShootSlots) {
        if (slot == 999) {
            slot = guid;
            return true;
        }
    }
    return false;
}

void KX_ServerEntity_AITeam::FinishedWithShootSlot(uint32_t guid) {
    for (uint32_t& slot : m_auShootSlots) {
        if (slot == guid) {
            slot = 999;
            return;
        }
    }
}

uint32_t KX_ServerEntity_AITeam::GetNumShootSlotsTaken() const {
    uint32_t taken = 0;
    for (const uint32_t slot : m_auShootSlots) {
        taken += slot != 999 ? 1u : 0u;
    }
    return taken;
}

void KX_ServerEntity_AITeam::AddOOTWEntry(uint32_t guid) {
    OOTWEntry* free = nullptr;
    for (OOTWEntry& entry : m_axOOTWEntries) {
        if (entry.m_bInUse && entry.m_uGuid == guid) {
            entry.m_fTimeStamp = Tavik_Timers::s_fLocalScaledTime;
            return;
        }
        if (!entry.m_bInUse && free == nullptr) {
            free = &entry;
        }
    }
    if (free == nullptr) {
        return;
    }
    free->m_bInUse = true;
    free->m_uGuid = guid;
    free->m_fTimeStamp = Tavik_Timers::s_fLocalScaledTime;
    ++m_uNumOOTWEntries;
}

void KX_ServerEntity_AITeam::RemoveOOTWEntry(uint32_t guid) {
    for (OOTWEntry& entry : m_axOOTWEntries) {
        if (entry.m_bInUse && entry.m_uGuid == guid) {
            entry = OOTWEntry{};
            --m_uNumOOTWEntries;
            return;
        }
    }
}

const KX_ServerEntity_AITeam::OOTWEntry* KX_ServerEntity_AITeam::GetOOTWEntry(uint32_t guid) const {
    for (const OOTWEntry& entry : m_axOOTWEntries) {
        if (entry.m_bInUse && entry.m_uGuid == guid) {
            return &entry;
        }
    }
    return nullptr;
}

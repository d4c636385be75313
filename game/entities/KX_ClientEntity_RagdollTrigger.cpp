/*
 * Watches for dead bodies lying in a trigger volume and reports changes to the server. The volume
 * test walks the list of ragdolls, while the trigger and untrigger handlers run the engine's own
 * handling first and then send a message without payload.
 */
#include "game/entities/KX_ClientEntity_RagdollTrigger.h"

#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/entities/KX_ClientEntity_Ragdoll.h"

KX_ClientEntity_RagdollTrigger::KX_ClientEntity_RagdollTrigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ClientEntity_AdvancedVolumeTrigger(guid, data) {
    m_usClassification = kClassification;
    // A failed base read ends construction here, so the filter keeps its initial state and nothing
    // more is taken from the stream.
    if (data.IsInError()) {
        return;
    }
    m_xFilter.Read(data);
}

KX_ClientEntity_RagdollTrigger::~KX_ClientEntity_RagdollTrigger() = default;

void KX_ClientEntity_RagdollTrigger::OnTrigger() {
    Tavik_ClientEntity_Trigger::OnTrigger();
    Send(Tavik_Network::CreateMessage(kMessageTrigger, 0, m_usClassification, nullptr), kGuidNone);
}

void KX_ClientEntity_RagdollTrigger::OnUnTrigger() {
    Tavik_ClientEntity_AdvancedVolumeTrigger::OnUnTrigger();
    Send(Tavik_Network::CreateMessage(kMessageUnTrigger, 0, m_usClassification, nullptr), kGuidNone);
}

bool KX_ClientEntity_RagdollTrigger::IsVolumeOccupied() {
    for (Tavik_Hashed_List_It<Tavik_ClientEntity_Ragdoll> it(Tavik_ClientEntity_Ragdoll::s_xList, true); !it.Done();
         it.Next(true)) {
        const Tavik_ClientEntity_Ragdoll* const entry = it.GetCurrent();
        // A body without a physics ragdoll has no simulated position to test, so it cannot hold
        // the volume occupied.
        if (entry == nullptr || entry->GetPhysicsRagdollPointer() == nullptr) {
            continue;
        }
        // Every body in the list is the game's: the engine class is never made on its own in the game.
        const KX_ClientEntity_Ragdoll* const ragdoll = static_cast<const KX_ClientEntity_Ragdoll*>(entry);
        Tavik_Vector_3 position;
        // GetPosition must come first, as it fills the position that Contains tests. One counting
        // body is enough.
        if (ragdoll->GetPosition(position) && Contains(position) && m_xFilter.Counts(ragdoll->IsBurning())) {
            return true;
        }
    }
    return false;
}

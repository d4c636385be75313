/*
 * Sends one entity to the trigger's place and facing when the trigger fires. The target and the
 * crouched choice come from the level record behind the engine's part and are written back in the
 * same order; firing packs them with the position and the angles into a single message.
 */
#include "game/entities/KX_ServerEntity_TeleportTrigger.h"

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"

KX_ServerEntity_TeleportTrigger::KX_ServerEntity_TeleportTrigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_ActivatableWithPosition(guid, data) {
    m_usClassification = kClassification;
    uint32_t version = 0;
    // Another version keeps the default target and stance, and this constructor does not mark the
    // stream as failed for it.
    if (data.IsInError() || !data.ReadU32(version) || version != kVersion) {
        return;
    }
    uint32_t target = 0;
    uint32_t crouched = 0;
    // Both words must arrive before either is stored, so a short record cannot set the target
    // alone.
    if (data.ReadU32(target) && data.ReadU32(crouched)) {
        m_uTarget = target;
        m_bCrouched = crouched != 0;
    }
}

KX_ServerEntity_TeleportTrigger::~KX_ServerEntity_TeleportTrigger() = default;

uint32_t KX_ServerEntity_TeleportTrigger::GetChunkBufferSize() {
    // Three words of four bytes: version, target and crouched.
    return Tavik_ServerEntity_ActivatableWithPosition::GetChunkBufferSize() + 12;
}

bool KX_ServerEntity_TeleportTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_ServerEntity_ActivatableWithPosition::FillInChunkBuffer(writer) && writer.WriteU32(kVersion) &&
           writer.WriteU32(m_uTarget) && writer.WriteU32(m_bCrouched ? 1u : 0u);
}

void KX_ServerEntity_TeleportTrigger::OnTrigger() {
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(KX_Msg_Teleport::kMessageID, KX_Msg_Teleport::kDataSize, 0, nullptr);
    if (message == nullptr) {
        return;
    }
    Tavik_Euler_3 angles;
    // The message carries angles, so the orientation matrix is converted first.
    angles.FromMatrix(m_xOrientation, 0.0f);
    KX_Msg_Teleport teleport;
    teleport.m_xEuler = {angles.x, angles.y, angles.z};
    teleport.m_xPosition = m_xPosition;
    teleport.m_ucFlags = m_bCrouched ? kFlagCrouched : 0;
    if (!message->HasData(KX_Msg_Teleport::kDataSize) || !Tavik_MessageData::Write(teleport, *message)) {
        // The message was not sent, so it has to be released here.
        Tavik_Network::DestroyMessage(message);
        return;
    }
    message->m_uFlags |= Tavik_Message::kFlagReliable;
    Send(message, m_uTarget);
}

/*
 * Turns a level record into a usable pile, books its salvage in the game statistics and empties it
 * when a use message arrives. The factory constructs the pile, reads the record and then registers
 * the amount as present in the level; HandleMessage later registers what the pile holds as
 * collected. MakeCreateMessage copies the salvage at the time of the call, so a change has to be
 * made before it for the clients to learn of it.
 */
#include "game/entities/KX_ServerEntity_ScavPile.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_GameStats.h"
#include "game/entities/KX_Msg_ScavPile_Create.h"
#include "game/entities/KX_ServerEntity_MP_Pickup.h"

// The first three bases named here are virtual, so the most derived constructor has to initialise
// them itself.
KX_ServerEntity_ScavPile::KX_ServerEntity_ScavPile(uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      Tavik_ServerEntity_PhysicsObject(true),
      KX_ServerEntity_UsableStaticObject(guid) {
    m_usClassification = kClassification;
    SetUseAnims(kUseAnim, 0, 0);
}

KX_ServerEntity_ScavPile::~KX_ServerEntity_ScavPile() = default;

KX_ServerEntity_ScavPile* KX_ServerEntity_ScavPile::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    KX_ServerEntity_ScavPile* const pile = new (std::nothrow) KX_ServerEntity_ScavPile(guid);
    if (pile == nullptr) {
        return nullptr;
    }
    if (!pile->InitialiseFromChunkBuffer(data)) {
        data.SetError();
        delete pile;
        return nullptr;
    }
    // Counted only once the whole record has been read, so a refused pile adds nothing to the
    // level's total.
    KX_GameStats::RegisterSalvageInLevel(pile->m_uSalvage);
    return pile;
}

bool KX_ServerEntity_ScavPile::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return true;
    }
    if (message->m_usID == kMessageUse) {
        KX_GameStats::RegisterSalvageCollected(m_uSalvage);
        // Cleared before the create message is built, which therefore carries 0. A further use
        // registers 0 as collected and sends the message again.
        m_uSalvage = 0;
        MakeCreateMessage(kAllMachines);
    }
    return KX_ServerEntity_UsableStaticObject::HandleMessage(message);
}

// ---- Chunk buffer -------------------------------------------------------------------------------------------

uint32_t KX_ServerEntity_ScavPile::GetChunkBufferSize() {
    return KX_ServerEntity_UsableStaticObject::GetChunkBufferSize() + 8;
}

bool KX_ServerEntity_ScavPile::FillInChunkBuffer(Tavik_DataWriter& writer) {
    PilePart part;
    part.m_uSalvage = m_uSalvage;
    // The version and the salvage go ahead of the base record, the order in which
    // InitialiseFromChunkBuffer reads them back.
    return writer.WriteU32(kRecordVersion) && Tavik_FieldList::Write(writer, part, kRecordVersion) &&
           KX_ServerEntity_UsableStaticObject::FillInChunkBuffer(writer);
}

bool KX_ServerEntity_ScavPile::ReadPilePart(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    // For such a version the base record is expected directly after the version word.
    if (version != 0) {
        return true;  // no salvage of its own: the pile keeps what it holds
    }
    PilePart part;
    if (!Tavik_FieldList::Read(reader, part, version)) {
        return false;
    }
    m_uSalvage = part.m_uSalvage;
    return true;
}

bool KX_ServerEntity_ScavPile::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    if (!ReadPilePart(reader) || !KX_ServerEntity_UsableStaticObject::InitialiseFromChunkBuffer(reader)) {
        reader.SetError();
        return false;
    }
    // Set again after the base read, so that the search animation stands whatever that read left.
    SetUseAnims(kUseAnim, 0, 0);
    return true;
}

void KX_ServerEntity_ScavPile::MakeCreateMessage(uint32_t machine) {
    KX_Msg_ScavPile_Create create;
    FillCreateMessage(create.m_xUsable);
    create.m_uSalvage = m_uSalvage;
    SendCreateMessage(create, machine);
}

Tavik_Vector_3 KX_ServerEntity_ScavPile::GetUsePosition(uint32_t userGuid) {
    return KX_ServerEntity_MP_Pickup::GetPlacedUsePosition(*this, userGuid);
}

float KX_ServerEntity_ScavPile::GetUseOrientY(uint32_t userGuid) {
    return KX_ServerEntity_MP_Pickup::GetPlacedUseOrientY(*this, userGuid);
}

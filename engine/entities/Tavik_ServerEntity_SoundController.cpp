/*
 * Keeps the server's side of a sound controller: it loads and saves an emitter hash and turns
 * state changes into messages for the client halves. A trigger is handled here and does not reach
 * the activatable base, which gets the other messages. The activation, deactivation and trigger
 * hooks all end in RelayToClients.
 */
#include "engine/entities/Tavik_ServerEntity_SoundController.h"

#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_Hashed_List<Tavik_ServerEntity_SoundController> Tavik_ServerEntity_SoundController::s_xList(4);

Tavik_ServerEntity_SoundController::Tavik_ServerEntity_SoundController(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_Activatable(guid, data) {
    m_usClassification = kClassification;
    Part part;
    // The version word is read but not checked. When the read fails the hash stays 0, yet the
    // controller is still filed in the list, so the destructor's removal has its counterpart.
    if (Tavik_FieldList::Read(data, part)) {
        m_uPhononHash = part.m_uPhononHash;
    }
    s_xList.AddToList(this);
}

Tavik_ServerEntity_SoundController::~Tavik_ServerEntity_SoundController() { s_xList.Remove(this); }

bool Tavik_ServerEntity_SoundController::HandleMessage(const Tavik_Message* message) {
    if (IsDestroyed()) {
        return true;
    }
    if (message == nullptr) {
        return false;
    }
    if (message->m_usID == kMessageTrigger) {
        if (!IsActive()) {
            SetActive(true);
        }
        OnTrigger();
        return true;
    }
    return Tavik_ServerEntity_Activatable::HandleMessage(message);
}

uint32_t Tavik_ServerEntity_SoundController::GetChunkBufferSize() {
    // The part's 8 bytes are its two 32-bit words; a field added to Part must be counted in
    // kPartBytes too.
    return Tavik_ServerEntity_Activatable::GetChunkBufferSize() + kPartBytes;
}

bool Tavik_ServerEntity_SoundController::FillInChunkBuffer(Tavik_DataWriter& writer) {
    Part part;
    part.m_uPhononHash = m_uPhononHash;
    return Tavik_ServerEntity_Activatable::FillInChunkBuffer(writer) && Tavik_FieldList::Write(writer, part);
}

// The activatable's message handling keeps the active flag; these only tell the clients.
void Tavik_ServerEntity_SoundController::OnActivation() { RelayToClients(kMessageActivate); }

void Tavik_ServerEntity_SoundController::OnDeactivation() { RelayToClients(kMessageDeactivate); }

void Tavik_ServerEntity_SoundController::OnTrigger() { RelayToClients(kMessageTrigger); }

void Tavik_ServerEntity_SoundController::RelayToClients(uint16_t messageID) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(messageID, 0, 0, nullptr);
    // Without a message the relay is dropped, and the server's active state is not rolled back.
    if (message != nullptr) {
        Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
    }
}

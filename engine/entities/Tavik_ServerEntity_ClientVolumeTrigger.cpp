/*
 * Loads and saves the server half of a volume trigger and passes activation and deactivation on as
 * messages. The base class reads, owns and writes the volumes, and this class adds a single word
 * behind them. Its empty hooks keep the server from acting on the boxes it still stores.
 */
#include "engine/entities/Tavik_ServerEntity_ClientVolumeTrigger.h"

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_ServerEntity_ClientVolumeTrigger::Tavik_ServerEntity_ClientVolumeTrigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_AdvancedVolumeTrigger(guid, data) {
    // Replaces the 20 set by the base constructor; RelayToClients passes this value on with each
    // message.
    m_usClassification = kClassification;
    // The client volume part is its version word alone.
    Tavik_Field_U32 version;
    // Read only to move the stream past the word; its value selects nothing.
    Tavik_FieldList::Read(data, version);
}

Tavik_ServerEntity_ClientVolumeTrigger::~Tavik_ServerEntity_ClientVolumeTrigger() = default;

// No trigger step: the clients test the volumes and send the sets, and this half's trigger hooks do nothing.
void Tavik_ServerEntity_ClientVolumeTrigger::Update() {}

uint32_t Tavik_ServerEntity_ClientVolumeTrigger::GetChunkBufferSize() {
    // Two volumes give 100 bytes for the volume part and 4 more here, on top of the trigger's own.
    return Tavik_ServerEntity_AdvancedVolumeTrigger::GetChunkBufferSize() + kPartBytes;
}

bool Tavik_ServerEntity_ClientVolumeTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_ServerEntity_AdvancedVolumeTrigger::FillInChunkBuffer(writer) && Tavik_FieldList::Write(writer, Tavik_Field_U32{kPartVersion});
}

void Tavik_ServerEntity_ClientVolumeTrigger::OnActivation() { RelayToClients(kMessageActivate); }

void Tavik_ServerEntity_ClientVolumeTrigger::OnDeactivation() { RelayToClients(kMessageDeactivate); }

void Tavik_ServerEntity_ClientVolumeTrigger::OnTrigger() {}

void Tavik_ServerEntity_ClientVolumeTrigger::OnUnTrigger() {}

void Tavik_ServerEntity_ClientVolumeTrigger::OnDestruction() {}

void Tavik_ServerEntity_ClientVolumeTrigger::RelayToClients(uint16_t messageID) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(messageID, 0, m_usClassification, nullptr);
    // Without a message the relay is dropped: nothing is retried and the caller is not told.
    if (message == nullptr) {
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

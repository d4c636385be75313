/*
 * Passes entity messages and direct calls on to one sound emitter, found afresh by its hash in the
 * phonon system's handler each time. The constructor reads the hash and an active flag from the
 * level stream, then applies the flag through Activate, the same method the on and off messages
 * use. No emitter pointer is kept between calls and no on/off state is stored here, so the emitter
 * itself holds the current state.
 */
#include "engine/entities/Tavik_ClientEntity_SoundController.h"

#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entities/Tavik_ServerEntity_SoundController.h"
#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/sound/Tavik_Phonon_System.h"

Tavik_Hashed_List<Tavik_ClientEntity_SoundController> Tavik_ClientEntity_SoundController::s_xList(16);

Tavik_ClientEntity_SoundController::Tavik_ClientEntity_SoundController(Tavik_Chunk_Stream& data) {
    m_usClassification = kClassification;
    bool active = false;
    Tavik_ServerEntity_SoundController::Part part;
    // The stream is read in order, activatable part first. If that fails, the second read is not
    // tried, the hash stays 0 and no emitter is switched.
    if (Tavik_ServerEntity_Activatable::ParseChunkBuffer(data, &active, nullptr) && Tavik_FieldList::Read(data, part)) {
        // The hash must be stored before Activate, which finds the emitter by it. The flag is a
        // local, so an emitter that is not yet registered at this point does not get it later.
        m_uPhononHash = part.m_uPhononHash;
        Activate(active);
    }
    s_xList.AddToList(this);
}

Tavik_ClientEntity_SoundController::~Tavik_ClientEntity_SoundController() { s_xList.Remove(this); }

Tavik_Phonon* Tavik_ClientEntity_SoundController::FindPhonon() const {
    return Tavik_Phonon_System::s_xHandler.GetDataByHash(m_uPhononHash);
}

bool Tavik_ClientEntity_SoundController::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case Tavik_ServerEntity_Activatable::kMessageActivate:
            Tavik_Report("Sound controller %u switches emitter %u on\n", GetGuid(), m_uPhononHash);
            Activate(true);
            return true;
        case Tavik_ServerEntity_Activatable::kMessageDeactivate:
            Tavik_Report("Sound controller %u switches emitter %u off\n", GetGuid(), m_uPhononHash);
            Activate(false);
            return true;
        case Tavik_ServerEntity_Activatable::kMessageTrigger:
            Tavik_Report("Sound controller %u sounds emitter %u\n", GetGuid(), m_uPhononHash);
            if (Tavik_Phonon* const phonon = FindPhonon()) {
                phonon->Trigger();
            }
            return true;
        default:
            return Tavik_Entity_Client::HandleMessage(message);
    }
}

void Tavik_ClientEntity_SoundController::Activate(bool active) {
    Tavik_Phonon* const phonon = FindPhonon();
    if (phonon == nullptr) {
        return;
    }
    if (active) {
        phonon->Activate();
    } else {
        phonon->Deactivate();
    }
}

void Tavik_ClientEntity_SoundController::SetPosition(const Tavik_Vector_3& position) {
    if (Tavik_Phonon* const phonon = FindPhonon()) {
        phonon->SetPosition(position);
    }
}

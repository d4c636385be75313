/*
 * Keeps the active state of a client entity and turns messages into calls to its hooks, four of
 * which do nothing here. The constructor takes the first state from the level record; after that,
 * activate, deactivate and destroy messages change it, and trigger messages reach their hooks only
 * while it is set.
 */
#include "engine/entities/Tavik_ClientEntity_Activatable.h"

#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

constexpr uint16_t kMessageActivate = 3;
constexpr uint16_t kMessageDeactivate = 4;
constexpr uint16_t kMessageTrigger = 5;
constexpr uint16_t kMessageUnTrigger = 10;

}  // namespace

Tavik_ClientEntity_Activatable::Tavik_ClientEntity_Activatable(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_Entity_Client(guid) {
    uint32_t version = 0;
    bool consumed = false;
    if (!Tavik_LevelDataCursor::PeekU32(data, version, consumed)) {
        return;
    }
    if (version == 1) {
        // As on the server: the word is the next part's, and that part carries the active word. A
        // stream that cannot step back has lost it.
        if (consumed) {
            data.SetError();
        }
        return;
    }
    // If the peek stepped back, the 4-byte version word still lies ahead and must be skipped; if
    // it was consumed, the stream is already past it.
    if (!consumed && !Tavik_LevelDataCursor::Skip(data, 4)) {
        return;
    }
    // The event table belongs to the server half only.
    if (version >= 3 && !Tavik_LevelDataCursor::SkipEventTable(data)) {
        return;
    }
    // A failed read leaves m_bActive at its initial value.
    uint32_t active = 0;
    if (data.ReadU32(active)) {
        m_bActive = active != 0;
    }
}

Tavik_ClientEntity_Activatable::~Tavik_ClientEntity_Activatable() = default;

bool Tavik_ClientEntity_Activatable::HandleMessage(const Tavik_Message* message) {
    // Once destroyed, the entity reports any message as handled, even a null one, and runs no
    // hook.
    if (IsDestroyed()) {
        return true;
    }
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessageDestroy:
            OnDestruction();
            m_bActive = false;
            return true;
        case kMessageActivate:
            // A repeated activation does nothing. The hook runs before the flag changes, so it
            // still sees the entity as inactive.
            if (!m_bActive) {
                OnActivation();
                m_bActive = true;
            }
            return true;
        case kMessageDeactivate:
            if (m_bActive) {
                OnDeactivation();
                m_bActive = false;
            }
            return true;
        case kMessageTrigger:
            if (m_bActive) {
                OnTrigger();
            }
            return true;
        case kMessageUnTrigger:
            if (m_bActive) {
                OnUnTrigger();
            }
            return true;
        default:
            return false;
    }
}

void Tavik_ClientEntity_Activatable::OnActivation() {}

void Tavik_ClientEntity_Activatable::OnDeactivation() {}

void Tavik_ClientEntity_Activatable::OnTrigger() {}

void Tavik_ClientEntity_Activatable::OnUnTrigger() {}

// HandleMessage relies on this hook to mark the entity destroyed, so an override has to keep that
// call.
void Tavik_ClientEntity_Activatable::OnDestruction() { SetAsDestroyed(); }

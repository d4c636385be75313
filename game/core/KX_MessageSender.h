// Sends one game message made on the spot: a payload type with a fixed layout (kMessageID, kDataSize,
// Write) or a message without data, routed and flagged the same way by every system that sends one.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"

class KX_MessageSender {
public:
    // False when the pool has no message free or the payload does not fit; nothing is sent then.
    template <class Payload>
    static bool Send(const Payload& payload, uint32_t destination, uint32_t source, bool reliable) {
        Tavik_Message* const message =
            Tavik_Network::CreateMessage(Payload::kMessageID, Payload::kDataSize, 0, nullptr);
        if (message == nullptr) {
            return false;
        }
        if (!Tavik_MessageData::Write(payload, *message)) {
            Tavik_Network::DestroyMessage(message);
            return false;
        }
        return Dispatch(message, destination, source, reliable);
    }

    // A message whose id says it all (the level won, the same-level restart).
    static bool SendEmpty(uint16_t id, uint32_t destination, uint32_t source, bool reliable) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(id, 0, 0, nullptr);
        if (message == nullptr) {
            return false;
        }
        return Dispatch(message, destination, source, reliable);
    }

private:
    static bool Dispatch(Tavik_Message* message, uint32_t destination, uint32_t source, bool reliable) {
        message->m_uDestination = destination;
        message->m_uSource = source;
        if (reliable) {
            message->m_uFlags |= Tavik_Message::kFlagReliable;
        }
        Tavik_Network::Send(message, true, true);
        return true;
    }
};

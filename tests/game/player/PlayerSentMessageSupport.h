// A record of every message a player sends to a server entity, for the player tests: install
// RecordServerEntityMessage as the network's server-entity delivery and read SentMessages back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "tools/testing/PayloadBytes.h"

namespace player_sent_test {

// A message a player sent to a server entity.
struct Sent {
    uint16_t id;
    uint16_t classification;
    uint32_t destination;
    uint32_t source;
    bool reliable;
    std::vector<uint8_t> data;
    bool toClient = false;  // delivered to a client entity rather than a server one

    template <class Payload>
    bool Read(Payload& payload) const {
        Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
        return payload.Read(reader);
    }
};

inline std::vector<Sent>& SentMessages() {
    static std::vector<Sent> sent;
    return sent;
}

inline bool RecordServerEntityMessage(Tavik_Message* message) {
    Sent sent{message->m_usID, message->m_usClassification, message->m_uDestination, message->m_uSource,
              (message->m_uFlags & Tavik_Message::kFlagReliable) != 0, {}};
    if (message->m_pData != nullptr) {
        sent.data.assign(message->m_pData, message->m_pData + message->m_uSize);
    }
    SentMessages().push_back(sent);
    return true;
}

// The same record for the client-entity delivery, so a test can tell the two halves apart.
inline bool RecordClientEntityMessage(Tavik_Message* message) {
    RecordServerEntityMessage(message);
    SentMessages().back().toClient = true;
    return true;
}

inline std::vector<Sent> SentWithId(uint16_t id) {
    std::vector<Sent> found;
    for (const Sent& sent : SentMessages()) {
        if (sent.id == id) {
            found.push_back(sent);
        }
    }
    return found;
}

// The payload written into a buffer of its size whose bytes start as the filler.
template <class Payload>
std::vector<uint8_t> EncodeOver(const Payload& payload, uint8_t filler) {
    return tools::Encode(payload, filler);
}

}  // namespace player_sent_test

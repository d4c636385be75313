// Message payloads as bytes, for the tests and the fuzz targets: a payload as its sender writes it, one
// cut short on purpose, and a message handed to a server entity as the router hands it. The payload types
// state their fields once; these write them through that list, so a test's bytes can never drift from
// what the sender lays out.
//
//     const std::vector<uint8_t> data = tools::Encode(KX_Msg_TakeFocus(user));
//     tools::Deliver(KX_Msg_TakeFocus::kMessageID, gun, gun, data);
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"

namespace tools {

// The payload written into a buffer of its size whose bytes start as the filler. Empty when the payload
// does not fill its size exactly (no reader takes that), so that a test of it fails where it reads.
template <class Payload>
std::vector<uint8_t> Encode(const Payload& payload, uint8_t filler = 0) {
    std::vector<uint8_t> bytes(Payload::kDataSize, filler);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (!payload.Write(writer) || writer.GetPosition() != Payload::kDataSize) {
        return {};
    }
    return bytes;
}

// A message's data as its sender writes it: the payload with its own defaults.
template <class Payload>
std::vector<uint8_t> AsSent() {
    return Encode(Payload{});
}

// The payload as sent, short of its last bytes: a malformed message, on purpose.
template <class Payload, uint32_t Missing = 4>
std::vector<uint8_t> CutShort() {
    static_assert(Missing > 0 && Missing <= Payload::kDataSize, "cuts into the payload");
    std::vector<uint8_t> bytes = AsSent<Payload>();
    bytes.resize(bytes.size() - Missing);
    return bytes;
}

// A message as the router hands it to a server entity: taken from the pool with its own copy of the data,
// delivered, and given back. False when the pool has no message or no server entity has the destination.
inline bool Deliver(uint16_t id, uint32_t destination, uint32_t source, const std::vector<uint8_t>& data = {}) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(id, static_cast<uint32_t>(data.size()), 0,
                                                                data.empty() ? nullptr : data.data());
    if (message == nullptr) {
        return false;
    }
    message->m_uDestination = destination;
    message->m_uSource = source;
    const bool delivered = Tavik_Entity_System::DeliverMessageToServerEntity(message);
    Tavik_Network::DestroyMessage(message);
    return delivered;
}

}  // namespace tools

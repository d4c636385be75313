// Shared by the lobby and score-table tests: what a router handed the transport for a machine, taken back
// to single messages. A package of packed messages is taken apart; a lone message stands as it was sent.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessagePacking.h"
#include "engine/net/Tavik_Network.h"

namespace wire_test {

// One message as the wire carried it to a machine (0: the server).
struct WireMessage {
    uint32_t m_uMachine = 0;
    Tavik_MessageHeader m_xHeader;
    std::vector<uint8_t> m_aucData;
};

// Appends what one send carried to carried; a package that does not come apart fails the test.
inline void Unpack(const Tavik_Message* message, uint32_t machine, std::vector<WireMessage>& carried) {
    if (message->m_usID == Tavik_Network::MSG_PACKED_MESSAGES) {
        uint32_t offset = 0;
        while (offset < message->m_uSize) {
            WireMessage entry;
            entry.m_uMachine = machine;
            const uint8_t* const data = Tavik_MessagePacking::UnpackBufferToMessageHeader(
                message->m_pData + offset, message->m_uSize - offset, entry.m_xHeader);
            ASSERT_NE(data, nullptr);
            entry.m_aucData.assign(data, data + entry.m_xHeader.m_uDataLength);
            carried.push_back(entry);
            offset = static_cast<uint32_t>(data - message->m_pData) + entry.m_xHeader.m_uDataLength;
        }
        return;
    }
    WireMessage entry;
    entry.m_uMachine = machine;
    entry.m_xHeader.m_usID = message->m_usID;
    entry.m_xHeader.m_usClassification = message->m_usClassification;
    entry.m_xHeader.m_uDestination = message->m_uDestination;
    entry.m_xHeader.m_uSource = message->m_uSource;
    entry.m_xHeader.m_fTime = message->m_fTime;
    entry.m_xHeader.m_uDataLength = message->m_uSize;
    if (message->m_uSize > 0) {
        entry.m_aucData.assign(message->m_pData, message->m_pData + message->m_uSize);
    }
    carried.push_back(entry);
}

}  // namespace wire_test

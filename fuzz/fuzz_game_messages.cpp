// Game-flow message sequences (join requests and the rest) as they arrive over the wire: each message's
// header is unpacked as the receiver does, and the message goes to the game's server and client
// handlers through the engine's router, on a loopback server set up once.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessagePacking.h"
#include "engine/net/Tavik_Network.h"
#include "fuzz/FuzzSupport.h"
#include "game/core/KX_Client.h"
#include "game/core/KX_Server.h"

namespace {

void SetUpOnce() {
    static const bool done = [] {
        Tavik_Network::Initialise(false, true, KX_Server::MessageHandler, KX_Client::MessageHandler, 1, 1, 1, nullptr);
        Tavik_Network::StartGame();
        return true;
    }();
    (void)done;
}

}  // namespace

fuzz::Seeds fuzz::MakeSeeds() {
    // A few headers of the short forms with small payloads; the fuzzer finds the game's ids from there.
    return {{0x01, 0x80, 0x00, 0x00, 0x00, 0x04, 1, 2, 3, 4},
            {0x10, 0x80, 0x01, 0x00, 0x00, 0x00, 0x20, 0x80, 0x01, 0x00, 0x00, 0x02, 0xAA, 0xBB}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) {
        return 0;
    }
    SetUpOnce();
    std::vector<uint8_t> buffer(data, data + size);
    uint32_t offset = 0;
    for (int count = 0; count < 16 && offset < size; ++count) {
        Tavik_MessageHeader header;
        const uint8_t* payload = Tavik_MessagePacking::UnpackBufferToMessageHeader(
            buffer.data() + offset, static_cast<uint32_t>(size - offset), header);
        if (payload == nullptr) {
            break;
        }
        // The message gets its own room, as a received one does: queued messages outlive this input.
        Tavik_Message* message =
            Tavik_Network::CreateMessage(header.m_usID, header.m_uDataLength, header.m_usClassification, nullptr);
        if (message == nullptr) {
            break;
        }
        if (header.m_uDataLength > 0) {
            std::memcpy(message->m_pData, payload, header.m_uDataLength);
        }
        message->m_uDestination = header.m_uDestination;
        message->m_uSource = header.m_uSource;
        message->m_fTime = header.m_fTime;
        Tavik_Network::QueueReceivedMessage(message, (count & 1) != 0);
        offset = static_cast<uint32_t>(payload - buffer.data()) + header.m_uDataLength;
    }
    Tavik_Network::Update();
    Tavik_Network::FlushBufferedMessages();
    return 0;
}

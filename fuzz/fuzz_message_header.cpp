// Message headers as they arrive: the header unpacker must either refuse the bytes or answer a data
// start and length that lie inside them.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/net/Tavik_MessagePacking.h"
#include "fuzz/FuzzSupport.h"

fuzz::Seeds fuzz::MakeSeeds() {
    return {{0x54, 0x80, 0x01, 0x00, 0x00, 0x00, 0x00},
            {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10},
            std::vector<uint8_t>(15, 0xFF)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) {
        return 0;
    }
    std::vector<uint8_t> buffer(data, data + size);
    Tavik_MessageHeader header;
    const uint8_t* start =
        Tavik_MessagePacking::UnpackBufferToMessageHeader(buffer.data(), static_cast<uint32_t>(size), header);
    if (start != nullptr) {
        const size_t headerBytes = static_cast<size_t>(start - buffer.data());
        if (headerBytes > size || header.m_uDataLength > size - headerBytes) {
            std::abort();
        }
        volatile uint8_t sum = 0;
        for (uint32_t index = 0; index < header.m_uDataLength; ++index) {
            sum = static_cast<uint8_t>(sum + start[index]);
        }
    }
    return 0;
}

// The packed formats of the messaging layer: a message header with every optional field, and a full
// entry of a 20-field update record (the field list that a heartbeat sends), each packed and read back.
#include "engine/net/Tavik_NetMsg.h"

#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/net/Tavik_BitPacker.h"
#include "engine/net/Tavik_BitUnpacker.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessagePacking.h"

namespace {

// Times round trips through the messaging layer's bit-level formats, with the inputs prepared
// outside the timed loops. The header benchmark packs one message into a stack buffer and parses
// it back using the byte count that packing returned. The update benchmark first builds a field
// descriptor and a matching big-endian record, then packs field by field and unpacks the whole
// stream in a single call. Both pass their outputs to DoNotOptimize so that the decoding is kept.
void BM_PackAndUnpackFullHeader(benchmark::State& state) {
    uint8_t aucData[32];
    for (uint32_t uIndex = 0; uIndex < sizeof(aucData); ++uIndex) {
        aucData[uIndex] = static_cast<uint8_t>(uIndex);
    }
    Tavik_Message xMessage;
    xMessage.m_usID = 0x8044;
    xMessage.m_usClassification = 0x8012;
    xMessage.m_uDestination = 300000;
    xMessage.m_uSource = 0x00ABCDEF;
    xMessage.m_fTime = 1234.5f;
    xMessage.m_uSize = sizeof(aucData);
    xMessage.m_pData = aucData;
    uint8_t aucBuffer[64];
    for (auto _ : state) {
        const uint32_t uBytes = Tavik_MessagePacking::PackMessageToBuffer(aucBuffer, sizeof(aucBuffer), &xMessage);
        Tavik_MessageHeader xHeader;
        const uint8_t* pucData = Tavik_MessagePacking::UnpackBufferToMessageHeader(aucBuffer, uBytes, xHeader);
        benchmark::DoNotOptimize(pucData);
        benchmark::DoNotOptimize(xHeader);
    }
}
BENCHMARK(BM_PackAndUnpackFullHeader);

// 20 fields of the kinds an entity update uses, over a 128-byte record.
Tavik_NetMsg* MakeTwentyFieldDescriptor(uint8_t* pucRecord) {
    // The 20 is the number of fields after repeats are counted: the twelve registrations below
    // give eight single fields plus aim 4, hashes 4, mode 3 and one more single. Offsets are in
    // bytes but sizes in bits, so position at 16 with 96 bits ends at 28, where velocity starts.
    // The caller deletes the descriptor.
    Tavik_NetMsg* pxNetMsg = new Tavik_NetMsg(84, 7, 20, 128);
    pxNetMsg->RegisterField("orientation", TAVIK_NETMSG_FIELD_COMPRESSED_QUAT, 0, 128, 1, 2, 0.001f);
    pxNetMsg->RegisterField("position", TAVIK_NETMSG_FIELD_COMPRESSED_POSITION, 16, 96, 1, 2, 0.05f);
    pxNetMsg->RegisterField("velocity", TAVIK_NETMSG_FIELD_VECTOR, 28, 96, 1, 2, 0.1f);
    pxNetMsg->RegisterField("health", TAVIK_NETMSG_FIELD_FLOAT, 40, 32, 1, 1, 0.0f);
    pxNetMsg->RegisterFloatFieldBits("aim", TAVIK_NETMSG_FIELD_QUANTISED_FLOAT, 44, 32, 12, -3.1415927f, 3.1415927f,
                                     4, 1, 0.0f);
    pxNetMsg->RegisterField("hashes", TAVIK_NETMSG_FIELD_INT32, 60, 32, 4, 1, 0.0f);
    pxNetMsg->RegisterIntFieldBits("mode", TAVIK_NETMSG_FIELD_UINT_BITS, 76, 32, 6, 3, 1);
    pxNetMsg->RegisterIntFieldBits("flags", TAVIK_NETMSG_FIELD_BITFIELD, 88, 32, 20, 1, 1);
    pxNetMsg->RegisterField("parent", TAVIK_NETMSG_FIELD_GUID, 92, 32, 1, 1, 0.0f);
    pxNetMsg->RegisterField("facing", TAVIK_NETMSG_FIELD_UPRIGHT_QUAT, 96, 128, 1, 2, 0.001f);
    pxNetMsg->RegisterField("team", TAVIK_NETMSG_FIELD_UINT8, 112, 8, 1, 1, 0.0f);
    pxNetMsg->RegisterField("ammo", TAVIK_NETMSG_FIELD_INT16, 114, 16, 1, 1, 0.0f);
    pxNetMsg->EndRegistration();

    using BE = Tavik_BigEndian;
    // Zeroed first because the writes below leave byte 113 and bytes 116 to 127 alone. Every value
    // goes in big-endian at the offset registered above, so moving a field means changing both
    // places.
    std::memset(pucRecord, 0, 128);
    // Unit length: 0.01 + 0.49 + 0.01 + 0.49 = 1.
    const float afQuat[4] = {0.1f, 0.7f, -0.1f, 0.7f};
    for (uint32_t uIndex = 0; uIndex < 4; ++uIndex) {
        BE::WriteFloat(pucRecord + uIndex * 4, afQuat[uIndex]);
        BE::WriteFloat(pucRecord + 96 + uIndex * 4, afQuat[uIndex]);
        BE::WriteFloat(pucRecord + 44 + uIndex * 4, 0.5f * static_cast<float>(uIndex));
        // The unsigned product wraps, so the second hash is 0x3C6EF372; the four values use the
        // whole 32-bit width.
        BE::WriteU32(pucRecord + 60 + uIndex * 4, 0x9E3779B9u * (uIndex + 1));
    }
    for (uint32_t uIndex = 0; uIndex < 3; ++uIndex) {
        BE::WriteFloat(pucRecord + 16 + uIndex * 4, 123.4f - 50.0f * static_cast<float>(uIndex));
        BE::WriteFloat(pucRecord + 28 + uIndex * 4, 1.5f * static_cast<float>(uIndex));
        // 40, 41 and 42 fit the 6 bits registered for mode, whose largest value is 63.
        BE::WriteU32(pucRecord + 76 + uIndex * 4, 40 + uIndex);
    }
    BE::WriteFloat(pucRecord + 40, 87.5f);
    BE::WriteU32(pucRecord + 88, 0x000ABCDEu);
    BE::WriteU32(pucRecord + 92, 200123);
    pucRecord[112] = 3;
    BE::WriteU16(pucRecord + 114, 250);
    return pxNetMsg;
}

void BM_PackAndUnpackTwentyFieldUpdate(benchmark::State& state) {
    uint8_t aucRecord[128];
    // Cleared once, not per iteration: from the second pass on, unpacking works over what the pass
    // before left.
    uint8_t aucReceived[128] = {};
    Tavik_NetMsg* pxNetMsg = MakeTwentyFieldDescriptor(aucRecord);
    if (pxNetMsg->GetNumFields() != 20) {
        // An error set before the loop makes the loop body run zero times, so without a return
        // control still reaches the delete at the end.
        state.SkipWithError("descriptor did not take 20 fields");
    }
    Tavik_BitPacker xPacker(1024);
    uint32_t uBytes = 0;
    for (auto _ : state) {
        // Starts the stream afresh; otherwise each iteration would add to the one before.
        xPacker.Reset();
        // Five set bits come before the field values and a single zero bit after them. Nothing
        // here skips them on the way back, so UnpackToInstance receives them as part of the
        // stream.
        xPacker.Pack(31, 5);
        for (uint32_t uField = 0; uField < pxNetMsg->GetNumFields(); ++uField) {
            pxNetMsg->GetField(uField).PackValue(aucRecord, xPacker);
        }
        xPacker.Pack(0, 1);
        const uint8_t* pucData = nullptr;
        xPacker.GetResult(pucData, uBytes);

        Tavik_BitUnpacker xUnpacker(pucData, uBytes);
        bool bPreviousIdle = false;
        bool bMalformed = false;
        bool bRefused = false;
        pxNetMsg->UnpackToInstance(aucReceived, bPreviousIdle, xUnpacker, bMalformed, bRefused);
        benchmark::DoNotOptimize(aucReceived);
        benchmark::DoNotOptimize(bMalformed);
    }
    // uBytes lives outside the loop for this: the record never changes, so the last iteration's
    // size stands for all.
    state.counters["bytes"] = static_cast<double>(uBytes);
    delete pxNetMsg;
}
BENCHMARK(BM_PackAndUnpackTwentyFieldUpdate);

}  // namespace

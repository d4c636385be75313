/*
 * Checks the packed message header in both directions: a message is packed into a byte buffer as a
 * bit-packed header followed by its data, and unpacking fills a header struct and returns a
 * pointer to that data. The tests pin down exact sizes and bytes, the variable width of guids, and
 * the two id ranges folded into one small number. They also cover what is turned away: fields too
 * large for the header and too little room on the packing side, cut buffers and non-finite times
 * on the unpacking side. A refusal shows as 0 bytes or a null pointer.
 */
#include "engine/net/Tavik_MessagePacking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/net/Tavik_BitPacker.h"
#include "engine/net/Tavik_BitUnpacker.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "tests/engine/net/MessageKindWalk.h"
#include "tests/engine/net/Tavik_NetMsgTestSupport.h"

namespace {
namespace Tavik_MessagePacking_test_scope {

using MP = Tavik_MessagePacking;

// Fills in a message that only points at the caller's data, so the buffer must outlive every use
// of the message.
Tavik_Message MakeMessage(uint16_t usID, uint16_t usClassification, uint32_t uDestination, uint32_t uSource,
                          float fTime, uint8_t* pData, uint32_t uSize) {
    Tavik_Message xMessage;
    xMessage.m_usID = usID;
    xMessage.m_usClassification = usClassification;
    xMessage.m_uDestination = uDestination;
    xMessage.m_uSource = uSource;
    xMessage.m_fTime = fTime;
    xMessage.m_pData = pData;
    xMessage.m_uSize = uSize;
    return xMessage;
}

TEST(Tavik_MessagePackingTest, ShortestHeaderIsSixBytes) {
    const Tavik_Message xMessage = MakeMessage(0x804C, 0, 999, 999, 0.0f, nullptr, 0);
    uint8_t aucBuffer[32];
    // The expected bytes end in zeros, so a non-zero fill proves that the packer wrote them and
    // did not just leave them alone.
    std::memset(aucBuffer, 0xEE, sizeof(aucBuffer));
    ASSERT_EQ(MP::PackMessageToBuffer(aucBuffer, sizeof(aucBuffer), &xMessage), 6u);
    // Id 0x804C travels as 0xD7; then no classification, destination or source, the time bit and a
    // zero time, and no length.
    const uint8_t aucExpected[] = {0xD7, 0x10, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(aucBuffer, aucExpected, 6));

    Tavik_MessageHeader xHeader;
    // A message without data still gives a pointer, just past the header; null is kept for
    // failure.
    EXPECT_EQ(MP::UnpackBufferToMessageHeader(aucBuffer, 6, xHeader), aucBuffer + 6);
    EXPECT_EQ(xHeader.m_usID, 0x804C);
    EXPECT_EQ(xHeader.m_usClassification, 0);
    // 999 is never sent: it is the value a header has when the flag for destination or source is
    // clear.
    EXPECT_EQ(xHeader.m_uDestination, 999u);
    EXPECT_EQ(xHeader.m_uSource, 999u);
    EXPECT_EQ(xHeader.m_fTime, 0.0f);
    EXPECT_EQ(xHeader.m_uDataLength, 0u);
}

// One guid with the two-bit range code it should get and the number of value bits that follow the
// code.
struct GuidCase {
    const char* m_pszName;
    uint32_t m_uGuid;
    uint32_t m_uRangeCode;
    uint32_t m_uValueBits;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const GuidCase& row, std::ostream* out) { *out << row.m_pszName; }

class Tavik_MessagePackingGuidTest : public testing::TestWithParam<GuidCase> {};

TEST_P(Tavik_MessagePackingGuidTest, RangeCodeChoosesTheWidth) {
    const GuidCase& xCase = GetParam();
    Tavik_BitPacker xPacker(8);
    ASSERT_TRUE(MP::PackGuid(xCase.m_uGuid, xPacker));
    EXPECT_EQ(xPacker.GetBitPosition(), 2 + xCase.m_uValueBits);
    EXPECT_EQ(MP::GetBitsRequiredForGuid(xCase.m_uGuid), 2 + xCase.m_uValueBits);

    const uint8_t* pData = nullptr;
    uint32_t uSize = 0;
    xPacker.GetResult(pData, uSize);
    // Two unpackers over the same bytes: the first looks only at the raw range code, the second
    // decodes the guid from the start.
    Tavik_BitUnpacker xPeek(pData, uSize);
    EXPECT_EQ(xPeek.Unpack(2), xCase.m_uRangeCode);
    Tavik_BitUnpacker xUnpacker(pData, uSize);
    EXPECT_EQ(MP::UnpackGuid(xUnpacker), xCase.m_uGuid);

    // The same value as a header's destination and source.
    const Tavik_Message xMessage = MakeMessage(5, 0, xCase.m_uGuid, xCase.m_uGuid, 1.5f, nullptr, 0);
    uint8_t aucBuffer[16];
    // The 45 bits of the shortest header already hold both presence flags, so each guid adds only
    // its range code and value bits; the + 7 rounds up to whole bytes. For guid 3 that is 45 + 8 =
    // 53 bits, or 7 bytes; for the largest guid 45 + 52 = 97 bits, or 13.
    const uint32_t uExpectedBytes = (45 + 2 * (2 + xCase.m_uValueBits) + 7) / 8;
    ASSERT_EQ(MP::PackMessageToBuffer(aucBuffer, sizeof(aucBuffer), &xMessage), uExpectedBytes);
    Tavik_MessageHeader xHeader;
    ASSERT_NE(MP::UnpackBufferToMessageHeader(aucBuffer, uExpectedBytes, xHeader), nullptr);
    EXPECT_EQ(xHeader.m_uDestination, xCase.m_uGuid);
    EXPECT_EQ(xHeader.m_uSource, xCase.m_uGuid);
    EXPECT_EQ(xHeader.m_fTime, 1.5f);
}

// The rows sit on both sides of a change of width: 2047 still takes 12 bits and 2048 takes 18.
// 300000 no longer fits in 18 bits, which end at 262143, and 0xFFFFFF fills all 24.
INSTANTIATE_TEST_SUITE_P(Ranges, Tavik_MessagePackingGuidTest,
                         testing::Values(GuidCase{"Guid3", 3, 0, 2}, GuidCase{"RoutingCode5", 5, 1, 12},
                                         GuidCase{"PlayerGuid1000", 1000, 1, 12}, GuidCase{"Guid2047", 2047, 1, 12},
                                         GuidCase{"Guid2048", 2048, 2, 18}, GuidCase{"Guid200000", 200000, 2, 18},
                                         GuidCase{"Guid300000", 300000, 3, 24},
                                         GuidCase{"LargestGuid", 0xFFFFFF, 3, 24}),
                         [](const testing::TestParamInfo<GuidCase>& xInfo) { return xInfo.param.m_pszName; });

TEST(Tavik_MessagePackingTest, IdsAndClassificationsOfBothRanges) {
    Tavik_BitPacker xPacker(16);
    const uint16_t ausIDs[] = {0, 84, 138, 0x8000, 0x804C, 0x8074};
    for (uint16_t usID : ausIDs) {
        ASSERT_TRUE(MP::PackMsgID(usID, xPacker)) << usID;
    }
    const uint16_t ausClassifications[] = {0, 67, 0x8000, 0x803B};
    for (uint16_t usClassification : ausClassifications) {
        ASSERT_TRUE(MP::PackEntityClassification(usClassification, xPacker)) << usClassification;
    }
    const uint8_t* pData = nullptr;
    uint32_t uSize = 0;
    xPacker.GetResult(pData, uSize);
    Tavik_BitUnpacker xUnpacker(pData, uSize);
    // Nothing in the stream marks where a value ends, so the reads must repeat the order of the
    // writes: all ids first, then all classifications.
    for (uint16_t usID : ausIDs) {
        EXPECT_EQ(MP::UnpackMsgID(xUnpacker), usID);
    }
    for (uint16_t usClassification : ausClassifications) {
        EXPECT_EQ(MP::UnpackEntityClassification(xUnpacker), usClassification);
    }
    // Values from 0x8000 up are moved down to follow directly on the low range: classifications
    // after 67, ids after 138. The id 0x8074 thus becomes 139 + 116 = 255, the largest that eight
    // bits hold.
    EXPECT_EQ(MP::GetPackedEntityClassification(0x8000), 68u);
    EXPECT_EQ(MP::GetPackedMsgID(0x8000), 139u);
    EXPECT_EQ(MP::GetBitsRequiredForMsgID(0x8074), 8u);
}

TEST(Tavik_MessagePackingTest, LongestHeaderCarriesEveryField) {
    uint8_t aucData[40];
    for (uint32_t uIndex = 0; uIndex < sizeof(aucData); ++uIndex) {
        aucData[uIndex] = static_cast<uint8_t>(uIndex * 7);
    }
    const Tavik_Message xMessage = MakeMessage(0x8074, 0x803B, 300000, 0xFFFFFF, 123.25f, aucData, sizeof(aucData));
    // The two guids take 26 bits each and bring the fixed 45 bits to 97; the classification and
    // the data length bring the header to its 15 bytes.
    EXPECT_EQ(MP::GetPackedHeaderSize(&xMessage), 15u);
    uint8_t aucBuffer[64];
    ASSERT_EQ(MP::PackMessageToBuffer(aucBuffer, sizeof(aucBuffer), &xMessage), 15u + sizeof(aucData));

    Tavik_MessageHeader xHeader;
    const uint8_t* pucData = MP::UnpackBufferToMessageHeader(aucBuffer, 15 + sizeof(aucData), xHeader);
    ASSERT_EQ(pucData, aucBuffer + 15);
    EXPECT_EQ(xHeader.m_usID, 0x8074);
    EXPECT_EQ(xHeader.m_usClassification, 0x803B);
    EXPECT_EQ(xHeader.m_uDestination, 300000u);
    EXPECT_EQ(xHeader.m_uSource, 0xFFFFFFu);
    EXPECT_EQ(xHeader.m_fTime, 123.25f);
    ASSERT_EQ(xHeader.m_uDataLength, sizeof(aucData));
    EXPECT_EQ(0, std::memcmp(pucData, aucData, sizeof(aucData)));
}

// The time stamp is read as raw bits from another machine and goes on to pose interpolators and the
// server clock: a header whose time is not a number or infinite is refused whole, as unreadable, and
// reported once; the same header with a finite time reads back.
TEST(Tavik_MessagePackingTest, AHeaderWhoseTimeIsNotFiniteIsRefused) {
    // Takes over the global refusal report for the length of this test; its destructor puts the
    // old one back, even when an ASSERT leaves the test early.
    message_kind_walk::RefusalRecorder recorder;
    std::vector<Tavik_MessageRefusal>& refusals = recorder.m_axRefusals;
    uint8_t aucData[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The finite time comes last, so it also shows that earlier refusals do not affect a later
    // good header.
    for (const float fTime : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 12.5f}) {
        SCOPED_TRACE(fTime);
        refusals.clear();
        const Tavik_Message xMessage = MakeMessage(0x8043, 0x8001, 200001, 1001, fTime, aucData, sizeof(aucData));
        uint8_t aucBuffer[32];
        const uint32_t uBytes = MP::PackMessageToBuffer(aucBuffer, sizeof(aucBuffer), &xMessage);
        // Packing does not look at the time: a non-finite one is sent like any other, and only the
        // reading side refuses it.
        ASSERT_GT(uBytes, 0u);
        Tavik_MessageHeader xHeader;
        const uint8_t* const pucData = MP::UnpackBufferToMessageHeader(aucBuffer, uBytes, xHeader);
        if (std::isfinite(fTime)) {
            EXPECT_NE(pucData, nullptr);
            EXPECT_EQ(xHeader.m_fTime, fTime);
            EXPECT_TRUE(refusals.empty());
            continue;
        }
        EXPECT_EQ(pucData, nullptr);
        EXPECT_EQ(xHeader.m_usID, 0u) << "a refused header is left as a default one";
        EXPECT_EQ(xHeader.m_fTime, 0.0f);
        ASSERT_EQ(refusals.size(), 1u);
        // The report still names the id and source that were read, although the caller's header
        // has gone back to its defaults.
        EXPECT_EQ(refusals[0].m_usID, 0x8043);
        EXPECT_EQ(refusals[0].m_uSource, 1001u);
    }
}

TEST(Tavik_MessagePackingTest, TooSmallCapacityWritesNothing) {
    uint8_t aucData[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const Tavik_Message xMessage = MakeMessage(7, 3, 2, 1000, 2.0f, aucData, sizeof(aucData));
    // The exact size of header and data together: one byte less must fail, and exactly this much
    // must succeed.
    const uint32_t uNeeded = MP::GetPackedHeaderSize(&xMessage) + sizeof(aucData);
    uint8_t aucBuffer[64];
    std::memset(aucBuffer, 0xEE, sizeof(aucBuffer));
    EXPECT_EQ(MP::PackMessageToBuffer(aucBuffer, uNeeded - 1, &xMessage), 0u);
    // The whole buffer is checked, so a header written before the data turned out not to fit would
    // be noticed.
    for (uint8_t ucByte : aucBuffer) {
        ASSERT_EQ(ucByte, 0xEE);
    }
    EXPECT_EQ(MP::PackMessageToBuffer(aucBuffer, uNeeded, &xMessage), uNeeded);
}

// A message with one field just beyond what the header can express, the others being valid.
struct RefusedCase {
    const char* m_pszName;
    uint16_t m_usID;
    uint16_t m_usClassification;
    uint32_t m_uDestination;
    uint32_t m_uSource;
    uint32_t m_uSize;
};

void PrintTo(const RefusedCase& row, std::ostream* out) { *out << row.m_pszName; }

class Tavik_MessagePackingRefusedTest : public testing::TestWithParam<RefusedCase> {};

// The header's narrow fields would carry these as other values: they are refused, never packed wrong.
TEST_P(Tavik_MessagePackingRefusedTest, NothingIsWritten) {
    const RefusedCase& xCase = GetParam();
    // Longer than the largest size in the table, so the 2048-byte case has real data behind it.
    static uint8_t s_aucData[2100] = {};
    const Tavik_Message xMessage = MakeMessage(xCase.m_usID, xCase.m_usClassification, xCase.m_uDestination,
                                               xCase.m_uSource, 0.0f, xCase.m_uSize ? s_aucData : nullptr,
                                               xCase.m_uSize);
    EXPECT_FALSE(MP::CanPackMessage(&xMessage));
    // Has room for the largest case with its header, so a result of 0 cannot come from lack of
    // capacity.
    static uint8_t s_aucBuffer[4096];
    std::memset(s_aucBuffer, 0xEE, sizeof(s_aucBuffer));
    EXPECT_EQ(MP::PackMessageToBuffer(s_aucBuffer, sizeof(s_aucBuffer), &xMessage), 0u);
    EXPECT_EQ(s_aucBuffer[0], 0xEE);
}

// Ids 0x8075 and 0x8094 would pack to 256 and 287, beyond eight bits. Id 139 and classification 68
// would fit, but they are the packed forms of 0x8000 and would read back as that. Classification
// 0x803C would pack to 68 + 60 = 128, one more than the highest accepted, 0x803B.
INSTANTIATE_TEST_SUITE_P(
    Inexpressible, Tavik_MessagePackingRefusedTest,
    testing::Values(RefusedCase{"GameId0x8075", 0x8075, 0, 999, 999, 0},
                    RefusedCase{"ExplosionId0x8094", 0x8094, 0, 999, 999, 0},
                    RefusedCase{"EngineId139", 139, 0, 999, 999, 0},
                    RefusedCase{"Classification0x803C", 5, 0x803C, 999, 999, 0},
                    RefusedCase{"Classification0x804E", 5, 0x804E, 999, 999, 0},
                    RefusedCase{"EngineClassification68", 5, 68, 999, 999, 0},
                    RefusedCase{"DestinationFrom2To24", 5, 0, 0x1000000, 999, 0},
                    RefusedCase{"SourceFrom2To24", 5, 0, 999, 0x1000000, 0},
                    RefusedCase{"DataLength2048", 5, 0, 999, 999, 2048}),
    [](const testing::TestParamInfo<RefusedCase>& xInfo) { return xInfo.param.m_pszName; });

TEST(Tavik_MessagePackingTest, ReceivedHeaderIsCheckedAgainstTheBuffer) {
    uint8_t aucData[20] = {};
    const Tavik_Message xMessage = MakeMessage(9, 12, 200000, 1001, 4.0f, aucData, sizeof(aucData));
    uint8_t aucBuffer[64];
    const uint32_t uTotal = MP::PackMessageToBuffer(aucBuffer, sizeof(aucBuffer), &xMessage);
    const uint32_t uHeaderBytes = MP::GetPackedHeaderSize(&xMessage);
    ASSERT_EQ(uTotal, uHeaderBytes + sizeof(aucData));

    Tavik_MessageHeader xHeader;
    // Cut inside the header.
    EXPECT_EQ(MP::UnpackBufferToMessageHeader(aucBuffer, uHeaderBytes - 1, xHeader), nullptr);
    // A failed read leaves the defaults in the header, not the fields that were read before the
    // cut.
    EXPECT_EQ(xHeader.m_usID, 0);
    EXPECT_EQ(xHeader.m_uDestination, 999u);
    // The header claims more data than follows it.
    EXPECT_EQ(MP::UnpackBufferToMessageHeader(aucBuffer, uTotal - 1, xHeader), nullptr);
    EXPECT_EQ(xHeader.m_uDataLength, 0u);
    // Whole.
    EXPECT_EQ(MP::UnpackBufferToMessageHeader(aucBuffer, uTotal, xHeader), aucBuffer + uHeaderBytes);
    EXPECT_EQ(xHeader.m_uDataLength, sizeof(aucData));
    EXPECT_EQ(MP::UnpackBufferToMessageHeader(nullptr, uTotal, xHeader), nullptr);

    // However short the buffer, the header is read within it.
    for (uint32_t uSize = 0; uSize < uHeaderBytes; ++uSize) {
        // The copy ends right against an inaccessible page, so reading even one byte too far
        // crashes the test. At size 0 the pointer is already on that page, and any read at all
        // faults.
        netmsg_test::GuardedBytes xCut(std::vector<uint8_t>(aucBuffer, aucBuffer + uSize));
        EXPECT_EQ(MP::UnpackBufferToMessageHeader(xCut.Data(), uSize, xHeader), nullptr) << uSize;
    }
}

TEST(Tavik_MessagePackingTest, SeveralMessagesReadBackOneAfterAnother) {
    uint8_t aucFirst[3] = {0xA1, 0xA2, 0xA3};
    uint8_t aucBuffer[128];
    uint32_t uUsed = 0;
    const Tavik_Message axMessages[] = {MakeMessage(2, 7, 2, 200123, 1.0f, nullptr, 0),
                                        MakeMessage(0x8037, 0x8000, 0, 1002, 2.0f, aucFirst, 3),
                                        MakeMessage(118, 0, 8, 999, 3.0f, nullptr, 0)};
    for (const Tavik_Message& xMessage : axMessages) {
        // Each message starts on a fresh byte, directly after the data of the one before.
        const uint32_t uBytes = MP::PackMessageToBuffer(aucBuffer + uUsed, sizeof(aucBuffer) - uUsed, &xMessage);
        ASSERT_GT(uBytes, 0u);
        uUsed += uBytes;
    }
    uint32_t uOffset = 0;
    for (const Tavik_Message& xMessage : axMessages) {
        Tavik_MessageHeader xHeader;
        // The reader gets everything that is left, not the size of one message; surplus bytes
        // after a message are no error.
        const uint8_t* pucData = MP::UnpackBufferToMessageHeader(aucBuffer + uOffset, uUsed - uOffset, xHeader);
        ASSERT_NE(pucData, nullptr);
        EXPECT_EQ(xHeader.m_usID, xMessage.m_usID);
        EXPECT_EQ(xHeader.m_usClassification, xMessage.m_usClassification);
        EXPECT_EQ(xHeader.m_uDestination, xMessage.m_uDestination);
        EXPECT_EQ(xHeader.m_uSource, xMessage.m_uSource);
        EXPECT_EQ(xHeader.m_fTime, xMessage.m_fTime);
        ASSERT_EQ(xHeader.m_uDataLength, xMessage.m_uSize);
        if (xMessage.m_uSize > 0) {
            EXPECT_EQ(0, std::memcmp(pucData, xMessage.m_pData, xMessage.m_uSize));
        }
        // The next message starts where this one's data ends. The returned pointer lies in the
        // whole buffer, so the offset is taken from its start and replaces the old one.
        uOffset = static_cast<uint32_t>(pucData - aucBuffer) + xHeader.m_uDataLength;
    }
    // Ending exactly at the packed size shows that no message was read too long or too short.
    EXPECT_EQ(uOffset, uUsed);
}

}  // namespace Tavik_MessagePacking_test_scope
}  // namespace

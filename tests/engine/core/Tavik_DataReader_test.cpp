/*
 * Checks a reader and a writer that walk over a byte buffer in big-endian order and never go past
 * its end. A table of typed reads is run twice, once with one byte too few and once with exactly
 * enough, to pin down the failure rule: the result is false, the destination is zeroed and the
 * error stays. Fixed bytes then check the layout, and a round trip checks that writer and reader
 * agree on it. Since an error stays set for the life of the object, each case works on a new
 * reader or writer.
 */
#include "engine/core/Tavik_DataReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

namespace {
namespace Tavik_DataReader_test_scope {

// Every typed read over a view that holds one byte fewer than it needs: the read fails, the
// destination comes back zeroed whatever it held, and the error stays latched.
struct ShortReadCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits only.
    const char* name;
    // The exact number of bytes the read consumes. It must be at least 1, because the short test
    // subtracts 1 from this unsigned value.
    uint32_t needed;
    // A plain function pointer, so the lambdas in the table cannot capture anything. It returns
    // the reader's own result and reports separately whether the destination ended up zero.
    bool (*read)(Tavik_DataReader& reader, bool& destinationIsZero);
};

// The scalar rows set the destination to something other than zero first, otherwise the zero check
// would prove nothing. Skip has no destination and simply reports true. A new typed read needs a
// row here to get both tests.
const ShortReadCase kShortReads[] = {
    {"U8", 1, [](Tavik_DataReader& r, bool& zero) { uint8_t v = 7; bool ok = r.ReadU8(v); zero = v == 0; return ok; }},
    {"S8", 1, [](Tavik_DataReader& r, bool& zero) { int8_t v = 7; bool ok = r.ReadS8(v); zero = v == 0; return ok; }},
    {"U16", 2, [](Tavik_DataReader& r, bool& zero) { uint16_t v = 7; bool ok = r.ReadU16(v); zero = v == 0; return ok; }},
    {"S16", 2, [](Tavik_DataReader& r, bool& zero) { int16_t v = 7; bool ok = r.ReadS16(v); zero = v == 0; return ok; }},
    {"U32", 4, [](Tavik_DataReader& r, bool& zero) { uint32_t v = 7; bool ok = r.ReadU32(v); zero = v == 0; return ok; }},
    {"S32", 4, [](Tavik_DataReader& r, bool& zero) { int32_t v = 7; bool ok = r.ReadS32(v); zero = v == 0; return ok; }},
    {"Float", 4, [](Tavik_DataReader& r, bool& zero) { float v = 7; bool ok = r.ReadFloat(v); zero = v == 0.0f; return ok; }},
    {"Char16", 2, [](Tavik_DataReader& r, bool& zero) { char16_t v = u'x'; bool ok = r.ReadChar16(v); zero = v == 0; return ok; }},
    {"Vector3", 12,
     [](Tavik_DataReader& r, bool& zero) {
         Tavik_Vector_3 v(1.0f, 2.0f, 3.0f);
         bool ok = r.ReadVector3(v);
         zero = v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
         return ok;
     }},
    {"Quat", 16,
     [](Tavik_DataReader& r, bool& zero) {
         Tavik_Quat v;
         bool ok = r.ReadQuat(v);
         zero = v.x == 0.0f && v.y == 0.0f && v.z == 0.0f && v.w == 0.0f;
         return ok;
     }},
    {"Bytes", 5,
     [](Tavik_DataReader& r, bool& zero) {
         uint8_t v[5] = {9, 9, 9, 9, 9};
         bool ok = r.ReadBytes(v, 5);
         // Looks at the first and last of the five bytes, so clearing only the front of the
         // destination would be noticed.
         zero = v[0] == 0 && v[4] == 0;
         return ok;
     }},
    {"Skip", 3, [](Tavik_DataReader& r, bool& zero) { zero = true; return r.Skip(3); }},
};

class DataReaderShortRead : public ::testing::TestWithParam<ShortReadCase> {};

TEST_P(DataReaderShortRead, FailsZeroesAndLatches) {
    const ShortReadCase& row = GetParam();
    // One byte short: 3 for U32, and none at all for U8 and S8. The 0xAB filling would show up in
    // the destination if a failing read copied the bytes that are there.
    const std::vector<uint8_t> bytes(row.needed - 1, 0xAB);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    bool zero = false;
    EXPECT_FALSE(row.read(reader, zero));
    EXPECT_TRUE(zero);
    EXPECT_TRUE(reader.IsInError());
    // The unread bytes are given up as well: after a failed U32 read over three bytes, 0 are left,
    // not 3.
    EXPECT_EQ(reader.BytesLeft(), 0u);
    // Latched: even a read that would have fitted before now fails.
    uint8_t next = 5;
    EXPECT_FALSE(reader.ReadU8(next));
    EXPECT_EQ(next, 0);
}

TEST_P(DataReaderShortRead, SucceedsWithExactlyEnough) {
    const ShortReadCase& row = GetParam();
    const std::vector<uint8_t> bytes(row.needed, 0x01);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    bool zero = false;
    // `zero` is passed only because the signature asks for it. The bytes are 0x01, so the values
    // read are not expected to be zero.
    EXPECT_TRUE(row.read(reader, zero));
    EXPECT_FALSE(reader.IsInError());
    EXPECT_EQ(reader.BytesLeft(), 0u);
}

// Runs both tests for every row and names each after its row, so a failure points at the type.
INSTANTIATE_TEST_SUITE_P(EveryType, DataReaderShortRead, ::testing::ValuesIn(kShortReads),
                         [](const ::testing::TestParamInfo<ShortReadCase>& info) { return std::string(info.param.name); });

TEST(DataReader, ReadsBigEndianFieldsInOrder) {
    // Split by field this is 12, FF, 1234, FFFE, 01020304, FFFFFFFD, 3F800000 and 0041, which
    // makes 1 + 1 + 2 + 2 + 4 + 4 + 4 + 2 = 20 bytes.
    const uint8_t bytes[] = {0x12, 0xFF, 0x12, 0x34, 0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04,
                             0xFF, 0xFF, 0xFF, 0xFD, 0x3F, 0x80, 0x00, 0x00, 0x00, 0x41};
    Tavik_DataReader reader(bytes, sizeof bytes);
    uint8_t u8 = 0;
    int8_t s8 = 0;
    uint16_t u16 = 0;
    int16_t s16 = 0;
    uint32_t u32 = 0;
    int32_t s32 = 0;
    float f = 0.0f;
    char16_t c = 0;
    // && works from left to right and stops at the first failure, so the reads follow the order of
    // the bytes.
    EXPECT_TRUE(reader.ReadU8(u8) && reader.ReadS8(s8) && reader.ReadU16(u16) && reader.ReadS16(s16) &&
                reader.ReadU32(u32) && reader.ReadS32(s32) && reader.ReadFloat(f) && reader.ReadChar16(c));
    EXPECT_EQ(u8, 0x12);
    EXPECT_EQ(s8, -1);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(s16, -2);
    EXPECT_EQ(u32, 0x01020304u);
    EXPECT_EQ(s32, -3);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(c, u'A');
    EXPECT_EQ(reader.GetPosition(), sizeof bytes);
}

TEST(DataReader, NullBytesReadAsEmpty) {
    // The length of 100 does not count when there are no bytes: the view is empty, and the first
    // read fails in the usual way.
    Tavik_DataReader reader(nullptr, 100);
    EXPECT_EQ(reader.BytesLeft(), 0u);
    EXPECT_EQ(reader.GetCurrent(), nullptr);
    uint32_t value = 1;
    EXPECT_FALSE(reader.ReadU32(value));
    EXPECT_EQ(value, 0u);
}

// A count read from the data is checked against what follows before it sizes anything; the product of
// a huge count and the entry size must not wrap round to something small.
TEST(DataReader, HasRoomForChecksCountsWithoutOverflow) {
    const uint8_t bytes[12] = {};
    struct Row {
        const char* name;
        uint32_t count;
        uint32_t entryBytes;
        bool fits;
    };
    // 0x40000001 * 4 is 0x100000004, which cut to 32 bits is 4 and would seem to fit in the 12
    // bytes. The last product would likewise shrink to 1.
    const Row rows[] = {
        {"exact", 3, 4, true},
        {"zero", 0, 4, true},
        {"one too many", 4, 4, false},
        {"wraps in 32 bits", 0x40000001u, 4, false},
        {"huge", 0xFFFFFFFFu, 0xFFFFFFFFu, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new reader for each row, because the error set by a row that does not fit would carry
        // over to the next.
        Tavik_DataReader reader(bytes, sizeof bytes);
        EXPECT_EQ(reader.HasRoomFor(row.count, row.entryBytes), row.fits);
        // A failed check sets the error too, so a caller that ignores the answer still cannot read
        // on.
        EXPECT_EQ(reader.IsInError(), !row.fits);
    }
}

TEST(DataWriter, RoundTripsThroughTheReader) {
    uint8_t buffer[64] = {};
    Tavik_DataWriter writer(buffer, sizeof buffer);
    const Tavik_Vector_3 position(1.5f, -2.0f, 3.25f);
    Tavik_Quat rotation;
    // The first and last components get different values, so a reversed component order would
    // show.
    rotation.x = 0.5f;
    rotation.w = -0.5f;
    const uint8_t raw[3] = {7, 8, 9};
    ASSERT_TRUE(writer.WriteU8(200) && writer.WriteS8(-100) && writer.WriteBool(true) && writer.WriteU16(0xBEEF) &&
                writer.WriteS16(-300) && writer.WriteU32(0xCAFEF00Du) && writer.WriteS32(-70000) &&
                writer.WriteFloat(0.25f) && writer.WriteChar16(u'Z') && writer.WriteVector3(position) &&
                writer.WriteQuat(rotation) && writer.WriteBytes(raw, 3) && writer.WriteZeros(2));

    // The reader is given only the length written, not all 64 bytes. Ending with 0 bytes left then
    // shows that both sides agree on the total size.
    Tavik_DataReader reader(buffer, writer.GetPosition());
    uint8_t u8 = 0;
    int8_t s8 = 0;
    bool flag = false;
    uint16_t u16 = 0;
    int16_t s16 = 0;
    uint32_t u32 = 0;
    int32_t s32 = 0;
    float f = 0.0f;
    char16_t c = 0;
    Tavik_Vector_3 readPosition;
    Tavik_Quat readRotation;
    uint8_t readRaw[3] = {};
    // Nothing in the data marks the type of a field, so the reads must follow the order of the
    // writes exactly. Skip(2) steps over the two zero bytes at the end.
    ASSERT_TRUE(reader.ReadU8(u8) && reader.ReadS8(s8) && reader.ReadBool(flag) && reader.ReadU16(u16) &&
                reader.ReadS16(s16) && reader.ReadU32(u32) && reader.ReadS32(s32) && reader.ReadFloat(f) &&
                reader.ReadChar16(c) && reader.ReadVector3(readPosition) && reader.ReadQuat(readRotation) &&
                reader.ReadBytes(readRaw, 3) && reader.Skip(2));
    EXPECT_EQ(reader.BytesLeft(), 0u);
    EXPECT_EQ(u8, 200);
    EXPECT_EQ(s8, -100);
    EXPECT_TRUE(flag);
    EXPECT_EQ(u16, 0xBEEF);
    EXPECT_EQ(s16, -300);
    EXPECT_EQ(u32, 0xCAFEF00Du);
    EXPECT_EQ(s32, -70000);
    EXPECT_EQ(f, 0.25f);
    EXPECT_EQ(c, u'Z');
    EXPECT_EQ(readPosition.x, 1.5f);
    EXPECT_EQ(readPosition.z, 3.25f);
    EXPECT_EQ(readRotation.x, 0.5f);
    EXPECT_EQ(readRotation.w, -0.5f);
    EXPECT_EQ(readRaw[2], 9);
}

// A write that does not fit writes none of its bytes and every later write fails: nothing past the
// capacity is touched.
TEST(DataWriter, FailsRatherThanOverruns) {
    uint8_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    // The writer is told of 6 of the 8 bytes, which leaves two behind its limit to show an
    // overrun.
    Tavik_DataWriter writer(buffer, 6);
    EXPECT_TRUE(writer.WriteU32(0x01020304u));
    // Needs bytes 4 to 7 but only 4 and 5 are left, so it writes nothing, not even the half that
    // would fit.
    EXPECT_FALSE(writer.WriteU32(0x05060708u));
    EXPECT_TRUE(writer.IsInError());
    // One byte would still fit at position 4, so this fails only because of the earlier error.
    EXPECT_FALSE(writer.WriteU8(1));
    EXPECT_EQ(writer.GetPosition(), 4u);
    // Byte 4 lies within the capacity and shows that there was no partial write. Byte 6 lies
    // beyond it and shows that there was no overrun.
    EXPECT_EQ(buffer[4], 0xEE);
    EXPECT_EQ(buffer[6], 0xEE);

    // As with the reader, a null buffer counts as having no room, whatever size is given.
    Tavik_DataWriter none(nullptr, 16);
    EXPECT_FALSE(none.WriteU8(1));
}

}  // namespace Tavik_DataReader_test_scope
}  // namespace

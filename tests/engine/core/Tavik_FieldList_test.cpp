// One field list drives reading, writing and sizing: the bytes a sample record writes, what a read of them
// gives back, and where a read or write is refused, for each kind of entry a list can hold.
#include "engine/core/Tavik_FieldList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {
namespace Tavik_FieldList_test_scope {

using Bytes = std::vector<uint8_t>;

// Its three bytes follow each other with no alignment padding in the stream, so as part of Sample
// it fills offsets 12 to 14 and the pair after it starts at the odd offset 15.
struct Inner : Tavik_FieldRecord<Inner> {
    template <class Archive> void Fields(Archive& archive) { archive(m_usA, m_cB); }

    uint16_t m_usA = 0;
    int8_t m_cB = 0;
};

// Every kind of field, padding between them, padding only a writer sends and a part only taken whole.
struct Sample : Tavik_Payload<Sample, 77, 48> {
    // The order of these calls is the byte layout. Moving, adding or resizing an entry shifts
    // everything after it, and kSampleBytes, the offset table and the 48 in the base's arguments
    // must follow.
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_ucByte, m_bFlag);
        // Two bytes with no member behind them, which put m_iWord at offset 4.
        archive.Pad(2);
        archive(m_iWord, m_fValue, m_xInner, m_auPair);
        archive.Text(m_awcName);
        archive(m_xBox.minX, m_xBox.maxX);
        // Twelve bytes at offsets 33 to 44. A read that finds fewer than twelve left still
        // succeeds and leaves m_xPlace at its default.
        archive.Optional([this](auto& tail) { tail(m_xPlace); });
        // Counted in the full size and sent by a writer, but a reader neither needs nor consumes
        // these bytes: 45 bytes of fields and inner padding plus 3 make 48.
        archive.TrailingPad(3);
    }

    uint8_t m_ucByte = 0;
    bool m_bFlag = false;
    int32_t m_iWord = 0;
    float m_fValue = 0.0f;
    Inner m_xInner;
    uint16_t m_auPair[2] = {0, 0};
    char16_t m_awcName[3] = {};
    Tavik_Bounding_Box m_xBox;
    Tavik_Vector_3 m_xPlace;
};

// A record that gained a field in version 3.
struct Versioned : Tavik_FieldRecord<Versioned> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uFirst);
        // The version decides whether the list visits the field at all, so reading, sizing and
        // locating agree: version 2 covers 4 bytes, version 3 covers 8.
        if (archive.GetVersion() >= 3) {
            archive(m_uAdded);
        }
    }

    uint32_t m_uFirst = 0;
    // The default differs from both zero and the 9 in the test's bytes, so a field that was
    // skipped can be told from one that was read.
    uint32_t m_uAdded = 5;
};

// Apart from the name's last character, each listed field gets a value that differs from its
// default, so a refused read that left old contents behind would show up.
Sample MakeSample() {
    Sample sample;
    sample.m_ucByte = 0x81;
    sample.m_bFlag = true;
    sample.m_iWord = -2;
    sample.m_fValue = 1.0f;
    sample.m_xInner.m_usA = 0x0102;
    sample.m_xInner.m_cB = -1;
    sample.m_auPair[0] = 3;
    sample.m_auPair[1] = 4;
    sample.m_awcName[0] = u'A';
    sample.m_awcName[1] = u'B';
    sample.m_awcName[2] = u'C';  // fills the field: goes out cut to two characters
    sample.m_xBox.minX = 2.0f;
    sample.m_xBox.maxX = -2.0f;
    sample.m_xPlace = Tavik_Vector_3(1.0f, 0.0f, 2.0f);
    return sample;
}

// Multi-byte values go out with the high byte first: -2 becomes FF FF FF FE and 1.0f becomes 3F 80
// 00 00.
const Bytes kSampleBytes = {
    0x81, 1, 0, 0,                                   // byte, flag, padding
    0xFF, 0xFF, 0xFF, 0xFE, 0x3F, 0x80, 0, 0,        // word, value
    0x01, 0x02, 0xFF, 0, 3, 0, 4,                    // inner record, pair
    0, 'A', 0, 'B', 0, 0,                            // name, always terminated
    0x40, 0, 0, 0, 0xC0, 0, 0, 0,                    // box min x, max x
    0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0,     // optional place
    0, 0, 0,                                         // trailing padding
};

// Returns exactly the bytes the record wrote, or an empty vector when the write was refused.
Bytes Written(const Sample& sample, uint32_t capacity) {
    // The filler is not zero, so padding that the writer passed over without clearing would appear
    // as 0xEE and fail the comparison.
    Bytes bytes(capacity, 0xEE);
    Tavik_DataWriter writer(bytes.data(), capacity);
    if (!sample.Write(writer)) {
        return {};
    }
    bytes.resize(writer.GetPosition());
    return bytes;
}

TEST(FieldList, SizesComeFromTheList) {
    const Sample sample = MakeSample();
    EXPECT_EQ(Tavik_FieldList::GetSize(sample), Sample::kDataSize);
    // Neither the optional place nor the trailing padding is needed by a read.
    EXPECT_EQ(Tavik_FieldList::GetRequiredSize(sample), Sample::kDataSize - 15);
    EXPECT_EQ(kSampleBytes.size(), Sample::kDataSize);
}

TEST(FieldList, WritesEveryFieldInListOrder) {
    EXPECT_EQ(Written(MakeSample(), 64), kSampleBytes);
    // One byte short means 47, which would hold every field and lacks only the last padding byte.
    // The write is refused all the same.
    EXPECT_TRUE(Written(MakeSample(), Sample::kDataSize - 1).empty()) << "no room: nothing written";
}

TEST(FieldList, ReadsBackWhatItWrote) {
    Sample read;
    Tavik_DataReader reader(kSampleBytes.data(), static_cast<uint32_t>(kSampleBytes.size()));
    ASSERT_TRUE(read.Read(reader));
    EXPECT_EQ(reader.BytesLeft(), 3u) << "trailing padding is left unread";
    EXPECT_EQ(read.m_iWord, -2);
    EXPECT_EQ(read.m_xInner.m_cB, -1);
    EXPECT_EQ(read.m_auPair[1], 4u);
    EXPECT_EQ(read.m_awcName[1], u'B');
    EXPECT_EQ(read.m_awcName[2], u'\0');
    EXPECT_EQ(read.m_xPlace.z, 2.0f);
    // Writing the record again also covers fields not checked one by one above. The name went out
    // already cut to "AB", so a second pass gives the same bytes.
    EXPECT_EQ(Written(read, 64), kSampleBytes);
}

// Cut at every length: below what a read needs it fails with the defaults; from there on it succeeds,
// with the optional part only when all of it is there.
TEST(FieldList, ShortDataFailsWholeAndOptionalPartsWaitForAllTheirBytes) {
    // 33 bytes, everything up to the optional place. Sizes 33 to 44 therefore succeed without it,
    // and 45 to 48 succeed with it.
    const uint32_t required = Tavik_FieldList::GetRequiredSize(Sample{});
    for (uint32_t size = 0; size <= kSampleBytes.size(); ++size) {
        SCOPED_TRACE(size);
        // Starts from filled fields rather than defaults, so the checks below prove that Read
        // resets the record, not merely that it leaves it alone.
        Sample read = MakeSample();
        Tavik_DataReader reader(kSampleBytes.data(), size);
        const bool ok = read.Read(reader);
        EXPECT_EQ(ok, size >= required);
        EXPECT_EQ(reader.IsInError(), !ok);
        if (!ok) {
            EXPECT_EQ(Written(read, 64), Written(Sample{}, 64)) << "a refused read leaves the defaults";
        } else {
            // The record held 1.0f here before the read, so 0.0f for a missing optional part means
            // that part was reset too.
            EXPECT_EQ(read.m_xPlace.x, size >= required + 12 ? 1.0f : 0.0f);
        }
    }
}

TEST(FieldList, AReaderAlreadyInErrorReadsNothing) {
    Tavik_DataReader reader(kSampleBytes.data(), static_cast<uint32_t>(kSampleBytes.size()));
    reader.SetError();
    Sample read = MakeSample();
    EXPECT_FALSE(read.Read(reader));
    EXPECT_EQ(read.m_iWord, 0);
}

TEST(FieldList, LaterFieldsOnlyFromTheirVersion) {
    const Bytes bytes = {0, 0, 0, 7, 0, 0, 0, 9};
    for (const uint32_t version : {2u, 3u}) {
        SCOPED_TRACE(version);
        Versioned read;
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // Both versions read the same eight bytes. Version 2 stops after the first word, keeps the
        // default 5 and leaves four bytes for whatever follows.
        ASSERT_TRUE(Tavik_FieldList::Read(reader, read, version));
        EXPECT_EQ(read.m_uFirst, 7u);
        EXPECT_EQ(read.m_uAdded, version >= 3 ? 9u : 5u);
        EXPECT_EQ(reader.BytesLeft(), version >= 3 ? 0u : 4u);
        EXPECT_EQ(Tavik_FieldList::GetSize(read, version), version >= 3 ? 8u : 4u);
    }
    Versioned newest;
    Tavik_DataReader shortReader(bytes.data(), 4);
    // With no version argument the list runs with the added field included, so four bytes are too
    // few.
    EXPECT_FALSE(Tavik_FieldList::Read(shortReader, newest)) << "the newest version needs both words";
}

TEST(FieldList, AFieldsOffsetIsWhereTheListPutsIt) {
    const Sample sample = MakeSample();
    struct Row {
        const char* name;
        uint32_t offset;
        uint32_t found;
    };
    // Offsets count stream bytes, not memory layout. The second pair element is 15 + 2 = 17, and
    // the vector's z is 33 + 2 * 4 = 41, inside a field the list names only as a whole.
    const Row rows[] = {
        {"byte", 0, Tavik_FieldList::GetOffset(sample, sample.m_ucByte)},
        {"word after padding", 4, Tavik_FieldList::GetOffset(sample, sample.m_iWord)},
        {"nested record", 12, Tavik_FieldList::GetOffset(sample, sample.m_xInner)},
        {"nested record's second field", 14, Tavik_FieldList::GetOffset(sample, sample.m_xInner.m_cB)},
        {"second array element", 17, Tavik_FieldList::GetOffset(sample, sample.m_auPair[1])},
        {"name", 19, Tavik_FieldList::GetOffset(sample, sample.m_awcName)},
        {"box max x", 29, Tavik_FieldList::GetOffset(sample, sample.m_xBox.maxX)},
        {"optional vector", 33, Tavik_FieldList::GetOffset(sample, sample.m_xPlace)},
        {"vector's z", 41, Tavik_FieldList::GetOffset(sample, sample.m_xPlace.z)},
        {"a field the list never visits", Tavik_FieldLocator::kNotFound,
         Tavik_FieldList::GetOffset(sample, sample.m_xBox.minY)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.found, row.offset) << row.name;
    }
    const Versioned versioned;
    EXPECT_EQ(Tavik_FieldList::GetOffset(versioned, versioned.m_uAdded, 2), Tavik_FieldLocator::kNotFound)
        << "not in version 2";
    EXPECT_EQ(Tavik_FieldList::GetOffset(versioned, versioned.m_uAdded), 4u);
}

// A cursor that keeps stored strings as their text and a terminator, so the list's string entries can
// be seen reaching it in order.
struct StringCursor {
    // Writes append here and leave position alone, so a cursor that has just been written can be
    // read from the start without rewinding.
    Bytes bytes;
    size_t position = 0;
    bool error = false;

    bool WriteU32(uint32_t value) {
        // Shifts of 24, 16, 8 and 0 put the high byte first, so 7 is stored as 0, 0, 0, 7.
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<uint8_t>(value >> shift));
        }
        return true;
    }
    bool WriteString(const Tavik_String& value) {
        for (const char* text = value.GetTextOrEmpty(); *text != 0; ++text) {
            bytes.push_back(static_cast<uint8_t>(*text));
        }
        bytes.push_back(0);
        return true;
    }
    bool ReadU32(uint32_t& value) {
        // Cleared first because the loop shifts each byte in from the right. If the data runs out
        // part way, value holds the bytes read so far and position stays at the end.
        value = 0;
        for (int index = 0; index < 4; ++index) {
            if (position >= bytes.size()) {
                error = true;
                return false;
            }
            value = (value << 8) | bytes[position++];
        }
        return true;
    }
    bool ReadString(Tavik_String& value) {
        std::string text;
        while (position < bytes.size() && bytes[position] != 0) {
            text.push_back(static_cast<char>(bytes[position++]));
        }
        // Running out of bytes before a zero is an error, and value keeps what it held. An empty
        // string still needs its terminator to be present.
        if (position >= bytes.size()) {
            error = true;
            return false;
        }
        // Steps over the terminator so that the next read starts on the following entry.
        ++position;
        return value.Set(text.c_str());
    }
    bool IsInError() const { return error; }
    void SetError() { error = true; }
};

struct Named {
    template <class Archive> void Fields(Archive& archive) { archive(m_uId, m_xName); }

    uint32_t m_uId = 0;
    Tavik_String m_xName;
};

TEST(FieldList, StoredStringsAreSizedWrittenAndReadInListOrder) {
    Named named;
    named.m_uId = 7;
    named.m_xName.Set("abcd");
    // "abcd" and its NUL take 5 bytes, rounded up to 8, after 4 for the id. StringCursor does not
    // pad, so the same record takes only 9 bytes there.
    EXPECT_EQ(Tavik_FieldList::GetSize(named), 4u + 8u) << "the text, its NUL and zeros to a multiple of 4";
    EXPECT_EQ(Tavik_FieldList::GetSize(Named{}), 8u) << "no string is its marker word";

    StringCursor cursor;
    // The list is run directly on a writer over the cursor, so the bytes show the order in which
    // its entries arrive.
    Tavik_FieldWriter<StringCursor> writer(cursor);
    named.Fields(writer);
    EXPECT_EQ(cursor.bytes, (Bytes{0, 0, 0, 7, 'a', 'b', 'c', 'd', 0}));

    Named read;
    Tavik_FieldReader<StringCursor> reader(cursor);
    read.Fields(reader);
    EXPECT_FALSE(cursor.IsInError());
    EXPECT_EQ(read.m_uId, 7u);
    EXPECT_STREQ(read.m_xName.GetText(), "abcd");

    cursor.bytes.pop_back();  // the string never ends
    // The earlier read left position at the end. From the start again, the id still reads from its
    // four bytes, then the string reaches the end at 8 without finding a zero.
    cursor.position = 0;
    Tavik_FieldReader<StringCursor> shortReader(cursor);
    read.Fields(shortReader);
    EXPECT_TRUE(shortReader.HasFailed());
}

}  // namespace Tavik_FieldList_test_scope
}  // namespace

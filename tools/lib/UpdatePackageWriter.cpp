/*
 * Builds a bit stream in which entries and field lists follow each other without byte alignment.
 * Every writing method ends up in Bits, which alone grows bytes_ and bitCount_, and returns the
 * writer so that calls chain. The caller keeps the order: an entry header, its fields, then the
 * idle bit. Package puts the entry count in front and leaves the writer unchanged.
 */
#include "tools/lib/UpdatePackageWriter.h"

#include <algorithm>
#include <bit>

namespace tools {

namespace {
constexpr uint32_t FIELD_ID_BITS = 5;
// Ids 30 and 31 are taken from the 5-bit range, which leaves 0 to 29 for single fields.
constexpr uint32_t ALL_FIELDS_ID = 31;
constexpr uint32_t END_OF_FIELDS_ID = 30;
constexpr uint32_t FIRST_PLAYER_GUID = 1000;
// 32 GUIDs are exactly what the 5-bit offset in Entry can express.
constexpr uint32_t PLAYER_GUID_COUNT = 32;
}  // namespace

// Keeps the float's bit pattern instead of converting its value: 1.0f becomes 0x3F800000.
PackedBits Float(float value) { return {std::bit_cast<uint32_t>(value), 32}; }

// Takes the low bits of value from the highest down and fills each byte from its top bit: Bits(5,
// 3) on an empty writer gives 0xA0. Higher bits of value are dropped, and bits must not exceed 32,
// the width of the shifted value.
UpdatePackageWriter& UpdatePackageWriter::Bits(uint32_t value, uint32_t bits) {
    for (uint32_t bit = bits; bit > 0; --bit) {
        if (bitCount_ % 8 == 0) {
            bytes_.push_back(0);
        }
        if (((value >> (bit - 1)) & 1u) != 0) {
            bytes_.back() = static_cast<uint8_t>(bytes_.back() | (0x80u >> (bitCount_ % 8)));
        }
        ++bitCount_;
    }
    return *this;
}

// Moves ids from 0x8000 up into the range from 139: 0x8000 becomes 0x8B, and 0x8074 is the last
// that fits in 8 bits.
PackedBits UpdatePackageWriter::PackedMessageID(uint16_t messageID) {
    return {messageID < 0x8000 ? messageID : messageID - 0x7F75u, 8};
}

// The same folding in 7 bits: 0x8000 becomes 68, and 0x803B is the last that fits.
PackedBits UpdatePackageWriter::PackedClassification(uint16_t classification) {
    return {classification < 0x8000 ? classification : classification - 0x7FBCu, 7};
}

void UpdatePackageWriter::AppendGuid(UpdatePackageWriter& writer, uint32_t guid) {
    static constexpr uint32_t VALUE_BITS[4] = {2, 12, 18, 24};
    // The second range stops at 2047 although 12 bits could hold more, so 2048 already takes 18
    // bits. GUID 200000 gets code 2 and 20 bits in all.
    const uint32_t rangeCode = guid <= 3 ? 0 : guid <= 0x7FF ? 1 : guid <= 0x3FFFF ? 2 : 3;
    writer.Bits(rangeCode, 2).Bits(guid, VALUE_BITS[rangeCode]);
}

// Each part starts with a flag bit, 0 for its short form. Entry(1003, 0x8000) on a default writer
// is 0, 0, 0 and 00011, the single byte 0x03.
UpdatePackageWriter& UpdatePackageWriter::Entry(uint32_t guid, uint16_t classification, uint16_t messageID) {
    ++entryCount_;
    if (messageID == CLIENT_UPDATE_ID) {
        Bits(0, 1);
    } else {
        const PackedBits id = PackedMessageID(messageID);
        Bits(1, 1).Bits(id.value, id.bits);
    }
    if (classification == playerClassification_) {
        Bits(0, 1);
    } else {
        const PackedBits packed = PackedClassification(classification);
        Bits(1, 1).Bits(packed.value, packed.bits);
    }
    if (guid >= FIRST_PLAYER_GUID && guid < FIRST_PLAYER_GUID + PLAYER_GUID_COUNT) {
        Bits(0, 1).Bits(guid - FIRST_PLAYER_GUID, 5);
    } else {
        Bits(1, 1);
        AppendGuid(*this, guid);
    }
    return *this;
}

UpdatePackageWriter& UpdatePackageWriter::TimeEntry(uint32_t offsetMilliseconds) {
    ++entryCount_;
    // The 10 bits hold offsets up to 1023; a larger one loses its upper bits.
    return Bits(1, 1).Bits(0, 8).Bits(offsetMilliseconds, 10);
}

UpdatePackageWriter& UpdatePackageWriter::AllFields(std::initializer_list<PackedBits> values) {
    Bits(ALL_FIELDS_ID, FIELD_ID_BITS);
    for (const PackedBits& value : values) {
        Bits(value.value, value.bits);
    }
    return *this;
}

UpdatePackageWriter& UpdatePackageWriter::Field(uint32_t fieldID, std::initializer_list<PackedBits> value) {
    Bits(fieldID, FIELD_ID_BITS);
    for (const PackedBits& piece : value) {
        Bits(piece.value, piece.bits);
    }
    return *this;
}

UpdatePackageWriter& UpdatePackageWriter::EndOfFields() { return Bits(END_OF_FIELDS_ID, FIELD_ID_BITS); }

UpdatePackageWriter& UpdatePackageWriter::PreviousIdle(bool idle) { return Bits(idle ? 1 : 0, 1); }

std::vector<uint8_t> UpdatePackageWriter::Package() const {
    return Package(static_cast<uint8_t>(entryCount_ % 256));
}

std::vector<uint8_t> UpdatePackageWriter::Package(uint8_t entryCount) const {
    // Sized once and filled in place: growing a one-byte vector by insert trips a false bounds warning.
    std::vector<uint8_t> package(bytes_.size() + 1);
    package[0] = entryCount;
    std::copy(bytes_.begin(), bytes_.end(), package.begin() + 1);
    return package;
}

std::vector<uint8_t> UpdatePackageWriter::Entries() const { return bytes_; }

}  // namespace tools

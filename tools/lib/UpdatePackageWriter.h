// Writes update packages (the data of message 86) and update field lists from readable descriptions,
// so that tests state an entry as its parts instead of as hand-packed bits. It packs on its own, most
// significant bit first, without the engine's packers, so a fault there cannot hide in the fixture.
//
//     tools::UpdatePackageWriter package;
//     package.Entry(200000, 7).AllFields({Word(0), Float(1.0f)}).PreviousIdle(false);
//     package.Entry(1003, 0x8000).Field(2, {Word(6)}).EndOfFields().PreviousIdle(true);
//     std::vector<uint8_t> bytes = package.Package();
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tools {

// One value in the order it travels: its low `bits` bits, most significant first.
struct PackedBits {
    uint32_t value = 0;
    uint32_t bits = 0;
};

inline PackedBits Byte(uint32_t value) { return {value, 8}; }
inline PackedBits Word(uint32_t value) { return {value, 32}; }
PackedBits Float(float value);

class UpdatePackageWriter {
public:
    static constexpr uint16_t CLIENT_UPDATE_ID = 84;  // the message id an entry leaves out

    // Entries leave out the classification that equals playerClassification.
    explicit UpdatePackageWriter(uint16_t playerClassification = 0x8000)
        : playerClassification_(playerClassification) {}

    // A message entry's header: the id (left out when it is 84), the classification (left out when it
    // is the player's) and the GUID (the player GUIDs 1000 to 1031 in the 5-bit short form).
    UpdatePackageWriter& Entry(uint32_t guid, uint16_t classification, uint16_t messageID = CLIENT_UPDATE_ID);
    // A time entry: the marker id 0 and the offset from the package time.
    UpdatePackageWriter& TimeEntry(uint32_t offsetMilliseconds);

    // A full field list: the field id 31, then every field's value in field order.
    UpdatePackageWriter& AllFields(std::initializer_list<PackedBits> values);
    // One pair of a partial field list: the 5-bit field id and that field's value.
    UpdatePackageWriter& Field(uint32_t fieldID, std::initializer_list<PackedBits> value);
    // The field id 30 that ends a partial list.
    UpdatePackageWriter& EndOfFields();
    // The bit that ends an entry: set when the entity's previous update wrote nothing.
    UpdatePackageWriter& PreviousIdle(bool idle);
    // Any bits, for damage no description covers.
    UpdatePackageWriter& Bits(uint32_t value, uint32_t bits);

    // The package: byte 0 the count of entries written (modulo 256), then the entries.
    std::vector<uint8_t> Package() const;
    // The same with the count byte given.
    std::vector<uint8_t> Package(uint8_t entryCount) const;
    // The bits written, without a count byte (a field list read on its own).
    std::vector<uint8_t> Entries() const;
    uint32_t BitCount() const { return bitCount_; }

    // The packed forms entries use: message id, classification, and a GUID's range code and value.
    static PackedBits PackedMessageID(uint16_t messageID);
    static PackedBits PackedClassification(uint16_t classification);
    static void AppendGuid(UpdatePackageWriter& writer, uint32_t guid);

private:
    uint16_t playerClassification_;
    std::vector<uint8_t> bytes_;
    uint32_t bitCount_ = 0;
    uint32_t entryCount_ = 0;
};

}  // namespace tools

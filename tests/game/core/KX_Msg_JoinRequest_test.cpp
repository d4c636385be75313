// The join request's layout, written and read by the one type the client and the server share.
#include "game/core/KX_Msg_JoinRequest.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

namespace {
namespace KX_Msg_JoinRequest_test_scope {

// The two players differ in every field, so a swapped record or a wrong stride shows up in the
// checks.
KX_Msg_JoinRequest TwoPlayers() {
    KX_Msg_JoinRequest request;
    request.m_uPlayerCount = 2;
    request.m_ucLevel = 7;
    request.m_axPlayers[0] = {1000, u"Ana", 3, 5, 80.0f};
    request.m_axPlayers[1] = {1001, u"Bo", 1, 2, 12.5f};
    return request;
}

// Sizing the buffer by GetSize and then comparing the writer's position ties the two together:
// Write must fill exactly what GetSize reports. The checks are EXPECT because ASSERT cannot be
// used in a function that returns a value.
std::vector<uint8_t> Bytes(const KX_Msg_JoinRequest& request) {
    std::vector<uint8_t> bytes(request.GetSize());
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(request.Write(writer));
    EXPECT_EQ(writer.GetPosition(), bytes.size());
    return bytes;
}

TEST(JoinRequest, LaysOutEveryFieldAtItsOffset) {
    const std::vector<uint8_t> bytes = Bytes(TwoPlayers());
    ASSERT_EQ(bytes.size(), 2u + 2u * 44u);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 7);
    // Skips the two header bytes and one 44-byte record. Checking the second record also proves
    // the stride.
    const uint8_t* const second = bytes.data() + 2 + 44;
    // 1001 is 0x3E9, sent high byte first.
    EXPECT_EQ(std::vector<uint8_t>(second, second + 4), (std::vector<uint8_t>{0, 0, 0x03, 0xE9}));
    // Each name character takes two bytes, high byte first. The name's 16 characters fill offsets
    // 4 to 35, which puts the next field at 36.
    EXPECT_EQ(second[4], 0);
    EXPECT_EQ(second[5], 'B');
    EXPECT_EQ(second[36], 1);
    EXPECT_EQ(second[37], 2);
    // 12.5f is 0x41480000; it starts at 40, so offsets 38 and 39 belong to no field checked here.
    EXPECT_EQ(std::vector<uint8_t>(second + 40, second + 44), (std::vector<uint8_t>{0x41, 0x48, 0, 0}));

    KX_Msg_JoinRequest read;
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(read.Read(reader));
    EXPECT_EQ(read.m_uPlayerCount, 2u);
    EXPECT_EQ(read.m_ucLevel, 7);
    EXPECT_EQ(read.m_axPlayers[1].m_uGuid, 1001u);
    EXPECT_EQ(std::u16string(read.m_axPlayers[0].m_acName), u"Ana");
    EXPECT_EQ(read.m_axPlayers[0].m_ucUnderslungType, 5);
    EXPECT_EQ(read.m_axPlayers[1].m_fHealth, 12.5f);
}

TEST(JoinRequest, ANameThatFillsItsFieldIsCutToFifteenCharacters) {
    KX_Msg_JoinRequest request;
    request.m_uPlayerCount = 1;
    // Fills the last element too, leaving no terminator; the string built from the read name below
    // needs one to stop at.
    for (char16_t& character : request.m_axPlayers[0].m_acName) {
        character = u'A';
    }
    const std::vector<uint8_t> bytes = Bytes(request);
    KX_Msg_JoinRequest read;
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(read.Read(reader));
    EXPECT_EQ(std::u16string(read.m_axPlayers[0].m_acName), std::u16string(15, u'A'));
}

// Every malformed request fails Read and leaves no players behind, so the server treats it as a
// request without data.
TEST(JoinRequest, MalformedPayloadsFailToRead) {
    const std::vector<uint8_t> valid = Bytes(TwoPlayers());
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> countTooLarge = valid;
    // Three records would need 2 + 3 * 44 = 134 bytes, but only 90 are there.
    countTooLarge[0] = 3;
    // Has room for all five records, so only the limit of four players can refuse it.
    std::vector<uint8_t> countAboveFour(2 + 5 * 44, 0);
    countAboveFour[0] = 5;
    const Row rows[] = {
        {"empty", {}},
        {"count without level", {1}},
        {"header only for one player", {1, 0}},
        {"count larger than what follows", countTooLarge},
        {"count above four", countAboveFour},
        {"entry cut short", std::vector<uint8_t>(valid.begin(), valid.end() - 1)},
        {"entry cut in its name", std::vector<uint8_t>(valid.begin(), valid.begin() + 2 + 44 + 10)},
        {"longer than its records", [&] {
             std::vector<uint8_t> longer = valid;
             longer.insert(longer.end(), 4, 0);
             return longer;
         }()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts out filled, so the zero checks below prove that a failed Read clears old players.
        KX_Msg_JoinRequest read = TwoPlayers();
        Tavik_DataReader reader(row.bytes.data(), static_cast<uint32_t>(row.bytes.size()));
        EXPECT_FALSE(read.Read(reader));
        EXPECT_TRUE(reader.IsInError());
        EXPECT_EQ(read.m_uPlayerCount, 0u);
        EXPECT_EQ(read.m_axPlayers[0].m_uGuid, 0u);
    }
}

TEST(JoinRequest, WritingFailsRatherThanOverrunning) {
    // The writer is told of 46 of the 47 bytes: the first record fits, the second does not, and
    // the last byte reveals an overrun.
    std::vector<uint8_t> bytes(2 + 44 + 1, 0xEE);
    Tavik_DataWriter writer(bytes.data(), 2 + 44);
    EXPECT_FALSE(TwoPlayers().Write(writer));
    EXPECT_EQ(bytes.back(), 0xEE);

    KX_Msg_JoinRequest tooMany;
    tooMany.m_uPlayerCount = 5;
    // Big enough for five records, so the failure comes from the count and not from lack of space.
    std::vector<uint8_t> room(2 + 5 * 44);
    Tavik_DataWriter roomy(room.data(), static_cast<uint32_t>(room.size()));
    EXPECT_FALSE(tooMany.Write(roomy));
}

}  // namespace KX_Msg_JoinRequest_test_scope
}  // namespace

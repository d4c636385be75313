/*
 * Checks the table that maps 32-bit hashes to localised strings. The table is static, so the
 * fixture starts and shuts it down around each test. Storage for a fixed number of strings has to
 * be allocated before any can be added, and lookups then return the stored pointer or null.
 */
#include "engine/text/Tavik_HashedLocalisedText.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace Tavik_HashedLocalisedText_test_scope {

class HashedLocalisedTextTest : public ::testing::Test {
protected:
    void SetUp() override { Tavik_HashedLocalisedText::Initialise(); }
    void TearDown() override { Tavik_HashedLocalisedText::Shutdown(); }
};

std::u16string Get(uint32_t uHash) {
    // Null is replaced by a marker because building a u16string from a null pointer is undefined.
    const char16_t* pwsz = Tavik_HashedLocalisedText::GetString(uHash);
    return pwsz == nullptr ? u"<null>" : std::u16string(pwsz);
}

TEST_F(HashedLocalisedTextTest, StringsAreFoundByHashAndTheFirstUnderAHashStays) {
    EXPECT_EQ(Get(1), u"<null>");  // no set
    ASSERT_TRUE(Tavik_HashedLocalisedText::AllocateStorage(3, 32));
    // Hashes with the top bit set are mixed with small ones, so lookups must work across the whole
    // unsigned range.
    EXPECT_TRUE(Tavik_HashedLocalisedText::AddString(0x80000000u, u"high"));
    EXPECT_TRUE(Tavik_HashedLocalisedText::AddString(5, u"five"));
    EXPECT_FALSE(Tavik_HashedLocalisedText::AddString(5, u"again"));
    // This is the third string to be stored and still fits, so the refused duplicate used up none
    // of the three places.
    EXPECT_TRUE(Tavik_HashedLocalisedText::AddString(0xFFFFFFFFu, u"top"));
    EXPECT_FALSE(Tavik_HashedLocalisedText::AddString(6, u"beyond the capacity"));
    EXPECT_EQ(Get(5), u"five");
    EXPECT_EQ(Get(0x80000000u), u"high");
    EXPECT_EQ(Get(0xFFFFFFFFu), u"top");
    EXPECT_EQ(Get(6), u"<null>");
}

TEST_F(HashedLocalisedTextTest, AscendingHashesStillReadBack) {
    constexpr int32_t kCount = 2000;
    ASSERT_TRUE(Tavik_HashedLocalisedText::AllocateStorage(kCount, 2));
    static const char16_t s_awcText[] = u"x";
    for (int32_t i = 0; i < kCount; ++i) {
        ASSERT_TRUE(Tavik_HashedLocalisedText::AddString(static_cast<uint32_t>(i) * 3u, s_awcText));
    }
    // The two pointers are compared, not the text: the table hands back the caller's own array,
    // which must therefore outlive it. The hash here is 3 * 1999 = 5997, and 5998 falls between
    // the multiples of 3.
    EXPECT_EQ(Tavik_HashedLocalisedText::GetString(3u * (kCount - 1)), s_awcText);
    EXPECT_EQ(Tavik_HashedLocalisedText::GetString(3u * (kCount - 1) + 1), nullptr);
}

TEST_F(HashedLocalisedTextTest, ANewSetReplacesTheOldAndAnEmptyOneIsRefused) {
    ASSERT_TRUE(Tavik_HashedLocalisedText::AllocateStorage(1, 8));
    EXPECT_TRUE(Tavik_HashedLocalisedText::AddString(1, u"one"));
    ASSERT_TRUE(Tavik_HashedLocalisedText::AllocateStorage(1, 8));
    // Allocating again empties the table, even at the same size.
    EXPECT_EQ(Get(1), u"<null>");
    EXPECT_FALSE(Tavik_HashedLocalisedText::AllocateStorage(0, 8));
    EXPECT_FALSE(Tavik_HashedLocalisedText::AllocateStorage(-4, 8));
    EXPECT_EQ(Tavik_HashedLocalisedText::s_iArraySize, 0);
}

}  // namespace Tavik_HashedLocalisedText_test_scope
}  // namespace

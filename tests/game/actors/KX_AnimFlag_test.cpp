/*
 * Checks how a flag set maps flag numbers onto four 32-bit words, through single flags, whole
 * words, merging and copying. Flags 0 to 20 live in word 3, 21 to 29 in word 0, 30 to 37 in word 1
 * and 38 to 69 in word 2, so word order does not follow flag order. Each test builds its own sets
 * and shares no state with the others.
 */
#include <gtest/gtest.h>

#include <array>

#include "game/actors/KX_AnimFlag.h"

namespace {
namespace KX_AnimFlag_test_scope {

// Gathers all four words so that one comparison also catches a stray bit in a word that should
// have stayed empty.
std::array<uint32_t, 4> Words(const KX_AnimFlag& flags) {
    return {flags.GetWord(0), flags.GetWord(1), flags.GetWord(2), flags.GetWord(3)};
}

struct FlagPlace {
    const char* name;
    uint32_t flag;
    // The expected place is the flag minus the first flag of its word: flag 40 is bit 40 - 38 = 2
    // of word 2.
    uint32_t word;
    uint32_t bit;
};

// The boundaries of each word's range, where an off-by-one would move a request to another word.
constexpr FlagPlace kPlaces[] = {
    {"first of w3", 0, 3, 0},   {"last of w3", 20, 3, 20},  {"first of w0", 21, 0, 0},
    {"last of w0", 29, 0, 8},   {"first of w1", 30, 1, 0},  {"last of w1", 37, 1, 7},
    {"first of w2", 38, 2, 0},  {"throw grenade", 40, 2, 2}, {"last flag", 69, 2, 31},
};

TEST(KX_AnimFlagTest, EachFlagSetsExactlyItsOwnBit) {
    for (const FlagPlace& place : kPlaces) {
        SCOPED_TRACE(place.name);
        KX_AnimFlag flags;
        flags.AddFlag(place.flag);
        std::array<uint32_t, 4> expected = {0, 0, 0, 0};
        expected[place.word] = 1u << place.bit;
        EXPECT_EQ(Words(flags), expected);
        EXPECT_TRUE(flags.CheckFlag(place.flag));
        flags.ClearFlag(place.flag);
        EXPECT_EQ(Words(flags), (std::array<uint32_t, 4>{0, 0, 0, 0}));
        EXPECT_FALSE(flags.CheckFlag(place.flag));
    }
}

TEST(KX_AnimFlagTest, NeighboursAcrossAWordBoundaryDoNotTouch) {
    KX_AnimFlag flags;
    flags.AddFlag(20);
    const uint32_t w3 = flags.GetWord(3);
    flags.AddFlag(21);
    EXPECT_EQ(flags.GetWord(3), w3) << "flag 21 lives in w0";
    EXPECT_EQ(flags.GetWord(0), 1u);
    flags.ClearFlag(21);
    EXPECT_TRUE(flags.CheckFlag(20));
}

TEST(KX_AnimFlagTest, FlagsAboveTheLastAreIgnored) {
    // 70 would be bit 32 of w2: a shift that wide is undefined, so such flags must change nothing.
    for (uint32_t flag : {70u, 71u, 95u, 102u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(flag);
        KX_AnimFlag flags;
        flags.AddFlag(flag);
        EXPECT_EQ(Words(flags), (std::array<uint32_t, 4>{0, 0, 0, 0}));
        EXPECT_FALSE(flags.CheckFlag(flag));
        // With every bit set, a shift that wrapped round would find or clear some real bit, which
        // the empty set above could not reveal.
        for (uint32_t index = 0; index < 4; ++index) {
            flags.SetWord(index, 0xFFFFFFFFu);
        }
        EXPECT_FALSE(flags.CheckFlag(flag));
        flags.ClearFlag(flag);
        EXPECT_EQ(Words(flags), (std::array<uint32_t, 4>{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}));
    }
}

TEST(KX_AnimFlagTest, MergeOrsEveryWordAndNeverClears) {
    KX_AnimFlag mine;
    mine.AddFlag(0);
    mine.AddFlag(27);
    KX_AnimFlag other;
    // Flag 27 is in both sets, so a merge that toggled bits instead of joining them would lose it.
    other.AddFlag(27);
    other.AddFlag(33);
    other.AddFlag(69);
    mine.Merge(other);
    for (uint32_t flag : {0u, 27u, 33u, 69u}) {
        EXPECT_TRUE(mine.CheckFlag(flag)) << flag;
    }
    mine.Merge(KX_AnimFlag());
    EXPECT_TRUE(mine.CheckFlag(0)) << "merging an empty set keeps what was there";
    EXPECT_FALSE(mine.CheckFlag(1));
}

TEST(KX_AnimFlagTest, ClearAllEmptiesAndWordsRoundTrip) {
    KX_AnimFlag flags;
    // Bit 0 of word 0 is flag 21, bit 1 of word 1 is 31, bit 31 of word 2 is 69 and bit 20 of word
    // 3 is 20.
    flags.SetWord(0, 0x1u);
    flags.SetWord(1, 0x2u);
    flags.SetWord(2, 0x80000000u);
    flags.SetWord(3, 0x100000u);
    EXPECT_TRUE(flags.CheckFlag(21));
    EXPECT_TRUE(flags.CheckFlag(31));
    EXPECT_TRUE(flags.CheckFlag(69));
    EXPECT_TRUE(flags.CheckFlag(20));
    KX_AnimFlag copy = flags;
    EXPECT_EQ(copy, flags);
    flags.ClearAll();
    EXPECT_EQ(Words(flags), (std::array<uint32_t, 4>{0, 0, 0, 0}));
    EXPECT_NE(copy, flags);
    EXPECT_EQ(flags.GetWord(4), 0u) << "a word past the fourth reads as empty";
}

}  // namespace KX_AnimFlag_test_scope
}  // namespace

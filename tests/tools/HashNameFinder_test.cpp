// Names found for hashes must reach what the program looks up by that hash: the engine's own hash of
// the name is the hash asked for, and the name keeps its prefix and suffix.
#include "tools/lib/HashNameFinder.h"

#include <gtest/gtest.h>

#include "engine/core/Tavik_GetHashID.h"

namespace {
namespace HashNameFinder_test_scope {

TEST(HashNameFinder, HashesLikeTheEngine) {
    for (const char* name : {"", "a", "Tab_1.TGA", "graphics\\frontend\\frames.tvkBE", "key_end_hl.tga"}) {
        EXPECT_EQ(tools::HashOfName(name), Tavik_GetHashID(name)) << name;
    }
}

struct FindCase {
    const char* name;
    uint32_t hash;
    const char* prefix;
    const char* suffix;
};

void PrintTo(const FindCase& row, std::ostream* out) { *out << row.name; }

class HashNameFinderFind : public testing::TestWithParam<FindCase> {};

TEST_P(HashNameFinderFind, TheEngineFindsTheNameByTheHash) {
    const FindCase& row = GetParam();
    const std::string name = tools::NameForHash(row.hash, row.prefix, row.suffix);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(Tavik_GetHashID(name.c_str()), row.hash) << name;
    EXPECT_EQ(name.rfind(row.prefix, 0), 0u) << name;
    ASSERT_GE(name.size(), std::string(row.suffix).size());
    EXPECT_EQ(name.substr(name.size() - std::string(row.suffix).size()), row.suffix) << name;
    for (size_t at = std::string(row.prefix).size(); at < name.size() - std::string(row.suffix).size(); ++at) {
        EXPECT_TRUE(name[at] >= 'a' && name[at] <= 'z') << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HashNameFinderFind,
                         testing::Values(FindCase{"FrameTile", 0x67C6D900u, "fe_", ".tga"},
                                         FindCase{"ScrollThumb", 0x58731DB0u, "fe_", ".tga"},
                                         FindCase{"TopBitSet", 0xCD347F0Bu, "", ""},
                                         FindCase{"LongPrefix", 0x6B24B425u, "frontend\\decoration_", ".tga"},
                                         FindCase{"Zero", 0u, "x", ".tga"}),
                         [](const testing::TestParamInfo<FindCase>& info) { return info.param.name; });

// A hash that a short name has is found with no more letters than that name, and the prefix and suffix
// alone are returned when they already hash right.
TEST(HashNameFinder, FindsTheShortestName) {
    EXPECT_EQ(tools::NameForHash(Tavik_GetHashID("fe_.tga"), "fe_", ".tga"), "fe_.tga");
    const std::string name = tools::NameForHash(Tavik_GetHashID("fe_q.tga"), "fe_", ".tga");
    EXPECT_EQ(name, "fe_q.tga");
    const std::string three = tools::NameForHash(Tavik_GetHashID("tab_xyz"), "tab_", "");
    EXPECT_LE(three.size(), std::string("tab_xyz").size());
    EXPECT_EQ(Tavik_GetHashID(three.c_str()), Tavik_GetHashID("tab_xyz"));
}

TEST(HashNameFinder, TooFewLettersFindNothing) {
    // No single letter after the prefix gives this hash (it needs many).
    EXPECT_EQ(tools::NameForHash(0x67C6D900u, "fe_", ".tga", 1), "");
}

}  // namespace HashNameFinder_test_scope
}  // namespace

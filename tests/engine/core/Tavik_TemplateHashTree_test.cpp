#include "engine/core/Tavik_TemplateHashTree.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace Tavik_TemplateHashTree_test_scope {

TEST(TemplateHashTree, FindsAlongTheChainAndRefusesWhenReadOnly) {
    Tavik_TemplateHashTree<int> xFirst;
    Tavik_TemplateHashTree<int> xSecond;
    *xSecond.AddNode(7) = 70;
    xFirst.SetNextTree(&xSecond);
    *xFirst.AddNode(3) = 30;
    ASSERT_NE(xFirst.GetDataByHash(7), nullptr);
    EXPECT_EQ(*xFirst.GetDataByHash(7), 70);
    EXPECT_EQ(*xFirst.GetDataByHash(3), 30);
    EXPECT_EQ(xFirst.GetDataByHash(9), nullptr);
    xFirst.SetReadOnly(true);
    EXPECT_EQ(xFirst.AddNode(9), nullptr);
    EXPECT_EQ(xFirst.GetNumNodes(), 1u);
}

// A new node under a key not yet filed; a key already filed, deep in the tree or at its root, is
// refused and its record left as it was; a read-only tree takes none.
TEST(TemplateHashTree, ANewNodeIsRefusedForAKeyAlreadyFiled) {
    Tavik_TemplateHashTree<int> xTree;
    for (uint32_t uKey : {50u, 20u, 80u, 10u, 30u}) {
        int* const piData = xTree.AddNewNode(uKey);
        ASSERT_NE(piData, nullptr) << uKey;
        *piData = static_cast<int>(uKey) * 10;
    }
    EXPECT_EQ(xTree.AddNewNode(30), nullptr);
    EXPECT_EQ(xTree.AddNewNode(50), nullptr);
    EXPECT_EQ(xTree.GetNumNodes(), 5u);
    EXPECT_EQ(*xTree.GetOwnDataByHash(30), 300);
    EXPECT_EQ(*xTree.GetOwnDataByHash(50), 500);
    xTree.SetReadOnly(true);
    EXPECT_EQ(xTree.AddNewNode(60), nullptr);
    EXPECT_EQ(xTree.GetNumNodes(), 5u);
}

// Keys arriving in order (as automatic keys from a file do) make a chain as deep as the tree; mixed
// keys make left and right branches. Both are walked in key order and freed whole.
TEST(TemplateHashTree, ChainsAndBranchesAreWalkedInOrderAndFreedWhole) {
    constexpr uint32_t kCount = 2000;
    Tavik_TemplateHashTree<uint32_t> xTree;
    for (uint32_t i = 0; i < kCount / 2; ++i) {
        *xTree.AddNode(kCount / 2 + i) = kCount / 2 + i;  // a right-going chain
        *xTree.AddNode(kCount / 2 - 1 - i) = kCount / 2 - 1 - i;  // a left-going chain
    }
    std::vector<uint32_t> axSeen;
    xTree.ForEach([&](uint32_t uKey, uint32_t& uValue) {
        EXPECT_EQ(uKey, uValue);
        axSeen.push_back(uKey);
    });
    ASSERT_EQ(axSeen.size(), kCount);
    for (uint32_t i = 0; i < axSeen.size(); ++i) {
        EXPECT_EQ(axSeen[i], i);
    }
    uint32_t uFreed = 0;
    xTree.Clear([&](uint32_t&) { ++uFreed; });
    EXPECT_EQ(uFreed, kCount);
    EXPECT_EQ(xTree.GetNumNodes(), 0u);
}

}  // namespace Tavik_TemplateHashTree_test_scope
}  // namespace

// The classification-ordered registry: walk order, the pending chain, and changes during walks.
#include "engine/entity/Tavik_Classified_List.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/entity/Tavik_ResizingMempool.h"

namespace {
namespace Tavik_Classified_List_test_scope {

struct Item {
    std::string name;
    uint16_t classification = 0;
    bool destroyed = false;
    uint16_t GetClassification() const { return classification; }
    bool IsDestroyed() const { return destroyed; }
};

class Tavik_Classified_ListTest : public ::testing::Test {
protected:
    void SetUp() override { Tavik_ClassifiedList_System::Initialise(); }
    void TearDown() override { Tavik_ClassifiedList_System::Shutdown(); }

    std::vector<std::string> Walk() {
        std::vector<std::string> names;
        Tavik_Classified_List_Walk<Item> walk(m_xList);
        while (Item* item = walk.Next()) {
            names.push_back(item->name);
        }
        return names;
    }

    void RemoveAll(std::initializer_list<Item*> items) {
        for (Item* item : items) {
            m_xList.Remove(item);
        }
    }

    Tavik_Classified_List<Item> m_xList;
};

// Entities are added as their base constructor runs (classification 0) and given their type after.
void Construct(Tavik_Classified_List<Item>& list, Item& item, uint16_t classification) {
    list.Add(&item);
    item.classification = classification;
}

TEST_F(Tavik_Classified_ListTest, WalksInAscendingClassificationAndNeverWalksUnclassified) {
    Item a{"a"}, b{"b"}, c{"c"}, unclassified{"zero"};
    Construct(m_xList, c, 0x8001);
    Construct(m_xList, a, 7);
    Construct(m_xList, unclassified, 0);
    Construct(m_xList, b, 12);
    EXPECT_EQ(Walk(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(m_xList.HasPending());  // the unclassified one waits
    RemoveAll({&a, &b, &c, &unclassified});
    EXPECT_FALSE(m_xList.HasPending());
}

TEST_F(Tavik_Classified_ListTest, OnePassKeepsConstructionOrderAndALaterPassGoesInFront) {
    Item a{"a"}, b{"b"}, c{"c"}, later{"later"};
    // All three wait unclassified, then are sorted together by one walk.
    for (Item* item : {&a, &b, &c}) {
        m_xList.Add(item);
    }
    for (Item* item : {&a, &b, &c}) {
        item->classification = 5;
    }
    EXPECT_EQ(Walk(), (std::vector<std::string>{"a", "b", "c"}));
    Construct(m_xList, later, 5);
    EXPECT_EQ(Walk(), (std::vector<std::string>{"later", "a", "b", "c"}));
    RemoveAll({&a, &b, &c, &later});
}

TEST_F(Tavik_Classified_ListTest, RemovedAndReaddedDuringAWalkRevivesTheSameNode) {
    Item a{"a"}, b{"b"};
    Construct(m_xList, a, 3);
    Construct(m_xList, b, 3);
    Walk();  // sorts both
    std::vector<std::string> names;
    {
        Tavik_Classified_List_Walk<Item> walk(m_xList);
        while (Item* item = walk.Next()) {
            names.push_back(item->name);
            if (item == &b) {
                m_xList.Remove(&a);  // further along: marked, still handed out
                m_xList.Add(&a);     // and back before the walk ends
            }
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(Walk(), (std::vector<std::string>{"b", "a"}));  // one node, not two
    m_xList.Remove(&a);
    EXPECT_EQ(Walk(), (std::vector<std::string>{"b"}));
    m_xList.Remove(&b);
    EXPECT_EQ(Walk(), std::vector<std::string>{});
}

TEST_F(Tavik_Classified_ListTest, AdditionsDuringAWalkAreVisitedOnlyAhead) {
    Item low{"low"}, mid{"mid"}, high{"high"}, aheadNew{"ahead"}, behindNew{"behind"}, pendingNew{"pending"};
    Construct(m_xList, low, 1);
    Construct(m_xList, mid, 5);
    Construct(m_xList, high, 9);
    std::vector<std::string> names;
    {
        Tavik_Classified_List_Walk<Item> walk(m_xList);
        while (Item* item = walk.Next()) {
            names.push_back(item->name);
            if (item == &mid) {
                // Each is constructed during the walk; the next Add sorts the previous one out.
                Construct(m_xList, aheadNew, 7);   // a classification not reached yet
                Construct(m_xList, behindNew, 2);  // a classification already passed
                Construct(m_xList, pendingNew, 8); // still pending when the walk goes on
            }
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"low", "mid", "ahead", "high"}));
    EXPECT_EQ(Walk(), (std::vector<std::string>{"low", "behind", "mid", "ahead", "pending", "high"}));
    RemoveAll({&low, &mid, &high, &aheadNew, &behindNew, &pendingNew});
}

TEST_F(Tavik_Classified_ListTest, NestedWalksPurgeOnlyWhenTheOutermostEnds) {
    Item a{"a"}, b{"b"};
    Construct(m_xList, a, 1);
    Construct(m_xList, b, 2);
    {
        Tavik_Classified_List_Walk<Item> outer(m_xList);
        {
            Tavik_Classified_List_Walk<Item> inner(m_xList);
            m_xList.Remove(&a);
        }
        EXPECT_EQ(outer.Next(), &a);  // still linked: the outer walk is open
        EXPECT_EQ(outer.Next(), &b);
    }
    EXPECT_EQ(Walk(), (std::vector<std::string>{"b"}));
    m_xList.Remove(&b);
}

TEST_F(Tavik_Classified_ListTest, LastEntityOfAClassificationFreesItsNode) {
    Item a{"a"}, b{"b"};
    Construct(m_xList, a, 4);
    Walk();
    EXPECT_EQ(Tavik_ClassifiedList_System::s_pxClassificationNodePool->GetBlockCount(), 1u);
    m_xList.Remove(&a);
    // The classification node went back, and with it the pool's only block.
    EXPECT_EQ(Tavik_ClassifiedList_System::s_pxClassificationNodePool->GetBlockCount(), 0u);
    EXPECT_EQ(Tavik_ClassifiedList_System::s_pxClassifiedNodePool->GetBlockCount(), 0u);
    Construct(m_xList, b, 6);
    Construct(m_xList, a, 4);
    Walk();
    EXPECT_EQ(Walk(), (std::vector<std::string>{"a", "b"}));
    RemoveAll({&a, &b});
}

TEST_F(Tavik_Classified_ListTest, ContainsSeesPendingAndSortedButNotRemoved) {
    Item a{"a"};
    Construct(m_xList, a, 3);
    EXPECT_TRUE(m_xList.Contains(&a));
    Walk();
    EXPECT_TRUE(m_xList.Contains(&a));
    {
        Tavik_Classified_List_Walk<Item> walk(m_xList);
        m_xList.Remove(&a);
        EXPECT_FALSE(m_xList.Contains(&a));
    }
    EXPECT_FALSE(m_xList.Contains(&a));
}

// What one walk does to the list, and what the list holds once that walk has ended. Only a walk that
// marked a node purges, so each row checks that marked nodes never outlive their walk (a removed entity
// walked again would be a deleted one) and that a walk without removals leaves every node in place.
struct WalkChangeCase {
    const char* name;
    // Called for every entity the walk hands out, with the three items a (class 1), b (1) and c (2).
    std::function<void(Tavik_Classified_List<Item>&, Item* current, Item& a, Item& b, Item& c)> during;
    std::vector<std::string> walkedAfter;
    uint32_t classificationBlocksAfter;
};

void PrintTo(const WalkChangeCase& row, std::ostream* out) { *out << row.name; }

class Tavik_Classified_ListWalkChange : public Tavik_Classified_ListTest,
                                        public ::testing::WithParamInterface<WalkChangeCase> {};

TEST_P(Tavik_Classified_ListWalkChange, MarkedNodesGoWhenTheWalkEndsAndOthersStay) {
    const WalkChangeCase& row = GetParam();
    Item a{"a"}, b{"b"}, c{"c"};
    Construct(m_xList, b, 1);
    Construct(m_xList, a, 1);
    Construct(m_xList, c, 2);
    ASSERT_EQ(Walk(), (std::vector<std::string>{"a", "b", "c"}));
    {
        Tavik_Classified_List_Walk<Item> walk(m_xList);
        while (Item* item = walk.Next()) {
            row.during(m_xList, item, a, b, c);
        }
    }
    EXPECT_FALSE(m_xList.HasMarkedNodes());
    EXPECT_EQ(Walk(), row.walkedAfter);
    EXPECT_EQ(Tavik_ClassifiedList_System::s_pxClassificationNodePool->GetBlockCount(),
              row.classificationBlocksAfter);
    RemoveAll({&a, &b, &c});
    // Nothing was lost or kept twice: with every entity gone, every node went back.
    EXPECT_EQ(Tavik_ClassifiedList_System::s_pxClassifiedNodePool->GetBlockCount(), 0u);
    EXPECT_EQ(Tavik_ClassifiedList_System::s_pxClassificationNodePool->GetBlockCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, Tavik_Classified_ListWalkChange,
    ::testing::Values(
        WalkChangeCase{"NothingRemoved", [](auto&, Item*, Item&, Item&, Item&) {}, {"a", "b", "c"}, 1},
        WalkChangeCase{"CurrentRemoved",
                       [](auto& list, Item* current, Item&, Item& b, Item&) {
                           if (current == &b) {
                               list.Remove(&b);
                           }
                       },
                       {"a", "c"}, 1},
        WalkChangeCase{"AheadRemoved",
                       [](auto& list, Item* current, Item& a, Item&, Item& c) {
                           if (current == &a) {
                               list.Remove(&c);  // the last of its classification
                           }
                       },
                       {"a", "b"}, 1},
        WalkChangeCase{"AllRemoved",
                       [](auto& list, Item* current, Item&, Item&, Item&) { list.Remove(current); },
                       {}, 0},
        WalkChangeCase{"RemovedAndAddedBack",
                       [](auto& list, Item* current, Item&, Item& b, Item&) {
                           if (current == &b) {
                               list.Remove(&b);
                               list.Add(&b);
                           }
                       },
                       {"a", "b", "c"}, 1},
        WalkChangeCase{"RemovedInsideANestedWalk",
                       [](auto& list, Item* current, Item& a, Item&, Item&) {
                           if (current == &a) {
                               Tavik_Classified_List_Walk<Item> inner(list);
                               list.Remove(&a);
                           }
                       },
                       {"b", "c"}, 1}),
    [](const ::testing::TestParamInfo<WalkChangeCase>& info) { return std::string(info.param.name); });

TEST_F(Tavik_Classified_ListTest, AWalkAfterARemovalStartsCleanAgain) {
    Item a{"a"}, b{"b"};
    Construct(m_xList, a, 1);
    Construct(m_xList, b, 1);
    {
        Tavik_Classified_List_Walk<Item> walk(m_xList);
        m_xList.Remove(&a);
        EXPECT_TRUE(m_xList.HasMarkedNodes());
    }
    EXPECT_FALSE(m_xList.HasMarkedNodes());
    // A removal in a later walk is purged by that walk too.
    {
        Tavik_Classified_List_Walk<Item> walk(m_xList);
        EXPECT_EQ(walk.Next(), &b);
        m_xList.Remove(&b);
        EXPECT_EQ(walk.Next(), nullptr);
    }
    EXPECT_EQ(Walk(), std::vector<std::string>{});
    EXPECT_EQ(Tavik_ClassifiedList_System::s_pxClassifiedNodePool->GetBlockCount(), 0u);
}

}  // namespace Tavik_Classified_List_test_scope
}  // namespace

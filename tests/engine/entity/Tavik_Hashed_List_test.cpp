// The GUID registry: look-ups, walk order, and removal while walks are open.
#include "engine/entity/Tavik_Hashed_List.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace Tavik_Hashed_List_test_scope {

struct Item {
    uint32_t guid;
    bool destroyed = false;
    uint32_t GetGuid() const { return guid; }
    bool IsDestroyed() const { return destroyed; }
};

std::vector<uint32_t> Walk(Tavik_Hashed_List<Item>& list, bool includeDestroyed) {
    std::vector<uint32_t> guids;
    for (Tavik_Hashed_List_It<Item> it(list, includeDestroyed); !it.Done(); it.Next(includeDestroyed)) {
        guids.push_back(it.GetCurrent()->GetGuid());
    }
    return guids;
}

TEST(Tavik_Hashed_List, FindsLiveEntriesByGuidOnly) {
    Tavik_Hashed_List<Item> list(4);
    Item a{1001}, b{1005}, dead{1002, true}, none{999};
    for (Item* item : {&a, &b, &dead, &none}) {
        ASSERT_TRUE(list.AddToList(item));
    }
    EXPECT_EQ(list.FindObject(1001), &a);
    EXPECT_EQ(list.FindObject(1005), &b);  // same bucket as 1001, further in
    EXPECT_EQ(list.FindObject(1002), nullptr);
    EXPECT_EQ(list.FindObject(1002, true), &dead);
    EXPECT_EQ(list.FindObject(999), nullptr);  // "none" is never found, even when listed
    EXPECT_EQ(list.FindObject(1003), nullptr);
    for (Item* item : {&a, &b, &dead, &none}) {
        list.Remove(item);
    }
    EXPECT_EQ(list.GetEntryCount(), 0);
}

TEST(Tavik_Hashed_List, WalksBucketsInIndexOrderNewestFirst) {
    Tavik_Hashed_List<Item> list(4);
    Item items[] = {{8}, {5}, {4}, {6}, {1}, {3, true}};
    for (Item& item : items) {
        list.AddToList(&item);
    }
    EXPECT_EQ(Walk(list, false), (std::vector<uint32_t>{4, 8, 1, 5, 6}));
    EXPECT_EQ(Walk(list, true), (std::vector<uint32_t>{4, 8, 1, 5, 6, 3}));
    for (Item& item : items) {
        list.Remove(&item);
    }
}

TEST(Tavik_Hashed_List, RemovalDuringWalksIsDeferredUntilTheOutermostCloses) {
    Tavik_Hashed_List<Item> list(4);
    Item a{1}, b{5}, c{2};
    for (Item* item : {&a, &b, &c}) {
        list.AddToList(item);
    }
    {
        Tavik_Hashed_List_It<Item> outer(list, false);
        {
            Tavik_Hashed_List_ConstIt<Item> inner(list);
            // The walk stands on b (front of bucket 1); removing it and the next one is safe.
            ASSERT_EQ(outer.GetCurrent(), &b);
            list.Remove(&b);
            list.Remove(&a);
            EXPECT_EQ(list.FindObject(5), nullptr);
            EXPECT_EQ(list.GetEntryCount(), 3);
        }
        EXPECT_EQ(list.GetEntryCount(), 3);  // the inner walk closing does not purge
        outer.Next(false);
        EXPECT_EQ(outer.GetCurrent(), &c);  // a is skipped: it is marked removed
        Item d{9};
        list.AddToList(&d);  // added during the walk, to a bucket already passed
        outer.Next(false);
        EXPECT_TRUE(outer.Done());
        list.Remove(&d);
    }
    EXPECT_EQ(list.GetEntryCount(), 1);
    EXPECT_EQ(Walk(list, false), (std::vector<uint32_t>{2}));
    list.Remove(&c);
}

TEST(Tavik_Hashed_List, RekeyRefilesAnEntryWhoseGuidChanged) {
    Tavik_Hashed_List<Item> list(32);
    Item item{999};
    list.AddToList(&item);
    item.guid = 1000;
    EXPECT_EQ(list.FindObject(1000), nullptr);
    list.Rekey(&item, 999);
    EXPECT_EQ(list.FindObject(1000), &item);
    list.Remove(&item);
    EXPECT_EQ(list.GetEntryCount(), 0);
}

}  // namespace Tavik_Hashed_List_test_scope
}  // namespace

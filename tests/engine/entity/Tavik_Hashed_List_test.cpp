// The GUID registry: look-ups, walk order, and removal while walks are open.
#include "engine/entity/Tavik_Hashed_List.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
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

TEST(Tavik_Hashed_List, EveryWalkThatMarkedANodePurgesItWhateverCameBefore) {
    Tavik_Hashed_List<Item> list(4);
    Item a{1}, b{5}, c{2};
    for (Item* item : {&a, &b, &c}) {
        list.AddToList(item);
    }
    {
        // Marked twice (a second removal, then a clear): purged once, found never.
        Tavik_Hashed_List_ConstIt<Item> walk(list);
        list.Remove(&a);
        list.Remove(&a);
        list.Clear();
        EXPECT_EQ(list.FindObject(5), nullptr);
    }
    EXPECT_EQ(list.GetEntryCount(), 0);
    EXPECT_EQ(list.FindObject(1), nullptr);
    for (Item* item : {&a, &b, &c}) {
        list.AddToList(item);
    }
    { Tavik_Hashed_List_ConstIt<Item> walk(list); }  // removes nothing
    EXPECT_EQ(list.GetEntryCount(), 3);
    EXPECT_EQ(list.FindObject(5), &b);
    {
        Tavik_Hashed_List_ConstIt<Item> walk(list);
        list.Remove(&b);
    }
    EXPECT_EQ(list.GetEntryCount(), 2);
    EXPECT_EQ(list.FindObject(5), nullptr);
    EXPECT_EQ(Walk(list, false), (std::vector<uint32_t>{1, 2}));
    list.Clear();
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

// An entity whose entity part sits behind another base and is reached through a virtual base, as in
// the game's classes: the registry reads its GUID and destroyed mark from that part.
class Tagged {
public:
    virtual ~Tagged() = default;
    uint64_t m_uTag = 0xFFFFFFFFFFFFFFFFull;
};

class LayeredEntity : public Tagged, public virtual Tavik_Entity {
public:
    explicit LayeredEntity(uint32_t guid) { m_uGuid = guid; }
    void MarkDestroyed() { m_usFlags |= kFlagDestroyed; }
};

TEST(Tavik_Hashed_List, ReadsTheEntityPartBehindVirtualBases) {
    Tavik_Hashed_List<LayeredEntity> list(4);
    LayeredEntity live(1001), dead(1005);
    list.AddToList(&live);
    list.AddToList(&dead);
    dead.MarkDestroyed();
    EXPECT_EQ(list.FindObject(1001), &live);
    EXPECT_EQ(list.FindObject(1005), nullptr);
    EXPECT_EQ(list.FindObject(1005, true), &dead);
    std::vector<const LayeredEntity*> walked;
    for (Tavik_Hashed_List_It<LayeredEntity> it(list, false); !it.Done(); it.Next(false)) {
        walked.push_back(it.GetCurrent());
    }
    EXPECT_EQ(walked, (std::vector<const LayeredEntity*>{&live}));
    list.Remove(&live);
    list.Remove(&dead);
    EXPECT_EQ(list.GetEntryCount(), 0);
}

// The walk order a 32-bucket registry has always had: buckets by GUID AND 31, newest first in each.
std::vector<uint32_t> WalkOrderOf(const std::deque<Item>& added, const std::vector<bool>& listed) {
    std::vector<uint32_t> order;
    for (uint32_t bucket = 0; bucket < 32; ++bucket) {
        for (size_t index = added.size(); index-- > 0;) {
            if (listed[index] && (added[index].guid & 31u) == bucket) {
                order.push_back(added[index].guid);
            }
        }
    }
    return order;
}

// Thousands of entries, GUIDs in sequence and with high flag bits: the look-up index grows, the walk
// keeps the buckets' order, and every entry is still found, also after removals made during a walk and
// entries added (growing the index) while a walk is open.
TEST(Tavik_Hashed_List, AGrowingRegistryKeepsItsWalkOrderAndFindsEveryEntry) {
    Tavik_Hashed_List<Item> list(32);
    std::deque<Item> items;
    std::vector<bool> listed;
    auto add = [&](uint32_t guid) {
        items.push_back(Item{guid});
        listed.push_back(true);
        ASSERT_TRUE(list.AddToList(&items.back()));
    };
    for (uint32_t index = 0; index < 1500; ++index) {
        add(index % 3 == 0 ? (0x40000000u | index * 7) : 5000 + index);
    }
    EXPECT_EQ(list.GetBucketCount(), 32u);
    EXPECT_GE(list.GetLookupSlotCount(), 512u);
    EXPECT_EQ(Walk(list, false), WalkOrderOf(items, listed));
    for (const Item& item : items) {
        ASSERT_EQ(list.FindObject(item.guid), &item) << item.guid;
    }
    EXPECT_EQ(list.FindObject(4999), nullptr);

    {
        Tavik_Hashed_List_It<Item> walk(list, false);
        for (size_t index = 0; index < items.size(); index += 3) {
            list.Remove(&items[index]);
            listed[index] = false;
        }
        // Enough new entries to grow the index while the walk stands on its first entry.
        const uint32_t slots = list.GetLookupSlotCount();
        for (uint32_t index = 0; index < 1500; ++index) {
            add(90000 + index);
        }
        EXPECT_GT(list.GetLookupSlotCount(), slots);
        size_t walked = 0;
        for (; !walk.Done(); walk.Next(false)) {
            ++walked;
        }
        EXPECT_GT(walked, 1000u);
        EXPECT_EQ(list.FindObject(items[0].guid), nullptr) << "marked, not yet purged";
    }
    EXPECT_EQ(list.GetEntryCount(), static_cast<int32_t>(std::count(listed.begin(), listed.end(), true)));
    EXPECT_EQ(Walk(list, false), WalkOrderOf(items, listed));
    for (size_t index = 0; index < items.size(); ++index) {
        ASSERT_EQ(list.FindObject(items[index].guid), listed[index] ? &items[index] : nullptr) << items[index].guid;
    }
    list.Clear();
    EXPECT_EQ(list.GetEntryCount(), 0);
    EXPECT_EQ(list.FindObject(items[1].guid), nullptr);
}

// Two entries under one GUID (the registry makes no duplicate check): the answer is the one a walk meets
// first, the newer, and after it goes the older one answers.
TEST(Tavik_Hashed_List, OfTwoEntriesWithOneGuidTheFirstInWalkOrderIsFound) {
    Tavik_Hashed_List<Item> list(4);
    Item older{77}, newer{77}, other{81};
    for (Item* item : {&older, &other, &newer}) {
        list.AddToList(item);
    }
    EXPECT_EQ(list.FindObject(77), &newer);
    newer.destroyed = true;
    EXPECT_EQ(list.FindObject(77), &older);
    EXPECT_EQ(list.FindObject(77, true), &newer);
    list.Remove(&newer);
    EXPECT_EQ(list.FindObject(77, true), &older);
    list.Remove(&older);
    list.Remove(&other);
    EXPECT_EQ(list.GetEntryCount(), 0);
}


// The walk order as buckets would give it: each bucket newest first, the buckets in index order.
std::vector<uint32_t> ModelOrder(const std::vector<std::deque<Item*>>& buckets) {
    std::vector<uint32_t> guids;
    for (const std::deque<Item*>& bucket : buckets) {
        for (const Item* item : bucket) {
            guids.push_back(item->guid);
        }
    }
    return guids;
}

// The first entry with the GUID in the model's walk order (destroyed ones only when asked for).
const Item* ModelFind(const std::vector<std::deque<Item*>>& buckets, uint32_t guid, bool includeDestroyed) {
    for (const std::deque<Item*>& bucket : buckets) {
        for (const Item* item : bucket) {
            if (item->guid == guid && (includeDestroyed || !item->destroyed)) {
                return item;
            }
        }
    }
    return nullptr;
}

// Adds, removals (of bucket heads, middles and lone nodes, also while walks are open), re-keys,
// destroyed marks and clears in a fixed pseudo-random mix over 40 GUIDs (so that many are listed more
// than once), the walk and every look-up compared with the bucket model after every step, and an entry
// added during a walk seen by it only when its bucket lies ahead of the walker.
TEST(Tavik_Hashed_List, TheWalkChainFollowsTheBucketOrderThroughEveryChange) {
    constexpr uint32_t kBuckets = 16;
    Tavik_Hashed_List<Item> list(kBuckets);
    std::vector<std::deque<Item*>> model(kBuckets);
    std::deque<Item> items;  // stable addresses
    std::vector<Item*> listed;
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    const auto modelRemove = [&model](Item* item) {
        std::deque<Item*>& bucket = model[item->guid & (kBuckets - 1)];
        bucket.erase(std::find(bucket.begin(), bucket.end(), item));
    };
    for (int step = 0; step < 3000; ++step) {
        const uint32_t action = next(10);
        if (action < 4 || listed.empty()) {
            items.push_back(Item{1000 + next(40)});
            Item* const item = &items.back();
            ASSERT_TRUE(list.AddToList(item));
            model[item->guid & (kBuckets - 1)].push_front(item);
            listed.push_back(item);
        } else if (action < 7) {
            const size_t index = next(static_cast<uint32_t>(listed.size()));
            Item* const item = listed[index];
            if (action == 6) {
                // Removed during a walk: still handed out by the open walk, purged when it closes.
                Tavik_Hashed_List_It<Item> it(list, true);
                list.Remove(item);
                EXPECT_EQ(list.GetEntryCount(), static_cast<int32_t>(listed.size()));
            } else {
                list.Remove(item);
            }
            modelRemove(item);
            listed.erase(listed.begin() + static_cast<std::ptrdiff_t>(index));
        } else if (action < 9) {
            Item* const item = listed[next(static_cast<uint32_t>(listed.size()))];
            const uint32_t oldGuid = item->guid;
            const uint32_t newGuid = 1000 + next(40);
            const bool sameBucket = (oldGuid & (kBuckets - 1)) == (newGuid & (kBuckets - 1));
            if (!sameBucket) {
                modelRemove(item);
            }
            item->guid = newGuid;
            list.Rekey(item, oldGuid);
            if (!sameBucket) {
                // Re-filed at the front of its new bucket; within one bucket it keeps its place.
                model[newGuid & (kBuckets - 1)].push_front(item);
            }
            EXPECT_NE(list.FindObject(item->guid, true), nullptr);
        } else if (next(4) == 0) {
            Item* const item = listed[next(static_cast<uint32_t>(listed.size()))];
            item->destroyed = !item->destroyed;
        } else if (next(20) == 0) {
            list.Clear();
            for (std::deque<Item*>& bucket : model) {
                bucket.clear();
            }
            listed.clear();
        } else {
            // An entry added while a walk stands on a listed node.
            const std::vector<uint32_t> before = ModelOrder(model);
            const size_t stop = next(static_cast<uint32_t>(before.size()));
            items.push_back(Item{1000 + next(40)});
            Item* const added = &items.back();
            {
                Tavik_Hashed_List_It<Item> it(list, true);
                for (size_t index = 0; index < stop; ++index) {
                    it.Next(true);
                }
                const uint32_t walkerBucket = it.GetCurrent()->guid & (kBuckets - 1);
                ASSERT_TRUE(list.AddToList(added));
                bool sawAdded = false;
                for (; !it.Done(); it.Next(true)) {
                    sawAdded = sawAdded || it.GetCurrent() == added;
                }
                EXPECT_EQ(sawAdded, (added->guid & (kBuckets - 1)) > walkerBucket) << "step " << step;
            }
            model[added->guid & (kBuckets - 1)].push_front(added);
            listed.push_back(added);
        }
        ASSERT_EQ(Walk(list, true), ModelOrder(model)) << "step " << step;
        for (uint32_t guid = 1000; guid < 1040; ++guid) {
            ASSERT_EQ(list.FindObject(guid), ModelFind(model, guid, false)) << "step " << step << " GUID " << guid;
            ASSERT_EQ(list.FindObject(guid, true), ModelFind(model, guid, true)) << "step " << step << " GUID " << guid;
        }
        ASSERT_EQ(list.GetEntryCount(), static_cast<int32_t>(listed.size())) << "step " << step;
    }
    list.Clear();
    EXPECT_TRUE(Walk(list, true).empty());
}

}  // namespace Tavik_Hashed_List_test_scope
}  // namespace

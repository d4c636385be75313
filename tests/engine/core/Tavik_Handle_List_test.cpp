/*
 * Checks that a list of two handles lends 0, then 1, then answers -1, and that releasing a free or
 * out-of-range handle changes nothing.
 */
#include "engine/core/Tavik_Handle_List.h"

#include <gtest/gtest.h>

namespace {
namespace Tavik_Handle_List_test_scope {

TEST(HandleList, HandsOutEachHandleOnceUntilReleased) {
    Tavik_Handle_List list(2);
    EXPECT_EQ(list.GetHandle(), 0);
    EXPECT_EQ(list.GetHandle(), 1);
    EXPECT_EQ(list.GetHandle(), -1);
    list.ReleaseHandle(0);
    list.ReleaseHandle(0);   // released twice: still only one free handle
    list.ReleaseHandle(-1);
    list.ReleaseHandle(7);
    // Handle 1 is still out, so a count of 1 shows the three stray releases were not counted.
    EXPECT_EQ(list.GetCountInUse(), 1);
    EXPECT_EQ(list.GetHandle(), 0);
    EXPECT_EQ(list.GetHandle(), -1);
    EXPECT_TRUE(list.IsInUse(0));
    EXPECT_TRUE(list.IsInUse(1));
}

}  // namespace Tavik_Handle_List_test_scope
}  // namespace

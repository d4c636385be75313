#include "engine/core/Tavik_String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

namespace {
namespace Tavik_String_test_scope {

// Texts either side of the longest one kept inside the string, and the null string and "".
TEST(TavikString, TextsOfEveryLengthReadBackWhole) {
    Tavik_String nothing;
    EXPECT_TRUE(nothing.IsNull());
    EXPECT_EQ(nothing.GetText(), nullptr);
    EXPECT_STREQ(nothing.GetTextOrEmpty(), "");
    EXPECT_EQ(nothing.GetLength(), 0u);
    Tavik_String empty("");
    EXPECT_FALSE(empty.IsNull());
    EXPECT_STREQ(empty.GetText(), "");
    EXPECT_EQ(empty.GetLength(), 0u);
    const std::string longest(600, 'x');
    for (uint32_t length : {1u, 7u, 8u, Tavik_String::kInlineCapacity - 1, Tavik_String::kInlineCapacity,
                            Tavik_String::kInlineCapacity + 1, 40u, 511u}) {
        std::string text;
        for (uint32_t index = 0; index < length; ++index) {
            text.push_back(static_cast<char>('a' + index % 26));
        }
        Tavik_String string(text.c_str());
        ASSERT_FALSE(string.IsNull()) << length;
        EXPECT_EQ(string.GetLength(), length);
        EXPECT_EQ(std::string(string.GetText()), text);
        // The first characters of a longer text, ended where asked.
        string.Set(longest.c_str(), length);
        EXPECT_EQ(std::string(string.GetText()), longest.substr(0, length));
        EXPECT_EQ(string.GetLength(), length);
        string.Clear();
        EXPECT_TRUE(string.IsNull());
    }
}

// Copies and assignments between every kind of text leave both strings whole and apart.
TEST(TavikString, CopiesAndAssignmentsKeepTheirOwnText) {
    const char* const texts[] = {nullptr, "", "short", "a text well past the inline room"};
    for (const char* from : texts) {
        for (const char* to : texts) {
            Tavik_String source(from);
            Tavik_String target(to);
            target = source;
            const Tavik_String copy(source);
            source.Set("changed afterwards, and long enough for the heap");
            for (const Tavik_String* result : {static_cast<const Tavik_String*>(&target), &copy}) {
                EXPECT_EQ(result->IsNull(), from == nullptr);
                EXPECT_STREQ(result->GetTextOrEmpty(), from != nullptr ? from : "");
            }
        }
    }
}

// A string set from its own text, or from a part of it, in either kind of storage.
TEST(TavikString, SettingFromItsOwnTextKeepsTheText) {
    Tavik_String inlineString("abcdefghij");
    inlineString.Set(inlineString.GetText() + 3);
    EXPECT_STREQ(inlineString.GetText(), "defghij");
    inlineString.Set(inlineString.GetText(), 3);
    EXPECT_STREQ(inlineString.GetText(), "def");

    Tavik_String heapString("a text well past the inline room");
    heapString.Set(heapString.GetText() + 7, 9);
    EXPECT_STREQ(heapString.GetText(), "well past");
    Tavik_String longer("the first of two texts well past the inline room");
    longer.Set(longer.GetText() + 4);
    EXPECT_STREQ(longer.GetText(), "first of two texts well past the inline room");
    const Tavik_String& same = longer;
    longer = same;
    EXPECT_STREQ(longer.GetText(), "first of two texts well past the inline room");
}

// Containers may move strings as bytes: neither kind of text keeps a pointer into the object.
TEST(TavikString, AStringMovedAsBytesKeepsItsText) {
    for (const char* text : {"short", "a text well past the inline room"}) {
        alignas(Tavik_String) unsigned char first[sizeof(Tavik_String)];
        alignas(Tavik_String) unsigned char second[sizeof(Tavik_String)];
        auto* const original = new (first) Tavik_String(text);
        std::memcpy(second, first, sizeof(Tavik_String));
        std::memset(first, 0xAB, sizeof(first));
        auto* const moved = std::launder(reinterpret_cast<Tavik_String*>(second));
        EXPECT_STREQ(moved->GetText(), text);
        moved->~Tavik_String();
        (void)original;
    }
}

}  // namespace Tavik_String_test_scope
}  // namespace

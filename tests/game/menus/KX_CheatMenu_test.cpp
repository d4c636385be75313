/*
 * Checks which cheat numbers GetCheatName has a name for and which text it returns. The fixture
 * fills the language table with one text per string id, and each name found is compared with the
 * text under the label id its case expects.
 */
#include "game/menus/KX_CheatMenu.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/text/Tavik_LocalisedText.h"

namespace {
namespace KX_CheatMenu_test_scope {

// A language table with a distinct text under every string id, so that a name taken from the wrong row
// or a neighbouring id shows.
class CheatNames : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Tavik_LocalisedText::AllocateStringPtrArray(1000));
        for (int32_t id = 0; id < 1000; ++id) {
            // texts_ is a fixture member, so the strings outlive the table's shutdown in TearDown.
            texts_[id] = u"string " + Number(id);
            Tavik_LocalisedText::AddString(static_cast<uint32_t>(id), texts_[id].c_str());
        }
    }
    void TearDown() override { Tavik_LocalisedText::Shutdown(); }

    static std::u16string Number(int32_t value) {
        std::u16string digits;
        // The loop body runs at least once, so 0 gives "0" and not an empty text. Digits go in at
        // the front: 944 grows as 4, 44, 944.
        do {
            digits.insert(digits.begin(), char16_t(u'0' + value % 10));
            value /= 10;
        } while (value > 0);
        return digits;
    }
    std::u16string TextOf(int32_t id) const { return texts_[id]; }

    std::u16string texts_[1000];
};

TEST_F(CheatNames, ListedCheatsAreNamedByTheirLabelAndOthersHaveNoName) {
    struct Case {
        const char* name;
        int32_t cheat;
        int32_t label;  // -1: no name
    };
    // 36 is the label of cheat 0; passed as a cheat number it must find nothing, which catches a
    // lookup by the wrong column.
    const Case cases[] = {
        {"first row", 0, 36},        {"second row", 1, 49},        {"after a gap", 3, 51},
        {"fourth row", 4, 52},       {"fifth row", 6, 668},        {"last row", 7, 944},
        {"mirrored world", 2, -1},   {"position display", 5, -1},  {"free camera", 10, -1},
        {"last cheat", 21, -1},      {"past the cheats", 22, -1},  {"negative", -1, -1},
        {"a string id", 36, -1},
    };
    for (const Case& c : cases) {
        const char16_t* name = KX_CheatMenu::GetCheatName(c.cheat);
        if (c.label < 0) {
            EXPECT_EQ(name, nullptr) << c.name;
        } else {
            ASSERT_NE(name, nullptr) << c.name;
            EXPECT_EQ(std::u16string(name), TextOf(c.label)) << c.name;
        }
    }
}

}  // namespace KX_CheatMenu_test_scope
}  // namespace

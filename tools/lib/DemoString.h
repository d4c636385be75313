// A text of the demo disc in its three languages, and the id-to-words map a writer makes of a table of
// them for one language.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace tools {

struct DemoString {
    // The engine's numbers of the disc's three languages, as the language files name them.
    static constexpr int32_t kAmerican = 6;
    static constexpr int32_t kFrench = 1;
    static constexpr int32_t kSpanish = 4;

    uint32_t id;
    const char16_t* american;
    const char16_t* french;
    const char16_t* spanish;

    // The words in a language: American English for any language the disc does not hold.
    const char16_t* In(int32_t language) const {
        return language == kFrench ? french : language == kSpanish ? spanish : american;
    }

    // Each entry's words in the language under its id (a later entry of the same id wins).
    template <size_t N>
    static std::map<uint32_t, std::u16string> Map(const DemoString (&table)[N], int32_t language) {
        std::map<uint32_t, std::u16string> strings;
        for (const DemoString& entry : table) {
            strings[entry.id] = entry.In(language);
        }
        return strings;
    }
};

}  // namespace tools

// The definition behind Tavik_MessageKindName, for the files that list message kinds (the engine's and the
// game's lists, and a test with payloads of its own): TAVIK_LIST_MESSAGE_KIND(Kind) makes the name of one
// kind, and with it the kind's leave to be read from a message.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/net/Tavik_MessageData.h"

namespace Tavik_MessageKindNaming {

// The type named in a signature of the form "... [Payload = Type]" (clang) or "... [with Payload = Type]".
constexpr std::string_view TypeIn(std::string_view signature) {
    constexpr std::string_view kMarker = "Payload = ";
    const std::size_t start = signature.find(kMarker);
    if (start == std::string_view::npos) {
        return signature;
    }
    const std::string_view rest = signature.substr(start + kMarker.size());
    const std::size_t end = rest.find_first_of(";]");
    return end == std::string_view::npos ? rest : rest.substr(0, end);
}

template <std::size_t Length>
constexpr std::array<char, Length + 1> Terminated(std::string_view text) {
    std::array<char, Length + 1> terminated{};
    for (std::size_t index = 0; index < Length; ++index) {
        terminated[index] = text[index];
    }
    return terminated;
}

}  // namespace Tavik_MessageKindNaming

template <class Payload>
const char* Tavik_MessageKindName() {
    static constexpr std::string_view kType = Tavik_MessageKindNaming::TypeIn(__PRETTY_FUNCTION__);
    static constexpr auto kName = Tavik_MessageKindNaming::Terminated<kType.size()>(kType);
    return kName.data();
}

#define TAVIK_LIST_MESSAGE_KIND(Kind) template const char* Tavik_MessageKindName<Kind>();

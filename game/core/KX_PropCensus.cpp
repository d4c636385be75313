/*
 * Matches entity types against a fixed table of prop kinds and keeps one byte of flags per kind,
 * so that NoteMade logs just the first entity of a kind on each half. FindKind turns a type into a
 * table index, and that same index picks the kind's flags. Reset clears the flags, after which the
 * next entity of a kind is logged again.
 */
#include "game/core/KX_PropCensus.h"

#include "game/core/KX_Connection.h"

namespace {

constexpr uint32_t kLogFlags = 2;

struct PropKind {
    uint16_t usType;
    const char* pszName;
    // The log line's heading.
    const char* pszGroup = "Props";
};

const PropKind kPropKinds[] = {
    {7, "static object"},
    {9, "destructible light"},
    {17, "advanced light"},
    {19, "door"},
    {0x8008, "usable static object"},
    {0x800E, "multiplayer pickup"},
    {0x801B, "micro-mine placement volume"},
    {0x8021, "salvage pile"},
    // Both halves of a level's non-player characters share this classification.
    {0x8001, "NPC", "Characters"},
    {0x8019, "heavy machine gun", "Emplacements"},
    {0x8037, "attack dropship", "Vehicles"},
    {0x800B, "flak cannon", "Emplacements"},
    {0x8039, "hell cannon", "Emplacements"},
    {0x8035, "Zovadaz launcher", "Emplacements"},
};
// Taken from the table itself, so the flag array grows with it when a kind is added.
constexpr uint32_t kKindCount = sizeof(kPropKinds) / sizeof(kPropKinds[0]);

// Per kind, bit 0 the server half reported and bit 1 the client half.
uint8_t g_aucReported[kKindCount]{};

// The index is valid for both kPropKinds and g_aucReported; -1 means the type is not in the table,
// so callers test the sign before indexing.
int32_t FindKind(uint16_t type) {
    for (uint32_t index = 0; index < kKindCount; ++index) {
        if (kPropKinds[index].usType == type) {
            return static_cast<int32_t>(index);
        }
    }
    return -1;
}

}  // namespace

const char* KX_PropCensus::GetKindName(uint16_t type) {
    const int32_t kind = FindKind(type);
    return kind < 0 ? nullptr : kPropKinds[kind].pszName;
}

void KX_PropCensus::NoteMade(uint16_t type, Half half) {
    const int32_t kind = FindKind(type);
    if (kind < 0) {
        return;
    }
    // The server gives 1 << 0 = 1 and the client 1 << 1 = 2; a kind reported on both halves holds
    // 3.
    const uint8_t bit = static_cast<uint8_t>(1u << half);
    if ((g_aucReported[kind] & bit) != 0) {
        return;
    }
    g_aucReported[kind] |= bit;
    // %S in the log's UTF-16 format takes an 8-bit string.
    KX_Connection::Log(kLogFlags, u"%S: %S %d made on the %S", kPropKinds[kind].pszGroup, kPropKinds[kind].pszName,
                       static_cast<int>(type), half == HALF_SERVER ? "server" : "client");
}

bool KX_PropCensus::WasReported(uint16_t type, Half half) {
    const int32_t kind = FindKind(type);
    return kind >= 0 && (g_aucReported[kind] & (1u << half)) != 0;
}

void KX_PropCensus::Reset() {
    for (uint8_t& reported : g_aucReported) {
        reported = 0;
    }
}

/*
 * Keeps the latest requests in a ring: Add writes at the next slot and moves on, overwriting the
 * oldest once the ring is full, and GetRecent counts back from that slot.
 */
#include "engine/fx/Tavik_PFX_Record.h"

Tavik_PFX_Record::Entry Tavik_PFX_Record::s_axEntries[kCapacity];
uint32_t Tavik_PFX_Record::s_uTotalCount = 0;
uint32_t Tavik_PFX_Record::s_uNextSlot = 0;

void Tavik_PFX_Record::Add(const Entry& xEntry) {
    s_axEntries[s_uNextSlot] = xEntry;
    s_uNextSlot = (s_uNextSlot + 1u) % kCapacity;
    // The count saturates rather than wrapping back to "nothing held".
    if (s_uTotalCount != UINT32_MAX) {
        ++s_uTotalCount;
    }
}

// Template hash, direction and flags keep their defaults of an empty entry.
void Tavik_PFX_Record::Add(Kind eKind, const Tavik_Vector_3& xPosition, uint32_t uGuid) {
    Entry xEntry;
    xEntry.eKind = eKind;
    xEntry.xPosition = xPosition;
    xEntry.uGuid = uGuid;
    Add(xEntry);
}

void Tavik_PFX_Record::Reset() {
    s_uTotalCount = 0;
    s_uNextSlot = 0;
    for (Entry& xEntry : s_axEntries) {
        xEntry = Entry();
    }
}

uint32_t Tavik_PFX_Record::GetHeldCount() { return s_uTotalCount < kCapacity ? s_uTotalCount : kCapacity; }

const Tavik_PFX_Record::Entry* Tavik_PFX_Record::GetRecent(uint32_t uAge) {
    if (uAge >= GetHeldCount()) {
        return nullptr;
    }
    // Adding the capacity first keeps the unsigned sum from going below zero: with next slot 2,
    // age 5 gives (2 + 32 - 1 - 5) % 32 = 28.
    return &s_axEntries[(s_uNextSlot + kCapacity - 1u - uAge) % kCapacity];
}

uint32_t Tavik_PFX_Record::CountHeld(Kind eKind, uint32_t uTemplateHash) {
    uint32_t uCount = 0;
    for (uint32_t uAge = 0; uAge < GetHeldCount(); ++uAge) {
        const Entry* const pxEntry = GetRecent(uAge);
        // A hash of 0 matches every template.
        if (pxEntry->eKind == eKind && (uTemplateHash == 0 || pxEntry->uTemplateHash == uTemplateHash)) {
            ++uCount;
        }
    }
    return uCount;
}

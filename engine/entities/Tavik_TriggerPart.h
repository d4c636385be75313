// The trigger part of level data, shared by the server and client halves of a trigger: the five
// message sets in the layout of the part's own version.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Chunk_Stream;

struct Tavik_TriggerPart {
    static constexpr uint16_t kNoMessageSet = 0xFFFF;

    uint16_t m_usActivationSet = kNoMessageSet;
    uint16_t m_usDeactivationSet = kNoMessageSet;
    uint16_t m_usTriggerSet = kNoMessageSet;
    uint16_t m_usDestructionSet = kNoMessageSet;
    uint16_t m_usUnTriggerSet = kNoMessageSet;
    // Only a version-1 part carries the active word (in place of the activatable part's).
    bool m_bHasActiveWord = false;
    bool m_bActive = false;

    // Versions 0 to 2: four sets, the untrigger set none (version 1 then the active word); version 3:
    // five sets; version 4 and later: five sets and two bytes of padding. False (stream in error) when
    // the part is short.
    bool Read(Tavik_Chunk_Stream& data);
};

// The trigger part of level data and save records, shared by the server and client halves of a trigger:
// the five message sets in the layout of the part's own version, stated once for reading and writing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

class Tavik_Chunk_Stream;

struct Tavik_TriggerPart {
    static constexpr uint16_t kNoMessageSet = 0xFFFF;
    // The version this engine writes: five sets and two bytes of padding.
    static constexpr uint32_t kVersion = 4;

    uint16_t m_usActivationSet = kNoMessageSet;
    uint16_t m_usDeactivationSet = kNoMessageSet;
    uint16_t m_usTriggerSet = kNoMessageSet;
    uint16_t m_usDestructionSet = kNoMessageSet;
    uint16_t m_usUnTriggerSet = kNoMessageSet;
    // Only a version-1 part carries the active word (in place of the activatable part's).
    uint32_t m_uActiveWord = 0;

    // Versions 0 to 2: four sets, the untrigger set none (version 1 then the active word); version 3:
    // five sets; version 4 and later: five sets and two bytes of padding.
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_usActivationSet, m_usDeactivationSet, m_usTriggerSet, m_usDestructionSet);
        if (archive.GetVersion() == 1) {
            archive(m_uActiveWord);
        }
        if (archive.GetVersion() >= 3) {
            archive(m_usUnTriggerSet);
        }
        if (archive.GetVersion() >= 4) {
            archive.Pad(2);
        }
    }

    // The version word, then the part in that version's layout. False (stream in error, the part at its
    // defaults) when the part is short.
    bool Read(Tavik_Chunk_Stream& data);
    bool HasActiveWord() const { return m_uVersion == 1; }

private:
    uint32_t m_uVersion = kVersion;
};

// The touch of one NPC: hits and pushes become felt knowledge of whoever dealt them, refreshed by every
// further hit from the same attacker and forgotten a second after the last.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_AI_Knowledge_System;
class KX_AI_System;
class Tavik_DataReader;
class Tavik_DataWriter;
struct KX_Msg_Damage;

class KX_AI_Tactile {
public:
    static constexpr uint32_t kChunkVersion = 0;
    static constexpr uint32_t kChunkBytes = 8;
    static constexpr float kMemoryTime = 1.0f;
    // The weapon id of a melee blow or a push by a nearby actor.
    static constexpr uint32_t kWeaponPush = 79;

    void SetOwners(KX_AI_System* owner, KX_AI_Knowledge_System* knowledge) {
        m_pxOwner = owner;
        m_pxKnowledge = knowledge;
    }
    bool GetIgnoresDamage() const { return m_bIgnoreDamage; }
    void SetIgnoresDamage(bool ignores) { m_bIgnoreDamage = ignores; }

    // Records or refreshes knowledge of the attacker.
    void NewDamageImpact(const KX_Msg_Damage* message);
    void CullOldInformation();

    uint32_t GetChunkBufferSize() const { return kChunkBytes; }
    bool FillInChunkBuffer(Tavik_DataWriter& writer) const;
    // Version 0; any other is refused and changes nothing.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader);

private:
    KX_AI_System* m_pxOwner = nullptr;
    KX_AI_Knowledge_System* m_pxKnowledge = nullptr;
    bool m_bIgnoreDamage = false;
};

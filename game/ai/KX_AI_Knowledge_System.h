// What an NPC knows: the records that sight, hearing and touch write and that goals and behaviours read,
// and the settings of those senses.
// Not built yet beyond the sense settings that messages and templates write: it holds no records, a
// sense pass completes at once and every query finds nothing. The hook table lets tests answer for the
// pass and the class query until the senses are built.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_AI_System;
struct KX_Msg_Damage;

// One thing an NPC knows of: what it is, where it was and how far away.
struct KX_AI_Knowledge {
    uint32_t m_uGuid = 999;
    uint16_t m_usClassification = 0;
    Tavik_Vector_3 m_xPosition;
    float m_fDistance = 0.0f;
    float m_fTimeStamp = 0.0f;
};

// Where a record came from; the queries filter by it.
enum KX_AI_Knowledge_Origin : int32_t {
    KX_AI_KNOWLEDGE_SEEN = 0,
    KX_AI_KNOWLEDGE_HEARD = 1,
    KX_AI_KNOWLEDGE_FELT = 2,
};

class KX_AI_Knowledge_System {
public:
    // Knowledge flags.
    static constexpr uint32_t FLAG_NO_PLAYER_THREATS = 0x1;
    static constexpr uint32_t FLAG_NO_NPC_THREATS = 0x2;

    void SetParent(KX_AI_System* parent) { m_pxParent = parent; }
    KX_AI_System* GetParent() const { return m_pxParent; }

    // One step of the sense pass, a new pass when asked; true when the whole pass is complete.
    bool Update(bool restart);
    void InitialiseFromCharType(int32_t /*charType*/) {}
    void DestroyAllKnowledge() {}
    void NewDamageImpact(const KX_Msg_Damage* /*message*/) {}
    void SwitchAllGuidKnowledge(uint32_t /*a*/, uint32_t /*b*/) {}
    // The strictly nearest record of a classification and origin no older than maxAge; null for none.
    const KX_AI_Knowledge* GetClosestKnowledgeClass(uint16_t classification, KX_AI_Knowledge_Origin origin,
                                                    float maxAge);

    float GetSightRangeSq() const { return m_fSightRangeSq; }
    void SetSightRangeSq(float rangeSq) { m_fSightRangeSq = rangeSq; }
    float GetVisionFOV() const { return m_fVisionFOV; }
    void SetVisionFOV(float fieldOfView) { m_fVisionFOV = fieldOfView; }
    float GetHearingFactor() const { return m_fHearingFactor; }
    void SetHearingFactor(float factor) { m_fHearingFactor = factor; }
    bool GetTouchIgnoresDamage() const { return m_bTouchIgnoresDamage; }
    void SetTouchIgnoresDamage(bool ignores) { m_bTouchIgnoresDamage = ignores; }
    uint32_t GetKnowledgeFlags() const { return m_uKnowledgeFlags; }
    void SetKnowledgeFlag(uint32_t flag, bool set) { m_uKnowledgeFlags = set ? (m_uKnowledgeFlags | flag) : (m_uKnowledgeFlags & ~flag); }

    struct Hooks {
        bool (*pfnUpdate)(KX_AI_Knowledge_System& knowledge, bool restart);
        const KX_AI_Knowledge* (*pfnGetClosestKnowledgeClass)(KX_AI_Knowledge_System& knowledge,
                                                              uint16_t classification,
                                                              KX_AI_Knowledge_Origin origin, float maxAge);
    };
    static Hooks s_xHooks;

private:
    KX_AI_System* m_pxParent = nullptr;
    float m_fSightRangeSq = 0.0f;
    float m_fVisionFOV = 0.0f;
    float m_fHearingFactor = 1.0f;
    bool m_bTouchIgnoresDamage = false;
    uint32_t m_uKnowledgeFlags = 0;
};

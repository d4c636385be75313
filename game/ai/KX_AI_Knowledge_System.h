// What an NPC knows: the records that sight, hearing and touch write and that goals and behaviours read.
// Records of every NPC come from one growing pool; each NPC keeps its own seen, heard and felt lists, a
// resumable sense pass, and two small caches that let its behaviours ask the same question many times
// in one sense interval for the price of one search.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Hearing.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_Tactile.h"
#include "game/ai/KX_AI_Vision.h"

class KX_AI_System;
class Tavik_DataReader;
class Tavik_DataWriter;
class Tavik_ResizingMempool;
struct KX_Msg_Damage;

class KX_AI_Knowledge_System {
public:
    // Threat levels given to records.
    static constexpr float s_fExtremeThreat = 1.0f;
    static constexpr float s_fHighThreat = 0.75f;
    static constexpr float s_fMediumThreat = 0.5f;
    static constexpr float s_fNotThreat = -1.0f;
    // Below this a record is nothing to react to.
    static constexpr float kThreatThreshold = 0.25f;
    static constexpr uint32_t kRecordsPerPoolBlock = 16;
    static constexpr uint32_t kCacheSize = 5;
    static constexpr float kBlindFireTime = 2.0f;
    static constexpr uint32_t kChunkBytes = KX_AI_Vision::kChunkBytes + KX_AI_Hearing::kChunkBytes +
                                            KX_AI_Tactile::kChunkBytes;

    // Knowledge flags: one bit per perception that is switched off (0x400 switches one on).
    static constexpr uint32_t FLAG_NO_PLAYER_THREATS = 0x001;
    static constexpr uint32_t FLAG_NO_NPC_THREATS = 0x002;
    static constexpr uint32_t FLAG_NO_DEAD_TEAM_MATES = 0x004;
    static constexpr uint32_t FLAG_NO_DRONES = 0x008;
    static constexpr uint32_t FLAG_NO_PROJECTILES = 0x010;
    static constexpr uint32_t FLAG_NO_DECOYS = 0x020;
    static constexpr uint32_t FLAG_DEAF = 0x040;
    static constexpr uint32_t FLAG_NUMB = 0x200;
    static constexpr uint32_t FLAG_FEELS_FRIENDS = 0x400;

    KX_AI_Knowledge_System();
    ~KX_AI_Knowledge_System();
    KX_AI_Knowledge_System(const KX_AI_Knowledge_System&) = delete;
    KX_AI_Knowledge_System& operator=(const KX_AI_Knowledge_System&) = delete;

    // Sets the owner of this system and its three senses.
    void SetParent(KX_AI_System* parent);
    KX_AI_System* GetParent() const { return m_pxParent; }
    void InitialiseFromCharType(int32_t charType);
    uint32_t GetKnowledgeFlags() const { return m_uKnowledgeFlags; }
    void SetKnowledgeFlag(uint32_t flag, bool set) {
        m_uKnowledgeFlags = set ? (m_uKnowledgeFlags | flag) : (m_uKnowledgeFlags & ~flag);
    }
    // The counter, then increased: ids are never reused within one NPC.
    uint32_t GetNewKnowledgeID() { return m_uNextKnowledgeID++; }

    // One step of the sense pass, a new pass when asked; true when the whole pass is complete.
    bool Update(bool restart);

    // The record a behaviour should react to; null when nothing qualifies.
    const KX_AI_Knowledge* GetBestKnowledge() const;
    // The nearest player or NPC threat of the origin no older than maxAge (a sighting counts half a
    // metre nearer); cached until the pass completes or a record goes.
    const KX_AI_Knowledge* GetClosestActorThreat(KX_AI_Knowledge_Origin origin, float maxAge);
    // The strictly nearest record of a classification and origin no older than maxAge; null for none.
    const KX_AI_Knowledge* GetClosestKnowledgeClass(uint16_t classification, KX_AI_Knowledge_Origin origin,
                                                    float maxAge);
    // Whether the player is blind-firing at the NPC now or was within the last two seconds.
    bool BeingBlindfiredAt(uint32_t playerGuid);
    bool BeingShot() const { return m_xFelt.GetCount() != 0; }
    void NewDamageImpact(const KX_Msg_Damage* message);
    // An entity changed its GUID: a becomes b and b becomes a in every record.
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b);
    void DestroyAllKnowledge();

    // The senses' save block: vision, hearing, touch.
    uint32_t GetChunkBufferSize() const { return kChunkBytes; }
    bool FillInChunkBuffer(Tavik_DataWriter& writer) const;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader);

    // ---- For the senses.
    // A blank record from the shared pool; null when the pool cannot grow.
    static KX_AI_Knowledge* NewRecord();
    // Takes a record off its list, returns it to the pool, and forgets every cached answer (which may
    // point at it).
    void DestroyRecord(KX_AI_KnowledgeList& list, KX_AI_Knowledge* record);
    void ClearCaches() {
        m_ucActorThreatCacheCount = 0;
        m_ucClassCacheCount = 0;
    }
    KX_AI_KnowledgeList& GetSeenList() { return m_xSeen; }
    KX_AI_KnowledgeList& GetHeardList() { return m_xHeard; }
    KX_AI_KnowledgeList& GetFeltList() { return m_xFelt; }
    const KX_AI_KnowledgeList& GetSeenList() const { return m_xSeen; }
    const KX_AI_KnowledgeList& GetHeardList() const { return m_xHeard; }
    const KX_AI_KnowledgeList& GetFeltList() const { return m_xFelt; }
    KX_AI_Vision& GetVision() { return m_xVision; }
    KX_AI_Hearing& GetHearing() { return m_xHearing; }
    KX_AI_Tactile& GetTactile() { return m_xTactile; }
    const KX_AI_Vision& GetVision() const { return m_xVision; }
    float GetBlindFireTimer() const { return m_fBlindFireTimer; }

    // The senses' settings as the template and the settings message write them.
    float GetSightRangeSq() const { return m_xVision.GetSightRangeSq(); }
    void SetSightRangeSq(float rangeSq) { m_xVision.SetSightRangeSq(rangeSq); }
    void SetVisionFOV(float degrees) { m_xVision.SetVisionFOV(degrees); }
    float GetHearingFactor() const { return m_xHearing.GetHearingFactor(); }
    void SetHearingFactor(float factor) { m_xHearing.SetHearingFactor(factor); }
    bool GetTouchIgnoresDamage() const { return m_xTactile.GetIgnoresDamage(); }
    void SetTouchIgnoresDamage(bool ignores) { m_xTactile.SetIgnoresDamage(ignores); }

    // Tests may stand in for the pass and the class query of the systems that sit above the senses.
    struct Hooks {
        bool (*pfnUpdate)(KX_AI_Knowledge_System& knowledge, bool restart);
        const KX_AI_Knowledge* (*pfnGetClosestKnowledgeClass)(KX_AI_Knowledge_System& knowledge,
                                                              uint16_t classification,
                                                              KX_AI_Knowledge_Origin origin, float maxAge);
    };
    static Hooks s_xHooks;
    // The pass and the query themselves, what the hooks call by default.
    bool SensePass(bool restart);
    const KX_AI_Knowledge* FindClosestKnowledgeClass(uint16_t classification, KX_AI_Knowledge_Origin origin,
                                                     float maxAge);

    // Shared by every NPC; blocks of 16 records, a block freed when its last record returns.
    static Tavik_ResizingMempool& GetPool();

private:
    struct ActorThreatCacheEntry {
        KX_AI_Knowledge_Origin m_eOrigin;
        float m_fMaxAge;
        const KX_AI_Knowledge* m_pxResult;
    };
    struct ClassCacheEntry {
        uint16_t m_usClassification;
        KX_AI_Knowledge_Origin m_eOrigin;
        float m_fMaxAge;
        const KX_AI_Knowledge* m_pxResult;
    };
    void DestroyList(KX_AI_KnowledgeList& list);

    KX_AI_System* m_pxParent = nullptr;
    KX_AI_Vision m_xVision;
    KX_AI_Tactile m_xTactile;
    KX_AI_Hearing m_xHearing;
    uint32_t m_uKnowledgeFlags = 0;
    KX_AI_KnowledgeList m_xSeen{KX_AI_KnowledgeList::kHashedBuckets};
    KX_AI_KnowledgeList m_xHeard{1};
    KX_AI_KnowledgeList m_xFelt{KX_AI_KnowledgeList::kHashedBuckets};
    uint32_t m_uNextKnowledgeID = 1;
    float m_fBlindFireTimer = 0.0f;
    ActorThreatCacheEntry m_axActorThreatCache[kCacheSize] = {};
    uint8_t m_ucActorThreatCacheCount = 0;
    ClassCacheEntry m_axClassCache[kCacheSize] = {};
    uint8_t m_ucClassCacheCount = 0;
};

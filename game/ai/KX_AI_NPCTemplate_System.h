// NPC templates: the named records from which NPCs are made.
// Not built yet beyond the level's store: the records that the template file fills are kept as stored;
// their fields belong to the AI.
#pragma once

#include "engine/core/Tavik_Base.h"

// A template as stored: 124 big-endian bytes, kept as read; the accessors read the fields the NPC's
// set-up uses (and write them, for tools and tests).
struct KX_AI_NPCTemplate {
    static constexpr uint32_t kRecordSize = 124;
    static constexpr uint32_t kNameSize = 32;
    static constexpr uint32_t kHashOffset = 32;
    static constexpr uint32_t kCharTypeOffset = 40;
    static constexpr uint32_t kHealthOffset = 52;
    static constexpr uint32_t kHearingRangeOffset = 64;
    static constexpr uint32_t kSightRangeOffset = 68;
    static constexpr uint32_t kVisionFOVOffset = 72;
    static constexpr uint32_t kTouchFlagOffset = 76;
    static constexpr uint32_t kReservedOffset = 84;
    static constexpr uint32_t kGoalCountOffset = 88;
    static constexpr uint32_t kGoalTypesOffset = 92;
    static constexpr uint32_t kMaxGoals = 8;

    uint8_t m_aucRecord[kRecordSize] = {};
    const char* GetName() const { return reinterpret_cast<const char*>(m_aucRecord); }
    uint32_t GetNameHash() const;
    int32_t GetCharType() const;
    float GetHealth() const;
    float GetHearingRange() const;
    float GetSightRange() const;
    float GetVisionFOV() const;
    bool GetTouchIgnoresDamage() const { return m_aucRecord[kTouchFlagOffset] != 0; }
    uint32_t GetReserved() const;
    // The goal count as stored may be anything; at most eight types follow it.
    uint32_t GetGoalCount() const;
    // Goal type i (0 to 7) of the stored list; 0 past the end of the record's list.
    int32_t GetGoalType(uint32_t index) const;

    void SetNameHash(uint32_t hash);
    void SetCharType(int32_t charType);
    void SetHearingRange(float range);
    void SetSightRange(float range);
    void SetVisionFOV(float degrees);
    void SetTouchIgnoresDamage(bool ignores) { m_aucRecord[kTouchFlagOffset] = ignores ? 1 : 0; }
    // The stored count as given; the types beyond eight are not stored.
    void SetGoals(uint32_t storedCount, const int32_t* types, uint32_t typeCount);
};

class KX_AI_NPCTemplate_System {
public:
    static constexpr uint32_t kMaxTemplates = 4096;

    static void Initialise();
    static void Shutdown();

    // Room for `count` templates, replacing any; false (and no templates) when it cannot be had.
    static bool AllocateSpace(uint32_t count);
    // Recomputes each template's name hash from its name (whose last byte is forced to NUL first, so a
    // name that fills its field cannot run into the hash).
    static void RecreateTemplateHashValues();
    static const KX_AI_NPCTemplate* GetTemplateByName(const char* name);
    // Null for hash 0 or no templates; else the first record with the hash.
    static const KX_AI_NPCTemplate* GetTemplateByHashID(uint32_t hash);

    static KX_AI_NPCTemplate* s_pxTemplates;
    static uint32_t s_uNumTemplates;
};

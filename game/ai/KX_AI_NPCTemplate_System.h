// NPC templates: the named records from which NPCs are made, loaded with every level from
// "Misc\NPCTemps.tvkBE" and looked up by name, name hash or index.
#pragma once

#include "engine/core/Tavik_Base.h"

// A template as stored: 124 big-endian bytes, kept as read; the accessors read the fields the NPC's
// set-up uses (and write them, for tools and tests).
struct KX_AI_NPCTemplate {
    static constexpr uint32_t kRecordSize = 124;
    static constexpr uint32_t kNameSize = 32;
    static constexpr uint32_t kHashOffset = 32;
    static constexpr uint32_t kSkinOffset = 36;
    static constexpr uint32_t kCharTypeOffset = 40;
    static constexpr uint32_t kFirstActorWordOffset = 44;
    static constexpr uint32_t kSecondActorWordOffset = 48;
    static constexpr uint32_t kMinSpeedOffset = 56;
    static constexpr uint32_t kMaxSpeedOffset = 60;
    static constexpr uint32_t kWeaponOffset = 80;
    static constexpr uint32_t kHealthOffset = 52;
    static constexpr uint32_t kHearingRangeOffset = 64;
    static constexpr uint32_t kSightRangeOffset = 68;
    static constexpr uint32_t kVisionFOVOffset = 72;
    static constexpr uint32_t kTouchFlagOffset = 76;
    static constexpr uint32_t kReservedOffset = 84;
    static constexpr uint32_t kGoalCountOffset = 88;
    static constexpr uint32_t kGoalTypesOffset = 92;
    static constexpr uint32_t kMaxGoals = 8;

    // A record made in memory (before the file's bytes are read over it) is an ordinary infantryman:
    // default skin, character type 4, 100 health, speeds 1 to 4, 15 m hearing, 30 m sight over 110
    // degrees, weapon 1, no goals.
    KX_AI_NPCTemplate();

    uint8_t m_aucRecord[kRecordSize] = {};
    const char* GetName() const { return reinterpret_cast<const char*>(m_aucRecord); }
    uint32_t GetNameHash() const;
    int32_t GetCharType() const;
    uint32_t GetSkinHash() const;
    uint32_t GetFirstActorWord() const;
    uint32_t GetSecondActorWord() const;
    float GetHealth() const;
    float GetMinSpeed() const;
    float GetMaxSpeed() const;
    uint32_t GetWeapon() const;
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
    static constexpr const char* kFileName = "Misc\\NPCTemps.tvkBE";

    // Loads the level's templates from the template file; without the file there are none (logged).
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
    // Null outside 0 to count - 1.
    static const KX_AI_NPCTemplate* GetTemplateByIndex(int32_t index);

    static KX_AI_NPCTemplate* s_pxTemplates;
    static uint32_t s_uNumTemplates;
};

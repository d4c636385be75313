// NPC templates: the named records from which NPCs are made.
// Not built yet beyond the level's store: the records that the template file fills are kept as stored;
// their fields belong to the AI.
#pragma once

#include "engine/core/Tavik_Base.h"

// A template as stored: 124 bytes; bytes 0 to 31 its name (NUL-terminated), 32 to 35 its name hash.
struct KX_AI_NPCTemplate {
    static constexpr uint32_t kRecordSize = 124;
    static constexpr uint32_t kNameSize = 32;
    static constexpr uint32_t kHashOffset = 32;
    uint8_t m_aucRecord[kRecordSize] = {};
    const char* GetName() const { return reinterpret_cast<const char*>(m_aucRecord); }
    uint32_t GetNameHash() const;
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

    static KX_AI_NPCTemplate* s_pxTemplates;
    static uint32_t s_uNumTemplates;
};

#include "game/ai/KX_AI_NPCTemplate_System.h"

#include <new>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_GetHashID.h"

KX_AI_NPCTemplate* KX_AI_NPCTemplate_System::s_pxTemplates = nullptr;
uint32_t KX_AI_NPCTemplate_System::s_uNumTemplates = 0;

uint32_t KX_AI_NPCTemplate::GetNameHash() const { return Tavik_BigEndian::ReadU32(m_aucRecord + kHashOffset); }

void KX_AI_NPCTemplate_System::Initialise() { Shutdown(); }

void KX_AI_NPCTemplate_System::Shutdown() {
    delete[] s_pxTemplates;
    s_pxTemplates = nullptr;
    s_uNumTemplates = 0;
}

bool KX_AI_NPCTemplate_System::AllocateSpace(uint32_t count) {
    Shutdown();
    if (count == 0 || count > kMaxTemplates) {
        return false;
    }
    s_pxTemplates = new (std::nothrow) KX_AI_NPCTemplate[count];
    if (s_pxTemplates == nullptr) {
        return false;
    }
    s_uNumTemplates = count;
    return true;
}

void KX_AI_NPCTemplate_System::RecreateTemplateHashValues() {
    for (uint32_t index = 0; index < s_uNumTemplates; ++index) {
        KX_AI_NPCTemplate& xTemplate = s_pxTemplates[index];
        xTemplate.m_aucRecord[KX_AI_NPCTemplate::kNameSize - 1] = 0;
        Tavik_BigEndian::WriteU32(xTemplate.m_aucRecord + KX_AI_NPCTemplate::kHashOffset,
                                  Tavik_GetHashID(xTemplate.GetName()));
    }
}

const KX_AI_NPCTemplate* KX_AI_NPCTemplate_System::GetTemplateByName(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    const uint32_t hash = Tavik_GetHashID(name);
    for (uint32_t index = 0; index < s_uNumTemplates; ++index) {
        if (s_pxTemplates[index].GetNameHash() == hash) {
            return &s_pxTemplates[index];
        }
    }
    return nullptr;
}

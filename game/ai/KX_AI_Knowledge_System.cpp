#include "game/ai/KX_AI_Knowledge_System.h"

namespace {
bool CompletePass(KX_AI_Knowledge_System& /*knowledge*/, bool /*restart*/) { return true; }

const KX_AI_Knowledge* NoRecord(KX_AI_Knowledge_System& /*knowledge*/, uint16_t /*classification*/,
                                KX_AI_Knowledge_Origin /*origin*/, float /*maxAge*/) {
    return nullptr;
}
}  // namespace

KX_AI_Knowledge_System::Hooks KX_AI_Knowledge_System::s_xHooks = {&CompletePass, &NoRecord};

bool KX_AI_Knowledge_System::Update(bool restart) {
    return s_xHooks.pfnUpdate == nullptr || s_xHooks.pfnUpdate(*this, restart);
}

const KX_AI_Knowledge* KX_AI_Knowledge_System::GetClosestKnowledgeClass(uint16_t classification,
                                                                       KX_AI_Knowledge_Origin origin, float maxAge) {
    return s_xHooks.pfnGetClosestKnowledgeClass != nullptr
               ? s_xHooks.pfnGetClosestKnowledgeClass(*this, classification, origin, maxAge)
               : nullptr;
}

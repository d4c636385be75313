#include "engine/cutscene/Tavik_Cutscene_System.h"

namespace {

struct CurrentCutscene {
    uint32_t m_uHash;
    Tavik_Cutscene* m_pxCutscene;
};

CurrentCutscene g_axCurrent[Tavik_Cutscene_System::kMaxCurrentCutscenes];
uint32_t g_uCurrentCount = 0;

}  // namespace

bool Tavik_Cutscene_System::TraverseCurrentCutscenes(TraverseCallback callback, void* user, bool /*includeFinishing*/) {
    if (callback == nullptr) {
        return true;
    }
    for (uint32_t index = 0; index < g_uCurrentCount; ++index) {
        if (!callback(g_axCurrent[index].m_uHash, &g_axCurrent[index].m_pxCutscene, user)) {
            return false;
        }
    }
    return true;
}

bool Tavik_Cutscene_System::AddCurrentCutscene(uint32_t hash, Tavik_Cutscene* cutscene) {
    if (cutscene == nullptr || g_uCurrentCount >= kMaxCurrentCutscenes) {
        return false;
    }
    g_axCurrent[g_uCurrentCount++] = {hash, cutscene};
    return true;
}

void Tavik_Cutscene_System::RemoveCurrentCutscene(const Tavik_Cutscene* cutscene) {
    for (uint32_t index = 0; index < g_uCurrentCount; ++index) {
        if (g_axCurrent[index].m_pxCutscene == cutscene) {
            for (uint32_t later = index + 1; later < g_uCurrentCount; ++later) {
                g_axCurrent[later - 1] = g_axCurrent[later];
            }
            --g_uCurrentCount;
            return;
        }
    }
}

void Tavik_Cutscene_System::Initialise() {}
void Tavik_Cutscene_System::Shutdown() { g_uCurrentCount = 0; }
void Tavik_Cutscene_System::Reset() { g_uCurrentCount = 0; }
void Tavik_Cutscene_System::Update() {}
void Tavik_Cutscene_System::StopAllCutscenes() { g_uCurrentCount = 0; }
void Tavik_Cutscene_System::CheckAndRequestSkipCutscenes(float /*fDelay*/) {}
bool Tavik_Cutscene_System::ShouldRenderWidescreenBars() { return false; }
void Tavik_Cutscene_System::SetWidescreenRatio(float /*fRatio*/, float /*fScale*/) {}
void Tavik_Cutscene_System::RenderWidescreenBars() {}

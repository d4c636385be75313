/*
 * Runs the shadow pass for one frame. Instances gathered through AddShadowInstance since the last
 * pass are measured, sorted and cut down to the nearest few, then deleted, so callers must
 * register them afresh for each frame. The pending list owns its instances; the chosen list only
 * borrows pointers from it.
 */
#include "engine/render/Tavik_Shadow_System.h"

#include <cstdlib>

#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/render/Tavik_Shadow_Instance.h"

Tavik_Shadow_Instance* Tavik_Shadow_System::s_apxShadowInstances[kMaxShadowInstances] = {};
unsigned Tavik_Shadow_System::s_uNumShadowInstances = 0;
Tavik_Shadow_Instance* Tavik_Shadow_System::s_apxShadows[kMaxShadows] = {};
unsigned Tavik_Shadow_System::s_uNumShadows = 0;
float Tavik_Shadow_System::s_fShadowCutoffDistance = 10000.0f;

bool Tavik_Shadow_System::AddShadowInstance(Tavik_Shadow_Instance* instance) {
    // A refused instance still belongs to the caller; an accepted one is deleted by Render.
    if (instance == nullptr || s_uNumShadowInstances >= kMaxShadowInstances) {
        return false;
    }
    s_apxShadowInstances[s_uNumShadowInstances++] = instance;
    return true;
}

int Tavik_Shadow_System::SortInstancesByDistance(const void* a, const void* b) {
    // qsort passes the addresses of array slots, and each slot is itself a pointer, hence the
    // extra dereference.
    const Tavik_Shadow_Instance* const first = *static_cast<Tavik_Shadow_Instance* const*>(a);
    const Tavik_Shadow_Instance* const second = *static_cast<Tavik_Shadow_Instance* const*>(b);
    if (first->m_fDistance > second->m_fDistance) {
        return 1;
    }
    if (first->m_fDistance < second->m_fDistance) {
        return -1;
    }
    return 0;
}

// The playing cutscenes draw their actors' shadows themselves.
void Tavik_Shadow_System::Traverse_RenderCutsceneShadows(unsigned /*hash*/, Tavik_Cutscene** cutscene) {
    if (cutscene != nullptr && *cutscene != nullptr) {
        (*cutscene)->RenderShadows();
    }
}

void Tavik_Shadow_System::Render() {
    // Comes first because UpdateDistance measures from this camera.
    Tavik_Shadow_Instance::SetupCamera(0, s_fShadowCutoffDistance);
    {
        // Entities removed while they draw are released when the walk ends.
        Tavik_Classified_List_Walk<Tavik_Entity_Renderable> walk(Tavik_Entity_Renderable::s_xRenderableList);
        for (Tavik_Entity_Renderable* entity = walk.Next(); entity != nullptr; entity = walk.Next()) {
            entity->RenderShadow();
        }
        Tavik_Cutscene_System::TraverseCurrentCutscenes(&Traverse_RenderCutsceneShadows);

        for (unsigned index = 0; index < s_uNumShadowInstances; ++index) {
            s_apxShadowInstances[index]->UpdateDistance();
        }
        if (s_uNumShadowInstances > 1) {
            std::qsort(s_apxShadowInstances, s_uNumShadowInstances, sizeof s_apxShadowInstances[0],
                       SortInstancesByDistance);
        }
        Platform_BeginCreateShadows();
        s_uNumShadows = 0;
        // The list is sorted nearest first, so stopping at kMaxShadows drops the farthest: with
        // twelve in range, the nearest ten are kept.
        for (unsigned index = 0; index < s_uNumShadowInstances && s_uNumShadows < kMaxShadows; ++index) {
            if (s_apxShadowInstances[index]->m_fDistance < s_fShadowCutoffDistance) {
                s_apxShadows[s_uNumShadows++] = s_apxShadowInstances[index];
            }
        }
        Platform_EndCreateShadows();
        Platform_RenderOnToScene();
        // Deleting waits until the platform passes are over, as s_apxShadows points at the same
        // objects.
        for (unsigned index = 0; index < s_uNumShadowInstances; ++index) {
            delete s_apxShadowInstances[index];
            s_apxShadowInstances[index] = nullptr;
        }
        s_uNumShadowInstances = 0;
        s_uNumShadows = 0;
    }
}

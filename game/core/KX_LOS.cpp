#include "game/core/KX_LOS.h"

#include "engine/entity/Tavik_Classified_List.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/physics/Tavik_LOS.h"
#include "game/entities/KX_ClientEntity_Door.h"

Tavik_LOS_OutputData KX_LOS::s_xOutputData;

Tavik_LOS_OutputData* KX_LOS::TestAgainstEnvironmentAndDoors(const Tavik_LOS_InputData& xInput) {
    s_xOutputData = *Tavik_LOS::TestAgainstEnvironment(xInput);
    // The live client doors are the renderables of the door classification; each records a hit only
    // when it is nearer than what the level (or an earlier door) left in the record, and a door that is
    // the ignored entity records nothing.
    Tavik_Classified_List_Walk<Tavik_Entity_Renderable> walk(Tavik_Entity_Renderable::s_xList.GetClassified());
    while (Tavik_Entity_Renderable* const entity = walk.Next()) {
        if (entity->GetClassification() != KX_ClientEntity_Door::kClassification || entity->IsDestroyed()) {
            continue;
        }
        entity->LOSTest(&xInput, &s_xOutputData);
    }
    return &s_xOutputData;
}

#include "engine/entities/Tavik_ServerEntity_PhysicalObject.h"

#include "engine/core/Tavik_Maths.h"
#include "engine/entity/Tavik_Entity_System.h"

Tavik_Hashed_List<Tavik_ServerEntity_PhysicalObject> Tavik_ServerEntity_PhysicalObject::s_xList(32);

namespace {

void WalkInLOS(const Tavik_LOS_InputData* input, uint32_t ignoredGuid, Tavik_Entity_System::LOSWalker& walker) {
    for (Tavik_Hashed_List_It<Tavik_ServerEntity_PhysicalObject> it(Tavik_ServerEntity_PhysicalObject::s_xList, false);
         !it.Done(); it.Next(false)) {
        const Tavik_ServerEntity_PhysicalObject* const object = it.GetCurrent();
        if (ignoredGuid != Tavik_Entity::kGuidNone && object->GetGuid() == ignoredGuid) {
            continue;
        }
        Tavik_LOS_OutputData* const output = walker.GetOutput();
        if (output == nullptr) {
            return;
        }
        if (object->LOSTest(input, output) && !walker.OnHit(object->GetClassification())) {
            return;
        }
    }
}

}  // namespace

Tavik_ServerEntity_PhysicalObject::Tavik_ServerEntity_PhysicalObject(int32_t bbIndex)
    : Tavik_Entity_Server(kGuidNone), m_iBBIndex(bbIndex) {
    s_xList.AddToList(this);
    Tavik_Entity_System::s_pfnWalkServerBodiesInLOS = &WalkInLOS;
}

Tavik_ServerEntity_PhysicalObject::~Tavik_ServerEntity_PhysicalObject() { s_xList.Remove(this); }

Tavik_Matrix_3x3 Tavik_ServerEntity_PhysicalObject::GetOrientation() const { return Tavik_Maths::IdentityMatrix3x3; }

void Tavik_ServerEntity_PhysicalObject::SetOrientation(const Tavik_Matrix_3x3& /*orientation*/) {}

bool Tavik_ServerEntity_PhysicalObject::LOSTest(const Tavik_LOS_InputData* /*input*/,
                                                Tavik_LOS_OutputData* /*output*/) const {
    return false;
}

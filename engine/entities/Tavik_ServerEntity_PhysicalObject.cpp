#include "engine/entities/Tavik_ServerEntity_PhysicalObject.h"

#include "engine/core/Tavik_Maths.h"

Tavik_Hashed_List<Tavik_ServerEntity_PhysicalObject> Tavik_ServerEntity_PhysicalObject::s_xList(32);

Tavik_ServerEntity_PhysicalObject::Tavik_ServerEntity_PhysicalObject(int32_t bbIndex)
    : Tavik_Entity_Server(kGuidNone), m_iBBIndex(bbIndex) {
    s_xList.AddToList(this);
}

Tavik_ServerEntity_PhysicalObject::~Tavik_ServerEntity_PhysicalObject() { s_xList.Remove(this); }

Tavik_Matrix_3x3 Tavik_ServerEntity_PhysicalObject::GetOrientation() const { return Tavik_Maths::IdentityMatrix3x3; }

void Tavik_ServerEntity_PhysicalObject::SetOrientation(const Tavik_Matrix_3x3& /*orientation*/) {}

bool Tavik_ServerEntity_PhysicalObject::LOSTest(const Tavik_LOS_InputData* /*input*/,
                                                Tavik_LOS_OutputData* /*output*/) const {
    return false;
}

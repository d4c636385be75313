// The server half of every object with a body in the world. Not built yet: a shell that keeps the
// registry of live objects and the orientation access that level logic (a clock's hands) reaches them
// through. Without a dynamic object the orientation is the identity and setting it does nothing, as it
// is for a built object that has no body yet.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"

struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;

class Tavik_ServerEntity_PhysicalObject : public virtual Tavik_Entity_Server {
public:
    // Joins s_xList. The most derived class gives the entity-server part its GUID.
    explicit Tavik_ServerEntity_PhysicalObject(int32_t bbIndex);
    ~Tavik_ServerEntity_PhysicalObject() override;

    virtual Tavik_Matrix_3x3 GetOrientation() const;
    virtual void SetOrientation(const Tavik_Matrix_3x3& orientation);
    // Tests the object's body against a line of sight and records a hit nearer than the output's
    // distance. Without a body nothing is hit.
    virtual bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) const;

    static Tavik_Hashed_List<Tavik_ServerEntity_PhysicalObject> s_xList;

protected:
    int32_t m_iBBIndex;
};

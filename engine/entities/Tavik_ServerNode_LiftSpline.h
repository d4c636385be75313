// Level entity type 64: a spline carrying the data of a lift.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerNode_Spline.h"

class Tavik_ServerNode_LiftSpline : public Tavik_ServerNode_Spline {
public:
    static constexpr uint16_t kClassification = 64;

    explicit Tavik_ServerNode_LiftSpline(uint32_t uGuid);

    // Makes the entity for a level record and reads the creation data at the stream's position (a
    // failed read leaves the stream in error). Null when memory runs out.
    static Tavik_ServerNode_LiftSpline* CreateFromChunkBuffer(uint32_t uGuid, Tavik_Chunk_Stream& xData);

protected:
    Tavik_ServerNode_LiftSpline(uint32_t uGuid, uint16_t usClassification);
};

// The request of a line-of-sight query: a ray (origin and unit direction), how far it reaches, which
// entity it passes through, and which polygon kinds it passes through or may only hit. Every subsystem
// that tests a ray fills one with an Initialise form.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Vector_3.h"

struct Tavik_LOS_InputData {
    // Coarse test: collision meshes test only their oriented box, actors only their bounding box.
    static constexpr uint32_t OPTION_COARSE = 0x80000000u;
    // Sphere test: collision meshes and animated bodies test only their bounding sphere. Wins over
    // the coarse bit when both are set.
    static constexpr uint32_t OPTION_SPHERE = 0x40000000u;
    // Animated bodies scale their bones' boxes by m_xScale, axis by axis.
    static constexpr uint32_t OPTION_SCALE_BOXES = 0x20000000u;

    static constexpr uint32_t NO_GUID = 999u;
    static constexpr float DEFAULT_MAX_DISTANCE = 1.0e30f;
    // Surfaces with polygon flag 0x0008 do not stop default rays.
    static constexpr uint32_t DEFAULT_POLY_FLAGS_TO_IGNORE = 0x0008u;
    // Every polygon kind may be hit.
    static constexpr uint32_t TEST_FOR_ALL = 0xFFFFFFFFu;

    Tavik_Vector_3 m_xOrigin;
    // Used as given (callers pass unit vectors, so distances are world distances).
    Tavik_Vector_3 m_xDirection;
    uint32_t m_uIgnoreGUID = NO_GUID;
    float m_fMaxDistance = DEFAULT_MAX_DISTANCE;
    uint32_t m_uOptions = 0;
    uint32_t m_uPolyFlagsToIgnore = DEFAULT_POLY_FLAGS_TO_IGNORE;
    uint32_t m_uPolyFlagsToTestFor = TEST_FOR_ALL;
    // Read only with OPTION_SCALE_BOXES.
    Tavik_Vector_3 m_xScale{1.0f, 1.0f, 1.0f};

    Tavik_LOS_InputData() = default;
    // The (maximum distance, coarse flag) form of Initialise.
    Tavik_LOS_InputData(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection, uint32_t uIgnoreGUID,
                        float fMaxDistance, bool bCoarse);

    // Each form copies origin and direction and sets every other field: the ones not given take the
    // defaults above; the flag sets OPTION_COARSE. Pass distances as floats (10.0f), or the bool and
    // float forms are ambiguous.
    void Initialise(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection, uint32_t uIgnoreGUID);
    void Initialise(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection, uint32_t uIgnoreGUID,
                    float fMaxDistance);
    void Initialise(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection, uint32_t uIgnoreGUID,
                    bool bCoarse);
    void Initialise(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection, uint32_t uIgnoreGUID,
                    float fMaxDistance, bool bCoarse);
    void Initialise(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection, uint32_t uIgnoreGUID,
                    float fMaxDistance, bool bCoarse, uint32_t uPolyFlagsToIgnore);
    void Initialise(const Tavik_Vector_3& xOrigin, const Tavik_Vector_3& xDirection, uint32_t uIgnoreGUID,
                    float fMaxDistance, bool bCoarse, uint32_t uPolyFlagsToIgnore, uint32_t uPolyFlagsToTestFor);
};

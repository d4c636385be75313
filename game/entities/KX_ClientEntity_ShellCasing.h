// A spent shell casing: an ephemeron that lies flat when it settles and trails a particle effect while
// it lives.
#pragma once

#include "game/entities/KX_ClientEntity_Ephemeron.h"

class KX_ClientEntity_ShellCasing : public KX_ClientEntity_Ephemeron {
public:
    static constexpr uint32_t kTrailTemplate = 0xE07521A4u;
    static constexpr uint32_t kTrailFlags = 0x0F;

    // Null when memory runs out. Bounce 0.25; the trail starts on the first update.
    static KX_ClientEntity_ShellCasing* Create(uint32_t uHash, const Tavik_Matrix_3x3& xOrientation,
                                               const Tavik_Vector_3& xPosition, const Tavik_Vector_3& xVelocity,
                                               bool bFloorMode, float fLifetime, float fSpin);

    KX_ClientEntity_ShellCasing(uint32_t uHash, const Tavik_Matrix_3x3& xOrientation, const Tavik_Vector_3& xPosition,
                                const Tavik_Vector_3& xVelocity, bool bFloorMode, float fLifetime, float fSpin);
    // Ends the trail.
    ~KX_ClientEntity_ShellCasing() override;

    // Starts the trail, or moves it with the casing; a trail that has ended is not started again.
    void UpdateSFX() override;
    // Lies flat (first angle 0.0), then stops.
    void ResolveToFloor() override;

    uint32_t GetTrailEffect() const { return m_uTrailEffect; }

private:
    uint32_t m_uTrailEffect = 0;
    bool m_bTrailEnded = false;
};

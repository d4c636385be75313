// The weapon a dying soldier drops (or an attachment thrown off a weapon): a piece that does not bounce
// and comes to rest lying on whichever of its two flat sides is nearer.
#pragma once

#include "game/entities/KX_ClientEntity_Ephemeron.h"

class KX_ClientEntity_WeaponEphemeron : public KX_ClientEntity_Ephemeron {
public:
    // Null when memory runs out. Bounce 0.0: the first floor impact lays it down.
    static KX_ClientEntity_WeaponEphemeron* Create(uint32_t uHash, const Tavik_Matrix_3x3& xOrientation,
                                                   const Tavik_Vector_3& xPosition, const Tavik_Vector_3& xVelocity,
                                                   bool bFloorMode, float fLifetime, float fSpin);

    KX_ClientEntity_WeaponEphemeron(uint32_t uHash, const Tavik_Matrix_3x3& xOrientation,
                                    const Tavik_Vector_3& xPosition, const Tavik_Vector_3& xVelocity, bool bFloorMode,
                                    float fLifetime, float fSpin);
    ~KX_ClientEntity_WeaponEphemeron() override;

    // Turns it onto the nearer side, lifts it 0.05 clear of the floor and stops it.
    void ResolveToFloor() override;
};

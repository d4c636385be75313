// The server half of every thrown, fired or launched projectile: the base of grenades, bolts, missiles
// and mortar shells. Not built yet beyond the class-wide list of live projectiles and the entity type
// each was made as; flight, hits and damage come with the weapons.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"

class KX_ServerEntity_Projectile : public Tavik_Entity_Server {
public:
    // GUID 999 asks for the next run-time GUID; the classification is the projectile's entity type.
    KX_ServerEntity_Projectile(uint32_t guid, uint16_t classification);
    ~KX_ServerEntity_Projectile() override;

    static Tavik_Hashed_List<KX_ServerEntity_Projectile>& GetList() { return s_xList; }

    // The server projectile of an entity type, started at the position along and with the velocity
    // (plus the firer's own when asked), owned by the firer. Null for a type the factory has no class
    // for; until the projectile classes are built that is every type.
    static KX_ServerEntity_Projectile* CreateAndLaunch(uint16_t type, const Tavik_Vector_3& position,
                                                       const Tavik_Vector_3& velocity, uint32_t firer,
                                                       bool addFirerVelocity, const Tavik_Vector_3& extra);

    static Tavik_Hashed_List<KX_ServerEntity_Projectile> s_xList;
};

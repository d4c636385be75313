// The server half of every thrown, fired or launched projectile: the base of grenades, bolts, missiles
// and mortar shells. Not built yet beyond the class-wide list of live projectiles, the entity type each
// was made as, where it is, who fired it and the radius its blast reaches (which the AI fears); flight,
// hits and damage come with the weapons.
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

    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    void SetPosition(const Tavik_Vector_3& position) { m_xPosition = position; }
    uint32_t GetFirerGuid() const { return m_uFirerGuid; }
    void SetFirerGuid(uint32_t guid) { m_uFirerGuid = guid; }
    // The distance within which its explosion affects an NPC (metres); 0 for what does not explode.
    virtual float GetBlastRadius() const { return m_fBlastRadius; }
    void SetBlastRadius(float radius) { m_fBlastRadius = radius; }

    // The server projectile of an entity type, started at the position along and with the velocity
    // (plus the firer's own when asked), owned by the firer. Null for a type the factory has no class
    // for; until the projectile classes are built that is every type.
    static KX_ServerEntity_Projectile* CreateAndLaunch(uint16_t type, const Tavik_Vector_3& position,
                                                       const Tavik_Vector_3& velocity, uint32_t firer,
                                                       bool addFirerVelocity, const Tavik_Vector_3& extra);

    static Tavik_Hashed_List<KX_ServerEntity_Projectile> s_xList;

protected:
    Tavik_Vector_3 m_xPosition;
    uint32_t m_uFirerGuid = 999;
    float m_fBlastRadius = 0.0f;
};
